// The tap-rhythm search: how a query's window becomes bars and a compare
// length, and the ranking of real grooves (mma's styles rendered to MIDI and
// added as a library) against a Python reference.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>

#include "kit/KitPieceProvider.h"
#include "midi/MidiContainer.h"
#include "midi/MidiFile.h"
#include "midi/MidiLoop.h"
#include "tests/Common/database/PieceJson.h"
#include "rhythmsearch/RhythmSearch.h"
#include "tests/Common/rhythmsearch/RhythmTestSupport.h"
#include "database/HitPattern.h"
#include "database/HitPatternMaker.h"
#include "database/SQLMidiConnection.h"
#include "foundation/StringUtil.h"

using namespace rhythmtest;

namespace {

// Kick 36, snare 37, hi-hat 38.
VendorPtr threePieces()
{
    // The order fixes the piece indexes the queries are checked against: 0 kick, 1 snare, 2
    // hi-hat.
    return vendorOf("Drums", {"Kick", "Snare", "Hi-Hat"});
}

// bars x numerator quarter-note (or eighth-note) steps of kick on the first
// step, snare in the middle and hi-hat on every step; silent bars as listed.
std::unique_ptr<MidiLoop> beatLoop(int numerator, int denominator, int bars, std::vector<int> silentBars = {},
                                   int variedBar = -1)
{
    auto loop = std::make_unique<MidiLoop>(numerator, denominator);
    // Times are in quarter notes: a step is 1.0 in 4/4 and 0.5 in 6/8.
    const double step = 4.0 / denominator;
    for (int b = 0; b < bars; ++b)
    {
        // A silent bar gets no notes but still counts in the loop's length below.
        if (std::find(silentBars.begin(), silentBars.end(), b) != silentBars.end())
            continue;
        const double start = b * loop->barLength();
        loop->addNote(start, 36, 100, 0.1, 9);
        // The division is an integer one: the snare falls at 2.0 in 4/4, at 3 x 0.5 = 1.5 in 6/8
        // and at 1 x 1.0 = 1.0 in 3/4.
        loop->addNote(start + (numerator / 2) * step, 37, 100, 0.1, 9);
        for (int s = 0; s < numerator; ++s)
            loop->addNote(start + s * step, 38, 80, 0.1, 9);
        // One extra snare half a step into the bar makes it differ from its neighbours, so equal
        // bars can no longer be folded into one.
        if (b == variedBar)
            loop->addNote(start + step / 2, 37, 60, 0.1, 9);
    }
    // The notes were added piece by piece, not in time order, so they have to be sorted before the
    // loop is read.
    loop->sortEvents();
    loop->length = bars * loop->barLength();
    loop->lengthFinal = 1;
    return loop;
}

TEST(RhythmQueryWindow, BarsAndCompareLengthFollowTheWindowAndTheTrimming)
{
    auto vendor = threePieces();
    const HitPatternMaker hitPatterns(nullptr);
    // Each case gives a loop, the window on it and the query expected from them.
    const struct Case
    {
        const char* what;
        std::unique_ptr<MidiLoop> loop;
        double blockStart, blockEnd;   // loop time; an end of 0: no block
        // Tapping changes how silence at the end is treated: with a silent second bar, a tapped
        // query keeps one bar and an untapped one keeps two.
        bool tapped;
        int barCount;
        // Counted in positions, eight to a quarter note: half a 4/4 bar is 2.0 x 8 = 16 and three
        // bars are 12.0 x 8 = 96. Two equal bars fold into one pattern but still compare over 64,
        // while two different bars are both kept and give 32, the length of one bar.
        float compareLength;
        // The length of one bar's hit string: 32 in 4/4, 24 in 3/4 and 6/8. It does not shrink
        // when only half the bar is selected. A 0 marks the case in which no bar is kept.
        size_t stringLength;
        // Counted from the start of the window, not of the loop: the block that starts at 4.0
        // expects 0, and the three bars with a silent first one expect 1.
        int firstBar;
    } cases[] = {
        {"one-bar 4/4 block", beatLoop(4, 4, 1), 0.0, 4.0, false, 1, 32.0f, 32, 0},
        {"two equal bars", beatLoop(4, 4, 2), 0.0, 0.0, false, 1, 64.0f, 32, 0},
        {"two different bars", beatLoop(4, 4, 2, {}, 1), 0.0, 0.0, false, 2, 32.0f, 32, 0},
        {"half a bar selected", beatLoop(4, 4, 1), 0.0, 2.0, false, 1, 16.0f, 32, 0},
        {"tapped, second bar silent", beatLoop(4, 4, 2, {1}), 0.0, 0.0, true, 1, 64.0f, 32, 0},
        {"not tapped, second bar silent", beatLoop(4, 4, 2, {1}), 0.0, 0.0, false, 2, 32.0f, 32, 0},
        {"three bars, the first with hits", beatLoop(4, 4, 3, {}, 1), 0.0, 12.0, false, 1, 96.0f, 32, 0},
        {"three bars, the first silent", beatLoop(4, 4, 3, {0}), 0.0, 12.0, false, 1, 96.0f, 32, 1},
        {"tapped, first bar silent", beatLoop(4, 4, 2, {0}), 0.0, 0.0, true, 0, 32.0f, 0, 0},
        {"6/8", beatLoop(6, 8, 1), 0.0, 0.0, false, 1, 24.0f, 24, 0},
        {"3/4", beatLoop(3, 4, 1), 0.0, 0.0, false, 1, 24.0f, 24, 0},
        {"second bar of a block", beatLoop(4, 4, 2, {}, 1), 4.0, 8.0, false, 1, 32.0f, 32, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MidiContainer block(nullptr);
        block.StartTime = c.blockStart;
        block.EndTime = c.blockEnd;
        block.Offset = 16.0;   // track position: not part of the window
        const RhythmQuery query =
            makeRhythmQuery(hitPatterns, *c.loop, *vendor, c.blockEnd > 0.0 ? &block : nullptr, c.tapped);
        EXPECT_EQ(query.kickPiece, 0);
        EXPECT_EQ(query.snarePiece, 1);
        EXPECT_EQ(query.powerHandPiece, 2);
        EXPECT_EQ(query.barCount, c.barCount);
        EXPECT_EQ(query.compareLength, c.compareLength);
        EXPECT_EQ(query.firstBar, c.firstBar);
        // One entry per piece of the vendor, even when no bar is kept; the entries themselves are
        // then empty.
        ASSERT_EQ(query.patterns.size(), 3u);
        if (c.stringLength == 0)
        {
            EXPECT_TRUE(query.patterns[0].empty());
            // With no bar there is no string to index, so the checks below would read past the
            // end.
            continue;
        }
        ASSERT_FALSE(query.patterns[0].empty());
        EXPECT_EQ(query.patterns[0][0].size(), c.stringLength);
        EXPECT_EQ(query.patterns[0][0][0], '1');   // every kept first bar starts with the kick
    }

    // The second bar of a block is searched with that bar's hits.
    auto varied = beatLoop(4, 4, 2, {}, 1);
    MidiContainer block(nullptr);
    block.StartTime = 4.0;
    block.EndTime = 8.0;
    const RhythmQuery second = makeRhythmQuery(hitPatterns, *varied, *vendor, &block, false);
    ASSERT_EQ(second.patterns[1].size(), 1u);
    // Positions count from the block's start: the extra snare at 0.5 x 8 = 4 and the middle one at
    // 2.0 x 8 = 16.
    EXPECT_EQ(second.patterns[1][0], "00001000000000001000000000000000");
}

TEST(RhythmQueryWindow, QueriesWithoutHitsRunNoMatch)
{
    auto vendor = threePieces();
    // The connection is not opened in this test, so the calls below must get by without a
    // database.
    SQLMidiConnection connection(":memory:", nullptr);
    // A made-up match that shows whether a call touches the list.
    std::vector<RhythmMatch> results = {{3.0f, "7"}};

    // A null loop and a loop without events both return before the results are cleared.
    searchGroovesByRhythm(connection, nullptr, *vendor, nullptr, false, {}, results, -1);
    MidiLoop empty(4, 4);
    searchGroovesByRhythm(connection, &empty, *vendor, nullptr, false, {}, results, -1);
    ASSERT_EQ(results.size(), 1u);   // untouched

    // Three silent bars (a controller only): nothing to compare.
    MidiLoop silent(4, 4);
    // A controller change on the channel the drum notes use. The loop now has an event and a
    // length, so it passes the check for an empty loop, yet it has no hit.
    silent.insertEvent(0.0, 0xB9, 4, 90);
    silent.length = 12.0;
    silent.lengthFinal = 1;
    searchGroovesByRhythm(connection, &silent, *vendor, nullptr, false, {}, results, -1);
    // Unlike the two calls above, this one clears the old match: the search was accepted but had
    // nothing to compare.
    EXPECT_TRUE(results.empty());
}

// --- real grooves -----------------------------------------------------------

struct Style
{
    const char* groove;   // mma's groove name
    // Eight to a quarter note: 32 for a bar of four quarters, 24 for 3/4 and for 6/8, which both
    // last three.
    int positions;        // of one bar
};
// 4/4, 3/4 and 6/8 styles of mma's standard library.
constexpr Style kStyles[] = {
    {"50sRock", 32}, {"8Beat", 32},       {"BossaNova", 32}, {"Ballad", 32},      {"Rhumba", 32},
    {"Swing", 32},   {"ShuffleBoggie", 32}, {"Salsa", 32},   {"Waltz", 24},       {"JazzWaltz", 24},
    {"CountryWaltz", 24}, {"68March", 24}, {"68Swing", 24},  {"Ballad68", 24},    {"Blues68", 24},
};

// Maps the first column of a query to its second, both as text, over a read-only connection of its
// own. If the open or the prepare fails the map is empty, and a repeated key keeps its last row.
// Neither column may be NULL, since a std::string cannot be made from a null pointer; the query
// for hit patterns uses IFNULL for that reason.
std::map<std::string, std::string> columnByName(const std::string& file, const std::string& sql)
{
    std::map<std::string, std::string> out;
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK)
    {
        while (sqlite3_step(statement) == SQLITE_ROW)
            out[reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))] =
                reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
    }
    // SQLite accepts null in both calls, so they run after a failure too. A handle from a failed
    // open has to be closed as well.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return out;
}

