// The rhythm networks: which weight items a load reads for each meter, the
// failures that leave the engine unloaded, and the pass against a float32
// reference in numpy.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <sstream>

#include "midi/MidiLoop.h"
#include "rhythmsearch/MidiNow.h"
#include "tests/Common/rhythmsearch/RhythmTestSupport.h"

using namespace rhythmtest;

namespace {

constexpr const char* kFailure = "Failed Reading midinow matrices W,C or B at timesig ";

// A one-bar loop of the meter.
const MidiLoop& loopIn(int numerator, int denominator)
{
    // The returned reference has to outlive the call, so each loop stays in this static list.
    // Growing the vector moves the pointers, not the loops, so earlier references remain valid.
    static std::vector<std::unique_ptr<MidiLoop>> loops;
    loops.push_back(std::make_unique<MidiLoop>(numerator, denominator));
    loops.back()->length = loops.back()->barLength();
    return *loops.back();
}

// Puts complete weight sets for 4/4, 6/8 and Latin in place and an incomplete one for 7/8.
// GoogleTest builds a new fixture for each test, so a network loaded by one test is not there in
// the next.
class RhythmNetworkLoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The sizes are the input and hidden counts the tests expect in the network. The 4/4 grid
        // has 32 rows of 8 values, hence 32 x 8 = 256 inputs.
        weights.putSet("44", 256, 50, random);
        weights.putSet("68", 192, 100, random);
        weights.putSet("78", 224, 50, random);
        weights.putSet("Latin", 256, 50, random);
        weights.remove("B78");
    }

    int reads(const std::string& name) const { return logs.resourceReads(name); }

    std::mt19937 random {73};
    WeightResources weights;
    LogFolder logs;
    // Declared last, so it is built after the weights and the log and destroyed before them.
    MidiNow engine;
};

TEST_F(RhythmNetworkLoad, EachMeterReadsItsSetOnceAndOtherMetersShareFourFour)
{
    EXPECT_TRUE(engine.loadWeightsForLoop(loopIn(5, 4), false));
    EXPECT_EQ(reads("W44"), 1);
    EXPECT_EQ(reads("c44"), 1);   // stored as "C44"
    EXPECT_EQ(reads("b44"), 1);
    // A 5/4 loop has no set of its own. The network records the meter of the set it holds, 4, and
    // not the 5 of the loop.
    EXPECT_EQ(engine.network.numerator, 4u);
    EXPECT_EQ(engine.network.inputSize, 256);
    EXPECT_EQ(engine.network.hiddenSize, 50);
    ASSERT_EQ(engine.network.hiddenRows.size(), 50u);
    // hiddenRows is W transposed: W has 256 rows of 50, hiddenRows 50 rows of 256, so the two
    // indexes swap.
    EXPECT_EQ(engine.network.hiddenRows[7][200], engine.network.W[200][7]);

    // 2/2 and 12/8 are 4/4 too: nothing is read again.
    EXPECT_TRUE(engine.loadWeightsForLoop(loopIn(2, 2), false));
    EXPECT_TRUE(engine.loadWeightsForLoop(loopIn(12, 8), false));
    EXPECT_EQ(reads("W44"), 1);

    EXPECT_TRUE(engine.loadWeightsForLoop(loopIn(6, 8), false));
    EXPECT_EQ(reads("W68"), 1);
    EXPECT_EQ(engine.network.inputSize, 192);
    EXPECT_EQ(engine.network.hiddenSize, 100);

    // The Latin set for the same meter is read, and again after another set.
    EXPECT_TRUE(engine.loadWeightsForLoop(loopIn(6, 8), true));
    // The Latin flag is part of what identifies the loaded set. Without it the 6/8 network already
    // held would be taken as a match and WLatin would not be read.
    EXPECT_TRUE(engine.network.latin);
    EXPECT_EQ(reads("WLatin"), 1);
    EXPECT_EQ(reads("CLatin"), 1);
    EXPECT_EQ(reads("BLatin"), 1);
    EXPECT_TRUE(engine.loadWeightsForLoop(loopIn(6, 8), true));
    EXPECT_EQ(reads("WLatin"), 1);
    // One network is held at a time. Loading 4/4 replaces the Latin set, so the next Latin request
    // brings its count from 1 to 2.
    EXPECT_TRUE(engine.loadWeightsForLoop(loopIn(4, 4), false));
    EXPECT_TRUE(engine.loadWeightsForLoop(loopIn(6, 8), true));
    EXPECT_EQ(reads("WLatin"), 2);
    EXPECT_EQ(logs.errors(), "");
}

