// The test host's bounce command on a synthetic kit: every velocity layer of
// a pad rendered through the instrument's outputs into WAV files. The file
// tree and names, the formats as soxi reads them, the lengths, and the tone
// of each file (numpy's FFT against the kit's own cell frequencies).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

#include "tests/tools/testhost/bounce/BounceKit.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::TempDir;
using bouncetest::bounceKit;
using bouncetest::installKit;
namespace fs = std::filesystem;

testsupport::CommandResult bounce(const std::string& arguments)
{
    return testsupport::runCommand(testsupport::shellQuote(MAROVIA_BOUNCE) + " --quiet " + arguments + " 2>&1");
}

// Every file below root, relative, sorted.
std::vector<std::string> fileTree(const std::string& root)
{
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        files.push_back(fs::relative(entry.path(), root).string() + (entry.is_directory() ? "/" : ""));
    std::sort(files.begin(), files.end());
    return files;
}

std::string soxi(const std::string& option, const std::string& file)
{
    std::string out = testsupport::runCommand("soxi " + option + " " + testsupport::shellQuote(file)).output;
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

class BounceCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!testsupport::haveProgram("soxi"))
            GTEST_SKIP() << "sox is not installed";
        installKit(home.path(), spec, kickName());
    }
    virtual std::string kickName() const { return "Kick"; }

    TempDir home;
    TempDir out;
    testkit::KitSpec spec = bounceKit();
};

