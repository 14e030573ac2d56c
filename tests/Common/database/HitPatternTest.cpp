// Hit patterns of one group and bar (grid lengths, timing, coded
// articulations, events that are no hits), their values as 64-bit integers
// stored and read back, and the tap-rhythm match against a Python reading
// of its scoring over a generated database.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/Common/foundation/LogCapture.h"
#include "tests/Common/database/DatabaseTestSupport.h"
#include "database/HitPattern.h"
#include "midi/MidiLoop.h"
#include "kit/PieceVendor.h"
#include "database/HitPatternMaker.h"
#include "database/SQLMidiConnection.h"
#include "database/SQLMidiConnectionHelper.h"

using dbtest::sqliteCli;
using dbtest::sqliteValue;

namespace {

struct VendorRelease
{
    void operator()(PieceVendor* vendor) const { vendor->release(); }
};
using VendorPtr = std::unique_ptr<PieceVendor, VendorRelease>;

// Group 0 kick (36), group 1 snare (38), group 2 shaker pad (2).
VendorPtr makeVendor()
{
    VendorPtr vendor(new PieceVendor());
    const std::pair<const char*, int> pieces[] = {{"Kick", 36}, {"Snare", 38}, {"Shaker Pad", 2}};
    for (const auto& [name, note] : pieces)
    {
        auto piece = std::make_unique<PieceParser>(name);
        piece->addNote(note);
        vendor->insertPiece(std::move(piece), false);
    }
    return vendor;
}

// Note 2 codes articulations at every velocity.
class ArticulationServices : public SQLMidiConnectionHelper
{
public:
    void decodeLoopVelocities(MidiLoop&) override {}
    bool isCodedArticulationHit(int note, int) override { return note == 2; }
};

std::unique_ptr<MidiLoop> makeLoop(int numerator, int denominator, std::vector<MidiMessage> events)
{
    auto loop = std::make_unique<MidiLoop>(numerator, denominator);
    loop->events = std::move(events);
    loop->length = loop->barLength() * 2;
    return loop;
}

MidiMessage on(double time, int note, int velocity = 100)
{
    return {time, static_cast<uint8_t>(note), 0x90, static_cast<uint8_t>(velocity)};
}

MidiMessage event(double time, int status, int data1, int data2)
{
    return {time, static_cast<uint8_t>(data1), static_cast<uint8_t>(status), static_cast<uint8_t>(data2)};
}

std::string positions(const std::vector<int>& set, int n)
{
    std::string text(static_cast<size_t>(n), '0');
    for (int p : set)
        text[static_cast<size_t>(p)] = '1';
    return text;
}

class HitPatterns : public ::testing::Test
{
protected:
    std::string pattern(const MidiLoop& loop, int group, float start, SQLMidiConnectionHelper* services = nullptr)
    {
        const HitPatternMaker hitPatterns(services);
        auto list =
            hitPatterns.makeHitPatterns(loop, vendor->getPiece(group), start, start + static_cast<float>(loop.barLength()));
        EXPECT_EQ(list.size(), 1u);
        return list.empty() ? std::string() : list[0];
    }

    testsupport::TempDir dir;
    VendorPtr vendor = makeVendor();
};

}  // namespace

TEST_F(HitPatterns, OneCharacterPerThirtySecondOfTheBarUpToSixtyThree)
{
    const struct
    {
        int numerator, denominator;
        size_t length;
    } cases[] = {{4, 4, 32}, {3, 4, 24}, {6, 8, 24}, {7, 8, 28}, {12, 8, 48}, {7, 4, 56}, {8, 4, 63}, {16, 8, 63}};
    for (const auto& c : cases)
        EXPECT_EQ(pattern(*makeLoop(c.numerator, c.denominator, {on(0.0, 36)}), 0, 0.0f).size(), c.length)
            << c.numerator << "/" << c.denominator;
}