TEST_F(RhythmNetworkLoad, AMissingItemLogsFailsAndIsTriedAgain)
{
    EXPECT_FALSE(engine.loadWeightsForLoop(loopIn(7, 8), false));
    EXPECT_NE(logs.errors().find(std::string(kFailure) + "7 / 8\n"), std::string::npos) << logs.errors();
    // A failed load leaves the meter at 0 / 0, which equals no real loop's meter, so the next
    // request cannot mistake the network for a loaded one.
    EXPECT_EQ(engine.network.numerator, 0u);
    EXPECT_EQ(engine.network.denominator, 0u);
    EXPECT_FALSE(engine.network.isLoaded());
    EXPECT_TRUE(engine.reconstructGrid().empty());

    // Failure is not remembered: the second attempt starts over with W78, although only B78 is
    // absent.
    EXPECT_FALSE(engine.loadWeightsForLoop(loopIn(7, 8), false));
    EXPECT_EQ(reads("W78"), 2);

    std::mt19937 more {1};
    // With the absent item supplied, the same engine recovers on its next call; no reset is needed
    // in between.
    weights.put("B78", weightText(1, 50, more));
    EXPECT_TRUE(engine.loadWeightsForLoop(loopIn(7, 8), false));
    EXPECT_EQ(engine.network.inputSize, 224);
}