// Renders the styles and fills the database once for the whole suite, then opens a new connection
// to that file for each test. The tests only search, so they can share the data in any order.
class RhythmSearchGrooves : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Leaves shared null, which is the sign for SetUp to skip.
        if (!testsupport::haveProgram("mma"))
            return;
        shared = new Shared;
        // A fixed seed: mma varies its grooves at random.
        std::string commands = "cd " + testsupport::shellQuote(shared->dir.path()) + " && (true";
        for (const Style& style : kStyles)
        {
            // The two lines after the groove give two bars; a later test queries the second one on
            // its own.
            testsupport::writeFile(shared->dir.file(std::string(style.groove) + ".mma"),
                                   std::string("RndSeed 73\nGroove ") + style.groove + "\nz\nz\n");
            commands += std::string(" && mma ") + style.groove + ".mma -f " + style.groove + ".mid";
        }
        // The chain stops at the first command that fails. All its output is discarded, so the one
        // thing printed is the exit status of the whole chain.
        const auto rendered = testsupport::runCommand(commands + ") > /dev/null 2>&1; echo $?");
        ASSERT_EQ(rendered.output, "0\n");

        ASSERT_TRUE(shared->kitPieces.readVendorList());
        // Piece indexes in the database and in the queries must mean the same pieces, so the
        // grooves are stored with the vendor that mapping() returns later.
        const PieceVendor& mapping = *shared->kitPieces.getVendor(0);
        shared->file = shared->dir.file("grooves.db");
        SQLMidiConnection connection(shared->file, nullptr);
        ASSERT_EQ(connection.open(0, 0, true), 0);
        connection.queueLibraryUpsert("Lib", "1");
        // The library entry is written before the grooves that name it are added.
        ASSERT_EQ(connection.runPendingSql(false), 0);
        connection.loadDefaultIds(false);
        for (const Style& style : kStyles)
        {
            MidiFile midi;
            const std::string name = std::string(style.groove) + ".mid";
            ASSERT_EQ(midi.Read(shared->dir.file(name).c_str()), 1) << name;
            connection.addLibraryGroove(style.groove, shared->dir.path() + "/", name, "Lib", "1", "H", "", midi, mapping,
                                        shared->kitPieces, false, {}, {}, true, "", "");
        }
        // The grooves' SQL is run here, before the separate read-only connections below look for
        // the rows.
        ASSERT_EQ(connection.runPendingSql(false), 0);
        connection.close();
        shared->ids = columnByName(shared->file, "SELECT Name, ID FROM MIDIENTITY");
        shared->lengths = columnByName(shared->file, "SELECT EntID, Length FROM MIDINOW_MAT");
        shared->leads = columnByName(shared->file, "SELECT EntID, LeadIx FROM MIDINOW_MAT");
        // One row for each style; a groove that was not stored, or two under one name, would show
        // here and not as a puzzling rank later.
        ASSERT_EQ(shared->ids.size(), std::size(kStyles));
    }
    static void TearDownTestSuite()
    {
        // Deleting null does nothing, so this also holds when the suite was skipped.
        delete shared;
        shared = nullptr;
    }
    void SetUp() override
    {
        if (shared == nullptr)
            GTEST_SKIP() << "mma is not installed";
        connection = std::make_unique<SQLMidiConnection>(shared->file, nullptr);
        ASSERT_EQ(connection->open(1, 0, true), 0);
    }
    void TearDown() override
    {
        // TearDown runs after a skipped SetUp too, and then no connection was made.
        if (connection)
            connection->close();
    }

    std::unique_ptr<MidiLoop> grooveLoop(const Style& style) const
    {
        // The query comes from the rendered file, not from the database, so a test compares a new
        // reading of the notes with the stored one.
        MidiFile midi;
        EXPECT_EQ(midi.Read(shared->dir.file(std::string(style.groove) + ".mid").c_str()), 1);
        return midi.toMidiLoop(false);
    }
    const PieceVendor& mapping() const { return *shared->kitPieces.getVendor(0); }

    // What the tests have in common. ids leads from a groove name to an id, and that id is the key
    // of lengths and leads. dir is declared first, so it is destroyed last.
    struct Shared
    {
        testsupport::TempDir dir;
        KitPieceProvider kitPieces;
        std::string file;
        std::map<std::string, std::string> ids;       // groove name -> MIDIENTITY.ID
        std::map<std::string, std::string> lengths;   // MIDIENTITY.ID -> positions of a bar
        std::map<std::string, std::string> leads;     // MIDIENTITY.ID -> leading piece
    };
    static Shared* shared;
    std::unique_ptr<SQLMidiConnection> connection;
};