TEST_F(BounceCommand, FileTreeAndNames)
{
    const std::vector<std::string> layers = {"KickA01", "KickA02", "KickB01", "KickB02"};
    // Folders and files below the target for outputs 1 and 2; output 3 stays
    // silent (no file, no folder) and outputs 4-16 are fed by nothing.
    auto tree = [&](bool padFolder, const std::vector<std::string>& suffixes) {
        std::vector<std::string> t;
        for (const std::string output : {"Out_1+2", "Out_3+4"}) {
            t.push_back(output + "/");
            const std::string leaf = padFolder ? output + "/Kick" : output;
            if (padFolder)
                t.push_back(leaf + "/");
            for (const std::string& layer : layers)
                for (const std::string& suffix : suffixes)
                    t.push_back(leaf + "/" + layer + suffix);
        }
        std::sort(t.begin(), t.end());
        return t;
    };
    struct Case
    {
        const char* options;
        std::vector<std::string> tree;
    };
    const Case cases[] = {
        {"", tree(true, {".wav"})},
        {"--split", tree(true, {".L.wav", ".R.wav"})},
        {"--flat", tree(false, {".wav"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        TempDir target;
        const auto run = bounce(std::string(c.options) + " Kick " + testsupport::shellQuote(target.path()));
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(fileTree(target.path()), c.tree);
    }
}

// Channels, rate, bits and encoding as soxi reads them, and the lengths:
// the sample's frames at the library's rate; resampled plus 16 at another.
TEST_F(BounceCommand, FormatsAndLengths)
{
    struct Case
    {
        const char* options;
        const char* file;
        const char* channels, *rate, *bits, *encoding;
        int64_t frames;
    };
    const Case cases[] = {
        {"--bits 32", "Out_1+2/Kick/KickA01.wav", "2", "44100", "32", "Floating Point PCM", 4410},
        {"--bits 24", "Out_3+4/Kick/KickB02.wav", "2", "44100", "24", "Signed Integer PCM", 4410},
        {"--bits 16 --split", "Out_1+2/Kick/KickB01.R.wav", "1", "44100", "16", "Signed Integer PCM", 4410},
        {"--bits 8", "Out_1+2/Kick/KickA02.wav", "2", "44100", "8", "Unsigned Integer PCM", 4410},
        {"--bits 32 --rate 48000", "Out_1+2/Kick/KickA01.wav", "2", "48000", "32", "Floating Point PCM",
         int64_t(4410.0 * 48000.0 / 44100.0 + 0.5) + 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        TempDir target;
        const auto run = bounce(std::string(c.options) + " Kick " + testsupport::shellQuote(target.path()));
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const std::string file = target.file(c.file);
        ASSERT_TRUE(fs::exists(file)) << file;
        EXPECT_EQ(soxi("-c", file), c.channels);
        EXPECT_EQ(soxi("-r", file), c.rate);
        EXPECT_EQ(soxi("-b", file), c.bits);
        EXPECT_EQ(soxi("-e", file), c.encoding);
        EXPECT_EQ(soxi("-s", file), std::to_string(c.frames));
    }
}

// Each file holds its own layer's tone: the strongest FFT bin of the close
// output's file against the kit's cell frequency, and the bleed output
// carries the same tone at the bleed level.
TEST_F(BounceCommand, EachLayerFileHoldsThatLayersTone)
{
    TempDir target;
    const auto run = bounce("--bits 32 --flat Snare " + testsupport::shellQuote(target.path()));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string script =
        "import sys, numpy as np\n"
        "from scipy.io import wavfile\n"
        "for path in sys.argv[1:]:\n"
        "    rate, x = wavfile.read(path)\n"
        "    x = x.astype(np.float64)\n"
        "    x = x[:, 0] + x[:, 1] if x.ndim == 2 else x\n"
        "    spectrum = np.abs(np.fft.rfft(x * np.hanning(len(x)), 16 * len(x)))\n"
        "    f = np.argmax(spectrum) * rate / (16.0 * len(x))\n"
        "    print('%.3f %.6f %.9f' % (f, np.max(np.abs(x)), abs(x[0])))\n";
    testsupport::writeFile(target.file("tone.py"), script);
    std::string files;
    std::vector<std::pair<int, int>> cells;
    for (const char* output : {"Out_3+4", "Out_1+2"})
        for (int layer = 0; layer < 2; ++layer)
            for (int take = 0; take < 2; ++take) {
                const std::string name = std::string("Snare") + char('A' + layer) + "0" + std::to_string(take + 1);
                files += " " + testsupport::shellQuote(target.file(std::string(output) + "/" + name + ".wav"));
                cells.push_back({layer, take});
            }
    const auto analysis = testsupport::runCommand(std::string(testsupport::kPython) + " " +
                                                  testsupport::shellQuote(target.file("tone.py")) + files);
    ASSERT_EQ(analysis.exitCode, 0) << analysis.output;
    std::istringstream lines(analysis.output);
    std::vector<double> peaks;
    for (size_t i = 0; i < cells.size(); ++i) {
        double frequency = 0.0, peak = 0.0, first = 1.0;
        ASSERT_TRUE(lines >> frequency >> peak >> first) << analysis.output;
        // The file starts at the layer's onset (a cell starts at 0), with
        // nothing of the layer before.
        EXPECT_LT(first, 1e-6) << "file " << i;
        const double expected = testkit::cellFrequency(spec, 1, cells[i].first, cells[i].second);
        // Cell tones lie a whole tone (12 %) apart.
        EXPECT_NEAR(frequency, expected, expected * 0.02) << "file " << i;
        peaks.push_back(peak);
    }
    // The louder layer is louder; the bleed output (output 1) is 0.3 of the close one.
    EXPECT_GT(peaks[2], peaks[0]);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(peaks[4 + i] / peaks[i], 0.3, 0.03) << i;
}

// A pad's name never leads out of the target folder.
class BounceCommandOddName : public BounceCommand
{
protected:
    std::string kickName() const override { return "../../Kick"; }
};

TEST_F(BounceCommandOddName, NamesAreMadeSafe)
{
    TempDir target;
    const std::string folder = target.file("into");
    ASSERT_EQ(std::system(("mkdir " + testsupport::shellQuote(folder)).c_str()), 0);
    const auto run = bounce("../../Kick " + testsupport::shellQuote(folder));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto tree = fileTree(target.path());
    EXPECT_NE(std::find(tree.begin(), tree.end(), "into/Out_1+2/.._.._Kick/.._.._KickA01.wav"), tree.end())
        << ::testing::PrintToString(tree);
    for (const std::string& entry : tree)
        EXPECT_EQ(entry.rfind("into/", 0), 0u) << entry;
}

TEST_F(BounceCommand, RefusalsAndFailures)
{
    TempDir target;
    EXPECT_EQ(bounce("Nothing " + testsupport::shellQuote(target.path())).exitCode, 1);
    EXPECT_EQ(bounce("--bits 12 Kick " + testsupport::shellQuote(target.path())).exitCode, 2);
    EXPECT_EQ(bounce("Kick").exitCode, 2);
    // A file where output 1's folder belongs: that output fails for each of
    // the four layers, the other outputs are written.
    testsupport::writeFile(target.file("Out_1+2"), "x");
    const auto failed = bounce("Kick " + testsupport::shellQuote(target.path()));
    EXPECT_EQ(failed.exitCode, 1) << failed.output;
    EXPECT_NE(failed.output.find("4 output file(s) could not be created"), std::string::npos) << failed.output;
    EXPECT_TRUE(fs::exists(target.file("Out_3+4/Kick/KickB02.wav")));
    // A target folder is created when missing; one that cannot be is refused.
    EXPECT_EQ(bounce("Kick " + testsupport::shellQuote(target.file("Out_1+2/x"))).exitCode, 1);
    EXPECT_EQ(bounce("--bits 16 Kick " + testsupport::shellQuote(target.file("new/deeper"))).exitCode, 0);
    EXPECT_TRUE(fs::exists(target.file("new/deeper/Out_1+2/Kick/KickA01.wav")));
}

}  // namespace
