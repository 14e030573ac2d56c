// Tapped rhythm clean-up: the tempo candidates against a numpy reading of the
// envelope, autocorrelation, peaks, scores and resonance weight; the choice
// among candidates by the network of the loop's meter; and the re-timed,
// snapped and cut loop.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "foundation/Log.h"
#include "midi/MidiLoop.h"
#include "rhythmsearch/MidiNow.h"
#include "tests/Common/rhythmsearch/RhythmTestSupport.h"
#include "database/HitPatternMaker.h"

using namespace rhythmtest;

namespace {

// Checks the path from tapped notes to a cleaned loop in stages. The first tests build taps in
// beats, run analyseTapTempo and compare it with the output of a Python script or with known lags.
// The ChooseTempo tests then put small hand-made weight items in place, so that the winning tempo
// can be worked out by hand, and run the choice alone or the whole clean-up. Weights have to be
// put before the engine call that should use them.
struct TapCase
{
    const char* label;
    double hostTempo;
    std::vector<std::pair<double, int>> taps;   // start (beats), velocity
};

// The velocities repeat in a cycle and must not be empty, as their count is the divisor. Swing
// delays the odd taps alone: step 0.5 with swing 0.16 gives 0, 0.66, 1.0, 1.66.
std::vector<std::pair<double, int>> pulse(double step, int count, std::vector<int> velocities = {100},
                                          double swing = 0.0)
{
    std::vector<std::pair<double, int>> taps;
    for (int i = 0; i < count; ++i)
        taps.push_back({i * step + (i % 2 == 1 ? swing : 0.0), velocities[static_cast<size_t>(i) % velocities.size()]});
    return taps;
}

// Times stay in beats here; analyseTapTempo turns them into seconds in place, so each analysis
// needs a freshly built list.
NoteInfoList notesFrom(const std::vector<std::pair<double, int>>& taps)
{
    NoteInfoList notes;
    for (const auto& [start, velocity] : taps)
        notes.emplace_back(36, velocity, start, start + 0.05, start + 0.05, 0x90);
    return notes;
}

// What the script printed, one field per kind of output row.
struct Reference
{
    std::vector<int> peaks;
    bool triple = false;
    std::vector<float> ac;
    TempoCandidates candidates;
};

// Hands the taps to the script as a text file, host tempo on the first line and one tap per line
// after it, and parses the rows it prints by their first word.
Reference runReference(const TapCase& c, testsupport::TempDir& dir)
{
    std::string text = std::to_string(c.hostTempo) + "\n";
    char line[64];
    for (const auto& [start, velocity] : c.taps)
    {
        // 17 significant digits bring a double back unchanged, so both sides start from the same
        // tap times.
        std::snprintf(line, sizeof line, "%.17g %d\n", start, velocity);
        text += line;
    }
    const std::string path = dir.file("taps.txt");
    testsupport::writeFile(path, text);
    const auto run = testsupport::runCommand(std::string(testsupport::kPython) + " "
                                             + testsupport::shellQuote(MAROVIA_TEST_DATA_DIR "/tap_tempo_reference.py") + " "
                                             + path);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns a
    // Reference. After a failed run the caller's check for empty candidates still stops the test.
    EXPECT_EQ(run.exitCode, 0) << run.output;
    Reference ref;
    std::istringstream in(run.output);
    std::string row;
    while (std::getline(in, row))
    {
        // A stream per row: the number loops below end by failing at the end of the row, and that
        // failure must not carry over to the next one.
        std::istringstream words(row);
        std::string key;
        words >> key;
        if (key == "peaks")
            for (int lag; words >> lag;)
                ref.peaks.push_back(lag);
        else if (key == "triple")
            words >> ref.triple;
        else if (key == "ac")
            for (float v; words >> v;)
                ref.ac.push_back(v);
        else if (key == "cand")
        {
            TempoCandidate t;
            // The row has the value before the score, while the brace lists further down give the
            // score first.
            words >> t.value >> t.score;
            ref.candidates.push_back(t);
        }
    }
    return ref;
}

TEST(TapTempo, CandidatesMatchTheNumpyReading)
{
    const std::vector<TapCase> cases = {
        {"quarter pulse at 120", 120.0, pulse(1.0, 8)},
        {"eighth pulse at 100", 100.0, pulse(0.5, 16)},
        {"swung eighths at 120", 120.0, pulse(0.5, 16, {110, 70}, 0.16)},
        {"waltz pulse at 120", 120.0, pulse(1.0, 12, {120, 60, 60})},
        {"triplet pulse at 90", 90.0, pulse(1.0 / 3.0, 18, {100, 60, 60})},
    };
    testsupport::TempDir dir;
    for (const TapCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        NoteInfoList notes = notesFrom(c.taps);
        const TapTempoAnalysis ours = analyseTapTempo(notes, c.hostTempo);
        const Reference ref = runReference(c, dir);
        // Sizes are asserted before the loops, as they index both lists with one counter.
        ASSERT_EQ(ours.autocorrelation.size(), ref.ac.size());
        for (size_t i = 0; i < ref.ac.size(); ++i)
            ASSERT_NEAR(ours.autocorrelation[i], ref.ac[i], 1e-6f) << "lag " << i;
        EXPECT_EQ(ours.peakLags, ref.peaks);
        EXPECT_EQ(ours.triple, ref.triple);
        ASSERT_EQ(ours.candidates.size(), ref.candidates.size());
        ASSERT_FALSE(ref.candidates.empty());
        for (size_t i = 0; i < ref.candidates.size(); ++i)
        {
            EXPECT_NEAR(ours.candidates[i].value, ref.candidates[i].value, 1e-3f) << i;
            // The tolerance is relative to the score, while the tempo above has a fixed one of a
            // thousandth.
            EXPECT_NEAR(ours.candidates[i].score, ref.candidates[i].score, 1e-5f * std::fabs(ref.candidates[i].score))
                << i;
        }
        // The records now hold seconds.
        EXPECT_DOUBLE_EQ(notes.back().start, c.taps.back().first * 60.0 / c.hostTempo);
    }
}

TEST(TapTempo, AQuarterPulseAt120PeaksEveryHalfSecondAndProposes120First)
{
    NoteInfoList notes = notesFrom(pulse(1.0, 8));
    const TapTempoAnalysis analysis = analyseTapTempo(notes, 120.0);
    // The envelope has 220 frames a second, so a beat of 0.5 s at 120 is lag 110, and 60 * 220 /
    // 110 gives the tempo 120 back. 220 and 330 are two and three beats.
    for (int lag : {110, 220, 330})
        EXPECT_NE(std::find(analysis.peakLags.begin(), analysis.peakLags.end(), lag), analysis.peakLags.end()) << lag;
    ASSERT_FALSE(analysis.candidates.empty());
    EXPECT_FLOAT_EQ(analysis.candidates.front().value, 120.0f);
}

// A weight item whose every value is given by f(row, column).
template <class F>
std::string itemText(int rows, int columns, F f)
{
    // The layout is the one the weight reader expects: both counts on lines of their own, a blank
    // before each number, CR LF ends and two empty lines at the close.
    std::string text = std::to_string(rows) + "\r\n" + std::to_string(columns) + "\r\n";
    char number[32];
    for (int r = 0; r < rows; ++r)
    {
        for (int c = 0; c < columns; ++c)
        {
            // Nine significant digits are enough for a float to survive the trip through text.
            std::snprintf(number, sizeof number, " %.8e", static_cast<double>(f(r, c)));
            text += number;
        }
        text += "\r\n";
    }
    return text + "\r\n\r\n";
}

// A 4/4 network whose output ignores its input: high on the kick lane at
// every half beat (positions 0, 4, 8 ...), low everywhere else.
void putHalfBeatKickNetwork(WeightResources& weights)
{
    constexpr int kKickLane = 6;
    // With all weights zero the input adds nothing, so the 256 values of C44 alone decide the
    // output. They are 32 positions of 8 lanes.
    weights.put("W44", itemText(256, 50, [](int, int) { return 0.0f; }));
    weights.put("C44", itemText(1, 256, [](int, int cell) {
                    // Cell 38 is lane 6 at position 4 and gets 4; cell 14 is lane 6 at position 1
                    // and gets -4.
                    return cell % 8 == kKickLane && (cell / 8) % 4 == 0 ? 4.0f : -4.0f;
                }));
    weights.put("B44", itemText(1, 50, [](int, int) { return 0.0f; }));
}

// Step is in quarter beats whatever the meter. Taps may run past the loop's length if count and
// step ask for it.
std::unique_ptr<MidiLoop> quarterTaps(int numerator, int denominator, int count, double step = 1.0)
{
    auto loop = std::make_unique<MidiLoop>(numerator, denominator, 24, 8);
    for (int i = 0; i < count; ++i)
        loop->addNote(i * step, 36, 100, 0.05, 0);
    // Two bars in quarter beats: 8 for 4/4, 6 for 3/4 and also 6 for 6/8.
    loop->length = numerator * 8.0 / denominator;
    return loop;
}

// Shared set-up for the tempo choice and the clean-up. The engine is never handed the weights
// object; putting an item into it is what changes the networks the engine finds.
class ChooseTempo : public ::testing::Test
{
protected:
    // No weight set until a test puts one: the shipped sets stay out.
    void SetUp() override { weights.put("Unrelated", itemText(1, 1, [](int, int) { return 0.0f; })); }