// Items whose counts or rows do not fit the meter's network fail the load
// before anything is sized by them.
TEST_F(RhythmNetworkLoad, MalformedItemsFailTheLoad)
{
    std::mt19937 r {5};
    const std::string oneRow = weightText(1, 50, r);
    // The text starts "1\r\n50\r\n", so the column count begins at index 3. The search from there
    // finds the break at 5, and the row itself begins at 7.
    const std::string goodRow = oneRow.substr(oneRow.find("\r\n", 3) + 2);   // the row line and what follows
    // Takes the counts as text, apart from the body, so that a header can contradict its rows or
    // be no number at all.
    auto withCounts = [&](const std::string& rows, const std::string& columns, const std::string& body) {
        return rows + "\r\n" + columns + "\r\n" + body;
    };
    std::string longRow = goodRow.substr(0, goodRow.find('\r'));
    // Pads with blanks to one character over the limit. The 50 values stay valid, so the length
    // alone is what gets the row refused.
    longRow += std::string(RhythmNetwork::kMaxLineLength + 1 - longRow.size(), ' ');
    // Each case spoils one item of an otherwise valid 4/4 set.
    const struct
    {
        const char* what;
        const char* item;
        std::string text;
    } cases[] = {
        {"W of 255 rows", "W44", weightText(255, 50, r)},
        {"W of 51 columns", "W44", weightText(256, 51, r)},
        {"W transposed", "W44", weightText(50, 256, r)},
        {"negative rows", "W44", withCounts("-256", "50", "")},
        {"absurd rows", "W44", withCounts("2000000000", "2000000000", "")},
        {"rows beyond int", "W44", withCounts("99999999999", "50", "")},
        {"counts that are no numbers", "B44", withCounts("one", "50", goodRow)},
        {"no rows", "B44", withCounts("0", "50", "")},
        {"C of 192 values", "C44", weightText(1, 192, r)},
        {"B of 100 values", "B44", weightText(1, 100, r)},
        {"a row over 50,000 characters", "B44", withCounts("1", "50", longRow + "\r\n")},
        {"a row with 51 values", "B44", withCounts("1", "50", goodRow.substr(0, goodRow.find('\r')) + " 0.5\r\n")},
        {"an empty item", "C44", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::mt19937 fresh {9};
        // The whole set is written again before each case, or the item spoiled by the previous
        // case would still be there and could cause the failure. The engine is new for the same
        // reason.
        weights.putSet("44", 256, 50, fresh);
        weights.put(c.item, c.text);
        MidiNow fresh44;
        EXPECT_FALSE(fresh44.loadWeightsForLoop(loopIn(4, 4), false));
        EXPECT_FALSE(fresh44.network.isLoaded());
        EXPECT_TRUE(fresh44.network.inputRows.empty());
        EXPECT_NE(logs.errors().find(std::string(kFailure) + "4 / 4\n"), std::string::npos);
    }

    // A short row leaves the rest 0; extra lines after the rows are ignored.
    std::mt19937 fresh {9};
    weights.putSet("44", 256, 50, fresh);
    // Too few values are accepted where one too many is refused above. The leading blank and the
    // exponent must parse as well: -1.5e-1 becomes -0.15.
    weights.put("B44", withCounts("1", "50", " 0.25 -1.5e-1\r\nnot read\r\n"));
    ASSERT_TRUE(engine.loadWeightsForLoop(loopIn(4, 4), false));
    EXPECT_EQ(engine.network.B[0][0], 0.25f);
    EXPECT_EQ(engine.network.B[0][1], -0.15f);
    EXPECT_EQ(engine.network.B[0][49], 0.0f);
}

std::vector<float> readValues(const std::string& text)
{
    // Reading stops at the first token that is no number, so a message in the output gives a short
    // list, which the caller's size check catches. The classic locale fixes the decimal point.
    std::vector<float> values;
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    for (float v; in >> v;)
        values.push_back(v);
    return values;
}

// The pass against numpy in float32: random 4/4 weights, an empty grid
// (y = sigma(sigma(B) W^T + C)) and a grid with a few hits.
TEST(RhythmNetworkPass, MatchesTheFloat32Reference)
{
    testsupport::TempDir dir;
    std::mt19937 random {2026};
    WeightResources weights;
    // The texts are kept so that the engine and the Python script read identical digits.
    const std::string w = weightText(256, 50, random);
    const std::string c = weightText(1, 256, random);
    const std::string b = weightText(1, 50, random);
    weights.put("W44", w);
    weights.put("C44", c);
    weights.put("B44", b);
    testsupport::writeFile(dir.file("W"), w);
    testsupport::writeFile(dir.file("C"), c);
    testsupport::writeFile(dir.file("B"), b);

    MidiNow engine;
    MidiLoop loop(4, 4);
    loop.length = 4.0;
    auto vendor = vendorOf("Test", {"Kick", "Snare", "Hi-Hat Closed"});
    std::vector<bool> mask;
    // Nothing else loads weights here, so this call has to load the 4/4 network as well as size
    // the grid; the pass below depends on both.
    ASSERT_TRUE(engine.prepareGrid(loop, *vendor, mask));
    ASSERT_EQ(engine.gridRows.size(), 32u);

    // Pairs of position and lane. A quarter note is 8 positions, so 8 and 24 are the second and
    // fourth beats, and {31, 7} is the last cell of the 32 x 8 grid.
    const std::vector<std::vector<std::pair<int, int>>> grids = {
        {},
        {{0, 6}, {8, 4}, {16, 6}, {24, 4}, {0, 0}, {4, 0}, {12, 0}, {31, 7}},
    };
    for (const auto& hits : grids)
    {
        SCOPED_TRACE(hits.size());
        for (auto& row : engine.grid)
            std::fill(row.begin(), row.end(), 0.0f);
        for (const auto& [position, lane] : hits)
            engine.grid[static_cast<size_t>(position)][static_cast<size_t>(lane)] = 1.0f;
        // The hits were set in grid alone; the copy brings gridRows into step before the pass
        // runs.
        engine.gridRows = engine.grid;
        std::string gridText;
        for (const auto& row : engine.grid)
        {
            for (float v : row)
                gridText += v != 0.0f ? "1 " : "0 ";
            gridText += "\n";
        }
        testsupport::writeFile(dir.file("grid"), gridText);

        const FloatRows ours = engine.reconstructGrid();
        ASSERT_EQ(ours.size(), 1u);
        ASSERT_EQ(ours[0].size(), 256u);
        const auto reference = testsupport::runCommand(
            std::string(testsupport::kPython) + " " + testsupport::shellQuote(MAROVIA_TEST_DATA_DIR "/network_reference.py")
            + " " + dir.file("W") + " " + dir.file("C") + " " + dir.file("B") + " " + dir.file("grid"));
        ASSERT_EQ(reference.exitCode, 0) << reference.output;
        const std::vector<float> want = readValues(reference.output);
        ASSERT_EQ(want.size(), 256u);
        // The bound is relative, about eight float32 epsilons (1.19e-7), so outputs close to 0 are
        // held as tightly as those close to 1.
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_NEAR(ours[0][i], want[i], 1e-6 * std::fabs(want[i])) << i;
    }
}

TEST(RhythmNetworkPass, MultiplyAndLogisticRefuseShapesTheirMatricesDoNotHave)
{
    LogFolder logs;
    RhythmNetwork network;
    const FloatRows a = {{1.0f, 2.0f}, {3.0f, 4.0f}};
    const FloatRows b = {{5.0f}, {6.0f}};
    // The three numbers are the rows of a, the shared size and the columns of b. By hand: 1 x 5 +
    // 2 x 6 = 17 and 3 x 5 + 4 x 6 = 39.
    const FloatRows product = network.multiply(a, b, 2, 2, 1);
    ASSERT_EQ(product.size(), 2u);
    EXPECT_EQ(product[0][0], 17.0f);
    EXPECT_EQ(product[1][0], 39.0f);
    EXPECT_EQ(network.resultRows, 2);
    EXPECT_EQ(network.resultCols, 1);

    // First a third row that a does not have, then a second column that b does not have. Both must
    // be refused, since the loops would otherwise index past the vectors.
    EXPECT_TRUE(network.multiply(a, b, 3, 2, 1).empty());
    EXPECT_TRUE(network.multiply(a, b, 2, 2, 2).empty());
    // A refusal also resets the result size, so the 2 x 1 of the earlier product does not linger.
    EXPECT_EQ(network.resultRows, 0);
    EXPECT_NE(logs.errors().find("Matrix product of 2 x 2 by 2 x 2"), std::string::npos);

    FloatRows values = {{0.0f, 2.0f}};
    // The counts given exceed the 1 x 2 matrix, so the function has to stop at the real sizes. The
    // logistic of 0 is 0.5, that of 2 about 0.881.
    RhythmNetwork::applyLogistic(values, 5, 5);
    EXPECT_EQ(values[0][0], 0.5f);
    EXPECT_FLOAT_EQ(values[0][1], 1.0f / (1.0f + std::exp(-2.0f)));
}

} // namespace
