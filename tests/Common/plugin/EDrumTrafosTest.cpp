// E-drum mappings and hi-hat pedal curves: the built-in tables, the road of
// an event through a selection, and the saved selection.
#include "plugin/EDrumTrafos.h"
#include "tests/Common/plugin/ParamTestSupport.h"
#include "resources/ResourceTable.h"
#include "foundation/Resources.h"
#include "tests/support/TestSupport.h"
#include "foundation/TextStream.h"
#include "midi/MidiMessage.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using paramtest::ParamLogCapture;

// Status and data bytes widened to int. The defaulted equality lets whole vectors of events be
// compared, so a check covers the number and order of events as well as their bytes.
struct Event
{
    int status, data1, data2;
    friend bool operator==(const Event&, const Event&) = default;
};

// The expected result when exactly one event comes out. Compared with what mapped() returns, it
// also fails if a second event, such as an aftertouch release, follows the first.
std::vector<Event> only(int status, int data1, int data2)
{
    return {Event{status, data1, data2}};
}

// The tables with a selection, as the instrument keeps them.
class Tables : public EDrumTrafos
{
public:
    // Mappings are selected by number, counted from 1 with 0 for none, while pedal curves are
    // selected by index, counted from 0 with -1 for none. The two must not be mixed up.
    void selectMapping(int32_t i) { mappingNumber = i; }
    void selectPedalCurve(int32_t i) { pedalCurveIndex = i; }
    // This method hides the base's one of the same name, so the base call has to be qualified;
    // unqualified, the three-argument call would not compile. The same goes for readStateLine
    // below, whose base version changes the two selection members.
    void writeStateLine(TextStream& out) const { EDrumTrafos::writeStateLine(out, mappingNumber, pedalCurveIndex); }
    void readStateLine(ReaderContext& ctx) { EDrumTrafos::readStateLine(ctx, mappingNumber, pedalCurveIndex); }

    int32_t mappingNumber = 0;
    int32_t pedalCurveIndex = -1;
};

// Sends one event through the selected mapping and curve and returns what comes out. The buffer
// holds two messages because a strong aftertouch yields itself and its release; only the first n
// entries are results.
std::vector<Event> mapped(const Tables& tables, int status, int data1, int data2)
{
    const Event in{status, data1, data2};
    MidiMessage out[2];
    const int n = tables.mapEvent(tables.mappingNumber, tables.pedalCurveIndex, in.status, in.data1, in.data2, out);
    std::vector<Event> events;
    for (int i = 0; i < n; ++i)
        events.push_back({out[i].status, out[i].data1, out[i].data2});
    return events;
}

class BuiltInTables : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so the tests can index the tables
    // without checking that they were loaded.
    void SetUp() override { ASSERT_TRUE(tables.load()); }

    // Turns a table index into a selection number: "ATV" at index 0 is number 1, and "Generic (CC
    // Hi-Hat)" at index 12 is number 13.
    int mappingNumber(std::string_view name) const { return tables.mappings.findIndex(name) + 1; }
    int curveIndex(std::string_view name) const { return tables.pedalCurves.findIndex(name); }

    Tables tables;
};