TEST_F(HitPatterns, HitsRoundToTheNearestThirtySecondAndEarlyOnesToTheBarStart)
{
    const struct
    {
        const char* name;
        double time;   // beats after the bar start at 4
        std::vector<int> expected;
    } cases[] = {
        {"0.01 early lands on the bar start", -0.01, {0}},
        {"0.03 early belongs to the bar before", -0.03, {}},
        {"7.5 positions round up", 0.9375, {8}},
        {"just below 7.5 rounds down", 0.9374, {7}},
        {"last position", 3.875, {31}},
        {"rounding to the next bar ends the pattern", 3.9375, {}},
    };
    for (const auto& c : cases)
    {
        const auto loop = makeLoop(4, 4, {on(4.0 + c.time, 36), event(4.0 + c.time + 0.1, 0x80, 36, 0)});
        EXPECT_EQ(pattern(*loop, 0, 4.0f), positions(c.expected, 32)) << c.name;
        EXPECT_DOUBLE_EQ(loop->events[0].time, 4.0 + c.time) << c.name << ": the caller's loop is unchanged";
    }

    // The first hit at or beyond the bar's end ends the walk.
    const auto beyond = makeLoop(4, 4, {on(0.5, 36), on(4.0, 36), on(4.5, 36)});
    EXPECT_EQ(pattern(*beyond, 0, 0.0f), positions({4}, 32));
}

TEST_F(HitPatterns, OnlyNoteOnsAreHits)
{
    // Controller 4, poly aftertouch, pitch bend and a velocity-0 note-on whose
    // first data byte is the kick's note; a note-on of another channel is one.
    const auto loop = makeLoop(4, 4,
                                   {event(0.0, 0xB0, 36, 90), event(0.5, 0xA0, 36, 127), event(1.0, 0xE0, 36, 64),
                                    event(1.5, 0x90, 36, 0), event(2.0, 0x80, 36, 64), event(3.0, 0x99, 36, 80)});
    EXPECT_EQ(pattern(*loop, 0, 0.0f), positions({24}, 32));
}

TEST_F(HitPatterns, CodedArticulationSoundsAtTwiceItsReleaseDistance)
{
    ArticulationServices services;
    // Shaker pad on at 1.0, a kick at 1.125 while it is held, another note's
    // release at 1.1, its own release at 1.25: placed at 1.5 (position 12).
    const auto loop = makeLoop(4, 4,
                                   {on(1.0, 2, 50), event(1.1, 0x80, 40, 0), on(1.125, 36), event(1.25, 0x80, 2, 0),
                                    event(1.3, 0x80, 36, 0)});
    EXPECT_EQ(pattern(*loop, 2, 0.0f, &services), positions({12}, 32));
    EXPECT_EQ(pattern(*loop, 0, 0.0f, &services), positions({9}, 32)) << "hits while it is held still count";
    EXPECT_EQ(pattern(*loop, 2, 0.0f), positions({8}, 32)) << "without services it is an ordinary hit";
}

TEST(HitPatternValues, ExactUpToSixtyThreePositions)
{
    EXPECT_EQ(groovedb::patternValue(positions({0, 8, 16, 24}, 32)), 2155905152);
    EXPECT_EQ(groovedb::patternValue(std::string(56, '1')), (int64_t {1} << 56) - 1);
    EXPECT_EQ(groovedb::patternValue(std::string(63, '1')), INT64_MAX);
    EXPECT_EQ(groovedb::patternValue(positions({62}, 63)), 1);
    EXPECT_EQ(groovedb::patternHitCount(INT64_MAX), 63);
    EXPECT_EQ(groovedb::patternText(2155905152, 32), positions({0, 8, 16, 24}, 32));
}

