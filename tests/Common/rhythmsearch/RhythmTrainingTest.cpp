// Training of the rhythm networks: the windows made from drum MIDI, the
// weight items the training writes (read back by the engine's own loader),
// reproducible runs, refusals, and the quality of the shipped sets on bars
// they were not trained on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kit/KitPieceProvider.h"
#include "midi/MidiLoop.h"
#include "rhythmsearch/MidiNow.h"
#include "tests/Common/rhythmsearch/RhythmTestSupport.h"

using namespace rhythmtest;

namespace {

// Patterns of n cells with a few hits each, from a fixed generator.
std::vector<TrainingPattern> randomPatterns(size_t count, int n, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<TrainingPattern> out(count, TrainingPattern(static_cast<size_t>(n), 0.0));
    // Twelve draws may land on the same cell, so a pattern holds between 1 and 12 hits. Taking the
    // remainder of the raw generator output, not a library distribution, keeps the patterns the
    // same on every standard library.
    for (TrainingPattern& p : out)
        for (int k = 0; k < 12; ++k)
            p[random() % static_cast<uint32_t>(n)] = 1.0;
    return out;
}

std::string itemBytes(const testsupport::TempDir& dir, const std::string& name)
{
    return testsupport::readFile(dir.file(name));
}

// Gives an empty loop exactly one bar long, for choosing a set by meter. The loops are kept behind
// pointers in a static vector, so a returned reference stays valid when later calls make the
// vector grow.
const MidiLoop& barOf(int numerator, int denominator)
{
    static std::vector<std::unique_ptr<MidiLoop>> loops;
    loops.push_back(std::make_unique<MidiLoop>(numerator, denominator));
    loops.back()->length = loops.back()->barLength();
    return *loops.back();
}

}  // namespace

TEST(RhythmTrainingPatterns, TwoBarsGiveOneWindowPerStartWithHitsOnTheirLanes)
{
    auto vendor = vendorOf("Drums", {"Kick", "Snare", "Hi-Hat Closed", "Ride"});   // notes 36 .. 39
    MidiLoop loop(4, 4);
    loop.length = 8.0;
    struct Hit
    {
        // Counted in beats; the grid has 8 positions to a beat, so 1.0 is position 8 and 3.97
        // (31.76 positions) rounds to 32.
        double time;
        int note;
        int position;   // -1: not on the grid
    };
    const Hit hits[] = {
        {0.0, 36, 0},     {0.06, 38, 0},       // rounds down to position 0
        {0.0625, 39, 1},                       // half a position rounds up
        {1.0, 37, 8},     {3.97, 39, 32},      // rounds into the second bar
        {7.5, 36, 60},    {8.0, 38, 64},       // the loop's end is the last position
        {2.0, 60, -1},                         // a note no piece plays
    };
    for (const Hit& h : hits)
        loop.addNote(h.time, h.note, 100, 0.05, 9);

    std::vector<TrainingPattern> patterns;
    MidiNow::makeTrainingPatterns(*vendor, loop, 32, patterns);
    // floor(8 x 8 + 1) = 65 positions: windows start at 0 .. 33.
    ASSERT_EQ(patterns.size(), 34u);
    // The expected grid of the whole loop, 65 rows of 8 lanes laid end to end. vendorOf gives
    // piece i the note 36 + i, so note - 36 is the piece index: the hit of note 37 at position 8
    // marks cell 64 plus the lane of piece 1.
    std::vector<double> cells(65 * 8, 0.0);
    for (const Hit& h : hits)
        if (h.position >= 0)
            cells[static_cast<size_t>(h.position * 8 + laneForPiece(*vendor, h.note - 36))] = 1.0;
    EXPECT_EQ(laneForPiece(*vendor, 0), 6);   // the lanes the grid gives these pieces
    EXPECT_EQ(laneForPiece(*vendor, 2), 0);
    // Window s must equal the 256 cells from s * 8 on, which is the grid moved on by one position
    // per window. The last one, s = 33, covers cells 264 to 519 and so ends exactly at the grid's
    // 520 cells.
    for (size_t s = 0; s < patterns.size(); ++s)
    {
        ASSERT_EQ(patterns[s].size(), 256u);
        const std::vector<double> expected(cells.begin() + static_cast<long>(s * 8),
                                           cells.begin() + static_cast<long>(s * 8 + 256));
        EXPECT_EQ(patterns[s], expected) << "window " << s;
    }
    // Other window lengths follow the meter: 3/4 and 6/8 take 24 positions.
    patterns.clear();
    MidiNow::makeTrainingPatterns(*vendor, loop, 24, patterns);
    // 65 positions hold 65 - 24 + 1 = 42 windows, each of 24 x 8 = 192 cells.
    EXPECT_EQ(patterns.size(), 42u);
    EXPECT_EQ(patterns.front().size(), 192u);
}