RhythmSearchGrooves::Shared* RhythmSearchGrooves::shared = nullptr;

// Ranks each groove against the library, first whole and then by its first bar, and rebuilds the
// sort key from the database to check the order of the whole list.
TEST_F(RhythmSearchGrooves, EachGrooveAndItsFirstBarFindItselfFirstAmongItsMeter)
{
    for (const Style& style : kStyles)
    {
        SCOPED_TRACE(style.groove);
        auto groove = grooveLoop(style);
        auto firstBar = groove->copyRange(0.0, groove->barLength());
        const std::string own = shared->ids[style.groove];
        auto distanceOfOwn = [&](const std::vector<RhythmMatch>& results) {
            const auto found = std::find_if(results.begin(), results.end(),
                                            [&](const RhythmMatch& m) { return m.entityId == own; });
            // A missing groove gives -1, so it fails the comparisons with 0 and 1 instead of
            // passing as a close match.
            return found == results.end() ? -1.0f : found->distance;
        };

        // The whole groove leads with the stored lead: it matches itself.
        std::vector<RhythmMatch> whole;
        searchGroovesByRhythm(*connection, groove.get(), mapping(), nullptr, false, {}, whole, -1);
        ASSERT_FALSE(whole.empty());
        // The first result need not be the groove itself, as another may also be at distance 0; so
        // its own distance is checked separately.
        EXPECT_EQ(whole[0].distance, 0.0f);
        EXPECT_EQ(distanceOfOwn(whole), 0.0f);

        // Its first bar has the same hits; where another piece leads that
        // bar than the whole groove, the leading-instrument penalty is 1.
        std::vector<RhythmMatch> results;
        searchGroovesByRhythm(*connection, firstBar.get(), mapping(), nullptr, false, {}, results, -1);
        ASSERT_FALSE(results.empty());
        const RhythmQuery query = makeRhythmQuery(HitPatternMaker(nullptr), *firstBar, mapping(), nullptr, false);
        // The penalty is expected only if the query's leading piece differs from the stored one
        // and is neither its kick nor its snare. With kick 0, snare 1 and a stored lead of 4, a
        // query led by piece 2 expects 1, and one led by piece 1 expects 0.
        const bool otherLead = std::to_string(query.powerHandPiece) != shared->leads[own]
                               && query.powerHandPiece != query.kickPiece && query.powerHandPiece != query.snarePiece;
        EXPECT_EQ(distanceOfOwn(results), otherLead ? 1.0f : 0.0f);
        EXPECT_LE(results[0].distance, distanceOfOwn(results));
        std::map<std::string, std::string> names;   // MIDIENTITY.ID -> groove name
        for (const auto& [name, id] : shared->ids)
            names[id] = name;
        // The kick and snare positions in which each groove's first bar
        // differs from the query's, as SQLite reads them, and whether the
        // groove is longer than the bar played.
        std::map<std::string, int> differences;
        for (const int group : {query.kickPiece, query.snarePiece})
        {
            // A negative index means the query found no such piece, so it adds no differences.
            if (group < 0)
                continue;
            // The hit string as a number, so that an XOR with the stored value leaves a 1 bit
            // wherever just one of the two has a hit: 1001 against 0001 leaves 1000, one
            // difference. The cast below is needed because std::popcount takes unsigned types
            // only.
            const int64_t played = groovedb::patternValue(query.patterns[static_cast<size_t>(group)][0]);
            const std::string column = "firstPatt" + std::to_string(group);
            for (const auto& [id, value] : columnByName(shared->file, "SELECT EntID, IFNULL(" + column + ", 0) FROM MIDINOW_MAT"))
                differences[id] += std::popcount(static_cast<uint64_t>(std::stoll(value) ^ played));
        }
        std::map<std::string, int> longer;
        // Length is in quarter notes: 8.0 x 8 = 64 exceeds 32, so a two-bar 4/4 groove gets 1,
        // while a one-bar groove has 32, which does not exceed it, and gets 0.
        for (const auto& [id, beats] : columnByName(shared->file, "SELECT ID, Length FROM MIDIENTITY"))
            longer[id] = std::stod(beats) * 8.0 > style.positions ? 1 : 0;
        for (size_t i = 1; i < results.size(); ++i)
        {
            // Ascending; equal distances by those differences, fewer first,
            // then one-bar grooves first, then by groove name in natural
            // order, then by id as a number.
            const RhythmMatch& a = results[i - 1];
            const RhythmMatch& b = results[i];
            // Tuples compare from left to right, so the differences count only at equal distance
            // and the length only when both of those tie.
            const auto key = [&](const RhythmMatch& m) {
                return std::make_tuple(m.distance, differences[m.entityId], longer[m.entityId]);
            };
            const int byName = naturalCompare(names[a.entityId], names[b.entityId]);
            // The order is strict, so the same groove twice in a row fails as well. Ids compare as
            // numbers, since as text "10" would come before "9".
            EXPECT_TRUE(key(a) < key(b)
                        || (key(a) == key(b)
                            && (byName < 0 || (byName == 0 && std::stoll(a.entityId) < std::stoll(b.entityId)))))
                << i;
        }
        for (const RhythmMatch& match : results)
            EXPECT_EQ(shared->lengths[match.entityId], std::to_string(style.positions)) << match.entityId;
        // Both bar sizes of 24 (3/4 and 6/8) meet; 4/4 grooves never do.
        if (style.positions == 24) {
            // Seven styles have 24 positions: three waltzes and four with 68 in their name. More
            // than four results therefore need both kinds.
            EXPECT_GT(results.size(), 4u);
        }

        std::vector<RhythmMatch> two;
        // The last argument caps the list, where -1 returns all matches. The cap must keep the
        // head of the same ranking.
        searchGroovesByRhythm(*connection, firstBar.get(), mapping(), nullptr, false, {}, two, 2);
        ASSERT_EQ(two.size(), std::min<size_t>(2, results.size()));
        EXPECT_EQ(two[0].entityId, results[0].entityId);
    }
}

