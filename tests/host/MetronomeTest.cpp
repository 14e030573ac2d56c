// The metronome at 48 kHz in 256-frame blocks, tempo 120, 4/4: each click
// starts at the first frame of the block that holds its beat, the first beat
// of a bar with its own sound. The click files are sine bursts made by sox;
// the expected signal is built from the same formula, not from our reader.
#include "tests/host/HostTestSupport.h"
#include "tests/support/TestSupport.h"
#include "host/jAudioHost.h"
#include "host/solohost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using testsupport::TempDir;

// Renders the metronome through the engine and compares the output, frame by frame, with a signal
// computed from the sine formula. ClickFolder must exist before the engine, which is given its
// path and has the sounds counted right after construction. SynthInEngine then sets the rate and
// puts the test synth in, the gains and switches follow, and render() runs whole blocks.
// beatFrame() says where a click starts and clickSample() what it holds; all frames between clicks
// must be zero.
constexpr int kRate = 48000;
// A beat of 24000 frames is 93.75 blocks, so beats also fall inside a block and not just on its
// edge.
constexpr int kBlock = 256;
// Must match the 0.01 s given to sox: 0.01 × 48000 = 480 frames.
constexpr int kClickFrames = 480;   // 10 ms

struct Sound
{
    const char* name;
    int hertz;
    double amplitude;
};
constexpr Sound kHard{"Click1_Hard", 1000, 0.5};
constexpr Sound kSoft{"Click1_Soft", 2000, 0.25};

// A resources folder whose "Clicks" folder holds the sounds, written by sox.
class ClickFolder
{
public:
    explicit ClickFolder(const std::vector<Sound>& sounds)
    {
        const std::string clicks = dir_.file("Clicks");
        // sox writes files but makes no folders, so "Clicks" has to be there first.
        mkdir(clicks.c_str(), 0755);
        // The files hold 32-bit floats because the tests compare to within 1e-6; rounding to 16
        // bits could already be off by about 1.5e-5.
        for (const Sound& sound : sounds) {
            // A 90° phase: each burst starts at its peak, so its first frame shows.
            const std::string command = "sox -n -r 48000 -b 32 -e floating-point -c 1 " +
                                        testsupport::shellQuote(clicks + "/" + sound.name + ".wav") +
                                        " synth 0.01 sine " + std::to_string(sound.hertz) + " 0 25 vol " +
                                        std::to_string(sound.amplitude);
            // EXPECT and not ASSERT: the ASSERT macros return from the function, which a
            // constructor does not allow.
            EXPECT_EQ(testsupport::runCommand(command).exitCode, 0) << command;
        }
    }
    const std::string& path() const { return dir_.path(); }

private:
    TempDir dir_;
};

double clickSample(const Sound& sound, int frame)
{
    // The added quarter turn matches the phase of 25 percent given to sox. For kHard frame 0 is
    // 0.5, frame 12 is 0, and a cycle takes 48 frames.
    return sound.amplitude * std::sin(2.0 * M_PI * sound.hertz * frame / kRate + M_PI / 2.0);
}

// The left output of `frames` frames in 256-frame blocks.
std::vector<float> render(solohost& engine, int frames)
{
    std::vector<float> left;
    EngineOutputs out(kBlock);
    // Whole blocks only, so the result can be longer than asked: 216000 frames take 844 blocks and
    // give 216064. Callers therefore work with left.size().
    for (int done = 0; done < frames; done += kBlock) {
        engine.process(out.data(), nullptr, kBlock);
        left.insert(left.end(), out.buffers[0].begin(), out.buffers[0].end());
        EXPECT_EQ(out.buffers[0], out.buffers[1]) << "the click is on both sides";
    }
    return left;
}

// Where beat k's click starts: on the beat's own frame, inside its block
// (beat 1 at frame 24000 lies 192 frames into the block from 23808).
int64_t beatFrame(int beat)
{
    return int64_t(beat) * kRate / 2;   // 120 bpm: a beat every half second
}

// A macro because GTEST_SKIP() returns from the function it stands in; inside a helper it would
// leave only the helper and the test would run on.
#define REQUIRE_SOX()                                                                                          \
    if (!testsupport::haveProgram("sox"))                                                                      \
    GTEST_SKIP() << "sox is not installed"