TEST(RhythmTrainingPatterns, UnreadableFileIsReportedAndAddsNothing)
{
    testsupport::TempDir dir;
    // Has to exist before the calls below, since its constructor is what directs the error log to
    // the folder read at the end.
    LogFolder logs;
    auto vendor = vendorOf("Drums", {"Kick"});
    // The text starts with the chunk tag of a MIDI file but no valid header follows, so a check of
    // the first four bytes alone would not catch it. The second call covers a path with no file at
    // all.
    testsupport::writeFile(dir.file("broken.mid"), "MThd not really");
    std::vector<TrainingPattern> patterns;
    EXPECT_FALSE(MidiNow::makeTrainingPatterns(*vendor, dir.file("broken.mid"), 32, patterns));
    EXPECT_FALSE(MidiNow::makeTrainingPatterns(*vendor, dir.file("missing.mid"), 32, patterns));
    EXPECT_TRUE(patterns.empty());
    EXPECT_NE(logs.errors().find("Could not read the training MIDI file"), std::string::npos);
}

// Every set's items, written by the training, load with the engine's reader
// for their meter and hold the trained values.
TEST(RhythmTrainingItems, WrittenSetsLoadWithTheEngineReader)
{
    const struct
    {
        const char* digits;
        int numerator, denominator;
        bool latin;
    } sets[] = {{"34", 3, 4, false}, {"44", 4, 4, false}, {"68", 6, 8, false}, {"78", 7, 8, false}, {"Latin", 4, 4, true}};
    for (const auto& set : sets)
    {
        SCOPED_TRACE(set.digits);
        NetworkShape shape;
        // The shape comes from the same meter and Latin flag that the loader gets below, so the
        // patterns and the hidden layer have the sizes the engine expects.
        ASSERT_TRUE(networkShapeFor(set.numerator, set.denominator, set.latin, shape));
        TrainingOptions options;
        options.hiddenSize = shape.hiddenSize;
        options.seed = 5;
        testsupport::TempDir dir;
        TrainingReport report;
        // 200 patterns make two batches of 100. The held-out list may be empty: training still
        // succeeds and writes its items.
        ASSERT_TRUE(MidiNow::trainNetwork(randomPatterns(200, shape.inputSize, 1), {}, options, dir.path(),
                                          set.digits, report));
        std::string w, c, b;
        MidiNow::weightItemNames(set.digits, w, c, b);
        WeightResources resources;
        // The items are stored under the very names of the written files, such as "c78", and not
        // in upper case as putSet does, so the loader's lookup is tested with the names the
        // training gives.
        for (const std::string& name : {w, c, b})
            resources.put(name, itemBytes(dir, name));
        RhythmNetwork network;
        // Reads the test's table because resources is still in scope. Without it the shipped set
        // of this meter would be loaded and the comparison of values below would fail.
        ASSERT_TRUE(network.load(barOf(set.numerator, set.denominator), set.latin));
        EXPECT_EQ(network.inputSize, shape.inputSize);
        EXPECT_EQ(network.hiddenSize, shape.hiddenSize);
        // The biases are rows too: C holds a single row with one value per input, B one with a
        // value per hidden unit.
        ASSERT_EQ(network.C.size(), 1u);
        EXPECT_EQ(network.C[0].size(), static_cast<size_t>(shape.inputSize));
        EXPECT_EQ(network.B[0].size(), static_cast<size_t>(shape.hiddenSize));

        // The same run again: the model's values, read back, are the floats
        // the text holds (shortest round-trip form).
        RbmModel model;
        TrainingReport again;
        ASSERT_TRUE(trainRbm(randomPatterns(200, shape.inputSize, 1), {}, options, model, again));
        // A sample of the weights is enough here: the steps of 37 and 7 visit different rows and
        // columns across the matrix. The model keeps its weights in one run of numbers, input by
        // input, so the pair (i, j) is at i * hiddenSize + j; a mix-up of rows and columns in the
        // text would show as a mismatch.
        for (int i = 0; i < shape.inputSize; i += 37)
            for (int j = 0; j < shape.hiddenSize; j += 7)
                ASSERT_EQ(network.W[static_cast<size_t>(i)][static_cast<size_t>(j)],
                          static_cast<float>(model.W[static_cast<size_t>(i * shape.hiddenSize + j)]));
        EXPECT_EQ(network.B[0][3], static_cast<float>(model.b[3]));
        EXPECT_EQ(network.C[0][shape.inputSize - 1], static_cast<float>(model.c.back()));
    }
}