    LogFolder logs;
    WeightResources weights;
    // The names matter: the taps on note 36 have to land in the kick lane that the hand-made
    // network favours.
    VendorPtr vendor = vendorOf("Test", {"Kick", "Snare", "Hi-Hat Closed"});
    const HitPatternMaker hitPatterns {nullptr};
    MidiNow engine;
};

TEST_F(ChooseTempo, TheHighestMeanWinsAndALaterEqualMeanDoesNot)
{
    putHalfBeatKickNetwork(weights);
    const auto loop = quarterTaps(4, 4, 8);   // one tap a beat at 120
    struct Case
    {
        const char* label;
        std::vector<float> tempos;
        float chosen;
    };
    // At 120 the taps fall on every beat, at 60 on every half beat: both on
    // the favoured cells. At 90 some fall between them.
    const std::vector<Case> cases = {
        {"on the grid beats off it", {90.0f, 120.0f}, 120.0f},
        {"the first of two equal means", {60.0f, 120.0f, 90.0f}, 60.0f},
        {"equal means the other way round", {120.0f, 60.0f}, 120.0f},
        {"200 is never rated", {200.0f, 90.0f}, 90.0f},
        {"an unrated only candidate stays", {200.0f}, 200.0f},
        {"no candidate gives 120", {}, 120.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        TempoCandidates list;
        // Equal scores, so that the network's rating and the order in the list are what decides.
        for (float t : c.tempos)
            list.push_back({1.0f, t});
        engine.chooseTempo(&hitPatterns, list, *loop, vendor.get(), 120.0);
        // A successful choice leaves one entry, even when the list came in empty.
        ASSERT_EQ(list.size(), 1u);
        EXPECT_FLOAT_EQ(list.front().value, c.chosen);
    }
}

TEST_F(ChooseTempo, WithoutANetworkTheCandidatesStayInTheirOrder)
{
    const auto loop = quarterTaps(4, 4, 8);
    TempoCandidates list = {{3.0f, 90.0f}, {2.0f, 120.0f}, {1.0f, 60.0f}};
    engine.chooseTempo(&hitPatterns, list, *loop, vendor.get(), 120.0);
    // All three entries remain, unlike after a choice by the network. The logged error names the
    // meter whose weights were not found.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_FLOAT_EQ(list.front().value, 90.0f);
    EXPECT_NE(logs.errors().find("4 / 4"), std::string::npos) << logs.errors();
}

// Times in the order of the event list, without sorting, so comparing with a list also checks the
// order.
std::vector<double> noteOnTimes(const MidiLoop& loop)
{
    std::vector<double> times;
    for (const MidiMessage& e : loop.events)
        if (e.isNoteOn())
            times.push_back(e.time);
    return times;
}

// Runs once without and once with a network, since the halving must not depend on one. The
// interval of 0.3 s at 100 beats per minute is half a beat, hence the second tap at 0.5.
TEST_F(ChooseTempo, TwoTapsWhoseOnlyTempoIsAbove180AreRetimedAtHalfOfIt)
{
    // 0.3 s apart: one peak at lag 66, 200 beats per minute, used at 100.
    for (bool network : {false, true})
    {
        SCOPED_TRACE(network);
        if (network)
            putHalfBeatKickNetwork(weights);
        MidiLoop loop(4, 4, 24, 8);
        loop.addNote(0.0, 36, 100, 0.05, 0);
        loop.addNote(0.6, 36, 100, 0.05, 0);
        loop.length = 8.0;
        engine.cleanUpTappedLoop(&hitPatterns, loop, 120.0, vendor.get());
        // Exact comparison works because snapped times are eighths of a beat, which a double holds
        // without rounding.
        EXPECT_EQ(noteOnTimes(loop), (std::vector<double> {0.0, 0.5}));
    }
}

TEST_F(ChooseTempo, CleanedTapsStartAtZeroLastATenthAndSitOnEighthBeats)
{
    MidiLoop loop(4, 4, 24, 8);
    // About a beat apart with uneven errors, and the first one late, so both the shift to zero and
    // the snapping have work to do.
    const double jitter[] = {0.37, 1.41, 2.33, 3.39, 4.36, 5.44, 6.31};
    for (double t : jitter)
        loop.addNote(t, 38, 90, 0.05, 0);
    loop.insertEvent(8.0 - 0.125, 0x80, 0, 0);   // the recorder's end marker
    loop.length = 8.0;
    engine.cleanUpTappedLoop(&hitPatterns, loop, 120.0, vendor.get());

    const std::vector<double> ons = noteOnTimes(loop);
    // The end marker is a note-off and is not counted; seven means that no tap was lost in the
    // cut.
    ASSERT_EQ(ons.size(), 7u);
    EXPECT_EQ(ons.front(), 0.0);
    for (double t : ons)
        EXPECT_DOUBLE_EQ(std::fmod(t, 0.125), 0.0) << t;
    // Each note-off moved with its note-on: still a tenth of a beat later.
    for (size_t i = 0; i < loop.events.size(); ++i)
    {
        if (!loop.events[i].isNoteOn())
            continue;
        // The first later note-off of the same note. The marker has note 0 and so cannot be taken
        // for the end of a tap on 38.
        const auto off = std::find_if(loop.events.begin() + static_cast<long>(i), loop.events.end(), [&](const MidiMessage& e) {
            return !e.isNoteOn() && e.data1 == loop.events[i].data1 && e.time >= loop.events[i].time;
        });
        ASSERT_NE(off, loop.events.end());
        EXPECT_NEAR(off->time - loop.events[i].time, 0.1, 1e-9);
    }
    EXPECT_EQ(loop.length, 8.0);
}

// Passes null for hit patterns and layout, so the tempo comes from the analysis without a network.
TEST_F(ChooseTempo, TheCutFallsAtTwoBarsOfTheMeter)
{
    // One tap a second at 60: lag 220 gives 60, doubled to 120, so the taps
    // spread to every second beat and those from two bars on go.
    struct Case
    {
        int numerator, denominator, taps;
        std::vector<double> kept;
    };
    const std::vector<Case> cases = {
        {4, 4, 8, {0, 2, 4, 6}},
        {6, 8, 6, {0, 2, 4}},   // two bars of 6/8 are 6 beats, not 12
        {3, 4, 6, {0, 2, 4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.numerator) + "/" + std::to_string(c.denominator));
        const auto loop = quarterTaps(c.numerator, c.denominator, c.taps);
        engine.cleanUpTappedLoop(nullptr, *loop, 60.0, nullptr);
        EXPECT_EQ(noteOnTimes(*loop), c.kept);
        // Covers the note-offs too, as one left at or after the loop's end would lie outside it.
        for (const MidiMessage& e : loop->events)
            EXPECT_LT(e.time, c.numerator * 8.0 / c.denominator);
    }
}

TEST_F(ChooseTempo, AnUnusableHostTempoCountsAs120)
{
    // The same taps cleaned at a real 120 serve as the expected result, so no times need to be
    // written out here.
    const auto reference = quarterTaps(4, 4, 5, 0.75);
    engine.cleanUpTappedLoop(nullptr, *reference, 120.0, nullptr);
    // NaN is listed besides zero and a negative value because a plain test for tempo <= 0 is false
    // for it.
    for (double tempo : {0.0, -30.0, std::nan("")})
    {
        SCOPED_TRACE(tempo);
        const auto loop = quarterTaps(4, 4, 5, 0.75);
        engine.cleanUpTappedLoop(nullptr, *loop, tempo, nullptr);
        EXPECT_EQ(noteOnTimes(*loop), noteOnTimes(*reference));
    }
    EXPECT_NE(logs.errors().find("replaced by 120"), std::string::npos);
}

// Two forms of a loop without notes: no events at all, and a lone end marker. The marker must not
// be shifted to zero as if it were the first tap.
TEST_F(ChooseTempo, ALoopWithoutNotesStaysAsItIs)
{
    MidiLoop loop(4, 4, 24, 8);
    engine.cleanUpTappedLoop(nullptr, loop, 120.0, nullptr);
    EXPECT_TRUE(loop.events.empty());
    loop.insertEvent(7.875, 0x80, 0, 0);
    loop.length = 8.0;
    engine.cleanUpTappedLoop(nullptr, loop, 120.0, nullptr);
    ASSERT_EQ(loop.events.size(), 1u);
    EXPECT_EQ(loop.events[0].time, 7.875);
}

}  // namespace
