/*
 * Checks pieces, vendors and their provider by feeding them short layout texts and hand-built MIDI
 * event lists, then comparing indices, names and counts with worked results. A layout text goes
 * through ConfigFile into a Vendor holder, and a Loop filled by hits is handed to that vendor or
 * to a piece built in place. Many expectations are positions among top-level pieces, so the order
 * of pieces in a text is part of the test. The groove test takes its expected index from a Python
 * script instead, and the last test covers who owns a vendor reference.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>

#include "foundation/ConfigFile.h"
#include "kit/KitPieceProvider.h"
#include "tests/Common/kit/KitTestSupport.h"
#include "kit/PieceMapping.h"
#include "kit/PieceParser.h"
#include "kit/PieceVendor.h"
#include "kit/PieceVendorRef.h"
#include "tests/support/TestSupport.h"

using namespace kittest;
using testsupport::TempDir;

namespace {

// A raw MIDI event: for channel messages, status holds the kind in its high four bits and the
// zero-based channel in its low four, so 0x99 is a note-on on channel 10. Time is in quarter
// notes, as the groove script divides ticks by ticks per beat. Events are built by position, so
// the field order matters.
struct Event
{
    double time;
    uint8_t status;
    uint8_t data1;
    uint8_t data2;
};

// Handed as it is to the vendor and piece methods, so the member names are part of what those
// calls rely on. Events need not be in time order; some tests append earlier ones after later
// ones.
struct Loop
{
    std::vector<Event> events;
    double length = 4.0;
};

// Note-ons of one note at the given times (velocity 100 unless given).
void hits(Loop& loop, int note, std::initializer_list<double> times, int velocity = 100)
{
    for (const double t : times)
        loop.events.push_back({t, 0x99, static_cast<uint8_t>(note), static_cast<uint8_t>(velocity)});
}

// A vendor read from a text; released by the holder.
struct Vendor
{
    // The new object brings one reference and the destructor gives it back. Keep the holder a
    // local and don't copy it, as a copy would give the same reference back a second time.
    PieceVendor* vendor = new PieceVendor;
    explicit Vendor(const std::string& text)
    {
        ConfigFile file(text, "vendor");
        vendor->readText(file);
    }
    ~Vendor() { vendor->release(); }
    PieceVendor* operator->() const { return vendor; }
};

// Stops at the smaller of count and the number of pieces, so asking for 10 lists a vendor of five
// pieces in full.
std::vector<std::string> pieceNames(const PieceVendor& vendor, size_t count)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < count && i < vendor.pieceCount(); ++i)
        names.push_back(vendor.getPiece(static_cast<int64_t>(i))->name());
    return names;
}

}  // namespace

TEST(KitPieces, BuiltInCatalogue)
{
    KitPieceProvider provider;
    ASSERT_TRUE(provider.readVendorList());
    ASSERT_EQ(provider.vendorCount(), 2u);
    EXPECT_EQ(provider.getVendor(2), nullptr);
    EXPECT_EQ(provider.getVendor(-1), nullptr);
    const PieceVendor& gm = *provider.getVendor(0);
    EXPECT_EQ(gm.productName(), "GM Extended");
    EXPECT_EQ(provider.getVendor(1)->productName(), "GM Percussion");
    EXPECT_EQ(pieceNames(gm, 4), (std::vector<std::string> {"(nomatch)", "One Shot Pad", "Shaker Pad", "Tambourine Pad"}));
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(gm.getPiece(i)->notes(), std::vector<int> {i});
        // Scores are divided by 4^prio, here 4^10 = 1048576, so one hit on a prio 0 piece
        // outweighs a million hits on a pad.
        EXPECT_EQ(gm.getPiece(i)->prio(), 10);
    }
    // Group numbers of the groove database run from 0 to 25.
    EXPECT_LE(gm.pieceCount(), 26u);
    // Every key of the General MIDI percussion map (35 Acoustic Bass Drum to
    // 81 Open Triangle) belongs to exactly one top-level piece.
    for (int note = 35; note <= 81; ++note)
    {
        // Counts the owners instead of stopping at the first, so a note listed under two pieces
        // fails just as one listed under none.
        int owners = 0;
        for (size_t i = 0; i < gm.pieceCount(); ++i)
            owners += gm.getPiece(static_cast<int64_t>(i))->containsNote(note, false) ? 1 : 0;
        EXPECT_EQ(owners, 1) << "note " << note;
    }
    EXPECT_EQ(gm.findPieceByNote(36)->name(), "Kick");
    EXPECT_EQ(gm.indexOfPieceByNote(200), -1);
    EXPECT_EQ(gm.getPiece(gm.indexOfPieceByName("Toms"))->mainKey(), 45);
}

// Library layouts replace the vendor of the same product in place, others are
// appended; lookups by product run from the last vendor to the first.
TEST(KitPieces, LibraryVendors)
{
    TempDir libA, libB;
    // This library has the file at its top, the next one under Configs; the same call has to find
    // both.
    putFile(libA.file("instrumentgroups"), "Product \"GM Extended\"\nname \"Kick\" {\n note 36\n}\n");
    putFile(libB.file("Configs/instrumentgroups"), "Product \"Lib B\"\nname \"Snare\" {\n note 38\n}\n");
    KitPieceProvider provider;
    provider.readVendorList();
    ASSERT_TRUE(provider.addVendorFromConfig("instrumentgroups", libA.path()));
    ASSERT_TRUE(provider.addVendorFromConfig("instrumentgroups", libB.path()));
    EXPECT_FALSE(provider.addVendorFromConfig("instrumentgroups", "/nonexistent/library"));
    // Two built-in vendors and Lib B make three: the layout of libA took over index 0 and added no
    // entry.
    ASSERT_EQ(provider.vendorCount(), 3u);
    EXPECT_TRUE(provider.getVendor(0)->fromLibrary);
    // A single piece shows that the library's text takes the place of the built-in pieces and is
    // not merged into them.
    EXPECT_EQ(provider.getVendor(0)->pieceCount(), 1u);
    EXPECT_EQ(provider.getVendor(2)->productName(), "Lib B");
    EXPECT_EQ(provider.findVendor("Lib B"), provider.getVendor(2));
    EXPECT_EQ(provider.findVendor("lib b"), nullptr);

    // Read the built-in list again: "GM Percussion" now exists twice and the
    // later one is found.
    provider.readVendorList();
    // The second read appends two entries to the three already there, so the new "GM Percussion"
    // is at index 4 and the old one stays at 1.
    EXPECT_EQ(provider.findVendor("GM Percussion"), provider.getVendor(4));
}

// The dominant piece: hits above velocity 10 over 4^prio, the first strictly
// greater score winning; with no score the whole loop is asked again at any
// velocity. The time-range variant skips "Kick" and "Snare" unless asked.
TEST(KitPieces, DominantPiece)
{
    const Vendor vendor("Product \"T\"\n"
                        "name \"Kick\" {\n note 36\n}\n"
                        "name \"Snare\" {\n note 38\n}\n"
                        "name \"Hats\" {\n prio 1\n note 42\n name \"Pedal\" {\n  note 44\n }\n}\n"
                        "name \"Ride\" {\n note 51\n}\n");
    struct Row
    {
        const char* what;
        std::function<void(Loop&)> fill;
        // Index among the top-level pieces: Kick 0, Snare 1, Hats 2, Ride 3, or -1 for none.
        int dominant;
        int withoutKickSnare;   // dominantPieceIn(loop, false, 0, -1, 10)
    };
    // Hats have prio 1, so their hits count a quarter. In the tie, two hits on 42 and two on the
    // child's 44 give 4/4 = 1, equal to the one ride hit, and Hats come first. In the soft row
    // nothing is above 10 (10 itself is not), so the retry gives the snare 2 against the ride's 1.
    // A note-on of velocity 0 fails even the retry.
    const Row rows[] = {
        {"empty", [](Loop&) {}, -1, -1},
        {"hats 8 (8/4 = 2) beat ride 1", [](Loop& l) { hits(l, 42, {0, .5, 1, 1.5, 2, 2.5, 3, 3.5}); hits(l, 51, {0}); }, 2, 2},
        {"a tie keeps the first", [](Loop& l) { hits(l, 42, {0, 1}); hits(l, 44, {2, 3}); hits(l, 51, {0}); }, 2, 2},
        {"prio weights hats down", [](Loop& l) { hits(l, 42, {0, 1, 2, 3}); hits(l, 51, {0, 2}); }, 3, 3},
        {"kick counts for the whole loop", [](Loop& l) { hits(l, 36, {0, 1, 2, 3}); hits(l, 51, {0, 2}); }, 0, 3},
        {"only kick and snare", [](Loop& l) { hits(l, 36, {0, 1}); hits(l, 38, {1, 2, 3}); }, 1, -1},
        {"soft hits fall back to velocity 0", [](Loop& l) { hits(l, 51, {0}, 5); hits(l, 38, {1, 2}, 10); }, 1, 3},
        {"hits at the loop's end do not count", [](Loop& l) { hits(l, 51, {4.0, 5.0}); hits(l, 42, {1}); }, 2, 2},
        {"note-offs do not count", [](Loop& l) { l.events.push_back({0, 0x89, 51, 100}); hits(l, 42, {1}, 0); }, -1, -1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Made anew for each row, because the fill functions only append.
        Loop loop;
        row.fill(loop);
        EXPECT_EQ(vendor->dominantPiece(loop), row.dominant);
        // An end of -1 stands for the end of the loop.
        EXPECT_EQ(vendor->dominantPieceIn(loop, false, 0.0, -1.0, 10), row.withoutKickSnare);
    }
    Loop loop;
    hits(loop, 51, {0, 1});
    hits(loop, 42, {2, 2.5, 3, 3.5, 3.75});
    // The end of a range is exclusive: the hat at 2 falls outside and the ride wins with 2 hits.
    EXPECT_EQ(vendor->dominantPieceIn(loop, true, 0.0, 2.0, 10), 3);
    // The start is inclusive: five hat hits from 2 to 3.75 score 5/4 = 1.25 and the ride has none
    // here.
    EXPECT_EQ(vendor->dominantPieceIn(loop, true, 2.0, 4.0, 10), 2);
    // Nothing starts in this range, and the loud hits elsewhere in the loop must not be used in
    // its place.
    EXPECT_EQ(vendor->dominantPieceIn(loop, true, 1.5, 2.0, 10), -1);
}

// findPieceByName searches depth first: a top-level piece and all its
// descendants before the next top-level piece.
TEST(KitPieces, FindPieceByNameIsDepthFirst)
{
    const Vendor vendor("name \"A\" {\n note 10\n name \"X\" {\n  note 1\n  name \"Deep\" {\n   note 2\n  }\n }\n}\n"
                        "name \"B\" {\n note 11\n name \"Deep\" {\n  note 3\n }\n}\n"
                        "name \"X\" {\n note 4\n}\n"
                        "name \"Deep\" {\n note 5\n}\n");
    struct Row
    {
        const char* name;
        int mainKey;   // -1: not found
    };
    // "Deep" gives 2, the one nested two levels down in A, ahead of B's 3 and the top-level 5.
    // Names have to match whole and in case, hence the misses for "x" and "Dee".
    const Row rows[] = {{"X", 1}, {"Deep", 2}, {"B", 11}, {"A", 10}, {"x", -1}, {"", -1}, {"Dee", -1}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const PieceParser* piece = vendor->findPieceByName(row.name);
        EXPECT_EQ(piece ? piece->mainKey() : -1, row.mainKey);
    }
    // The index lookup by name sees top-level pieces only: "X" is 2 here, although findPieceByName
    // stops at the X inside A.
    EXPECT_EQ(vendor->indexOfPieceByName("X"), 2);
    EXPECT_EQ(vendor->indexOfPieceByName("Deep"), 3);
    // By note the search does go into children, but the answer is the index of the top-level piece
    // above them: note 2 lies two levels down in A.
    EXPECT_EQ(vendor->indexOfPieceByNote(2), 0);
    EXPECT_EQ(vendor->indexOfPieceByNote(3), 1);
}

// The facts readers take from a mapping are those of the piece the same
// lookup finds, read through the interface; a lookup that finds none gives none.
TEST(KitPieces, FactsFollowTheLookupsThroughTheInterface)
{
    const Vendor vendor("name \"Kick\" {\n prio 0\n note 36\n}\n"
                        "name \"Hats\" {\n prio 2\n note 42 46\n mainkey 46\n name \"Pedal\" {\n  prio 3\n  note 44\n }\n}\n");
    const PieceMapping& mapping = *vendor.vendor;
    struct Row
    {
        const char* lookup;
        std::optional<PieceFacts> facts;
        const PieceParser* piece;
    };
    // Facts and piece of a row come from the same argument, so the loop below can compare them
    // field by field.
    const Row rows[] = {
        {"index 0", mapping.factsAt(0), mapping.getPiece(0)},
        {"index 1", mapping.factsAt(1), mapping.getPiece(1)},
        {"child by name", mapping.factsByName("Pedal"), mapping.findPieceByName("Pedal")},
        {"note of a child", mapping.factsByNote(44), mapping.findPieceByNote(44)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.lookup);
        ASSERT_TRUE(row.facts.has_value());
        ASSERT_NE(row.piece, nullptr);
        // The name is the piece's own text, not a copy that goes away.
        EXPECT_EQ(row.facts->name.data(), row.piece->name().data());
        EXPECT_EQ(row.facts->name, row.piece->name());
        EXPECT_EQ(row.facts->prio, row.piece->prio());
        EXPECT_EQ(row.facts->mainKey, row.piece->mainKey());
    }
    // The mainkey line decides over the first listed note, 42.
    EXPECT_EQ(mapping.factsAt(1)->mainKey, 46);
    // By name the child itself is found, with its own prio 3; by note, as below, its parent
    // answers.
    EXPECT_EQ(mapping.factsByName("Pedal")->prio, 3);
    EXPECT_EQ(mapping.factsByNote(44)->name, "Hats");   // a child's note finds its top-level piece
    EXPECT_FALSE(mapping.factsAt(-1));
    // With two pieces, index 2 is the first one past the end.
    EXPECT_FALSE(mapping.factsAt(2));
    EXPECT_FALSE(mapping.factsByName("pedal"));
    EXPECT_FALSE(mapping.factsByNote(37));
}

TEST(KitPieces, PieceOperationsOnLoops)
{
    PieceParser hat("Hi-Hat");
    hat.addNote(42);
    hat.addNote(42);   // listed twice: counts twice
    // Values from 128 up stand for controllers in the note list, so this entry is controller 1.
    hat.addNote(128 + 1);
    auto pedal = std::make_unique<PieceParser>("Pedal");
    pedal->addNote(44);
    hat.addChild(std::move(pedal));
    // Without a main key set, the first note of the list serves.
    EXPECT_EQ(hat.mainKey(), 42);
    // Counts the piece's own entries, 42 twice and 129; the child's 44 is left out.
    EXPECT_EQ(hat.noteCount(), 3u);

    Loop loop;
    hits(loop, 42, {0, 1});
    hits(loop, 42, {2}, 8);
    hits(loop, 44, {0.5});
    hits(loop, 36, {0});
    loop.events.push_back({1.25, 0x89, 42, 0});
    loop.events.push_back({1.5, 0xB9, 1, 64});   // listed controller
    loop.events.push_back({1.5, 0xB9, 4, 90});   // hi-hat pedal
    loop.events.push_back({1.5, 0xB9, 7, 100});  // volume: nobody's
    loop.events.push_back({1.6, 0x92, 42, 100}); // another channel
    loop.events.push_back({0, 0xFF, 0x51, 0});   // a meta event

    // Two loud hits on 42 count double for 4, the child's 44 adds 1, and the 42 on the other
    // channel adds 2, so the channel plays no part. The controller events add nothing.
    EXPECT_EQ(hat.countHits(loop, 10, 0, -1), 2 * 2 + 1 + 2);
    // With the limit at 0 the hit of velocity 8 joins in and, counted double, brings 7 to 9.
    EXPECT_EQ(hat.countHits(loop, 0, 0, -1), 3 * 2 + 1 + 2);
    // The 44 at 0.5 is in, the 42 at 1.0 is out.
    EXPECT_EQ(hat.countHits(loop, 10, 0.5, 1.0), 1);
    EXPECT_TRUE(hat.occursIn(loop, 1.2, 1.3, true));    // a note-off counts
    EXPECT_FALSE(hat.occursIn(loop, 0.4, 0.6, true));   // only the child's note there
    EXPECT_TRUE(hat.occursIn(loop, 0.4, 0.6, false));
    EXPECT_TRUE(hat.occursIn(loop, 3.0, 0.0, false) == false);
    EXPECT_EQ(hat.dominantNote(loop, 0, -1), 42);
    EXPECT_EQ(hat.dominantNote(loop, 0.4, 0.6), 44);
    EXPECT_EQ(hat.dominantNote(loop, 3, 4), -1);

    // The loop operations change their argument in place, so each one below works on a copy of its
    // own.
    Loop filtered = loop;
    hat.filterLoop(filtered, -1);
    std::vector<std::pair<int, int>> kept;
    for (const Event& e : filtered.events)
        kept.emplace_back(e.status, e.data1);
    // Nine of eleven events stay, in their old order; note 36 and controller 7 go. Controller 4 is
    // kept although the piece doesn't list it, and so is the meta event.
    EXPECT_EQ(kept, (std::vector<std::pair<int, int>> {{0x99, 42}, {0x99, 42}, {0x99, 42}, {0x99, 44}, {0x89, 42},
                                                       {0xB9, 1}, {0xB9, 4}, {0x92, 42}, {0xFF, 0x51}}));
    Loop channelTen = loop;
    hat.filterLoop(channelTen, 9);
    // Channels are zero-based, so 9 drops only the event with status 0x92. The meta event stays,
    // though the low bits of 0xFF are not 9.
    EXPECT_EQ(channelTen.events.size(), kept.size() - 1);

    Loop removed = loop;
    hat.removeFromLoop(removed, 0.25, 1.3);
    // The three are the 44 at 0.5, the 42 at 1.0 and the note-off at 1.25.
    EXPECT_EQ(removed.events.size(), loop.events.size() - 3);
    Loop all = loop;
    hat.removeFromLoop(all, 0, 0);
    // A range of 0 to 0 takes the whole loop. Six is the number of note-ons and note-offs on 42
    // and 44, both channels together.
    EXPECT_EQ(all.events.size(), loop.events.size() - 6);

    // Takes out one entry per call, so the 42 that was listed twice is still there once.
    hat.removeNote(42);
    EXPECT_EQ(hat.notes(), (std::vector<int> {42, 129}));
    PieceParser both;
    both.addNotesOf(&hat);
    both.addNotesOf(nullptr);
    // The child's 44 is copied in behind the piece's own entries, and the null argument adds
    // nothing.
    EXPECT_EQ(both.notes(), (std::vector<int> {42, 129, 44}));
    EXPECT_FALSE(hat.isEmpty());
    hat.clear();
    EXPECT_TRUE(hat.isEmpty());
    EXPECT_EQ(hat.childCount(), 0u);
}

TEST(KitPieces, ArticulationGroups)
{
    const Vendor vendor("name \"Ride\" {\n note 51\n"
                        " group \"Strike\" {\n  \"Tip\" 0\n  \"Shoulder\" 60\n  \"Bell\" 127\n }\n"
                        " group \"Choke\" {\n  \"Grab\"\n  \"Bell\" 10\n }\n}\n");
    const PieceParser& ride = *vendor->getPiece(0);
    // "Bell" stands in both groups; the first group that has it wins.
    EXPECT_EQ(ride.groupIndexOf("Bell"), 0);
    EXPECT_EQ(ride.groupIndexOf("Grab"), 1);
    EXPECT_EQ(ride.groupIndexOf("Edge"), -1);
    EXPECT_EQ(ride.levelOf("Shoulder"), 60);
    // "Grab" is listed without a level, which reads as -1.
    EXPECT_EQ(ride.levelOf("Grab"), -1);
    struct Row
    {
        int group, level;
        const char* name;
    };
    // The articulation with the nearest level is chosen: 40 is 20 away from Shoulder's 60 but 40
    // away from Tip's 0. At 30 both are equally far and the first listed, Tip, is kept. A group
    // index out of range gives an empty name.
    for (const Row& row : {Row {0, 20, "Tip"}, Row {0, 40, "Shoulder"}, Row {0, 30, "Tip"}, Row {0, 127, "Bell"},
                           Row {1, 100, "Bell"}, Row {2, 0, ""}, Row {-1, 0, ""}})
        EXPECT_EQ(ride.articulationAtLevel(row.group, row.level), row.name) << row.group << " " << row.level;
}

// The operations a library's layout is adapted with: a vendor whose pad
// pieces are "One Shot Pad" (notes 1 and 40) and "Shaker Pad" (note 2) comes
// out beginning with the instrument's three pads, the old pieces renamed or,
// left without notes, removed.
TEST(KitPieces, AdaptingALibraryLayout)
{
    const Vendor vendor("Product \"Lib\"\nname \"Kick\" {\n note 36\n}\n"
                        "name \"One Shot Pad\" {\n note 1 40\n}\nname \"Shaker Pad\" {\n note 2\n}\n");
    for (const int note : {1, 2, 3})
    {
        // Looked up anew for each note, since removing a piece shifts the indices behind it. Note
        // 3 has no owner in this layout and is skipped.
        const int index = vendor->indexOfPieceByNote(note);
        if (index < 0)
            continue;
        vendor->getPiece(index)->removeNote(note);
        if (vendor->getPiece(index)->isEmpty())
            vendor->removePiece(index);
    }
    const int oneShot = vendor->indexOfPieceByName("One Shot Pad");
    ASSERT_GE(oneShot, 0);
    // The old piece still holds note 40 and so survives; renaming it frees the name for the new
    // pad inserted below.
    vendor->getPiece(oneShot)->setName("One Shot (MVX)");
    // Each piece is inserted at the front, so the pads are listed in reverse to end up in the
    // order 1, 2, 3.
    for (const auto& [name, note] : {std::pair {"Tambourine Pad", 3}, std::pair {"Shaker Pad", 2}, std::pair {"One Shot Pad", 1}})
    {
        auto piece = std::make_unique<PieceParser>(name);
        piece->setPrio(10);
        piece->addNote(note);
        vendor->insertPiece(std::move(piece), true);
    }
    EXPECT_EQ(pieceNames(*vendor.vendor, 10),
              (std::vector<std::string> {"One Shot Pad", "Shaker Pad", "Tambourine Pad", "Kick", "One Shot (MVX)"}));
    EXPECT_EQ(vendor->getPiece(4)->notes(), std::vector<int> {40});
    // Removing at an index outside the list, past the end or negative, changes nothing.
    vendor->removePiece(7);
    vendor->removePiece(-1);
    EXPECT_EQ(vendor->pieceCount(), 5u);
}

// The dominant piece of real grooves (MIDI files of the mma package), checked
// against the score computed by an independent script from the built-in
// layout's text.
TEST(KitPieces, DominantPieceOfRealGroovesMatchesAnIndependentCount)
{
    const std::string folder = "/usr/share/mma/lib/pflib";
    if (!testsupport::haveProgram(testsupport::kPython) || !std::filesystem::exists(folder + "/rock1.mid"))
        GTEST_SKIP() << "needs python3 with mido and the mma grooves";
    const std::string layout = testsupport::sourceDir() + "/resources/ConfigFile/GM-Extended_kitpieces";
    // Prints the loop length, the expected index and the event count, then one line per event,
    // which is the order the loop below reads. Children's notes go to the top-level piece, and
    // notes.count makes a note listed twice count twice. There is no retry at a lower velocity, so
    // the chosen grooves need hits above 10.
    const char* script = R"PY(
import sys, re, mido
layout, path = sys.argv[1], sys.argv[2]
# Top-level pieces of the layout: name, prio, notes (children's included).
pieces, depth = [], 0
for line in open(layout):
    s = line.strip()
    m = re.match(r'name "(.*)" \{', s)
    if s.endswith('{'):
        if m and depth == 0:
            pieces.append([m.group(1), 0, []])
        depth += 1
    elif s == '}':
        depth -= 1
    elif s.startswith('prio') and depth == 1:
        pieces[-1][1] = int(s.split()[1])
    elif s.startswith('note'):
        pieces[-1][2] += [int(n) for n in s.split()[1:]]
mid = mido.MidiFile(path)
events, now = [], 0
for msg in mido.merge_tracks(mid.tracks):
    now += msg.time
    if msg.type in ('note_on', 'note_off') and msg.channel == 9:
        status = (0x90 if msg.type == 'note_on' else 0x80) | 9
        events.append((now / mid.ticks_per_beat, status, msg.note, msg.velocity))
length = now / mid.ticks_per_beat
best, index = 0.0, -1
for i, (name, prio, notes) in enumerate(pieces):
    hits = sum(notes.count(n) for t, s, n, v in events if s == 0x99 and v > 10 and t < length)
    score = hits / 4.0 ** prio
    if score > best:
        best, index = score, i
print(length, index, len(events))
for e in events:
    print(*e)
)PY";
    KitPieceProvider provider;
    ASSERT_TRUE(provider.readVendorList());
    const PieceVendor& gm = *provider.getVendor(0);
    int checked = 0;
    for (const char* name : {"rock1.mid", "8beat1.mid", "16beat2.mid", "metal1.mid", "slowrock.mid", "highfive.mid"})
    {
        SCOPED_TRACE(name);
        // The script holds quotes and line breaks, so it has to be quoted to reach python as a
        // single argument.
        const auto run = testsupport::runCommand(std::string(testsupport::kPython) + " -c "
                                                 + testsupport::shellQuote(script) + " "
                                                 + testsupport::shellQuote(layout) + " "
                                                 + testsupport::shellQuote(folder + "/" + name));
        ASSERT_EQ(run.exitCode, 0);
        std::istringstream in(run.output);
        Loop loop;
        int expected = -1;
        size_t count = 0;
        in >> loop.length >> expected >> count;
        for (size_t i = 0; i < count; ++i)
        {
            double time;
            // Read as int because extracting into a uint8_t would take one character, turning
            // "153" into '1'.
            int status, note, velocity;
            in >> time >> status >> note >> velocity;
            loop.events.push_back({time, static_cast<uint8_t>(status), static_cast<uint8_t>(note),
                                   static_cast<uint8_t>(velocity)});
        }
        ASSERT_EQ(loop.events.size(), count);
        // Both sides number the top-level pieces from 0 in the order of the layout's text, so the
        // indices compare directly.
        EXPECT_EQ(gm.dominantPiece(loop), expected);
        ++checked;
    }
    EXPECT_EQ(checked, 6);
}

// Copies and moves of a reference keep the mapping alive until the last one
// goes (the sanitizer build sees a reference dropped twice or kept).
TEST(KitPieces, AVendorReferenceHoldsTheMappingUntilTheLastOneGoes)
{
    // Holds a reference of its own throughout, which is why the vendor can still be read after the
    // block.
    Vendor creator("Product \"GM\"\n");
    {
        // share adds a reference to the creator's, making two; the copy makes three, and the move
        // only hands one on.
        PieceVendorRef shared = PieceVendorRef::share(creator.vendor);
        PieceVendorRef copy = shared;
        PieceVendorRef moved = std::move(copy);
        EXPECT_EQ(copy.get(), nullptr);
        EXPECT_EQ(moved.get(), creator.vendor);
        copy = moved;
        // Assigning an empty reference drops the one held; copy and moved still hold theirs.
        shared = PieceVendorRef();
        EXPECT_EQ(copy.get(), creator.vendor);
        EXPECT_EQ(shared.get(), nullptr);
    }
    EXPECT_EQ(creator->productName(), "GM");
    EXPECT_EQ(PieceVendorRef::share(nullptr).get(), nullptr);

    PieceVendor* found = new PieceVendor;
    // adopt takes over the reference that came with new and adds none, so there must be no
    // release() here.
    const PieceVendorRef adopted = PieceVendorRef::adopt(found);
    EXPECT_EQ(adopted.get(), found);
}