TEST_F(BuiltInTables, HoldTheMappingsAndCurvesInOrder)
{
    const std::vector<std::pair<std::string, std::string>> mappings = {
        {"ATV", "aD5_id"},         {"2box", "2box_id"},           {"Aerodrums", "aerodrums_id"},
        {"Alesis", "alesis2_id"},  {"Alesis DM-10", "alesis_id"}, {"Alesis Strike Pro", "strike_id"},
        {"KAT kt4", "katk4_id"},   {"Millenium", "millenium_id"}, {"NFUZD", "nfuzd_id"},
        {"Roland", "roland_id"},   {"Yamaha", "yamaha_id"},       {"Generic", "generic2_id"},
        {"Generic (CC Hi-Hat)", "generic_id"}};
    // Has to be fatal, since the loop below indexes the table up to the expected count.
    ASSERT_EQ(tables.mappings.count(), mappings.size());
    for (size_t i = 0; i < mappings.size(); ++i) {
        const MidiTrafoBox& box = *tables.mappings[i];
        SCOPED_TRACE(box.name);
        EXPECT_EQ(box.name, mappings[i].first);
        EXPECT_EQ(box.id, mappings[i].second);
        // The transpose value is the target, not an offset: controller 1 with the value 4 comes
        // out as controller 4, not 5. That is the controller the pedal curves act on, so each
        // kit's pedal can reach them.
        EXPECT_EQ(box.transform.controllerRules[1].transpose, 4);
        int noteRules = 0;
        // A transpose of -1 marks a note without a rule, so this counts just the notes the mapping
        // changes.
        for (const MessageTransform& rule : box.transform.noteRules)
            noteRules += rule.transpose != -1 ? 1 : 0;
        EXPECT_GE(noteRules, 10);
        EXPECT_LE(noteRules, 40);
        // Choking by aftertouch and the aftertouch threshold go together: these three kits set
        // both, the others neither.
        const bool chokes = box.name == "ATV" || box.name == "Alesis" || box.name == "Millenium";
        EXPECT_EQ(box.chokeByAftertouch != 0, chokes);
        EXPECT_EQ(box.transform.ATThreshold != 0, chokes);
    }
    // Indexes count from 0 here, so this is "2box". The count of 3 together with the three notes
    // below pins the set exactly; for index 5, "Alesis Strike Pro", just the listed notes are
    // checked and the set may hold more.
    EXPECT_EQ(tables.mappings[1]->transform.ToAt.count(), 3u);
    for (int note : {67, 74, 79})
        EXPECT_TRUE(tables.mappings[1]->transform.ToAt.test(size_t(note)));
    for (int note : {33, 34, 54, 26})
        EXPECT_TRUE(tables.mappings[5]->transform.ToAt.test(size_t(note)));

    const std::vector<std::pair<std::string, std::string>> curves = {{"Curve 1 (Close More)", "moreclose1_id"},
                                                                     {"Curve 2 (Close)", "moreclose2_id"},
                                                                     {"Curve 3 (Open)", "moreopen1_id"},
                                                                     {"Curve 4 (Open More)", "moreopen2_id"}};
    ASSERT_EQ(tables.pedalCurves.count(), curves.size());
    for (size_t i = 0; i < curves.size(); ++i) {
        EXPECT_EQ(tables.pedalCurves[i]->name, curves[i].first);
        EXPECT_EQ(tables.pedalCurves[i]->id, curves[i].second);
    }

    // Number 0 has a name to show but no mapping behind it: mappingName(0) is "None" while
    // mapping(0) is null. With 13 mappings, 14 is the first number past the end. Curves have no
    // such entry, so -1 has no name either.
    EXPECT_EQ(tables.mappingName(0), "None");
    EXPECT_EQ(tables.mappingName(1), "ATV");
    EXPECT_EQ(tables.mappingName(13), "Generic (CC Hi-Hat)");
    EXPECT_EQ(tables.mappingName(14), std::nullopt);
    EXPECT_EQ(tables.pedalCurveName(3), "Curve 4 (Open More)");
    EXPECT_EQ(tables.pedalCurveName(4), std::nullopt);
    EXPECT_EQ(tables.pedalCurveName(-1), std::nullopt);
    EXPECT_EQ(tables.mapping(0), nullptr);
    EXPECT_EQ(tables.mapping(14), nullptr);
    EXPECT_EQ(tables.mapping(13)->name, "Generic (CC Hi-Hat)");
    EXPECT_EQ(tables.pedalCurve(-1), nullptr);
}

