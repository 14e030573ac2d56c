// An effect chain on the snare's channel of the real instrument: a test kit
// whose microphone configuration puts a compressor chain (an XML preset) in
// the snare channel's first effect slot, played by the test host, measured
// by sox against the same kit without it. Where the snare has decayed below
// the compressor's threshold only its input and output gains act; while it
// is loud the compressor holds it down by what its static curve gives for
// the snare's peak level (scipy), less so as it decays.
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <gtest/gtest.h>

#include "foundation/Base64.h"
#include "tests/support/PythonReference.h"
#include "foundation/Registry.h"
#include "tools/testhost/TestHost.h"
#include "tools/testkit/TestKit.h"
#include "tests/support/TestSupport.h"
#include "tools/testhost/WavWriter.h"

namespace {

using testsupport::TempDir;

constexpr double kRate = 44100.0;           // Hz
constexpr float kThresholdDb = -6.0f;       // of the compressor
constexpr double kSecondsPerSample = 4.0;   // the snare's samples

// The compressor chain: TA_BRANTWICK_COMPR in slot 0 of "in".
std::string compressorPreset()
{
    return "<preset format_version=\"6\"><channels>"
           "<channel><slots><effect id=\"TA_BRANTWICK_COMPR\"><parameters>"
           "<parameter name=\"threshold\" user_value=\"" + std::to_string(kThresholdDb) + "\"/>"
           "<parameter name=\"ratio\" user_value=\"4.0\"/>"
           "<parameter name=\"attack\" user_value=\"0.03\"/>"
           "<parameter name=\"release\" user_value=\"0.3\"/>"
           "</parameters></effect></slots></channel>"
           "<channel><slots/></channel><channel><slots/></channel><channel><slots/></channel>"
           "</channels></preset>";
}

// One snare, one microphone; with `chain`, the microphone's block carries
// the chain in effect slot 0 as the mixer writes it (type 6, the XML as a
// Base64 chunk).
void installSnareKit(const std::string& folder, bool chain)
{
    testkit::KitSpec spec;
    spec.pads = {"Snare"};
    spec.mics = {{"Snare", 0.3f, 0}};
    spec.layers = 1;
    spec.takes = 1;
    spec.frames = uint32_t(kRate * kSecondsPerSample);
    const std::string library = folder + "/MVX2_TestKit";
    ASSERT_TRUE(testkit::makeTestKit(library, spec));
    testsupport::writeFile(library + "/library.manifest",
                           "id \"MVX2_TestKit\"\nname \"Test Kit\"\nproduct \"Test\" \"Sounds\" 1 1 0 0 0 0 0 0\n");
    testsupport::writeFile(library + "/uberconfig", "name \"Test Kit\"\npadconfig \"pads\"\n"
                                                    "position \"Snare\" {\n drum \"Snare\" {\n  pad \"Hit\" \"Snare\"\n }\n}\n");
    testsupport::writeFile(library + "/pads", "pad {\n name \"Snare\"\n filename \"Snare\"\n key 38\n"
                                              " usemic \"Snare\"\n closemic \"Snare\"\n}\n");
    std::string micconf = "miccount 1\nsamplerate 44100\nmic {\nname \"Snare\"\n";
    if (chain) {
        const std::string xml = compressorPreset();
        const std::string text = base64Encode(reinterpret_cast<const uint8_t*>(xml.data()), xml.size());
        micconf += "effect 0 {\neffect 6\nactive 1\nchunk " + std::to_string(text.size()) + " " +
                   std::to_string(xml.size()) + "\n" + text + "\n}\n";
    }
    micconf += "}\n";
    testsupport::writeFile(library + "/micconf", micconf);
    ASSERT_TRUE(registryWrite(1, "HomePath", folder.c_str(), "SOFTWARE/Brantwick/Grandelle/Marovia"));
    ASSERT_TRUE(registryWrite(1, "AllowUnsignedLibraries", "1", "SOFTWARE/Brantwick/Marovia2"));
}

// Output 0 of one snare hit at frame 1000, rendered offline.
std::vector<float> renderHit(bool chain)
{
    TempDir folder;
    installSnareKit(folder.path(), chain);
    testhost::HostOptions options;
    options.sampleRate = kRate;
    options.blockSize = 512;
    options.offline = true;
    testhost::TestHost host(options);
    EXPECT_TRUE(host.load(MAROVIA_PLUGIN)) << host.error();
    EXPECT_TRUE(host.start()) << host.error();
    testhost::RenderPlan plan;
    plan.frames = int64_t(kRate * (kSecondsPerSample + 0.2));
    plan.midi.push_back({1000, {0x90, 38, 127}});
    plan.midi.push_back({1100, {0x80, 38, 0}});
    testhost::RenderResult result;
    EXPECT_TRUE(host.render(plan, result)) << host.error();
    // The chain plays without touching the heap (counted outside sanitizer builds).
    EXPECT_EQ(result.processAllocations(1).allocations, 0);
    EXPECT_EQ(result.processAllocations(1).frees, 0);
    host.stop();
    host.unload();
    return result.outputs.empty() ? std::vector<float>{} : result.outputs[0];
}

// sox's RMS of [from, from + seconds) of the file, in dB.
double rmsDb(const std::string& path, double from, double seconds)
{
    const auto stat = testsupport::runCommand("sox " + testsupport::shellQuote(path) + " -n trim " +
                                              std::to_string(from) + " " + std::to_string(seconds) + " stat 2>&1");
    const size_t at = stat.output.find("RMS     amplitude:");
    if (at == std::string::npos)
        return std::nan("");
    return 20.0 * std::log10(std::stod(stat.output.substr(at + 18)));
}

TEST(ChainOnSnare, TheCompressorOnTheSnareChannelActsAsItsCurveSays)
{
    if (!testsupport::haveProgram("sox"))
        GTEST_SKIP() << "sox is not installed";
    const std::vector<float> dry = renderHit(false);
    const std::vector<float> wet = renderHit(true);
    ASSERT_EQ(dry.size(), wet.size());
    ASSERT_FALSE(dry.empty());
    TempDir dir;
    std::string error;
    ASSERT_TRUE(testhost::writeWavFile(dir.file("dry.wav"), {dry}, kRate, error)) << error;
    ASSERT_TRUE(testhost::writeWavFile(dir.file("wet.wav"), {wet}, kRate, error)) << error;

    // The compressor's input gain is 10^(−threshold/20), its output gain
    // 10^(0.7·threshold/20): below the threshold the chain adds 0.3·|threshold|
    // dB (+1.8 dB here). The snare (0.9 peak, decaying with a time constant of
    // 1.33 s, panned to the centre) is below it from about 1.7 s on; 3.2 s
    // gives the gain reduction time to let go.
    const double tail = rmsDb(dir.file("wet.wav"), 3.2, 0.5) - rmsDb(dir.file("dry.wav"), 3.2, 0.5);
    EXPECT_NEAR(tail, -0.3 * kThresholdDb, 0.05);
    // Loud, the snare is held down; the less so the further it has decayed.
    const double early = rmsDb(dir.file("wet.wav"), 0.1, 0.2) - rmsDb(dir.file("dry.wav"), 0.1, 0.2);
    const double middle = rmsDb(dir.file("wet.wav"), 0.8, 0.2) - rmsDb(dir.file("dry.wav"), 0.8, 0.2);
    EXPECT_LT(early, middle - 0.5);
    EXPECT_LT(middle, tail - 0.5);

    // The static curve at the snare's peak level (0.9·e^(−t/1.33) at the
    // window's centre, as the channel's chain sees it before the pan),
    // solved by scipy. The compressor attacks towards each peak and lets go
    // between them, so it settles a little above the curve, within 1 dB.
    if (!testsupport::havePythonModules("scipy.optimize"))
        GTEST_SKIP() << "scipy is not installed";
    const double m = std::pow(10.0, -kThresholdDb / 20.0);
    const double o = std::pow(10.0, 0.7 * kThresholdDb / 20.0);
    const double k = -1.0 - 4.0 * std::log(4.0) / std::log(20.0);   // ratio 4 on its 1..20 row
    const double coreThreshold = std::pow(10.0, -9.0 / 20.0);
    const double hit = 1000.0 / kRate;   // s
    const double decay = kSecondsPerSample / 3.0;
    std::string requests;
    for (const auto& [key, centre] : {std::pair{"early", 0.2}, std::pair{"middle", 0.9}}) {
        const double peak = 0.9 * std::exp(-(centre - hit) / decay);
        requests += std::string("compressor_settle ") + key + " " + testsupport::referenceNumber(peak) + " " +
                    testsupport::referenceNumber(m) + " " + testsupport::referenceNumber(coreThreshold) + " " +
                    testsupport::referenceNumber(k) + " " + testsupport::referenceNumber(o) + "\n";
    }
    const auto answers = testsupport::runPythonReference(
        testsupport::sourceDir() + "/tests/effects/dsp/data/dynamics_reference.py", requests);
    ASSERT_TRUE(answers.ok()) << answers.error;
    const double curveEarly = 20.0 * std::log10(answers.at("early").at(0));
    const double curveMiddle = 20.0 * std::log10(answers.at("middle").at(0));
    EXPECT_GE(early, curveEarly);
    EXPECT_LT(early, curveEarly + 1.0);
    EXPECT_GE(middle, curveMiddle);
    EXPECT_LT(middle, curveMiddle + 1.0);
}

}  // namespace