// Values stored in MIDINOW_MAT come back unchanged through the sqlite3
// program and through the match: a groove whose stored pattern equals the
// query is at distance 0.
TEST(HitPatternValues, StoredValuesMatchThemselvesThroughTheQueryLayer)
{
    testsupport::TempDir dir;
    const std::string file = dir.file("user.db");
    SQLMidiConnection connection(file, nullptr);
    ASSERT_EQ(connection.open(0, 0, true), 0);
    const struct
    {
        int64_t id;
        std::string pattern;
    } rows[] = {{1, positions({0, 8, 16, 24}, 32)}, {2, std::string(56, '1')}, {3, std::string(63, '1')}};
    std::string sql = "PRAGMA foreign_keys=OFF;";
    for (const auto& row : rows)
    {
        const int64_t value = groovedb::patternValue(row.pattern);
        sql += "INSERT INTO MIDIENTITY(ID, Name) VALUES(" + std::to_string(row.id) + ", 'g');"
               "INSERT INTO MIDINOW_MAT(EntID, Length, LeadIx, firstCount0, firstPatt0, firstPHCount, firstPHPatt)"
               " VALUES("
               + std::to_string(row.id) + "," + std::to_string(row.pattern.size()) + ",0,"
               + std::to_string(groovedb::patternHitCount(value)) + "," + std::to_string(value) + ","
               + std::to_string(groovedb::patternHitCount(value)) + "," + std::to_string(value) + ");";
    }
    ASSERT_EQ(sqliteCli(file, sql), "");
    EXPECT_EQ(sqliteCli(file, "SELECT firstPatt0, typeof(firstPatt0) FROM MIDINOW_MAT ORDER BY EntID"),
              "2155905152|integer\n72057594037927935|integer\n9223372036854775807|integer\n");

    for (const auto& row : rows)
    {
        std::vector<RhythmMatch> results;
        connection.matchHitPatterns(static_cast<float>(row.pattern.size()), 0, 1, 0, {{row.pattern}}, 1, {},
                                    results);
        ASSERT_EQ(results.size(), 1u) << row.id;
        EXPECT_EQ(results[0].entityId, std::to_string(row.id));
        EXPECT_EQ(results[0].distance, 0.0f);
    }
}

// The match against data/hit_match_oracle.py over 3,000 generated grooves.
TEST(RhythmMatchOracle, RankingsEqualThePythonReading)
{
    testsupport::TempDir dir;
    const std::string file = dir.file("grooves.db");
    ASSERT_TRUE(dbtest::makeGrooveDatabase(file, 3000, 4, 6, 61));
    SQLMidiConnection connection(file, nullptr);
    ASSERT_EQ(connection.open(0, 0, true), 0);
    ASSERT_EQ(connection.rebuildFullText(), 0);

    // Queries: stored rows of three grooves (read by the oracle script), and
    // hand-made patterns.
    const std::string cases = testsupport::runCommand(std::string(testsupport::kPython) + " "
                                                      + testsupport::shellQuote(MAROVIA_TEST_DATA_DIR
                                                                                "/hit_match_oracle.py")
                                                      + " cases " + testsupport::shellQuote(file))
                                  .output;
    ASSERT_FALSE(cases.empty());
    std::istringstream lines(cases);
    std::string line;
    std::string ours;
    int caseCount = 0;
    while (std::getline(lines, line))
    {
        // compareLength kick snare lead bars headerIds(,) minTempo maxTempo libraryId | group:bar0,bar1 ...
        std::istringstream in(line);
        float compareLength;
        int kick, snare, lead, bars;
        std::string headers, minTempo, maxTempo, library;
        in >> compareLength >> kick >> snare >> lead >> bars >> headers >> minTempo >> maxTempo >> library;
        GrooveQuery filter;
        if (headers != "-")
        {
            std::istringstream list(headers);
            for (std::string id; std::getline(list, id, ',');)
                filter.headerIds.push_back(id);
        }
        if (minTempo != "-")
        {
            filter.minTempo = minTempo;
            filter.maxTempo = maxTempo;
        }
        if (library != "-")
            filter.libraryIds.push_back(library);
        std::vector<std::vector<std::string>> patterns;
        for (std::string group; in >> group;)
        {
            std::vector<std::string> barPatterns;
            std::istringstream list(group);
            for (std::string p; std::getline(list, p, ',');)
                barPatterns.push_back(p);
            patterns.push_back(barPatterns);
        }
        std::vector<RhythmMatch> results;
        connection.matchHitPatterns(compareLength, kick, snare, lead, patterns, bars, filter, results);
        // A short ranking (scored against the distances kept so far) is the
        // head of the whole one.
        std::vector<RhythmMatch> head;
        connection.matchHitPatterns(compareLength, kick, snare, lead, patterns, bars, filter, head, 40);
        ASSERT_EQ(head.size(), std::min<size_t>(40, results.size())) << line;
        for (size_t i = 0; i < head.size(); ++i)
        {
            EXPECT_EQ(head[i].entityId, results[i].entityId) << line << " at " << i;
            EXPECT_EQ(head[i].distance, results[i].distance) << line << " at " << i;
        }
        ours += "case " + std::to_string(caseCount++) + "\n";
        for (const RhythmMatch& match : results)
        {
            char text[64];
            std::snprintf(text, sizeof text, "%.6f %s\n", static_cast<double>(match.distance), match.entityId.c_str());
            ours += text;
        }
    }
    EXPECT_GE(caseCount, 10);
    const std::string rankings = dir.file("ours.txt");
    testsupport::writeFile(rankings, ours);
    EXPECT_EQ(testsupport::runCommand(std::string(testsupport::kPython) + " "
                                      + testsupport::shellQuote(MAROVIA_TEST_DATA_DIR "/hit_match_oracle.py")
                                      + " check " + testsupport::shellQuote(file) + " "
                                      + testsupport::shellQuote(rankings))
                  .output,
              "ok\n");
}