TEST_F(BuiltInTables, MapNotesAndTheHiHatController)
{
    struct Row
    {
        const char* mapping;
        Event in;
        Event out;
    };
    const Row rows[] = {
        {"Generic (CC Hi-Hat)", {0x90, 12, 100}, {0x90, 8, 100}},
        {"Generic (CC Hi-Hat)", {0x90, 100, 90}, {0x90, 7, 90}},
        {"Generic (CC Hi-Hat)", {0x93, 100, 90}, {0x90, 7, 90}},   // the channel is masked off first
        {"Generic (CC Hi-Hat)", {0xB0, 1, 77}, {0xB0, 4, 77}},
        {"ATV", {0x90, 26, 50}, {0x90, 7, 50}},
        {"ATV", {0x90, 39, 50}, {0x90, 73, 50}},
        {"ATV", {0x90, 44, 50}, {0x90, 21, 50}},
        {"Generic", {0x90, 38, 64}, {0x90, 38, 64}},
        {"2box", {0x90, 67, 99}, {0xA0, 49, 127}},   // a cymbal choke note becomes aftertouch on the cymbal
    };
    // The fixture's tables are reused from row to row with just the mapping replaced. No pedal
    // curve is selected, so the result shows the mapping alone.
    for (const Row& row : rows) {
        tables.selectMapping(mappingNumber(row.mapping));
        EXPECT_EQ(mapped(tables, row.in.status, row.in.data1, row.in.data2), std::vector<Event>{row.out}) << row.mapping << " " << row.in.data1;
    }
}

TEST_F(BuiltInTables, PedalCurvesBendControllerFour)
{
    // The lowest range of this curve, 0 to 31, has scale 0, so a pedal value of 20 becomes 0.
    // Other controllers and notes with the same value pass unchanged.
    tables.selectPedalCurve(curveIndex("Curve 4 (Open More)"));
    EXPECT_EQ(mapped(tables, 0xB0, 4, 20), only(0xB0, 4, 0));
    EXPECT_EQ(mapped(tables, 0xB0, 7, 20), only(0xB0, 7, 20));
    EXPECT_EQ(mapped(tables, 0x90, 38, 20), only(0x90, 38, 20));
    // A mapping first, then the curve: controller 1 of the kit becomes a bent controller 4.
    tables.selectMapping(mappingNumber("Generic (CC Hi-Hat)"));
    // The order shows in the result: the mapping turns controller 1 into 4, and the curve then
    // bends 20 to 0. With the curve first, controller 1 would not be bent and 20 would come out.
    EXPECT_EQ(mapped(tables, 0xB0, 1, 20), only(0xB0, 4, 0));
}

// The four curves over every value, against the table computed by numpy with
// 32-bit float products.
TEST_F(BuiltInTables, PedalCurvesMatchTheirTablesForEveryValue)
{
    // Each row gives low, high, scale and shift; the rows of a curve cover 0 to 127 without a gap,
    // or next() would raise an error. The product is rounded to 32-bit float before 0.5 is added
    // and the fraction cut, then the shift is added and the result clamped. In the first curve 63
    // gives 86.625, rounded to 87, plus 20 is 107; 100 gives 210, clamped to 127.
    const std::string script = R"(
import numpy as np
curves = [
  [(96,127,1.0,110), (80,95,0.4375,85), (64,79,0.75,60), (48,63,1.375,20), (32,47,1.5625,11), (0,31,1.906,0)],
  [(112,127,0.1325,110), (96,111,0.3125,90), (64,95,0.9375,30), (32,63,1.1875,14), (0,31,1.625,0)],
  [(96,127,1.613,-78), (35,95,1.0,-19), (0,34,0.457,0)],
  [(96,127,2.323,-168), (64,95,1.125,-53), (32,63,0.594,-19), (0,31,0.0,0)],
]
for rows in curves:
  out = []
  for v in range(128):
    low, high, scale, shift = next(r for r in rows if r[0] <= v <= r[1])
    w = int(float(np.float32(v) * np.float32(scale)) + 0.5) + shift
    out.append(min(max(w, 0), 127))
  print(' '.join(map(str, out)))
)";
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("curves.py"), script);
    const auto result = testsupport::runCommand(std::string(testsupport::kPython) + " " + dir.file("curves.py"));
    ASSERT_EQ(result.exitCode, 0);
    std::istringstream lines(result.output);
    // Reads the numbers in the order the script prints them, 128 for each curve, so the script's
    // list must keep the order of the built-in curve table.
    for (int curve = 0; curve < 4; ++curve) {
        tables.selectPedalCurve(curve);
        for (int value = 0; value < 128; ++value) {
            // If the output ended early, this would stay -1, a value the clamped curves cannot
            // give, and the comparison would fail.
            int expected = -1;
            lines >> expected;
            ASSERT_EQ(mapped(tables, 0xB0, 4, value), only(0xB0, 4, expected))
                << "curve " << curve << " value " << value;
        }
    }
}

