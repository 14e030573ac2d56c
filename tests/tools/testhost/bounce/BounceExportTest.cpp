// The sample-export mode of the bounce (option 0x40), in process: a pad
// whose samples come from a sound archive, with the trimmed range of one
// layer edited on its designated microphone, writes exactly that layer's
// sample back, carrying the edited range as its loop; nothing else.
#include "platform/vst2/AudioEffect.h"
#include "tests/tools/testhost/bounce/BounceKit.h"
#include "sampledata/MicSet.h"
#include "sampledata/SampleLibrary.h"
#include "sampler/Pad.h"
#include "tools/testhost/TestHost.h"
#include "plugin/OfflineBounce.h"
#include "plugin/Zod2Idiz.h"

#include <filesystem>
#include <sstream>
#include <thread>

namespace {

using testsupport::TempDir;

TEST(BounceExport, EditedSamplesAreWrittenBackWithTheirRange)
{
    TempDir home, target;
    testkit::KitSpec spec = bouncetest::bounceKit();
    spec.soundArchive = true;
    bouncetest::installKit(home.path(), spec, "Kick");

    testhost::HostOptions options;
    options.blockSize = 512;
    options.offline = true;
    testhost::TestHost host(options);
    ASSERT_TRUE(host.loadEntry(&bouncetest::instrumentEntry)) << host.error();
    ASSERT_TRUE(host.start()) << host.error();
    testhost::RenderPlan plan;
    plan.frames = 512;
    testhost::RenderResult result;
    ASSERT_TRUE(host.render(plan, result)) << host.error();
    auto* instrument = dynamic_cast<Zod2Idiz*>(static_cast<AudioEffect*>(host.effect()->object));
    ASSERT_NE(instrument, nullptr);
    Pad* pad = instrument->pads().findPadByName("Kick");
    ASSERT_NE(pad, nullptr);

    // The kit's sound archive among the loaded containers (no library text
    // registers one yet); a pad it does not hold exports nothing.
    ASSERT_TRUE(pad->library().addSoundContainer("Sounds/kit.bwbw"));
    OfflineBounce bounce(*instrument, instrument->bounce());
    bounce.startBounceSelection(target.path(), 24, BounceState::kExportSamples, nullptr, pad, pad->padName);
    pad->enableAllLayers();
    pad->loadEnabledLayers();
    const int32_t mic = pad->masterMic();
    ASSERT_GE(mic, 0);
    ASSERT_NE(pad->micSet().mic(mic), nullptr);
    const std::string micName = pad->micSet().mic(mic)->getName();
    // Layer B, take 1 (row 2) trimmed to 100 … 2000.
    MatrixCell& cell = pad->matrix().cell(2, mic);
    ASSERT_NE(cell.loadedSample(), nullptr);
    cell.start = 100;
    cell.end = 2000;
    std::thread run([&bounce] { bounce.runBounce(); });
    run.join();
    bounce.resumeAfterBounce();
    host.stop();
    host.unload();

    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(target.path()))
        if (entry.is_regular_file())
            files.push_back(std::filesystem::relative(entry.path(), target.path()).string());
    ASSERT_EQ(files, std::vector<std::string>{micName + "/KickB01.wav"});
    // The loop of the sampler chunk, read by hand; the frames by soxi.
    const std::string file = target.file(files[0]);
    const std::string script =
        "import sys, struct\n"
        "data = open(sys.argv[1], 'rb').read()\n"
        "at = data.find(b'smpl')\n"
        "print(struct.unpack_from('<I', data, at + 8 + 28)[0], *struct.unpack_from('<II', data, at + 8 + 36 + 8))\n";
    const auto loop = testsupport::runPythonScript(target.file("smpl.py"), script, {file});
    ASSERT_EQ(loop.exitCode, 0) << loop.output;
    std::istringstream values(loop.output);
    int loops = 0, start = 0, last = 0;
    ASSERT_TRUE(values >> loops >> start >> last) << loop.output;
    EXPECT_EQ(loops, 1);
    EXPECT_EQ(start, 100);
    EXPECT_EQ(last, 1999);   // the chunk names the loop's last frame
    if (testsupport::haveProgram("soxi")) {
        EXPECT_EQ(testsupport::runCommand("soxi -s " + testsupport::shellQuote(file)).output, "4410\n");
    }
}

}  // namespace