// Queries that can rank nothing answer no results: no hit in the compared
// bars, hits only in groups that have no columns, a tempo bound that is no
// integer, header ids that are no ids. A wrong text never reaches SQL.
TEST(RhythmMatchRefusals, QueriesThatCannotRankAnythingAnswerNothing)
{
    testsupport::TempDir dir;
    const std::string file = dir.file("grooves.db");
    ASSERT_TRUE(dbtest::makeGrooveDatabase(file, 300, 2, 3, 7));
    SQLMidiConnection connection(file, nullptr);
    ASSERT_EQ(connection.open(0, 0, true), 0);

    const std::string beat = positions({0, 8, 16, 24}, 32);
    const std::string silent(32, '0');
    std::vector<std::vector<std::string>> wide(27, {silent});
    wide[26] = {beat};
    const struct
    {
        const char* name;
        std::vector<std::vector<std::string>> patterns;
        GrooveQuery filter;
        const char* logged;
    } cases[] = {
        {"no hit", {{silent}, {silent}}, {}, nullptr},
        {"hits in group 26 only", wide, {}, "groups above 25"},
        {"tempo text", {{silent}, {silent}, {silent}, {silent}, {beat}}, [] {
             GrooveQuery q;
             q.minTempo = "90 or 1=1";
             q.maxTempo = "120";
             return q;
         }(), "is not two integers"},
        {"header text", {{silent}, {silent}, {silent}, {silent}, {beat}}, [] {
             GrooveQuery q;
             q.headerIds = {"1) or (1=1"};
             return q;
         }(), "header"},
    };
    for (const auto& c : cases)
    {
        LogCapture log;
        std::vector<RhythmMatch> results {{1.0f, "stale"}};
        connection.matchHitPatterns(32.0f, 4, 5, 4, c.patterns, 1, c.filter, results);
        EXPECT_TRUE(results.empty()) << c.name;
        if (c.logged != nullptr) {
            EXPECT_NE(log.errors().find(c.logged), std::string::npos) << c.name << ": " << log.errors();
        }
    }
    // The same kick pattern without the refused filter finds grooves.
    std::vector<RhythmMatch> results;
    connection.matchHitPatterns(32.0f, 4, 5, 4, {{silent}, {silent}, {silent}, {silent}, {beat}}, 1, {}, results);
    EXPECT_FALSE(results.empty());
}