TEST_F(BuiltInTables, StrongAftertouchIsReleasedAtOnce)
{
    tables.selectMapping(mappingNumber("ATV"));
    // ATV also pushes aftertouch above 30 to full value before the release.
    EXPECT_EQ(mapped(tables, 0xA0, 49, 100), (std::vector<Event>{{0xA0, 49, 127}, {0xA0, 49, 0}}));
    // Channel aftertouch carries its pressure in the first data byte, unlike the key aftertouch
    // above, which has the note there. So it is data1 that rises from 90 to 127 and then falls to
    // 0.
    EXPECT_EQ(mapped(tables, 0xD0, 90, 0), (std::vector<Event>{{0xD0, 127, 0}, {0xD0, 0, 0}}));
    EXPECT_EQ(mapped(tables, 0xA0, 49, 20), only(0xA0, 49, 20));

    // Without the threshold, exactly above 64 releases.
    Tables own;
    // AutoAtOff alone, with no threshold set: the pressure keeps its value of 100 and only the
    // release is added. A pressure of 64 is still on the quiet side of the limit.
    ConfigFile file("mapping {\nChoke choke_id {\nAutoAtOff\n}\n}\n", "Test");
    own.readText(file);
    own.selectMapping(1);
    EXPECT_EQ(mapped(own, 0xA0, 49, 100), (std::vector<Event>{{0xA0, 49, 100}, {0xA0, 49, 0}}));
    EXPECT_EQ(mapped(own, 0xA0, 49, 64), only(0xA0, 49, 64));
    own.selectMapping(0);
    EXPECT_EQ(mapped(own, 0xA0, 49, 100), only(0xA0, 49, 100));
}

TEST_F(BuiltInTables, SelectionLineQuotesNamesWithBlanks)
{
    TextStream none;
    tables.writeStateLine(none);
    EXPECT_EQ(none.text(), "edrum none none\n");

    tables.selectMapping(mappingNumber("Alesis DM-10"));
    tables.selectPedalCurve(curveIndex("Curve 3 (Open)"));
    TextStream out;
    tables.writeStateLine(out);
    EXPECT_EQ(out.text(), "edrum \"Alesis DM-10\" \"Curve 3 (Open)\"\n");

    // A fresh object with nothing selected, so the selection found after reading can come only
    // from the line.
    Tables restored;
    ASSERT_TRUE(restored.load());
    paramtest::readLines(out.text(), [&](ReaderContext& ctx) { restored.readStateLine(ctx); });
    EXPECT_EQ(restored.mappingNumber, mappingNumber("Alesis DM-10"));
    EXPECT_EQ(restored.pedalCurveIndex, curveIndex("Curve 3 (Open)"));

    // "none" is read as a choice of its own and clears the selection restored just before.
    paramtest::readLines("edrum none none\n", [&](ReaderContext& ctx) { restored.readStateLine(ctx); });
    EXPECT_EQ(restored.mappingNumber, 0);
    EXPECT_EQ(restored.pedalCurveIndex, -1);
    paramtest::readLines("edrum Unknown \"Curve 9\"\n", [&](ReaderContext& ctx) { restored.readStateLine(ctx); });
    EXPECT_EQ(restored.mappingNumber, 0);
    EXPECT_EQ(restored.pedalCurveIndex, -1);
}

