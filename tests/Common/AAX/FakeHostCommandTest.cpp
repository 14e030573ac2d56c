// The fake AAX host's command with the real Marovia.aaxplugin: it lists the
// description, renders a scripted note into a WAV file that sox reads, and
// carries the state chunk from one run to the next, finds an installed
// bundle by name and shows its editor; and the bundle's module
// entry keeps its library's handle for the resources beside it.
#include "tests/Common/AAX/AaxKit.h"
#include "AAX/AaxModule.h"
#include "AAX/DODUDE_Desc.h"
#include "tests/platform/vstgui/x11/XServer.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

using testsupport::shellQuote;

testsupport::CommandResult fakeHost(const std::string& arguments)
{
    return testsupport::runCommand(shellQuote(FAKE_AAX_HOST) + " " + shellQuote(MAROVIA_AAX_BUNDLE) + " " + arguments +
                                   " 2>&1");
}

}  // namespace

TEST(AaxFakeHostCommand, ListsTheDescriptionRendersToWavAndCarriesTheChunk)
{
    const auto described = fakeHost("--describe");
    ASSERT_EQ(described.exitCode, 0) << described.output;
    for (const char* line : {"effect com.brantwick.GvkE.stereo\n", "  name \"Marovia\"\n", "  category 0x800\n",
                             "    field 4: MIDI input \"Marovia\" mask 0x1\n", "    aux stem stereo \"MV16\"\n",
                             "    property 13 = 'ster'\n", "package by \"Brantwick\", version 1\n",
                             "  name \"Marovia Sampler\"\n", "description result 0\n"})
        EXPECT_NE(described.output.find(line), std::string::npos) << line << " in\n" << described.output;

    if (!testsupport::haveProgram("soxi"))
        GTEST_SKIP() << "sox is not installed";
    testsupport::TempDir folder;
    installKit(folder.path(), aaxKit());
    const std::string wav = folder.file("note.wav");
    const std::string chunk = folder.file("state.vstc");
    // The kit loads in the background: a sanitized build on a busy machine may
    // take a few seconds over it.
    const auto rendered = fakeHost("--settle 4 --blocks 2500,64 --seconds 0.5 --midi '4410:90 24 7f; 4500:80 24 00'"
                                   " --transport '0:play,tempo=120' --strict-alloc --save-chunk " +
                                   shellQuote(chunk) + " --out " + shellQuote(wav));
    ASSERT_EQ(rendered.exitCode, 0) << rendered.output;
    EXPECT_NE(rendered.output.find("after the first call: 0 (frees 0)"), std::string::npos) << rendered.output;
    EXPECT_EQ(testsupport::runCommand("soxi -c " + shellQuote(wav)).output, "32\n");
    EXPECT_EQ(testsupport::runCommand("soxi -s " + shellQuote(wav)).output, "22050\n");
    // The kick on the first output: nothing before its note, sound after it.
    const auto stat = [&](const std::string& trim) {
        const auto result = testsupport::runCommand("sox " + shellQuote(wav) + " -n remix 1 " + trim + " stat 2>&1");
        const size_t at = result.output.find("Maximum amplitude:");
        return at == std::string::npos ? -1.0 : std::stod(result.output.substr(at + 18));
    };
    EXPECT_EQ(stat("trim 0 4410s"), 0.0);
    EXPECT_GT(stat("trim 4410s"), 0.01);
    const std::string state = testsupport::readFile(chunk);
    EXPECT_NE(state.find("MVX \"MVX2_AaxKit\""), std::string::npos) << state;

    const auto restored = fakeHost("--frames 1024 --quiet --load-chunk " + shellQuote(chunk));
    EXPECT_EQ(restored.exitCode, 0) << restored.output;
    const auto refused = fakeHost("--frames 1024 --quiet --param pm99=0.5");
    EXPECT_EQ(refused.exitCode, 1) << refused.output;
    EXPECT_NE(refused.output.find("parameter pm99 was refused (-20040)"), std::string::npos) << refused.output;
}

// A bundle installed in a plug-ins folder is found by its name; its editor
// shows in the command's window (Xvfb) for the given time, and the
// screenshot has the editor's size (read from the PNG's own header).
TEST(AaxFakeHostCommand, FindsAnInstalledBundleByNameAndShowsItsEditor)
{
    xtest::Xvfb xvfb;
    ASSERT_TRUE(xvfb.ok()) << xvfb.error();
    testsupport::TempDir folder;
    std::filesystem::create_directory_symlink(MAROVIA_AAX_BUNDLE, folder.file("Marovia.aaxplugin"));
    const std::string host = "MAROVIA_AAX_PATH=" + shellQuote("/nowhere:" + folder.path()) + " " + shellQuote(FAKE_AAX_HOST);

    const auto listed = testsupport::runCommand(host + " --list 2>&1");
    EXPECT_NE(listed.output.find(folder.file("Marovia.aaxplugin") + "\n"), std::string::npos) << listed.output;

    const std::string png = folder.file("editor.png");
    const auto shown = testsupport::runCommand(host + " Marovia --editor 300 --frames 1024 --screenshot " +
                                               shellQuote(png) + " 2>&1");
    ASSERT_EQ(shown.exitCode, 0) << shown.output;
    EXPECT_NE(shown.output.find("editor 900x660, window 900x660, draws "), std::string::npos) << shown.output;
    const std::string bytes = testsupport::readFile(png);
    ASSERT_GE(bytes.size(), 24u);
    const auto be32 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16
             | uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
    };
    EXPECT_EQ(bytes.substr(12, 4), "IHDR");
    EXPECT_EQ(be32(16), 900u);
    EXPECT_EQ(be32(20), 660u);

    const auto unknown = testsupport::runCommand(host + " NoSuchBundle --describe 2>&1");
    EXPECT_EQ(unknown.exitCode, 1) << unknown.output;
}

TEST(AaxModule, TheModuleEntryKeepsTheLibrarysHandleOnlyWhenAttached)
{
    ASSERT_EQ(aaxModuleHandle(), nullptr) << "the test program is no bundle";
    EXPECT_EQ(aaxResourcePath("pagetables.xml"), "");
    void* library = reinterpret_cast<void*>(&describeEffects);
    EXPECT_EQ(DllMain(library, kDllProcessAttach, nullptr), 1);
    EXPECT_EQ(DllMain(nullptr, kDllThreadAttach, nullptr), 1);
    EXPECT_EQ(DllMain(nullptr, kDllProcessDetach, nullptr), 1);
    EXPECT_EQ(aaxModuleHandle(), library);
    // This program as the bundle's library: <folder>/../Resources/<name>.
    const std::string path = aaxModulePath();
    ASSERT_EQ(path.front(), '/') << path;
    const std::string folder = path.substr(0, path.rfind('/'));
    EXPECT_EQ(aaxResourcePath("pagetables.xml"), folder.substr(0, folder.rfind('/')) + "/Resources/pagetables.xml");
    DllMain(nullptr, kDllProcessAttach, nullptr);
    EXPECT_EQ(aaxModuleHandle(), nullptr);
}