// The search page and the match read the file's grooves from memory: a
// commit of another process, of another connection of this one, or of the
// connection itself must show in the next answer. Equal distances go by
// groove name in natural order, then by id as a number (not as text, which
// would put 10 before 9).
TEST(GrooveReadsAfterCommits, EveryWriterIsSeenAndEqualDistancesGoByNameThenId)
{
    testsupport::TempDir dir;
    const std::string file = dir.file("user.db");
    SQLMidiConnection reader(file, nullptr);
    SQLMidiConnection writer(file, nullptr);
    ASSERT_EQ(reader.open(0, 0, true), 0);
    ASSERT_EQ(writer.open(0, 0, true), 0);
    const std::string beat = positions({0, 8, 16, 24}, 32);
    const int64_t value = groovedb::patternValue(beat);
    std::string sql = "PRAGMA foreign_keys=OFF;";
    for (const auto& [id, name] : {std::pair<int, const char*> {11, "Beat 10"}, {10, "beat 9"}, {9, "Beat 9"}})
        sql += "INSERT INTO MIDIENTITY(ID, Name, Tempo) VALUES(" + std::to_string(id) + ", '" + name
               + "', 100);"
                 "INSERT INTO MIDINOW_MAT(EntID, Length, LeadIx, firstCount0, firstPatt0) VALUES("
               + std::to_string(id) + ", 32, 0, 4, " + std::to_string(value) + ");";
    ASSERT_EQ(sqliteCli(file, sql), "");
    ASSERT_EQ(reader.rebuildFullText(), 0);

    const auto matched = [&] {
        std::vector<RhythmMatch> results;
        reader.matchHitPatterns(32.0f, 0, 1, 0, {{beat}}, 1, {}, results);
        std::vector<std::string> ids;
        for (const RhythmMatch& match : results)
            ids.push_back(match.entityId + (match.distance == 0.0f ? "" : "?"));
        return ids;
    };
    const auto favourites = [&] {
        GrooveQuery filter;
        filter.favoritesOnly = true;
        reader.setSortOrder(-1, 1);
        reader.rowOffset = 0;
        std::vector<std::string> ids;
        for (const MidiEntityInfo& row : reader.searchGrooveRows(filter, 50))
            ids.push_back(row.entityId);
        return ids;
    };
    using Ids = std::vector<std::string>;
    EXPECT_EQ(matched(), Ids({"9", "10", "11"}));
    EXPECT_EQ(favourites(), Ids());

    ASSERT_EQ(sqliteCli(file, "UPDATE MIDIENTITY SET Favorite = 1 WHERE ID = 10;"
                              "DELETE FROM MIDINOW_MAT WHERE EntID = 9;"),
              "");
    EXPECT_EQ(favourites(), Ids({"10"})) << "another process";
    EXPECT_EQ(matched(), Ids({"10", "11"})) << "another process";

    writer.setPendingSql("UPDATE MIDIENTITY SET Favorite = 1 WHERE ID = 11;"
                         "UPDATE MIDINOW_MAT SET firstPatt0 = 1 WHERE EntID = 10;");
    ASSERT_EQ(writer.runPendingSql(false), 0);
    EXPECT_EQ(favourites(), Ids({"10", "11"})) << "another connection";
    EXPECT_EQ(matched(), Ids({"11", "10?"})) << "another connection";

    reader.setPendingSql("UPDATE MIDIENTITY SET Favorite = 0 WHERE ID = 10;");
    ASSERT_EQ(reader.runPendingSql(false), 0);
    EXPECT_EQ(favourites(), Ids({"11"})) << "the connection itself";

    // A connection opened after another process wrote, while the reader
    // still holds what it read before.
    ASSERT_EQ(sqliteCli(file, "UPDATE MIDIENTITY SET Favorite = 1 WHERE ID = 9;"), "");
    SQLMidiConnection later(file, nullptr);
    ASSERT_EQ(later.open(0, 0, true), 0);
    GrooveQuery filter;
    filter.favoritesOnly = true;
    later.setSortOrder(-1, 1);
    later.rowOffset = 0;
    Ids seen;
    for (const MidiEntityInfo& row : later.searchGrooveRows(filter, 50))
        seen.push_back(row.entityId);
    EXPECT_EQ(seen, Ids({"9", "11"})) << "a connection opened afterwards";
    later.close();
    writer.close();
    reader.close();
}