TEST(EDrumTrafos, NamesWithQuotesRoundTripThroughTheSelectionLine)
{
    // Inside a quoted name a doubled quote stands for one quote, so the name read is Pad "Pro" 2,
    // and saving doubles the quotes again. The braces in the curve's name are text and open no
    // block.
    const char* text = "mapping {\n\"Pad \"\"Pro\"\" 2\" pro_id {\nnote 1 transpose 2\n}\n}\n"
                       "pedal {\n\"Soft {curve}\" soft_id {\n}\n}\n";
    Tables tables;
    ConfigFile file(text, "Test");
    tables.readText(file);
    ASSERT_EQ(tables.mappings.count(), 1u);
    EXPECT_EQ(tables.mappings[0]->name, "Pad \"Pro\" 2");
    tables.selectMapping(1);
    tables.selectPedalCurve(0);
    TextStream out;
    tables.writeStateLine(out);
    EXPECT_EQ(out.text(), "edrum \"Pad \"\"Pro\"\" 2\" \"Soft {curve}\"\n");
    // Cleared first, so that the number 1 and index 0 checked below must come from the line.
    tables.selectMapping(0);
    tables.selectPedalCurve(-1);
    paramtest::readLines(out.text(), [&](ReaderContext& ctx) { tables.readStateLine(ctx); });
    EXPECT_EQ(tables.mappingNumber, 1);
    EXPECT_EQ(tables.pedalCurveIndex, 0);
}

TEST(EDrumTrafos, FaultyEntriesAreReportedAndDropped)
{
    // Must exist before the text is read, as the errors are reported during reading.
    ParamLogCapture log;
    // One fault per entry: no id, words too many before the block, a word where a block should
    // open, an unknown note rule, and an unknown block at the top level.
    const char* text = "mapping {\n"
                       "NoId {\nnote 1 transpose 2\n}\n"
                       "Extra extra_id junk more {\nnote 1 transpose 2\n}\n"
                       "Lonely lonely_id word\n"
                       "Good good_id {\nnote 1 transpose 2\nnote 3 wobble\nnote 4 transpose 5\n}\n"
                       "}\n"
                       "tables {\n}\n";
    Tables tables;
    ConfigFile file(text, "Test");
    tables.readText(file);
    const std::string errors = log.errors();
    EXPECT_NE(errors.find(" no Id supplied for NoId\n"), std::string::npos);
    EXPECT_NE(errors.find("Unexpected extra found : more\n"), std::string::npos);
    EXPECT_NE(errors.find("No such edrum trafo command : tables\n"), std::string::npos);
    EXPECT_NE(errors.find("No such note transform available: wobble\n"), std::string::npos);
    // Only the entry without an id is dropped, so the rest move up and "Good" is at index 2.
    // "Extra" and "Lonely" stay in the table in spite of their extra words.
    ASSERT_EQ(tables.mappings.count(), 3u);
    EXPECT_EQ(tables.mappings[0]->name, "Extra");
    EXPECT_EQ(tables.mappings[0]->transform.noteRules[1].transpose, -1);   // keeps no rules
    EXPECT_EQ(tables.mappings[1]->name, "Lonely");
    EXPECT_EQ(tables.mappings[2]->transform.noteRules[1].transpose, 2);
    EXPECT_EQ(tables.mappings[2]->transform.noteRules[4].transpose, 5);   // read on after the bad line

    // A selection outside the table maps nothing and drops nothing.
    tables.selectMapping(9);
    EXPECT_EQ(mapped(tables, 0x90, 1, 5), only(0x90, 1, 5));
}

TEST(EDrumTrafos, WithoutTextBothTablesStayEmpty)
{
    static const unsigned char other[] = "x";
    // A resource table whose single entry has another name, so load() finds no text for the
    // mappings and returns false.
    static const ResourceTableEntry table[] = {{"ConfigFile", "somethingelse", other, other + 1}};
    setResourceTableForTesting(table);
    Tables tables;
    EXPECT_FALSE(tables.load());
    // The table is state outside this test, so it is taken back right after the load, before the
    // checks.
    setResourceTableForTesting({});
    EXPECT_EQ(tables.mappings.count(), 0u);
    EXPECT_EQ(tables.pedalCurves.count(), 0u);
    EXPECT_EQ(tables.mappingName(1), std::nullopt);
    // With empty tables and nothing selected, an event still comes out once and unchanged.
    EXPECT_EQ(mapped(tables, 0x90, 12, 100), only(0x90, 12, 100));
}

}  // namespace
