/*
 * Packs and converts real drum kits with the command line program, then reads the results back in
 * this process through DLXFileSystem and loadSampleData and compares them with the sources. The
 * comparisons go through channels(), which turns a file's bytes into one list of floats, so the
 * same loader decodes both sides. A last test calls the librarytool functions directly on a small
 * made-up folder. The two kit tests need the hydrogen-data folders and skip themselves without
 * them.
 */
#include "sampledata/Farray.h"
#include "sampledata/DLXFileSystem.h"
#include "sampledata/FarrayRef.h"
#include "tools/librarytool/LibraryTool.h"
#include "sampledata/SampleFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>

#include "tests/support/TestSupport.h"

using testsupport::runCommand;
using testsupport::shellQuote;

namespace {

const std::string kHydrogenKits = "/usr/share/hydrogen/data/drumkits";

// Both channels of a sample file (or bytes) as floats.
std::vector<float> channels(std::span<const uint8_t> bytes, const std::string& name)
{
    // Stays null when the loader hands back no second channel; the result is then the left channel
    // alone.
    Farray* right = nullptr;
    FarrayRef left(loadSampleData(bytes, name, &right, kLoadSecondOnlyFromStereo, 0));
    FarrayRef rightRef(right);
    std::vector<float> out;
    // Empty means the bytes could not be loaded. Two failed loads would compare equal, so callers
    // first assert that the original is not empty.
    if (!left)
        return out;
    // The channels follow one another and are not interleaved: 100 stereo frames give 200 values,
    // the left ones first.
    out.assign(left->data(), left->data() + left->frames());
    if (right)
        out.insert(out.end(), right->data(), right->data() + right->frames());
    return out;
}

}  // namespace

// A real drum kit that no one here wrote: packed with WAV conversion by the
// command line, listed, verified, and every sample read back unchanged from
// the container.
TEST(LibraryTool, PacksARealKitWithLosslessConversion)
{
    const std::string kit = kHydrogenKits + "/Audiophob";
    if (!std::filesystem::is_directory(kit))
        GTEST_SKIP() << "hydrogen-data missing";
    testsupport::TempDir dir;
    const std::string container = dir.file("audiophob.bwfs");
    const auto packed = runCommand(std::string(LIBRARYTOOL_PROGRAM) + " pack " + shellQuote(kit) + " " +
                                   shellQuote(container) + " --convert --packing 2");
    ASSERT_EQ(packed.exitCode, 0) << packed.output;
    EXPECT_NE(packed.output.find("converted"), std::string::npos);
    const auto verified = runCommand(std::string(LIBRARYTOOL_PROGRAM) + " verify " + shellQuote(container));
    EXPECT_EQ(verified.exitCode, 0);
    EXPECT_EQ(verified.output, "ok\n");
    const auto listed = runCommand(std::string(LIBRARYTOOL_PROGRAM) + " list " + shellQuote(container));
    ASSERT_EQ(listed.exitCode, 0);

    DLXFileSystem fs(container);
    ASSERT_TRUE(fs.valid());
    size_t compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kit)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".wav")
            continue;
        const auto original = testsupport::readBytes(entry.path().string());
        // The content decides, not the name: a WAV file begins with "RIFF".
        if (std::memcmp(original.data(), "RIFF", 4) != 0) {
            // The kit holds an AIFF file named ".wav": refused as a sample,
            // stored under its own name, byte for byte.
            std::vector<uint8_t> inside;
            ASSERT_TRUE(fs.readFile(name, inside)) << name;
            EXPECT_EQ(inside, original);
            continue;
        }
        // Conversion changes the extension, so "Kick.wav" is looked up as "Kick.bwpw".
        const std::string packedName = name.substr(0, name.size() - 4) + ".bwpw";
        // A listed file's name is followed by a space and its size. With the space in the search,
        // a longer name that merely starts the same does not match.
        EXPECT_NE(listed.output.find(packedName + " "), std::string::npos) << packedName;
        std::vector<uint8_t> inside;
        ASSERT_TRUE(fs.readFile(packedName, inside)) << packedName;
        // Byte 34 is the low byte of the bits per sample when the format chunk comes first in the
        // WAV file.
        if (original[34] >= 16) {   // 8-bit sources grow to 16-bit storage
            EXPECT_LT(inside.size(), original.size()) << name;
        }
        const auto a = channels(original, name);
        ASSERT_FALSE(a.empty()) << name;
        // Compared without tolerance: lossless means that each float is equal and the number of
        // frames and channels is too.
        EXPECT_EQ(channels(inside, packedName), a) << name;
        ++compared;
    }
    // Keeps the test from passing when the loop found hardly a WAV file to compare.
    EXPECT_GT(compared, 5u);
}