// A bar tapped a sixteenth or an eighth late or early lies turned in the
// recorder's loop (what passes the bar's end comes in at its start). As
// taps it still finds its groove, at most the shift penalty further than
// the bar tapped in time.
TEST_F(RhythmSearchGrooves, ATappedBarStartedLateOrEarlyFindsItsGroove)
{
    for (const Style& style : kStyles)
    {
        auto groove = grooveLoop(style);
        const double bar = groove->barLength();
        auto firstBar = groove->copyRange(0.0, bar);
        const std::string own = shared->ids[style.groove];
        auto distanceOfOwn = [&](const MidiLoop& query, bool tapped) {
            std::vector<RhythmMatch> results;
            searchGroovesByRhythm(*connection, &query, mapping(), nullptr, tapped, {}, results, -1);
            const auto found = std::find_if(results.begin(), results.end(),
                                            [&](const RhythmMatch& m) { return m.entityId == own; });
            return found == results.end() ? -1.0f : found->distance;
        };
        // Measured as taps too, so that the shift is the one thing that differs between the two
        // distances.
        const float inTime = distanceOfOwn(*firstBar, true);
        ASSERT_GE(inTime, 0.0f) << style.groove;
        // In quarter notes: 0.25 is a sixteenth, or 2 positions, and 0.5 an eighth, or 4
        // positions.
        for (const double shift : {0.25, -0.25, 0.5, -0.5})
        {
            SCOPED_TRACE(std::string(style.groove) + " shifted by " + std::to_string(shift));
            MidiLoop turned(firstBar->numerator, firstBar->denominator);
            turned.copyFrom(*firstBar);
            // The bar is added before the remainder because fmod keeps the sign of its argument.
            // In a 4.0 bar, an event at 0.0 moved by -0.25 lands at 3.75, and one at 3.9 moved by
            // 0.25 at 0.15.
            for (MidiMessage& event : turned.events)
                event.time = std::fmod(event.time + shift + bar, bar);
            // Events that wrapped round the bar's end are now out of time order.
            turned.sortEvents();
            turned.length = bar;
            const float shifted = distanceOfOwn(turned, true);
            // Has to come before the upper bound, which the -1 of a groove not found would
            // satisfy.
            ASSERT_GE(shifted, 0.0f);
            EXPECT_LE(shifted, inTime + kTapShiftPenalty);
        }
    }
}