TEST(RhythmTrainingItems, TextHasTheShippedLayout)
{
    // The two counts stand on lines of their own, every value has a blank before it, lines end in
    // CR LF and two empty lines close the item. The values show the short forms: 3.0 becomes "3"
    // and the tiny one takes an exponent.
    EXPECT_EQ(weightItemText({0.5f, -1.25e-7f, 0.1f, 3.0f}, 2, 2), "2\r\n2\r\n 0.5 -1.25e-07\r\n 0.1 3\r\n\r\n\r\n");
}

TEST(RhythmTrainingRun, SameSeedSameBytesOtherSeedOtherBytes)
{
    // 224 cells are 28 positions of 8 lanes, the length of one 7/8 bar. The held-out patterns come
    // from another seed, so they are not a copy of the start of the training list.
    const auto patterns = randomPatterns(300, 224, 9);
    const auto heldOut = randomPatterns(50, 224, 10);
    TrainingOptions options;
    options.epochs = 2;
    options.seed = 77;
    // Each run writes into its own folder; in a shared one the later run would replace the files
    // to be compared.
    testsupport::TempDir first, second, third;
    TrainingReport a, b, c;
    ASSERT_TRUE(MidiNow::trainNetwork(patterns, heldOut, options, first.path(), "78", a));
    ASSERT_TRUE(MidiNow::trainNetwork(patterns, heldOut, options, second.path(), "78", b));
    // Nothing but the seed changes for the third run, so a difference in its bytes can come from
    // nowhere else.
    options.seed = 78;
    ASSERT_TRUE(MidiNow::trainNetwork(patterns, heldOut, options, third.path(), "78", c));
    for (const char* name : {"W78", "c78", "b78"})
    {
        EXPECT_EQ(itemBytes(first, name), itemBytes(second, name)) << name;
        // Another seed has to change the weights and both bias items alike, since each file is
        // compared by itself.
        EXPECT_NE(itemBytes(first, name), itemBytes(third, name)) << name;
    }
    ASSERT_EQ(a.epochs.size(), 2u);
    EXPECT_EQ(a.batches, 3u);   // 300 patterns: three batches of 100
    // The errors are compared exactly: runs with one seed must repeat the same arithmetic, not
    // merely come close.
    EXPECT_EQ(a.epochs[1].heldOutError, b.epochs[1].heldOutError);
    EXPECT_LT(a.epochs[1].heldOutError, a.untrainedHeldOutError);
}

TEST(RhythmTrainingRun, RefusesWhatCannotTrain)
{
    LogFolder logs;
    testsupport::TempDir dir;
    TrainingOptions options;
    TrainingReport report;
    // 99 patterns make no batch: no untrained weights are written.
    EXPECT_FALSE(MidiNow::trainNetwork(randomPatterns(99, 256, 1), {}, options, dir.path(), "44", report));
    EXPECT_NE(logs.errors().find("Rhythm training needs at least 100 patterns, got 99"), std::string::npos);
    EXPECT_TRUE(testsupport::listFolder(dir.path()).empty());

    auto mixed = randomPatterns(100, 256, 1);
    // A single pattern of 192 cells among 99 of 256 is enough for a refusal, wherever it stands in
    // the list.
    mixed[50].resize(192);
    EXPECT_FALSE(MidiNow::trainNetwork(mixed, {}, options, dir.path(), "44", report));
    // The training patterns agree with each other here; the held-out ones are the shorter ones, so
    // the length check has to cover both lists.
    EXPECT_FALSE(MidiNow::trainNetwork(randomPatterns(100, 256, 1), randomPatterns(5, 192, 1), options, dir.path(),
                                       "44", report));
    EXPECT_NE(logs.errors().find("Rhythm training patterns differ in length"), std::string::npos);
    // Set only after the other cases because they share these options. The patterns of this call
    // are valid, which leaves the epoch count as the reason for the refusal.
    options.epochs = 0;
    EXPECT_FALSE(MidiNow::trainNetwork(randomPatterns(100, 256, 1), {}, options, dir.path(), "44", report));
    // One look at the folder covers all the refusals above: none of them may leave even one of the
    // three items behind.
    EXPECT_TRUE(testsupport::listFolder(dir.path()).empty());
}