TEST(Metronome, BeatsClickOnTheirOwnFrameWithTheFirstBeatsOwnSound)
{
    REQUIRE_SOX();
    ClickFolder folder({kHard, kSoft});
    struct Row
    {
        const char* what;
        int select1;        // -1: leave the default
        float gain1, gain2, master;
        const Sound* first; // the sound of a bar's first beat
        float firstGain;
    };
    // A beat's gain is its own volume times the master. In the second row the first beat gets 0.8
    // × 0.5 = 0.4 and starts at 0.5 × 0.4 = 0.2. In the third, index 99 names no sound, so the
    // first beat takes the other sound at 0.4 × 0.5 = 0.2 and starts at 0.05.
    const Row rows[] = {
        {"default choice: the two loaded sounds", -1, 1.0f, 1.0f, 1.0f, &kHard, 1.0f},
        {"gains multiply", -1, 0.8f, 0.4f, 0.5f, &kHard, 0.8f * 0.5f},
        {"no first-beat sound: the other sound at its gain", 99, 0.8f, 0.4f, 0.5f, &kSoft, 0.4f * 0.5f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new engine for each row, so that the position starts at 0 and no selection or gain is
        // carried over.
        solohost engine(HostIdentity{"Marovia", "", folder.path()});
        ASSERT_EQ(engine.getClickCount(), 2);
        EXPECT_EQ(engine.getClick1Name(), "Click1_Hard");
        EXPECT_EQ(engine.getClick2Name(), "Click1_Soft");
        EXPECT_EQ(engine.findClickIndex("Click1_Soft"), 1);
        // 0 is also the index of the first sound, so the result alone does not tell an unknown
        // name from "Click1_Hard".
        EXPECT_EQ(engine.findClickIndex("Click7_Hard"), 0) << "an unknown name gives 0";
        SynthInEngine synth(engine, MAROVIA_TESTSYNTH, kRate);
        if (row.select1 >= 0)
            engine.selectClick1(row.select1);
        engine.setClick1Volume(row.gain1);
        engine.setClick2Volume(row.gain2);
        engine.setMetronomeVolume(row.master);
        // With this on, a stopped transport would silence the click, and the transport is never
        // started here.
        engine.setClickOnPlay(false);
        engine.setMetronomeOn(true);

        const int frames = kRate * 9 / 2;
        const std::vector<float> left = render(engine, frames);
        std::vector<double> expected(left.size(), 0.0);
        // The 216064 frames hold beats 0 to 9, with 0, 4 and 8 opening a bar. Beat 9 starts at
        // frame 216000 and has room for only 64 of its 480 frames, hence the second limit in the
        // inner loop.
        for (int beat = 0; beatFrame(beat) < int64_t(left.size()); ++beat) {
            const bool first = beat % 4 == 0;
            const Sound& sound = first ? *row.first : kSoft;
            const double gain = first ? row.firstGain : row.gain2 * row.master;
            for (int j = 0; j < kClickFrames && beatFrame(beat) + j < int64_t(left.size()); ++j)
                expected[size_t(beatFrame(beat) + j)] = clickSample(sound, j) * gain;
        }
        // ASSERT stops at the first wrong frame instead of reporting thousands.
        for (size_t f = 0; f < left.size(); ++f)
            ASSERT_NEAR(left[f], expected[f], 1e-6) << "frame " << f << " (block " << f / kBlock << ")";
        // The transport stays stopped; the metronome keeps the position moving.
        const VstTimeInfo info = engine.getTimeInfo();
        EXPECT_EQ(info.flags & kVstTransportPlaying, 0);
        EXPECT_NE(info.flags & kVstPpqPosValid, 0);
        EXPECT_NEAR(info.ppqPos, double(left.size()) / 24000.0, 1e-9);
    }
}

TEST(Metronome, OneLoadedSoundServesBothBeats)
{
    REQUIRE_SOX();
    ClickFolder folder({kHard});
    solohost engine(HostIdentity{"Marovia", "", folder.path()});
    ASSERT_EQ(engine.getClickCount(), 1);
    EXPECT_EQ(engine.getClick1Name(), "Click1_Hard");
    EXPECT_EQ(engine.getClick2Name(), "Click1_Hard");
    SynthInEngine synth(engine, MAROVIA_TESTSYNTH, kRate);
    engine.setClickOnPlay(false);
    engine.setMetronomeOn(true);
    const std::vector<float> left = render(engine, kRate * 2);
    for (int beat = 0; beat < 4; ++beat)
        for (int j = 0; j < kClickFrames; ++j)
            ASSERT_NEAR(left[size_t(beatFrame(beat) + j)], clickSample(kHard, j), 1e-6)
                << "beat " << beat << " frame " << j;
}

TEST(Metronome, ClickOnPlayWithTheTransportStoppedStaysSilentWhileThePositionMoves)
{
    REQUIRE_SOX();
    ClickFolder folder({kHard, kSoft});
    solohost engine(HostIdentity{"Marovia", "", folder.path()});
    SynthInEngine synth(engine, MAROVIA_TESTSYNTH, kRate);
    engine.setClickOnPlay(true);
    engine.setMetronomeOn(true);
    const int frames = kRate;
    const std::vector<float> left = render(engine, frames);
    EXPECT_EQ(left, std::vector<float>(left.size(), 0.0f)) << "no click";
    const VstTimeInfo info = engine.getTimeInfo();
    EXPECT_NEAR(info.ppqPos, double(left.size()) / 24000.0, 1e-9) << "the position still advances";
    EXPECT_EQ(info.flags & kVstPpqPosValid, 0) << "but is not announced as valid";
    EXPECT_NE(info.flags & kVstTimeSigValid, 0);
    // The plug-in saw the same in its blocks.
    EXPECT_EQ(synth.report().lastTime.flags & kVstPpqPosValid, 0);
}

TEST(Metronome, WithMultiOutTheClickStaysOnTheMainPair)
{
    REQUIRE_SOX();
    ClickFolder folder({kHard});
    solohost engine(HostIdentity{"Marovia", "", folder.path()});
    FixedRateListener listener;
    AudioHost audio(&listener);
    for (int i = 0; i < AudioHost::kRoutes; ++i)
        audio.setRouteEnabled(i, true);
    engine.setAudioHost(&audio);
    engine.setMultiOut(true);
    {
        // The inner scope removes the synth from the engine while the audio host is still in
        // place.
        SynthInEngine synth(engine, MAROVIA_TESTSYNTH_32, kRate);
        engine.setClickOnPlay(false);
        engine.setMetronomeOn(true);
        EngineOutputs out(kBlock);
        engine.process(out.data(), nullptr, kBlock);
        for (int j = 0; j < kBlock; ++j) {
            ASSERT_NEAR(out.buffers[0][size_t(j)], clickSample(kHard, j), 1e-6) << j;
            ASSERT_NEAR(out.buffers[1][size_t(j)], clickSample(kHard, j), 1e-6) << j;
            // Exact equality with the synth's own ramp shows that nothing of the click was mixed
            // into the other outputs.
            for (int k = 2; k < solohost::kMaxOutputs; ++k)
                ASSERT_EQ(out.buffers[size_t(k)][size_t(j)], testSynthRamp(k, j)) << "output " << k;
        }
    }
    // audio is declared after engine and so destroyed before it; the engine must let go of the
    // pointer first.
    engine.setAudioHost(nullptr);
}

TEST(Metronome, MissingClickFolderLeavesTheMetronomeSilent)
{
    TempDir empty;
    solohost engine(HostIdentity{"Marovia", "", empty.path()});
    EXPECT_EQ(engine.getClickCount(), 0);
    EXPECT_EQ(engine.getClick1Name(), "");
    EXPECT_EQ(engine.getClickName(0), "");
    SynthInEngine synth(engine, MAROVIA_TESTSYNTH, kRate);
    engine.setClickOnPlay(false);
    engine.setMetronomeOn(true);
    // Rounded up to 94 blocks, or 24064 frames, this covers beat 0 and the start of beat 1 at
    // frame 24000.
    const std::vector<float> left = render(engine, kRate / 2);
    EXPECT_EQ(left, std::vector<float>(left.size(), 0.0f));
}

}  // namespace
