// marovia-install into a scratch home: the plug-in lands in ~/.vst (on
// Ardour's Linux VST path), the standalone program in ~/.local/bin, the
// default kit is signed with the user's own key (private half 0600), the
// settings point at it (the standalone program's in the user's copy of the
// machine settings), and the installed Marovia.so, loaded by the test host
// with nothing but that home's settings (no development switch), plays every
// key of the kit. An install from a shell that moved the settings for
// development changes nothing. A trusted-key folder that others could write
// is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include <sys/stat.h>

#include "tests/support/TestSupport.h"

namespace {

using testsupport::TempDir;
using testsupport::shellQuote;

// The General MIDI keys of the default kit.
const int kKeys[] = {35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 53, 55, 56, 57, 59};
constexpr int kSpacing = 13230;   // 0.3 s at 44.1 kHz

struct Home
{
    TempDir dir;
    std::string path() const { return dir.file("home"); }
    // The environment of a program run by this user (the test program's own
    // settings folder is left out).
    std::string env() const
    {
        return "env -u MAROVIA_REGISTRY_DIR HOME=" + shellQuote(path()) +
               " XDG_CONFIG_HOME=" + shellQuote(path() + "/.config") +
               " XDG_DATA_HOME=" + shellQuote(path() + "/.local/share") +
               " XDG_STATE_HOME=" + shellQuote(path() + "/.local/state") +
               " XDG_CACHE_HOME=" + shellQuote(path() + "/.cache") + " ";
    }
};

// The AAX bundle is left out: a copy of the sanitized build's bundle is as
// large as the plug-in again, and no host here plays it.
testsupport::CommandResult install(const Home& home)
{
    return testsupport::runCommand(home.env() + shellQuote(MAROVIA_INSTALL) + " --plugin " + shellQuote(MAROVIA_PLUGIN) +
                                   " --aax ''");
}

// Every key once through the installed plug-in; answers each key's peak.
std::vector<double> playEveryKey(const Home& home)
{
    std::string midi;
    for (size_t i = 0; i < std::size(kKeys); ++i) {
        char event[64];
        std::snprintf(event, sizeof event, "%s%zu:99 %02x 64", i ? "; " : "", 2000 + i * kSpacing, unsigned(kKeys[i]));
        midi += event;
    }
    const std::string wav = home.dir.file("keys.wav");
    const auto run = testsupport::runCommand(
        home.env() + shellQuote(MAROVIA_TESTHOST) + " " + shellQuote(home.path() + "/.vst/Marovia.so") +
        " --offline --rate 44100 --blocks 512 --frames " + std::to_string(2000 + std::size(kKeys) * kSpacing) +
        " --midi " + shellQuote(midi) + " --out " + shellQuote(wav) + " --quiet");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string script = "import sys, numpy as np, scipy.io.wavfile as w\n"
                               "r, x = w.read(sys.argv[1])\n"
                               "x = np.abs(x[:, :2]).max(axis=1)\n"
                               "for i in range(" + std::to_string(std::size(kKeys)) + "):\n"
                               "    a = 2000 + i * " + std::to_string(kSpacing) + "\n"
                               "    print(float(x[a:a + " + std::to_string(kSpacing) + "].max()))\n";
    testsupport::writeFile(home.dir.file("peaks.py"), script);
    const auto peaks = testsupport::runCommand(std::string(testsupport::kPython) + " " +
                                               shellQuote(home.dir.file("peaks.py")) + " " + shellQuote(wav));
    EXPECT_EQ(peaks.exitCode, 0) << peaks.output;
    std::vector<double> out;
    std::istringstream in(peaks.output);
    for (double v; in >> v;)
        out.push_back(v);
    return out;
}

}  // namespace

