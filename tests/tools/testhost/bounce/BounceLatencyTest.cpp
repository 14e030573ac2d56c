// The bounce with a latency in the mixer, in process: a 64-frame effect on
// the Kick mic with latency compensation on. The first rendered frames (the
// latency) are dropped, so the files hold the samples of a bounce without
// the effect, on the delayed output and on the compensated one, and then as
// many frames of silence as were dropped. Files are read by scipy.
#include "platform/vst2/AudioEffect.h"
#include "tests/tools/testhost/bounce/BounceKit.h"
#include "mixer/EffectBag.h"
#include "mixer/EffectCore.h"
#include "mixer/EffectDSP.h"
#include "mixer/Mic.h"
#include "sampler/Pad.h"
#include "mixer/StandInEffectCore.h"
#include "tools/testhost/TestHost.h"
#include "plugin/OfflineBounce.h"
#include "plugin/Zod2Idiz.h"

#include <filesystem>
#include <sstream>
#include <thread>

namespace {

using testsupport::TempDir;

EffectCore* standInCore(float sampleRate)
{
    return new StandInEffectCore(sampleRate);
}

// Bounces pad Kick (32-bit float) with an effect of `latency` frames on the
// Kick mic (none for 0); answers the mixer latency the bounce saw.
int bounceKick(double rate, int latency, const std::string& folder)
{
    testhost::HostOptions options;
    options.sampleRate = rate;
    options.blockSize = 512;
    options.offline = true;
    testhost::TestHost host(options);
    EXPECT_TRUE(host.loadEntry(&bouncetest::instrumentEntry)) << host.error();
    EXPECT_TRUE(host.start()) << host.error();
    testhost::RenderPlan plan;
    plan.frames = 512;
    testhost::RenderResult result;
    EXPECT_TRUE(host.render(plan, result)) << host.error();
    auto* instrument = dynamic_cast<Zod2Idiz*>(static_cast<AudioEffect*>(host.effect()->object));
    if (instrument == nullptr) {
        ADD_FAILURE() << "no instrument";
        return -1;
    }
    Pad* pad = instrument->pads().findPadByName("Kick");
    EXPECT_NE(pad, nullptr);
    OfflineBounce bounce(*instrument, instrument->bounce());
    bounce.startBounceSelection(folder, 32, 0, nullptr, pad, pad != nullptr ? pad->padName : std::string());
    EXPECT_TRUE(instrument->bounce().busy.load());
    Mixer& mixer = instrument->getMixer();
    if (latency > 0) {
        // Taken out of processing by the start: the routing may change now.
        Mic* mic = mixer.findMic("Kick");
        EXPECT_NE(mic, nullptr);
        EffectBag& bag = mic->effectSlots[2];
        bag.setEffect(kEffectChainType);
        EXPECT_NE(bag.getEffect(), nullptr);
        const std::string preset = "<preset format_version=\"1\" latency=\"" + std::to_string(latency) + "\" gain=\"1\"/>";
        EXPECT_TRUE(bag.getEffect()->setChunk(reinterpret_cast<const uint8_t*>(preset.data()), int(preset.size())));
        mixer.latcomp = 1;
        EXPECT_EQ(instrument->rebuildRouting(), 0);
    }
    const int seen = mixer.maxOutputLatency;
    std::thread run([&bounce] { bounce.runBounce(); });
    run.join();
    EXPECT_EQ(instrument->bounce().errorCount, 0);
    bounce.resumeAfterBounce();
    // The run's marks are clear again, processing is back.
    EXPECT_FALSE(instrument->bounce().busy.load());
    EXPECT_FALSE(instrument->bounce().requested.load());
    EXPECT_TRUE(instrument->isActive());
    host.stop();
    host.unload();
    return seen;
}

class BounceLatency : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bouncetest::installKit(home.path(), spec, "Kick");
        setEffectCoreFactory(&standInCore);
    }
    void TearDown() override { setEffectCoreFactory(nullptr); }

    TempDir home;
    testkit::KitSpec spec = bouncetest::bounceKit();
};

// Frames of the two files, the largest difference over the first one's
// frames (relative to its peak) and the peak of what the second holds beyond.
struct Compared
{
    int64_t framesA = 0, framesB = 0;
    double difference = 1.0, beyond = 1.0;
};

Compared compareFiles(const TempDir& scratch, const std::string& a, const std::string& b)
{
    const std::string script =
        "import sys, numpy as np\n"
        "from scipy.io import wavfile\n"
        "_, a = wavfile.read(sys.argv[1]); _, b = wavfile.read(sys.argv[2])\n"
        "a = a[:, 0].astype(np.float64); b = b[:, 0].astype(np.float64)\n"
        "n = min(len(a), len(b))\n"
        "print(len(a), len(b), np.max(np.abs(a[:n] - b[:n])) / np.max(np.abs(a)), np.max(np.abs(b[n:]), initial=0))\n";
    const auto run = testsupport::runPythonScript(scratch.file("compare.py"), script, {a, b});
    Compared c;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::istringstream values(run.output);
    EXPECT_TRUE(values >> c.framesA >> c.framesB >> c.difference >> c.beyond) << run.output;
    return c;
}

TEST_F(BounceLatency, TheLatencyIsTrimmedAtTheLibrarysRate)
{
    TempDir plain, delayed;
    EXPECT_EQ(bounceKick(44100.0, 0, plain.path()), 0);
    EXPECT_EQ(bounceKick(44100.0, 64, delayed.path()), 64);
    for (const char* file : {"Out_1+2/Kick/KickA01.wav", "Out_1+2/Kick/KickB02.wav", "Out_3+4/Kick/KickB01.wav"}) {
        ASSERT_TRUE(std::filesystem::exists(delayed.file(file))) << file;
        const Compared c = compareFiles(plain, plain.file(file), delayed.file(file));
        EXPECT_EQ(c.framesA, int64_t(spec.frames)) << file;
        EXPECT_EQ(c.framesB, int64_t(spec.frames) + 64) << file << ": len + latency";
        EXPECT_EQ(c.difference, 0.0) << file << ": the delayed bounce differs";
        EXPECT_EQ(c.beyond, 0.0) << file << ": the last latency frames are silence";
    }
}

// Resampled, the latency in library frames becomes round(64 × r) host frames:
// what is left is a shift of less than half a frame.
TEST_F(BounceLatency, TheLatencyIsTrimmedInHostFramesWhenResampling)
{
    TempDir plain, delayed;
    EXPECT_EQ(bounceKick(48000.0, 0, plain.path()), 0);
    EXPECT_EQ(bounceKick(48000.0, 64, delayed.path()), 64);
    const Compared c = compareFiles(plain, plain.file("Out_1+2/Kick/KickB01.wav"),
                                    delayed.file("Out_1+2/Kick/KickB01.wav"));
    EXPECT_EQ(c.framesA, int64_t(4410.0 * 48000.0 / 44100.0 + 0.5) + 16);
    // 64 × 48000 / 44100 = 69.66 frames of latency: 69 dropped (truncated),
    // and the file is 69 frames longer, the last 69 silent.
    EXPECT_EQ(c.framesB, c.framesA + 69);
    EXPECT_EQ(c.beyond, 0.0);
    // What is left is a shift of two thirds of a frame on tones of a few hundred Hz.
    EXPECT_LT(c.difference, 0.08);
}

}  // namespace