// Grooves at the same distance go first by the kick and snare hits they play
// where the query has none (a groove with a snare is the worse match for a
// kick tapped alone), then by their tempo's distance to the query's (a
// groove without a tempo last), then by name.
TEST(RhythmMatchTies, EqualDistancesGoByUntappedHitsThenTempoThenName)
{
    testsupport::TempDir dir;
    const std::string file = dir.file("user.db");
    SQLMidiConnection connection(file, nullptr);
    ASSERT_EQ(connection.open(0, 0, true), 0);
    const std::string beat = positions({0, 8, 16, 24}, 32);
    const std::string backbeat = positions({8, 24}, 32);
    const struct
    {
        int id;
        const char* name;
        const char* tempo;
        bool snare;   // on beats 2 and 4
    } grooves[] = {
        {1, "A", "120", true}, {2, "B", "90", false}, {3, "C", "121", false},
        {4, "D", "NULL", false}, {5, "E", "119", false},
    };
    std::string sql = "PRAGMA foreign_keys=OFF;";
    for (const auto& g : grooves)
        sql += "INSERT INTO MIDIENTITY(ID, Name, Tempo) VALUES(" + std::to_string(g.id) + ", '" + g.name + "', "
               + g.tempo
               + ");"
                 "INSERT INTO MIDINOW_MAT(EntID, Length, LeadIx, firstCount0, firstPatt0, firstCount1, firstPatt1) "
                 "VALUES("
               + std::to_string(g.id) + ", 32, 0, 4, " + std::to_string(groovedb::patternValue(beat)) + ", "
               + (g.snare ? "2, " + std::to_string(groovedb::patternValue(backbeat)) : "NULL, NULL") + ");";
    ASSERT_EQ(sqliteCli(file, sql), "");
    ASSERT_EQ(connection.rebuildFullText(), 0);

    const auto ranked = [&](const std::string& tempo, std::vector<std::vector<std::string>> patterns) {
        GrooveQuery filter;
        filter.tempo = tempo;
        std::vector<RhythmMatch> results;
        connection.matchHitPatterns(32.0f, 0, 1, 0, std::move(patterns), 1, filter, results);
        std::string ids;
        for (const RhythmMatch& match : results)
            ids += match.entityId + (match.distance == 0.0f ? " " : "? ");
        return ids;
    };
    const std::string silent(32, '0');
    EXPECT_EQ(ranked("120", {{beat}, {silent}}), "3 5 2 4 1 ");
    EXPECT_EQ(ranked("", {{beat}, {silent}}), "2 3 4 5 1 ") << "no tempo: by name";
    EXPECT_EQ(ranked("120", {{beat}}), "3 5 2 4 1 ") << "a query of the kick's group alone";
    // With the snare tapped too the snare decides the distance, not the order.
    EXPECT_EQ(ranked("120", {{beat}, {backbeat}}), "1 3? 5? 2? 4? ");
    connection.close();
}