TEST(Install, TheInstalledPlugInPlaysEveryKeyOfTheDefaultKitWithTheUsersSettingsAlone)
{
    if (!std::filesystem::exists("/usr/share/hydrogen/data/drumkits/GMRockKit"))
        GTEST_SKIP() << "hydrogen-data is not installed";
    Home home;
    const auto first = install(home);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_NE(first.output.find("New key:"), std::string::npos) << first.output;

    const std::string settings = home.path() + "/.config/Brantwick";
    const std::string kit = home.path() + "/.local/share/Brantwick/Marovia/MVX2_GMRockKit";
    EXPECT_TRUE(std::filesystem::is_regular_file(home.path() + "/.vst/Marovia.so"));
    EXPECT_TRUE(std::filesystem::is_regular_file(kit + "/library.manifest.sig"));
    struct stat st{};
    ASSERT_EQ(::stat((settings + "/library-signing-key.pem").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(std::filesystem::is_regular_file(settings + "/TrustedKeys/library-signing-key.pem"));
    const std::string hive = testsupport::readFile(settings + "/registry.txt");
    EXPECT_NE(hive.find("HomePath"), std::string::npos) << hive;
    EXPECT_EQ(hive.find("AllowUnsignedLibraries"), std::string::npos) << hive;

    const std::vector<double> peaks = playEveryKey(home);
    ASSERT_EQ(peaks.size(), std::size(kKeys));
    for (size_t i = 0; i < peaks.size(); ++i)
        EXPECT_GT(peaks[i], 0.01) << "key " << kKeys[i];
    // The plug-in's first look at its home (Ardour's scan during the install,
    // or the play above) found the installed home writeable: its presets live
    // there, not in the documents folder.
    const auto writeable = testsupport::runCommand(home.env() + shellQuote(MAROVIA_SETTINGS) +
                                                   " read user SOFTWARE/Brantwick/Marovia2 HomeWriteable");
    EXPECT_EQ(writeable.output, "1\n");

    // The README's main command after the install: the kit the install
    // signed with the user's key plays in marovia-play too.
    const auto played = testsupport::runCommand("cd " + shellQuote(home.dir.path()) + " && " + home.env() +
                                                shellQuote(MAROVIA_PLAY) + " --plugin " + shellQuote(MAROVIA_PLUGIN));
    ASSERT_EQ(played.exitCode, 0) << played.output;
    const size_t peakAt = played.output.find("peak ");
    ASSERT_NE(peakAt, std::string::npos) << played.output;
    EXPECT_GT(std::stod(played.output.substr(peakAt + 5)), -20.0) << played.output;

    // Ardour finds the plug-in folder on its Linux VST path (the settings
    // are Ardour's XML, as xmllint reads them), and the standalone program
    // finds the plug-in through the user's copy of the machine settings.
    const std::string ardour = home.path() + "/.config/ardour7/config";
    if (std::filesystem::exists("/etc/ardour7") || std::filesystem::exists("/usr/lib/ardour7")) {
        const auto path = testsupport::runCommand("xmllint --xpath 'string(//Option[@name=\"plugin-path-lxvst\"]/@value)' " +
                                                  shellQuote(ardour));
        ASSERT_EQ(path.exitCode, 0) << path.output;
        EXPECT_EQ(path.output.rfind(home.path() + "/.vst:", 0), 0u) << path.output;
        EXPECT_NE(path.output.find("/usr/lib/vst"), std::string::npos) << "Ardour's own folders stay: " << path.output;
    }
    // Ardour's scan cache of the plug-in (named by the SHA-1 of its path) is
    // newer than the plug-in in whole seconds, as Ardour requires of a cache
    // it takes; an install within one second would otherwise leave it unknown.
    // (Ardour's scanner cannot load a plug-in built with AddressSanitizer.)
    if (first.output.find("Ardour 7:     scanned") != std::string::npos) {
        const std::string plugin = home.path() + "/.vst/Marovia.so";
        const auto sha = testsupport::runCommand("printf %s " + shellQuote(plugin) + " | sha1sum | cut -c1-40");
        ASSERT_EQ(sha.exitCode, 0) << sha.output;
        const std::string cache = home.path() + "/.cache/ardour7/vst/" + sha.output.substr(0, 40) + "-x64.v2i";
        struct stat pluginStat{}, cacheStat{};
        ASSERT_EQ(::stat(plugin.c_str(), &pluginStat), 0);
        ASSERT_EQ(::stat(cache.c_str(), &cacheStat), 0) << cache << ": " << first.output;
        EXPECT_GT(cacheStat.st_mtime, pluginStat.st_mtime);
        EXPECT_NE(testsupport::readFile(cache).find("name=\"Marovia\""), std::string::npos);
    }
    const std::string store = testsupport::readFile(settings + "/VirtualStore/registry.txt");
    EXPECT_NE(store.find("\"PlugPath64\" \"" + home.path() + "/.vst\""), std::string::npos) << store;
    EXPECT_NE(store.find("\"ResourcePath\""), std::string::npos) << store;
    const auto plugPath = testsupport::runCommand(home.env() + shellQuote(MAROVIA_SETTINGS) +
                                                  " read machine SOFTWARE/Brantwick/Marovia2 PlugPath64");
    EXPECT_NE(plugPath.output.find(home.path() + "/.vst"), std::string::npos) << plugPath.output;
    EXPECT_TRUE(std::filesystem::is_regular_file(home.path() + "/.local/bin/Marovia64"));
    // The metronome's click sounds where that setting sends the program.
    const std::string resources = home.path() + "/.local/share/Brantwick/Marovia";
    EXPECT_NE(store.find("\"ResourcePath\" \"" + resources + "\""), std::string::npos) << store;
    for (int number = 1; number <= 11; ++number)
        for (const char* hardness : {"Hard", "Soft"})
            EXPECT_TRUE(std::filesystem::is_regular_file(resources + "/Clicks/Click" + std::to_string(number) + "_" +
                                                         hardness + ".wav"))
                << number << hardness;

    // Again, from a shell that moved the settings for development: the same
    // key and the same settings, and Ardour's path is not grown twice.
    const auto second = testsupport::runCommand(home.env() + "MAROVIA_REGISTRY_DIR=" +
                                                shellQuote(home.dir.file("elsewhere")) + " " +
                                                shellQuote(MAROVIA_INSTALL) + " --plugin " + shellQuote(MAROVIA_PLUGIN) + " --aax ''");
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_EQ(second.output.find("New key:"), std::string::npos) << second.output;
    EXPECT_NE(second.output.find("MAROVIA_REGISTRY_DIR"), std::string::npos) << second.output;
    EXPECT_FALSE(std::filesystem::exists(home.dir.file("elsewhere")));
    for (double peak : playEveryKey(home))
        EXPECT_GT(peak, 0.01) << "the kit signed again with the same key plays";

    // A trusted-key folder that others may write is not trusted: the kit is
    // not listed, the instrument stays silent, and the error log says why.
    ASSERT_EQ(::chmod((settings + "/TrustedKeys").c_str(), 0777), 0);
    for (double peak : playEveryKey(home))
        EXPECT_EQ(peak, 0.0);
    const std::string errors = testsupport::readFile(home.path() + "/.local/state/Brantwick/Marovia/errlog.doc");
    EXPECT_NE(errors.find("TrustedKeys refused: others may write to it"), std::string::npos) << errors;
}

// Test programs of earlier versions wrote the user's own settings: the
// legacy key's "HomePath" into their scratch folder (deleted since), which
// wins over the install's, the development switch beside it and the probe's
// "HomeWriteable". The instrument played silence and took unsigned kits, and
// installing again did not help. The install removes exactly those values,
// says so, and keeps the user's own.
TEST(Install, RemovesTheSettingsAnEarlierTestRunLeftInTheUsersHome)
{
    if (!std::filesystem::exists("/usr/share/hydrogen/data/drumkits/GMRockKit"))
        GTEST_SKIP() << "hydrogen-data is not installed";
    Home home;
    const std::string settings = home.path() + "/.config/Brantwick";
    std::filesystem::create_directories(settings);
    const std::string gone = (std::filesystem::temp_directory_path() / "marovia-test-Gone42/libraries").string();
    ASSERT_FALSE(std::filesystem::exists(gone));
    testsupport::writeFile(settings + "/registry.txt",
                           "# Marovia settings. Written by the program; edit only while it is not running.\n"
                           "key \"SOFTWARE/Brantwick/Grandelle/Marovia\" {\n"
                           "\"HomePath\" \"" + gone + "\"\n"
                           "}\n"
                           "key \"SOFTWARE/Brantwick/Marovia2\" {\n"
                           "\"Logging\" \"1\"\n"
                           "\"AllowUnsignedLibraries\" \"1\"\n"
                           "\"HomeWriteable\" \"0\"\n"
                           "}\n");
    const auto installed = install(home);
    ASSERT_EQ(installed.exitCode, 0) << installed.output;
    for (const std::string& said : {"Removed:      \"HomePath\" = " + gone + " of SOFTWARE/Brantwick/Grandelle/Marovia",
                                   std::string("Removed:      \"AllowUnsignedLibraries\" = 1 of SOFTWARE/Brantwick/Marovia2"),
                                   std::string("Removed:      \"HomeWriteable\" = 0 of SOFTWARE/Brantwick/Marovia2")})
        EXPECT_NE(installed.output.find(said), std::string::npos) << said << "\n" << installed.output;
    const auto read = [&](const char* key, const char* name) {
        return testsupport::runCommand(home.env() + shellQuote(MAROVIA_SETTINGS) + " read user " + key + " " + name);
    };
    EXPECT_NE(read("SOFTWARE/Brantwick/Grandelle/Marovia", "HomePath").exitCode, 0);
    EXPECT_NE(read("SOFTWARE/Brantwick/Marovia2", "AllowUnsignedLibraries").exitCode, 0);
    // The test run's "0" is gone. Where Ardour is installed, its scanner has
    // loaded the plug-in since, whose first look found the laid-out home
    // writeable.
    const auto writeable = read("SOFTWARE/Brantwick/Marovia2", "HomeWriteable");
    EXPECT_TRUE(writeable.exitCode != 0 || writeable.output == "1\n") << writeable.output;
    EXPECT_EQ(read("SOFTWARE/Brantwick/Marovia2", "Logging").output, "1\n") << "the user's own setting stays";

    for (double peak : playEveryKey(home))
        EXPECT_GT(peak, 0.01);
    // And the kit with its signature gone is refused again.
    const std::string signature = home.path() + "/.local/share/Brantwick/Marovia/MVX2_GMRockKit/library.manifest.sig";
    const std::string kept = home.dir.file("library.manifest.sig");
    std::filesystem::rename(signature, kept);
    for (double peak : playEveryKey(home))
        EXPECT_EQ(peak, 0.0) << "an unsigned kit plays";
    std::filesystem::rename(kept, signature);

    // A switch the user set by hand, with no test run's folder beside it,
    // is the user's choice: it stays, and the install says what it does.
    ASSERT_EQ(testsupport::runCommand(home.env() + shellQuote(MAROVIA_SETTINGS) +
                                      " write user SOFTWARE/Brantwick/Marovia2 AllowUnsignedLibraries 1").exitCode, 0);
    const auto again = install(home);
    ASSERT_EQ(again.exitCode, 0) << again.output;
    EXPECT_EQ(again.output.find("Removed:"), std::string::npos) << again.output;
    EXPECT_NE(again.output.find("\"AllowUnsignedLibraries\" of SOFTWARE/Brantwick/Marovia2 is on"), std::string::npos)
        << again.output;
    EXPECT_EQ(read("SOFTWARE/Brantwick/Marovia2", "AllowUnsignedLibraries").output, "1\n");

    // A "not writeable" kept from a look before the home was laid out (an
    // earlier install's scan) goes, and the next look finds it writeable.
    ASSERT_EQ(testsupport::runCommand(home.env() + shellQuote(MAROVIA_SETTINGS) +
                                      " write user SOFTWARE/Brantwick/Marovia2 HomeWriteable 0").exitCode, 0);
    const auto third = install(home);
    ASSERT_EQ(third.exitCode, 0) << third.output;
    EXPECT_NE(third.output.find("Removed:      \"HomeWriteable\" = 0 of SOFTWARE/Brantwick/Marovia2 (taken before"),
              std::string::npos) << third.output;
    for (double peak : playEveryKey(home))
        EXPECT_GT(peak, 0.01);
    EXPECT_EQ(read("SOFTWARE/Brantwick/Marovia2", "HomeWriteable").output, "1\n");
}