// The program's own resource table holds every set in its shape.
TEST(ShippedRhythmSets, EverySetLoadsForItsMeter)
{
    // The 5/4 row expects the sizes of the 4/4 set, 256 inputs and 50 hidden units, so a bar of
    // five beats is served by a network that spans 32 positions.
    const struct
    {
        int numerator, denominator;
        bool latin;
        int input, hidden;
    } sets[] = {{3, 4, false, 192, 200}, {4, 4, false, 256, 50}, {6, 8, false, 192, 100},
                {7, 8, false, 224, 50}, {4, 4, true, 256, 50}, {5, 4, false, 256, 50}};
    for (const auto& set : sets)
    {
        RhythmNetwork network;
        ASSERT_TRUE(network.load(barOf(set.numerator, set.denominator), set.latin))
            << set.numerator << "/" << set.denominator << (set.latin ? " Latin" : "");
        EXPECT_EQ(network.inputSize, set.input);
        EXPECT_EQ(network.hiddenSize, set.hidden);
        // A bar without hits, with one row per position: 256 inputs give 32 rows of 8 lanes.
        FloatRows empty(static_cast<size_t>(set.input / 8), std::vector<float>(8, 0.0f));
        const FloatRows out = network.reconstruct(empty, set.input / 8, 8);
        ASSERT_EQ(out.size(), 1u);
        // The bounds are strict, so an output that is not a number, or one rounded to exactly 0 or
        // 1, fails as well.
        for (float v : out[0])
            ASSERT_TRUE(v > 0.0f && v < 1.0f);
    }
}

namespace {

// Mean network output over the hit cells of a bar (grid rows of 8 lanes).
double meanAtHits(RhythmNetwork& network, const FloatRows& grid)
{
    // The reconstruction comes back as one flat row, in which lane l of position p is at p * 8 +
    // l.
    const FloatRows out = network.reconstruct(grid, static_cast<int>(grid.size()), 8);
    double sum = 0.0;
    int count = 0;
    for (size_t p = 0; p < grid.size(); ++p)
        for (size_t l = 0; l < 8; ++l)
            if (grid[p][l] > 0.5f)
            {
                sum += out[0][p * 8 + l];
                ++count;
            }
    // A grid without hits gives 0 instead of a division by zero.
    return count == 0 ? 0.0 : sum / count;
}

// Turns the flat pattern back into rows of 8 lanes, the form reconstruct takes. Cell 77, for
// example, becomes row 9, lane 5. The length must be a multiple of 8, or the last cells would fall
// outside the rows.
FloatRows gridOf(const TrainingPattern& pattern)
{
    FloatRows grid(pattern.size() / 8, std::vector<float>(8, 0.0f));
    for (size_t i = 0; i < pattern.size(); ++i)
        grid[i / 8][i % 8] = static_cast<float>(pattern[i]);
    return grid;
}

}  // namespace

// Taps 0.25 s apart at host tempo 120 on the hi-hat: the candidate tempos the
// clean-up weighs are 60 (sixteenths) and 120 (eighths); 240 is above the
// 180 it scores. The network of the shipped 4/4 set must prefer eighths.
TEST(ShippedRhythmSets, StraightEighthTapsChooseTheEighthGridTempo)
{
    KitPieceProvider pieces;
    // The list has to be read before a layout can be taken from it. The layout belongs to pieces,
    // which therefore stays in scope as long as gm is used.
    ASSERT_TRUE(pieces.readVendorList());
    const PieceVendor& gm = *pieces.getVendor(0);
    const int hiHat = gm.indexOfPieceByNote(42);
    ASSERT_GE(hiHat, 0);
    const int lane = laneForPiece(gm, hiHat);
    RhythmNetwork network;
    ASSERT_TRUE(network.load(barOf(4, 4), false));

    // Below any possible mean, so the first candidate scored is taken whatever its value.
    double best = -1.0;
    int chosen = 0;
    for (int tempo : {60, 120, 240})
    {
        if (tempo > 180)
            continue;
        FloatRows grid(32, std::vector<float>(8, 0.0f));
        for (int tap = 0; tap < 16; ++tap)
        {
            // At tempo 60 a tap is a quarter beat, 2 positions, and all 16 taps fit at 0, 2 .. 30.
            // At 120 a tap is half a beat, 4 positions, so tap 8 lands on 32, past the bar, and
            // only the first 8 count.
            const double beats = tap * 0.25 * tempo / 60.0;   // tap time (s) at the candidate tempo
            const int p = gridPosition(beats, 0.0);
            if (p < 32)
                grid[static_cast<size_t>(p)][static_cast<size_t>(lane)] = 1.0f;
        }
        // A mean and not a sum: the grids hold 16 and 8 taps, and a sum would favour the tempo
        // that packs more of them into the bar.
        const double mean = meanAtHits(network, grid);
        std::printf("tempo %d: mean output at the taps %.4f\n", tempo, mean);
        // On equal means the earlier, slower candidate stays, so 120 has to score strictly higher
        // than 60 to be chosen.
        if (mean > best)
            best = mean, chosen = tempo;
    }
    EXPECT_EQ(chosen, 120);
}