// A query without a power-hand piece pays no leading-instrument penalty:
// the kick and snare of a groove's own first bar match it at distance 0.
TEST_F(RhythmSearchGrooves, NoPowerHandPieceAddsNoPenalty)
{
    const PieceVendor& vendor = mapping();
    int kick = -1, snare = -1;
    for (size_t i = 0; i < vendor.pieceCount(); ++i)
    {
        const std::string& name = vendor.getPiece(static_cast<int64_t>(i))->name();
        // The last piece whose name contains the word wins, and the index stays -1 if there is
        // none.
        kick = name.find("Kick") != std::string::npos ? static_cast<int>(i) : kick;
        snare = name.find("Snare") != std::string::npos ? static_cast<int>(i) : snare;
    }
    // The first style is in 4/4, which the 32 positions and the 4.0 quarter notes below rely on.
    auto groove = grooveLoop(kStyles[0]);
    std::vector<std::vector<std::string>> patterns(vendor.pieceCount());
    const HitPatternMaker hitPatterns(nullptr);
    for (size_t i = 0; i < patterns.size(); ++i)
    {
        const bool kickOrSnare = static_cast<int>(i) == kick || static_cast<int>(i) == snare;
        // Pieces other than the kick and snare get a full bar without hits, so every piece has a
        // string of the same length.
        patterns[i] = {kickOrSnare
                           ? hitPatterns.makeHitPatterns(*groove, vendor.getPiece(static_cast<int64_t>(i)), 0.0f, 4.0f).front()
                           : std::string(32, '0')};
    }
    std::vector<RhythmMatch> results;
    // Calls the match directly, because makeRhythmQuery would pick a power-hand piece itself; here
    // -1 stands for none.
    connection->matchHitPatterns(32.0f, kick, snare, -1, patterns, 1, {}, results);
    const std::string own = shared->ids[kStyles[0].groove];
    const auto found =
        std::find_if(results.begin(), results.end(), [&](const RhythmMatch& m) { return m.entityId == own; });
    ASSERT_NE(found, results.end());
    EXPECT_EQ(found->distance, 0.0f);
}