TEST(LibraryTool, ConvertsTwentyFourBitStereoLosslessly)
{
    const std::string kit = kHydrogenKits + "/ForzeeStereo";
    if (!std::filesystem::is_directory(kit))
        GTEST_SKIP() << "hydrogen-data missing";
    testsupport::TempDir dir;
    std::vector<std::filesystem::path> wavs;
    // The size limit keeps the nine conversions below short.
    for (const auto& entry : std::filesystem::directory_iterator(kit))
        if (entry.path().extension() == ".wav" && entry.file_size() < 600000)
            wavs.push_back(entry.path());
    // A directory is read in no fixed order; sorting makes each run take the same three files.
    std::sort(wavs.begin(), wavs.end());
    ASSERT_FALSE(wavs.empty());
    // With fewer than three files the list keeps its size, as a plain resize(3) would add empty
    // paths.
    wavs.resize(std::min<size_t>(wavs.size(), 3));
    for (const auto& wav : wavs) {
        for (int packing : {0, 1, 2}) {
            // Each packing writes to this same path, so the result has to be read back before the
            // next round.
            const std::string out = dir.file("out.bwpw");
            const auto r = runCommand(std::string(LIBRARYTOOL_PROGRAM) + " wav2bwpw " + shellQuote(wav.string()) +
                                      " " + shellQuote(out) + " --packing " + std::to_string(packing));
            ASSERT_EQ(r.exitCode, 0) << wav;
            const auto original = channels(testsupport::readBytes(wav.string()), wav.string());
            ASSERT_FALSE(original.empty());
            EXPECT_EQ(channels(testsupport::readBytes(out), out), original) << wav << " packing " << packing;
        }
    }
}

TEST(LibraryTool, SkipsLinksAndNamesAContainerCannotHold)
{
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir.file("lib/Sub"));
    testsupport::writeFile(dir.file("lib/Sub/a.txt"), "a");
    testsupport::writeFile(dir.file("lib/back\\slash"), "b");
    testsupport::writeFile(dir.file("lib/co:lon"), "c");
    // The target exists, so following the link would pack a file from outside the folder.
    std::filesystem::create_symlink("/etc/passwd", dir.file("lib/link"));
    librarytool::PackReport report;
    // Skipped entries are reported but do not make packing fail: one file goes in, and the
    // backslash, the colon and the link make three skipped.
    EXPECT_TRUE(librarytool::packFolder(dir.file("lib"), dir.file("lib.bwfs"), {}, &report));
    EXPECT_EQ(report.files, 1u);
    EXPECT_EQ(report.skipped.size(), 3u);
    std::vector<std::string> lines;
    ASSERT_TRUE(librarytool::listContainer(dir.file("lib.bwfs"), lines));
    // Folders are listed with a slash at the end and without a size; "a.txt" holds one byte, hence
    // the 1.
    EXPECT_EQ(lines, (std::vector<std::string>{"Sub/", "Sub/a.txt 1"}));
    EXPECT_NE(runCommand(std::string(LIBRARYTOOL_PROGRAM) + " frobnicate x").exitCode, 0);
}