// The shipped sets rate the held-out bars of their material (the files the
// training leaves out: every fifth in name order) above the same bars with
// each hit moved to a random free position of its lane, and reconstruct them
// better than untrained weights.
class ShippedRhythmQuality : public ::testing::Test
{
protected:
    // Rendering the material needs outside programs and is done once for all tests of the fixture.
    // When a program is absent or the script fails, material stays null, which each test checks
    // first in order to skip.
    static void SetUpTestSuite()
    {
        if (!testsupport::haveProgram("mma") || !testsupport::haveProgram("/usr/bin/python3"))
            return;
        material = new testsupport::TempDir;
        // All output of the script is thrown away and only its exit status is echoed, so a
        // successful run leaves exactly "0" and a newline. The paths are quoted for the shell, as
        // a folder name may hold blanks.
        const auto made = testsupport::runCommand(
            "/usr/bin/python3 " + testsupport::shellQuote(testsupport::sourceDir() + "/tools/rhythm-train/material/make_material.py")
            + " " + testsupport::shellQuote(material->path()) + " > /dev/null 2>&1; echo $?");
        if (made.output != "0\n")
        {
            // Removes the folder of a failed run and marks it as absent, so that no test works on
            // half-rendered material.
            delete material;
            material = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        delete material;
        material = nullptr;
    }
    static testsupport::TempDir* material;
};
testsupport::TempDir* ShippedRhythmQuality::material = nullptr;

TEST_F(ShippedRhythmQuality, HeldOutBarsBeatShuffledBars)
{
    if (material == nullptr)
        GTEST_SKIP() << "mma or mido is not installed";
    KitPieceProvider pieces;
    ASSERT_TRUE(pieces.readVendorList());
    auto latinLayout = vendorFromText(
        testsupport::readFile(testsupport::sourceDir() + "/tools/rhythm-train/material/LatinPercussion_kitpieces"));
    const struct
    {
        const char* set;
        int numerator, denominator;
        bool latin;
        double margin;   // least mean-output margin of real over shuffled bars
    } sets[] = {{"34", 3, 4, false, 0.3}, {"44", 4, 4, false, 0.3}, {"68", 6, 8, false, 0.3},
                {"78", 7, 8, false, 0.3}, {"Latin", 4, 4, true, 0.3}};
    // One generator runs through all the sets, so the shuffles of a set depend on the sets before
    // it. Adding or reordering rows changes the printed figures of the later ones.
    std::mt19937 random(77);
    for (const auto& set : sets)
    {
        SCOPED_TRACE(set.set);
        // The Latin material is read with its own layout, because the layout decides which lane a
        // note falls on. Both layouts outlive this reference.
        const PieceVendor& vendor = set.latin ? *latinLayout : *pieces.getVendor(0);
        RhythmNetwork network;
        ASSERT_TRUE(network.load(barOf(set.numerator, set.denominator), set.latin));
        const int positions = network.inputSize / 8;
        std::vector<std::string> files = testsupport::listFolder(material->file(set.set));
        // The choice of held-out files goes by name order, so the list is sorted before indices 4,
        // 9, 14 and so on are picked.
        std::sort(files.begin(), files.end());
        std::vector<TrainingPattern> bars;
        for (size_t i = 4; i < files.size(); i += 5)
        {
            std::vector<TrainingPattern> windows;
            ASSERT_TRUE(MidiNow::makeTrainingPatterns(vendor, material->file(set.set) + "/" + files[i], positions,
                                                      windows));
            // The windows start at every position, so neighbours share nearly all their cells.
            // Stepping by a whole window keeps the ones that start at 0, 32, 64 .. in 4/4, which
            // do not overlap. Those without a hit are dropped, as they would score 0 both as they
            // are and shuffled.
            for (size_t s = 0; s < windows.size(); s += static_cast<size_t>(positions))
                if (std::count(windows[s].begin(), windows[s].end(), 1.0) > 0)
                    bars.push_back(windows[s]);
        }
        ASSERT_GE(bars.size(), 10u);
        double real = 0.0, shuffled = 0.0;
        for (const TrainingPattern& bar : bars)
        {
            real += meanAtHits(network, gridOf(bar));
            TrainingPattern moved(bar.size(), 0.0);
            // Works lane by lane so that the moved bar keeps the number of hits in each lane and
            // differs only in their timing. Otherwise the comparison would partly measure how busy
            // a lane is.
            for (int l = 0; l < 8; ++l)
            {
                int hits = 0;
                for (int p = 0; p < positions; ++p)
                    hits += bar[static_cast<size_t>(p * 8 + l)] > 0.5 ? 1 : 0;
                std::vector<int> order(static_cast<size_t>(positions));
                for (int p = 0; p < positions; ++p)
                    order[static_cast<size_t>(p)] = p;
                std::shuffle(order.begin(), order.end(), random);
                // The first hits entries of a shuffled list of positions are all different, so no
                // two hits fall on one cell and none is lost. A lane with 8 hits gets 8 distinct
                // positions; some may be where a hit already was.
                for (int k = 0; k < hits; ++k)
                    moved[static_cast<size_t>(order[static_cast<size_t>(k)] * 8 + l)] = 1.0;
            }
            shuffled += meanAtHits(network, gridOf(moved));
        }
        // Each bar has already been averaged over its own hits, so a sparse bar weighs as much as
        // a full one here.
        real /= static_cast<double>(bars.size());
        shuffled /= static_cast<double>(bars.size());

        // The network pass of the shipped weights against untrained ones.
        RbmModel shipped;
        shipped.inputs = network.inputSize;
        shipped.hidden = network.hiddenSize;
        // Joining the rows in order gives the flat layout of the model, with input i and hidden
        // unit j at i * hidden + j. That lets the same error function judge both models.
        for (const auto& row : network.W)
            shipped.W.insert(shipped.W.end(), row.begin(), row.end());
        shipped.c.assign(network.C[0].begin(), network.C[0].end());
        shipped.b.assign(network.B[0].begin(), network.B[0].end());
        RbmModel untrained;
        TrainingRandom seeded(1);
        // The untrained model has the same sizes and a fixed seed, so the comparison is the same
        // on each run.
        initializeRbm(untrained, network.inputSize, network.hiddenSize, seeded);
        const double trainedError = reconstructionError(shipped, bars);
        const double untrainedError = reconstructionError(untrained, bars);
        std::printf("set %s: %zu held-out bars, mean output at hits %.4f real, %.4f shuffled (margin %.4f); "
                    "squared error %.3f trained, %.3f untrained\n",
                    set.set, bars.size(), real, shuffled, real - shuffled, trainedError, untrainedError);
        // Real bars must lead by more than the margin: with 0.3, a mean of 0.55 against 0.20 would
        // pass and 0.45 against 0.20 would not.
        EXPECT_GT(real - shuffled, set.margin);
        EXPECT_LT(trainedError, untrainedError);
    }
}

// The tool on the rendered 7/8 material: a short run twice with one seed
// writes the same bytes, another seed others; one file (91 windows) is too
// little to train and writes nothing.
TEST_F(ShippedRhythmQuality, ToolRunsAreReproducibleAndRefuseTooLittleMaterial)
{
    if (material == nullptr)
        GTEST_SKIP() << "mma or mido is not installed";
    testsupport::TempDir out;
    const std::string tool = testsupport::shellQuote(MAROVIA_RHYTHM_TRAIN);
    const std::string input = testsupport::shellQuote(material->file("78"));
    // Error output is merged into the text and the exit status is added as its last line, so
    // callers can check messages and status in one string. The echo must directly follow the tool,
    // or the status would be that of another command.
    auto run = [&](const std::string& folder, const std::string& options) {
        return testsupport::runCommand(tool + " --set 78 --epochs 2 --out " + testsupport::shellQuote(out.file(folder))
                                       + " " + options + " 2>&1; echo \"exit $?\"")
            .output;
    };
    const std::string first = run("a", "--seed 3 " + input);
    EXPECT_NE(first.find("epoch 2: training error"), std::string::npos) << first;
    EXPECT_NE(first.find("held-out error"), std::string::npos);
    EXPECT_NE(first.find("exit 0"), std::string::npos);
    run("b", "--seed 3 " + input);
    run("c", "--seed 4 " + input);
    for (const char* name : {"W78", "c78", "b78"})
    {
        const std::string a = testsupport::readFile(out.file("a/") + name);
        // Stops at an empty read; otherwise two empty results would count as equal bytes.
        ASSERT_FALSE(a.empty()) << name;
        EXPECT_EQ(a, testsupport::readFile(out.file("b/") + name)) << name;
        EXPECT_NE(a, testsupport::readFile(out.file("c/") + name)) << name;
    }
    // The header of W gives the inputs first, 28 positions x 8 lanes = 224, and then the 50 hidden
    // units.
    EXPECT_TRUE(testsupport::readFile(out.file("a/W78")).starts_with("224\r\n50\r\n"));

    std::vector<std::string> files = testsupport::listFolder(material->file("78"));
    std::sort(files.begin(), files.end());
    const std::string refused = run("d", "--seed 3 " + testsupport::shellQuote(material->file("78") + "/" + files[0]));
    EXPECT_NE(refused.find("91 training patterns, at least 100 needed: nothing written"), std::string::npos) << refused;
    EXPECT_NE(refused.find("exit 1"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(out.file("d/W78")));
    // The helper has already passed --set 78, so this case, like the Latin ones below, needs a
    // later --set to take the place of the earlier one. The message is about the set name, so
    // x.mid need not exist.
    EXPECT_NE(run("e", "--set 58 x.mid").find("--set takes 44, 34, 68, 78 or Latin"), std::string::npos);

    // --layout names the pieces: the Latin set warns on the built-in layout,
    // not on the Latin one given; a layout that cannot be read is a usage error.
    const std::string one = testsupport::shellQuote(material->file("78") + "/" + files[0]);
    const std::string latin = testsupport::shellQuote(testsupport::sourceDir() +
                                                      "/tools/rhythm-train/material/LatinPercussion_kitpieces");
    const char* warning = "warning: the Latin set is trained on a layout named \"GM Extended\"";
    EXPECT_NE(run("f", "--set Latin " + one).find(warning), std::string::npos);
    const std::string given = run("g", "--set Latin --layout " + latin + " " + one);
    EXPECT_EQ(given.find("warning"), std::string::npos) << given;
    // Shows that the run got as far as counting patterns; without this, a tool that stopped early
    // would also print no warning.
    EXPECT_NE(given.find(" patterns"), std::string::npos) << given;
    const std::string missing = run("h", "--set Latin --layout " + testsupport::shellQuote(out.file("none")) + " " + one);
    EXPECT_NE(missing.find("cannot read the layout"), std::string::npos) << missing;
    // Status 2 tells a usage error from the refusal of too little material above, which ends with
    // 1.
    EXPECT_NE(missing.find("exit 2"), std::string::npos);
}

#include "midi/MidiDrumContainer.h"
#include "midi/MidiFile.h"
#include "tests/Common/rhythmsearch/TableInstruments.h"

// More/Less editing with the shipped 4/4 set on held-out grooves of its
// material: every bar meets its target or the shortfall says so; a second
// call with the same seed gives the same loop; the loop stays sorted and
// every added hit ends 0.0625 beats later.
TEST_F(ShippedRhythmQuality, MoreLessOnHeldOutGroovesMeetsItsBarTargets)
{
    if (material == nullptr)
        GTEST_SKIP() << "mma or mido is not installed";
    KitPieceProvider pieces;
    ASSERT_TRUE(pieces.readVendorList());
    PieceVendor& vendor = *pieces.getVendor(0);
    TableInstruments kit(vendor);   // the layout's pieces are the block's instruments
    std::vector<std::string> files = testsupport::listFolder(material->file("44"));
    std::sort(files.begin(), files.end());
    int bars = 0, met = 0, reported = 0, calls = 0;
    // Takes the held-out files at indices 4, 9, 14, 19, 24 and 29, six at most, which bounds the
    // running time.
    for (size_t i = 4; i < files.size() && i < 4 + 5 * 6; i += 5) {
        MidiFile file;
        ASSERT_EQ(file.Read(material->file("44/" + files[i]).c_str()), 1) << files[i];
        std::unique_ptr<MidiLoop> groove = file.toMidiLoop(false);
        ASSERT_TRUE(groove);
        groove->numerator = 4;
        groove->denominator = 4;
        // Sixteen beats are four 4/4 bars. Meter and length are set by hand, so the bar arithmetic
        // below does not depend on what the file says.
        groove->length = 16.0;
        groove->lengthFinal = 1;
        for (const char* name : {"Kick", "Snare", "Hi-Hat Closed"}) {
            int instrument = -1;
            // Stops at the first piece whose name contains the text. The index, not the note, is
            // what changeAmount and countGridOnsets are given.
            for (size_t p = 0; p < vendor.pieceCount() && instrument < 0; ++p)
                if (vendor.getPiece(static_cast<int64_t>(p))->name().find(name) != std::string::npos)
                    instrument = static_cast<int>(p);
            ASSERT_GE(instrument, 0) << name;
            for (double amount : {0.45, 0.49, 0.51, 0.55}) {
                SCOPED_TRACE(files[i] + " " + name + " " + std::to_string(amount));
                // Each case starts from fresh copies of the groove, so the edits of one amount or
                // instrument do not carry over into the next.
                auto* edited = new MidiLoop(4, 4);
                edited->copyFrom(*groove);
                auto* playing = new MidiLoop(4, 4);
                playing->copyFrom(*groove);
                MidiDrumContainer block(&kit, playing, edited, &vendor);
                block.rebuildLoop();
                MidiNow engine;
                engine.kitListener = &kit;
                // The weights have to be loaded before changeAmount is called, and a failure ends
                // the test here.
                ASSERT_TRUE(engine.loadWeightsForLoop(*edited, false));
                engine.setRandomSeed(5);
                // Cleared before the call so that a nonzero value afterwards must come from this
                // edit.
                engine.shortfall = 0;
                engine.changeAmount(block, vendor, kit, instrument, -1, amount);
                ++calls;
                // A copy and not a reference: the second call below works on the same block, and
                // its result has to be compared with the first one.
                const std::vector<MidiMessage> first = block.moreLessLoop->events;
                for (size_t b = 0; b < engine.barTargets.size(); ++b) {
                    // Bars with this entry count neither as met nor as short.
                    if (engine.barTargets[b] == -1000)
                        continue;
                    ++bars;
                    // Bar b covers the beats from 4b to 4b + 4, so bar 2 is counted from 8.0 to
                    // 12.0.
                    const int count = countGridOnsets(instrument, *block.moreLessLoop, 0, b * 4.0, b * 4.0 + 4.0, kit);
                    // A target below zero is treated as zero: a bar with target -2 is met when no
                    // onset of the instrument is left.
                    if (count == std::max(engine.barTargets[b], 0))
                        ++met;
                    else {
                        ++reported;
                        // Shortfall is one value for the whole call, so it shows that some bar
                        // fell short but not which; the message adds the bar and its counts.
                        EXPECT_NE(engine.shortfall, 0) << "bar " << b << ": " << count << " of " << engine.barTargets[b];
                    }
                }
                const auto& events = block.moreLessLoop->events;
                // Compares times only, so events at the same time may stand in any order.
                EXPECT_TRUE(std::is_sorted(events.begin(), events.end(),
                                           [](const MidiMessage& a, const MidiMessage& b) { return a.time < b.time; }));
                for (size_t k = 0; k < events.size(); ++k) {
                    if (!events[k].isNoteOn())
                        continue;
                    // In MIDI a note-on with velocity 0 means note-off, so a sounding hit needs at
                    // least 1.
                    EXPECT_GE(events[k].data2, 1);
                    bool own = false;
                    // A hit with the note and exact time of one in the edited loop was there
                    // before. Those keep their own lengths, so only added hits are held to the
                    // 0.0625 rule.
                    for (const MidiMessage& e : edited->events)
                        own = own || (e.isNoteOn() && e.data1 == events[k].data1 && e.time == events[k].time);
                    if (own)
                        continue;
                    // Another hit of the note may end between: its own note-off is the one 0.0625 later.
                    const auto off = std::find_if(events.begin() + static_cast<long>(k) + 1, events.end(),
                                                  [&](const MidiMessage& e) {
                                                      return e.data1 == events[k].data1 && !e.isNoteOn() &&
                                                             std::fabs(e.time - events[k].time - 0.0625) < 1e-9;
                                                  });
                    EXPECT_NE(off, events.end()) << "an added hit at " << events[k].time << " without its note-off";
                }
                // Again from the edited loop, with the same seed: the same loop.
                engine.setRandomSeed(5);
                engine.changeAmount(block, vendor, kit, instrument, -1, amount);
                // Equal sizes are required first, because the loop below indexes both lists by the
                // positions of the first.
                ASSERT_EQ(block.moreLessLoop->events.size(), first.size());
                for (size_t k = 0; k < first.size(); ++k)
                    EXPECT_TRUE(block.moreLessLoop->events[k].time == first[k].time &&
                                block.moreLessLoop->events[k].data2 == first[k].data2)
                        << k;
            }
        }
    }
    std::printf("More/Less on held-out 4/4 grooves: %d calls, %d bars, %d met their target, %d short (reported)\n",
                calls, bars, met, reported);
    // Meeting the target must be the usual result: if most bars merely reported a shortfall, the
    // checks above would pass and this one would fail. With 100 bars at least 51 have to meet it.
    EXPECT_GT(met, bars / 2);
}