// The same rankings from a Python reading of the files and the database.
TEST_F(RhythmSearchGrooves, RankingsEqualThePythonReference)
{
    const PieceVendor& vendor = mapping();
    testsupport::TempDir dir;
    // The script needs the same assignment of notes to pieces, so the layout is handed over as
    // JSON.
    testsupport::writeFile(dir.file("mapping.json"), piecejson::layoutJson(vendor));

    std::string queries;
    std::string ours;
    // Numbers the cases across styles and windows. Case k in the results belongs to line k of the
    // queries, counted from 0, so both texts must grow together.
    int k = 0;
    for (const Style& style : kStyles)
    {
        const std::string path = shared->dir.file(std::string(style.groove) + ".mid");
        auto groove = grooveLoop(style);
        const double bar = groove->barLength();
        for (int window : {0, 1})
        {
            std::vector<RhythmMatch> results;
            if (window == 0)
            {
                // The second bar on its own.
                auto secondBar = groove->copyRange(bar, 2 * bar);
                searchGroovesByRhythm(*connection, secondBar.get(), vendor, nullptr, false, {}, results, -1);
                // The fields are the file, the bar at which the query starts and the end of the
                // selected block, where 0 stands for no block.
                queries += path + "|1|0\n";
            }
            else
            {
                // Half of the first bar selected in a block.
                MidiContainer block(nullptr);
                block.StartTime = 0.0;
                // Half a bar: 2.0 quarter notes in a 4/4 style, 1.5 in one with 24 positions.
                block.EndTime = bar / 2;
                searchGroovesByRhythm(*connection, groove.get(), vendor, &block, false, {}, results, -1);
                queries += path + "|0|" + std::to_string(bar / 2) + "\n";
            }
            // Written even when a search finds nothing, or the later cases would slip against
            // their queries.
            ours += "case " + std::to_string(k++) + "\n";
            // The lines keep the order of the ranking, so the script can check the order as well
            // as the distances. std::to_string writes six decimals.
            for (const RhythmMatch& m : results)
                ours += std::to_string(m.distance) + " " + m.entityId + "\n";
        }
    }
    testsupport::writeFile(dir.file("queries.txt"), queries);
    testsupport::writeFile(dir.file("ours.txt"), ours);
    const auto verdict = testsupport::runCommand(
        std::string(testsupport::kPython) + " " + testsupport::shellQuote(MAROVIA_TEST_DATA_DIR "/rhythm_search_reference.py")
        + " " + testsupport::shellQuote(shared->file) + " " + dir.file("mapping.json") + " " + dir.file("queries.txt")
        + " " + dir.file("ours.txt"));
    // The whole output is compared, so anything else the script prints fails the test and appears
    // in its message.
    EXPECT_EQ(verdict.output, "ok\n");
}

} // namespace