// Grooves at the same distance from a bar played twice (and searched once):
// the one whose second bar repeats the first goes first (a one-bar groove
// repeats its bar), then one as long as the rhythm played (two bars played:
// two bars or more; one bar played: one bar), then one in the song's time
// signature, then by tempo, then by name.
TEST(RhythmMatchTies, EqualDistancesGoByTheBarsAsPlayedThenLengthThenTimeSignatureThenTempo)
{
    testsupport::TempDir dir;
    const std::string file = dir.file("user.db");
    SQLMidiConnection connection(file, nullptr);
    ASSERT_EQ(connection.open(0, 0, true), 0);
    const std::string beat = positions({0, 8, 16, 24}, 32);
    const std::string backbeat = positions({8, 24}, 32);
    const std::string pickup = positions({8, 24, 28}, 32);
    const struct
    {
        int id;
        const char* name;
        int beats;
        int sign;
        int tempo;
        const std::string& secondSnare;   // empty: no second bar
    } grooves[] = {
        {1, "A", 8, 1, 120, pickup},   {2, "B", 8, 1, 120, backbeat}, {3, "C", 4, 1, 120, std::string()},
        {4, "D", 8, 2, 120, backbeat}, {5, "E", 8, 1, 100, backbeat},
    };
    const auto value = [](const std::string& text) { return std::to_string(groovedb::patternValue(text)); };
    std::string sql = "PRAGMA foreign_keys=OFF;";
    for (const auto& g : grooves)
    {
        const bool two = !g.secondSnare.empty();
        sql += "INSERT INTO MIDIENTITY(ID, Name, Tempo, Length, TimeSigID) VALUES(" + std::to_string(g.id) + ", '"
               + g.name + "', " + std::to_string(g.tempo) + ", " + std::to_string(g.beats) + ", "
               + std::to_string(g.sign)
               + ");"
                 "INSERT INTO MIDINOW_MAT(EntID, Length, LeadIx, firstCount0, firstPatt0, firstCount1, firstPatt1, "
                 "secCount0, secPatt0, secCount1, secPatt1) VALUES("
               + std::to_string(g.id) + ", 32, 0, 4, " + value(beat) + ", 2, " + value(backbeat) + ", "
               + (two ? "4, " + value(beat) + ", " + std::to_string(std::count(g.secondSnare.begin(),
                                                                                g.secondSnare.end(), '1'))
                            + ", " + value(g.secondSnare)
                      : "NULL, NULL, NULL, NULL")
               + ");";
    }
    ASSERT_EQ(sqliteCli(file, sql), "");
    ASSERT_EQ(connection.rebuildFullText(), 0);

    const struct
    {
        const char* what;
        bool playedTwice;
        const char* tempo;
        const char* sign;
        const char* order;
    } cases[] = {
        {"a bar played twice", true, "120", "1", "2 5 4 3 1 "},
        {"one bar played", false, "120", "1", "3 1 2 5 4 "},
        {"a bar played twice, no tempo or time signature", true, "", "", "2 4 5 3 1 "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        GrooveQuery filter;
        filter.tempo = c.tempo;
        filter.timeSigId = c.sign;
        std::vector<HitPatternReading> readings(1);
        readings[0].compareLength = c.playedTwice ? 64.0f : 32.0f;
        readings[0].kickGroup = 0;
        readings[0].snareGroup = 1;
        readings[0].leadGroup = 0;
        readings[0].patterns = {{beat}, {backbeat}};
        readings[0].barCount = 1;
        if (c.playedTwice)
            readings[0].takePatterns = {{beat, beat}, {backbeat, backbeat}};
        std::vector<RhythmMatch> results;
        connection.matchHitPatternReadings(std::move(readings), filter, results);
        std::string ids;
        for (const RhythmMatch& match : results)
            ids += match.entityId + (match.distance == 0.0f ? " " : "? ");
        EXPECT_EQ(ids, c.order);
    }
    connection.close();
}

// A file large enough to be scored in parts on several threads ranks as the
// same grooves alone do: by distance (each known from a file of one groove
// per pattern), then by name; the head of the ranking as a short ranking.
TEST(RhythmMatchLargeFile, PartsScoredOnThreadsRankAsOne)
{
    testsupport::TempDir dir;
    const std::vector<std::string> kicks = {
        positions({0, 8, 16, 24}, 32), positions({0, 16}, 32),         positions({0, 6, 16, 22}, 32),
        positions({0, 10, 16}, 32),    positions({4, 12, 20, 28}, 32), positions({0, 8, 14, 16, 24}, 32),
        positions({0}, 32),            positions({0, 2, 8, 16, 26}, 32),
    };
    const auto fill = [&](const std::string& file, int grooves) {
        std::string values;
        for (size_t k = 0; k < kicks.size(); ++k)
            values += std::string(k == 0 ? "" : ",") + "(" + std::to_string(k) + ", "
                      + std::to_string(groovedb::patternValue(kicks[k])) + ", "
                      + std::to_string(std::count(kicks[k].begin(), kicks[k].end(), '1')) + ")";
        // Groove i plays pattern (i x 7919) mod 8; its name orders as its id.
        return sqliteCli(file, "PRAGMA foreign_keys=OFF; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                               "WHERE i < " + std::to_string(grooves) + "), p(k, v, c) AS (VALUES " + values + ") "
                               "INSERT INTO MIDIENTITY(ID, Name) SELECT i, printf('g%06d', i) FROM n;"
                               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                               + std::to_string(grooves) + "), p(k, v, c) AS (VALUES " + values + ") "
                               "INSERT INTO MIDINOW_MAT(EntID, Length, LeadIx, firstCount0, firstPatt0) "
                               "SELECT i, 32, 0, c, v FROM n JOIN p ON p.k = (i * 7919) % " + std::to_string(kicks.size()) + ";");
    };
    const std::vector<std::vector<std::string>> query = {{positions({0, 8, 16, 22}, 32)}};

    // The distance of each pattern: a file of grooves 1 to 8, one per pattern.
    const std::string small = dir.file("small.db");
    std::map<int, float> distanceOf;   // pattern -> distance
    {
        SQLMidiConnection connection(small, nullptr);
        ASSERT_EQ(connection.open(0, 0, true), 0);
        ASSERT_EQ(fill(small, static_cast<int>(kicks.size())), "");
        ASSERT_EQ(connection.rebuildFullText(), 0);
        std::vector<RhythmMatch> results;
        connection.matchHitPatterns(32.0f, 0, 1, 0, query, 1, {}, results);
        ASSERT_EQ(results.size(), kicks.size());
        for (const RhythmMatch& match : results)
            distanceOf[static_cast<int>((std::stoll(match.entityId) * 7919) % static_cast<int64_t>(kicks.size()))] =
                match.distance;
        connection.close();
    }

    constexpr int kGrooves = 120000;
    const std::string large = dir.file("large.db");
    SQLMidiConnection connection(large, nullptr);
    ASSERT_EQ(connection.open(0, 0, true), 0);
    ASSERT_EQ(fill(large, kGrooves), "");
    ASSERT_EQ(connection.rebuildFullText(), 0);
    std::vector<std::pair<float, int>> expected;
    for (int i = 1; i <= kGrooves; ++i)
        expected.push_back({distanceOf[static_cast<int>((int64_t {i} * 7919) % static_cast<int64_t>(kicks.size()))], i});
    std::sort(expected.begin(), expected.end());
    for (const size_t limit : {size_t {100}, SQLMidiConnection::kMaxRhythmMatches})
    {
        SCOPED_TRACE(limit);
        std::vector<RhythmMatch> results;
        connection.matchHitPatterns(32.0f, 0, 1, 0, query, 1, {}, results, limit);
        ASSERT_EQ(results.size(), limit);
        for (size_t i = 0; i < limit; ++i)
        {
            ASSERT_EQ(results[i].entityId, std::to_string(expected[i].second)) << i;
            ASSERT_EQ(results[i].distance, expected[i].first) << i;
        }
    }
    connection.close();
}
