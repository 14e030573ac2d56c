// marovia-install [--plugin Marovia.so] [--vst-folder DIR] [--standalone Marovia64]
//                 [--aax Marovia.aaxplugin] [--rebuild-kit] [--rebuild-grooves]
//
// Makes both deliverables play the default kit for this user, with no hand
// edits and no development switch, with one key and one kit:
//   1. copies Marovia.so into ~/.vst (where Linux VST2 hosts look), adds that
//      folder to the Linux VST path of the user's Ardour settings (Ardour
//      scans no folder of the home by default) and lets Ardour's scanner
//      index the plug-in;
//   2. copies the standalone program Marovia64 into ~/.local/bin and the AAX
//      bundle into ~/.local/lib/aax;
//   3. builds the default kit (hydrogen-data's GMRockKit) into the user's data
//      folder, $XDG_DATA_HOME/Brantwick/Marovia, unless it is there already;
//   4. makes the user's own signing key once (private half mode 0600 in the
//      user's settings folder) and puts its public half into the trusted-key
//      folder of the user's settings, which the instrument trusts besides its
//      built-in key;
//   5. signs the kit's manifest with that key and checks the signature;
//   6. points the user's settings at the data folder ("HomePath"), so that the
//      kit is the library the instrument selects, and writes the machine
//      settings the standalone program finds the plug-in by ("PlugPath64",
//      "ResourcePath") into the user's own copy of the machine's settings (a
//      per-user install changes nothing other users read);
//   7. builds the default groove library (GrooveLibraryInstall.h) unless it
//      is there, and sets the MIDI library folder ("MidiPath");
//   8. first of all, removes the settings that test runs of earlier versions
//      left in the user's own settings (removeSettingsOfEarlierTestRuns).
// Running it again keeps the key, the kit and the grooves and signs again. It always works
// on the user's real settings: a MAROVIA_REGISTRY_DIR of a development shell
// is ignored, so that the DAW and the standalone program see what it wrote.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "tools/defaultkit/DefaultKit.h"
#include "tools/install/GrooveLibraryInstall.h"
#include "kit/LibraryManifest.h"
#include "kit/LibrarySignature.h"
#include "foundation/Log.h"
#include "foundation/PathUtil.h"
#include "foundation/RawConfigFile.h"
#include "foundation/Registry.h"
#include "foundation/KnownFolders.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: marovia-install [--plugin Marovia.so] [--vst-folder DIR] [--standalone Marovia64]\n"
    "                       [--aax Marovia.aaxplugin] [--rebuild-kit] [--rebuild-grooves]\n";
constexpr const char* kPrivateKeyName = "library-signing-key.pem";
constexpr const char* kLegacyKey = "SOFTWARE/Brantwick/Grandelle/Marovia";
// The standalone program's key of machine settings.
constexpr const char* kProgramKey = "SOFTWARE/Brantwick/Marovia2";
// Ardour's own default Linux VST path (Ardour 6 to 8), kept behind the
// folder added to it.
constexpr const char* kArdourDefaultLxvstPath =
    "/usr/local/lib64/lxvst:/usr/local/lib/lxvst:/usr/lib64/lxvst:/usr/lib/lxvst:/usr/local/lib64/linux_vst:"
    "/usr/local/lib/linux_vst:/usr/lib64/linux_vst:/usr/lib/linux_vst:/usr/lib/vst:/usr/local/lib/vst";

struct Options
{
    std::string plugin = MAROVIA_PLUGIN_PATH;
    std::string standalone = MAROVIA_STANDALONE_PATH;
    std::string aaxBundle = MAROVIA_AAX_BUNDLE_PATH;
    std::string vstFolder;
    bool rebuildKit = false;
    bool rebuildGrooves = false;
};

int fail(const std::string& message)
{
    std::fprintf(stderr, "marovia-install: %s\n", message.c_str());
    return 1;
}

// A folder only this user may write to (made with mode 0700 when missing).
bool privateFolder(const fs::path& folder, std::string& why)
{
    std::error_code ec;
    if (!fs::exists(folder, ec) && ::mkdir(folder.c_str(), 0700) != 0) {
        why = "cannot make " + folder.string();
        return false;
    }
    struct stat st{};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        why = folder.string() + " is not a folder";
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        why = folder.string() + " belongs to another user";
        return false;
    }
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) && ::chmod(folder.c_str(), st.st_mode & ~mode_t(S_IWGRP | S_IWOTH)) != 0) {
        why = "others may write to " + folder.string();
        return false;
    }
    return true;
}

// The settings a development shell moved elsewhere would be settings the DAW
// and the standalone program never read: a second key, a kit signed with it
// that they refuse.
void useTheUsersOwnSettings()
{
    if (const char* moved = std::getenv("MAROVIA_REGISTRY_DIR"); moved != nullptr && moved[0] != '\0') {
        std::printf("Note: MAROVIA_REGISTRY_DIR (%s) is ignored: the install writes your own settings.\n", moved);
        ::unsetenv("MAROVIA_REGISTRY_DIR");
    }
}

// A file copied whole beside its place and renamed into it (a host or the
// program running the old one keeps its copy).
bool copyIntoPlace(const fs::path& from, const fs::path& to, std::string& why)
{
    std::error_code ec;
    fs::create_directories(to.parent_path(), ec);
    const fs::path partial = to.parent_path() / ("." + to.filename().string() + ".partial");
    fs::copy_file(from, partial, fs::copy_options::overwrite_existing, ec);
    if (!ec)
        fs::permissions(partial, fs::status(from).permissions(), ec);
    if (!ec)
        fs::rename(partial, to, ec);
    if (ec) {
        why = "cannot copy " + from.string() + " to " + to.string() + ": " + ec.message();
        fs::remove(partial, ec);
        return false;
    }
    return true;
}

bool installPlugin(const Options& options, std::string& why)
{
    const fs::path installed = fs::path(options.vstFolder) / "Marovia.so";
    if (!copyIntoPlace(options.plugin, installed, why))
        return false;
    std::printf("Plug-in:      %s\n", installed.c_str());
    return true;
}

// The standalone program into ~/.local/bin; skipped (with a note) when the
// build has none.
// Marovia64 into ~/.local/bin, and its click sounds (the "Clicks" folder the
// build makes beside it) into the data folder, which the program's setting
// "ResourcePath" names.
bool installStandalone(const Options& options, const std::string& home, const fs::path& data, std::string& why)
{
    std::error_code ec;
    if (options.standalone.empty() || !fs::is_regular_file(options.standalone, ec)) {
        std::printf("Note: no standalone program at '%s'; Marovia64 is not installed.\n", options.standalone.c_str());
        return true;
    }
    const fs::path installed = fs::path(home) / ".local" / "bin" / "Marovia64";
    if (!copyIntoPlace(options.standalone, installed, why))
        return false;
    std::printf("Standalone:   %s\n", installed.c_str());
    const fs::path clicks = fs::path(options.standalone).parent_path() / "Clicks";
    if (!fs::is_directory(clicks, ec)) {
        std::printf("Note: no click sounds at '%s'; the metronome of Marovia64 is silent.\n", clicks.c_str());
        return true;
    }
    const fs::path target = data / "Clicks";
    const fs::path partial = data / ".Clicks.partial";
    fs::create_directories(data, ec);
    fs::remove_all(partial, ec);
    fs::copy(clicks, partial, fs::copy_options::recursive, ec);
    if (!ec) {
        fs::remove_all(target, ec);
        fs::rename(partial, target, ec);
    }
    if (ec) {
        why = "cannot copy the click sounds " + clicks.string() + " to " + target.string() + ": " + ec.message();
        fs::remove_all(partial, ec);
        return false;
    }
    std::printf("Clicks:       %s\n", target.c_str());
    return true;
}

// The AAX bundle folder into ~/.local/lib/aax (where the AAX host of the build
// finds bundles by name), replaced whole.
bool installAaxBundle(const Options& options, const std::string& home, std::string& why)
{
    std::error_code ec;
    const fs::path bundle = fs::canonical(options.aaxBundle, ec);
    if (options.aaxBundle.empty() || ec || !fs::is_directory(bundle, ec)) {
        std::printf("Note: no AAX bundle at '%s'; it is not installed.\n", options.aaxBundle.c_str());
        return true;
    }
    const fs::path folder = fs::path(home) / ".local" / "lib" / "aax";
    const fs::path installed = folder / "Marovia.aaxplugin";
    const fs::path partial = folder / ".Marovia.aaxplugin.partial";
    fs::create_directories(folder, ec);
    fs::remove_all(partial, ec);
    std::error_code failed;
    fs::copy(bundle, partial, fs::copy_options::recursive | fs::copy_options::copy_symlinks, failed);
    if (!failed && fs::exists(installed, ec))
        fs::remove_all(installed, failed);
    if (!failed)
        fs::rename(partial, installed, failed);
    if (failed) {
        fs::remove_all(partial, ec);
        why = "cannot copy " + bundle.string() + " to " + installed.string() + ": " + failed.message();
        return false;
    }
    std::printf("AAX bundle:   %s\n", installed.c_str());
    return true;
}

std::string xmlEscaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string xmlUnescaped(const std::string& text)
{
    std::string out = text;
    for (const auto& [entity, c] : {std::pair<std::string, std::string>{"&lt;", "<"}, {"&gt;", ">"},
                                    {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}}) {
        for (size_t at = out.find(entity); at != std::string::npos; at = out.find(entity, at + c.size()))
            out.replace(at, entity.size(), c);
    }
    return out;
}

// The text of an Ardour configuration whose Linux VST path holds folder (the
// text itself when it does already). Ardour writes one element per line; the
// option is found by its name attribute, and the value keeps its own folders
// behind the new one.
std::string withArdourLxvstFolder(std::string text, const std::string& folder)
{
    const std::string name = "name=\"plugin-path-lxvst\"";
    const size_t option = text.find(name);
    if (option != std::string::npos) {
        const size_t valueAt = text.find("value=\"", option);
        const size_t close = text.find('>', option);
        if (valueAt == std::string::npos || valueAt > close)
            return text;
        const size_t start = valueAt + 7;
        const size_t end = text.find('"', start);
        if (end == std::string::npos)
            return text;
        const std::string value = xmlUnescaped(text.substr(start, end - start));
        std::stringstream list(value);
        for (std::string item; std::getline(list, item, ':');)
            if (item == folder)
                return text;
        text.replace(start, end - start, xmlEscaped(value.empty() ? folder : folder + ":" + value));
        return text;
    }
    const std::string element = "<Option name=\"plugin-path-lxvst\" value=\"" +
                                xmlEscaped(folder + ":" + kArdourDefaultLxvstPath) + "\"/>";
    if (const size_t empty = text.find("<Config/>"); empty != std::string::npos)
        return text.replace(empty, 9, "<Config>\n    " + element + "\n  </Config>");
    if (const size_t open = text.find("<Config>"); open != std::string::npos)
        return text.insert(open + 8, "\n    " + element);
    if (const size_t root = text.find("<Ardour>"); root != std::string::npos)
        return text.insert(root + 8, "\n  <Config>\n    " + element + "\n  </Config>");
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Ardour>\n  <Config>\n    " + element +
           "\n  </Config>\n</Ardour>\n";
}

std::string shellQuoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

bool onPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    std::error_code ec;
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && fs::exists(fs::path(folder) / program, ec))
            return true;
    return false;
}

// Ardour (6, 7, 8) scans no folder of the user's home for Linux VST2
// plug-ins: the plug-in folder joins the path in the settings of every Ardour
// the user has settings of, or that is installed (its programs or its
// folders in /usr/lib and /etc).
void addToArdourPluginPath(const std::string& home, const std::string& folder)
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const fs::path base = config != nullptr && config[0] == '/' ? fs::path(config) : fs::path(home) / ".config";
    for (int version : {6, 7, 8}) {
        const std::string name = "ardour" + std::to_string(version);
        std::error_code ec;
        const fs::path settings = base / name;
        const bool installed = fs::is_directory("/usr/lib/" + name, ec) || fs::is_directory("/etc/" + name, ec)
                               || onPath(name) || onPath(name + "-lua");
        if (!fs::is_directory(settings, ec) && !installed)
            continue;
        const fs::path file = settings / "config";
        std::string text;
        if (fs::exists(file, ec)) {
            std::ifstream in(file, std::ios::binary);
            std::ostringstream read;
            read << in.rdbuf();
            text = read.str();
        }
        const std::string changed = withArdourLxvstFolder(text, folder);
        if (changed == text) {
            std::printf("Ardour %d:     %s is on its Linux VST path\n", version, folder.c_str());
            continue;
        }
        fs::create_directories(settings, ec);
        const fs::path partial = settings / ".config.marovia-install";
        {
            std::ofstream out(partial, std::ios::binary | std::ios::trunc);
            out << changed;
            if (!out.flush()) {
                std::printf("Note: %s could not be written; add %s to Ardour's Linux VST path yourself.\n",
                            file.c_str(), folder.c_str());
                fs::remove(partial, ec);
                continue;
            }
        }
        fs::rename(partial, file, ec);
        if (ec) {
            fs::remove(partial, ec);
            std::printf("Note: %s could not be written; add %s to Ardour's Linux VST path yourself.\n", file.c_str(),
                        folder.c_str());
            continue;
        }
        std::printf("Ardour %d:     %s added to its Linux VST path (%s)\n", version, folder.c_str(), file.c_str());
    }
}

// Ardour finds a VST2 plug-in by its scan cache, which its plug-in manager
// fills only when the user asks it to discover plug-ins: the install runs
// Ardour's own scanner on the plug-in (as that discovery would), so that the
// next start of Ardour lists it.
void scanForArdour(const std::string& plugin)
{
    // Ardour takes a scan cache only when it is newer than the plug-in in
    // whole seconds: a cache written within the second the plug-in was copied
    // is thrown away, and Ardour does not know the plug-in until the user has
    // it discovered again. The copy is dated back two seconds first.
    std::error_code ec;
    fs::last_write_time(plugin, fs::file_time_type::clock::now() - std::chrono::seconds(2), ec);
    if (ec)
        std::printf("Note: %s could not be dated back (%s); Ardour may need to discover it again.\n", plugin.c_str(),
                    ec.message().c_str());
    for (int version : {6, 7, 8}) {
        const std::string folder = "/usr/lib/ardour" + std::to_string(version);
        const std::string scanner = folder + "/ardour-vst-scanner";
        if (::access(scanner.c_str(), X_OK) != 0)
            continue;
        const std::string command = "LD_LIBRARY_PATH=" + shellQuoted(folder) + " " + shellQuoted(scanner) + " -f " +
                                    shellQuoted(plugin) + " >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0)
            std::printf("Ardour %d:     scanned %s\n", version, plugin.c_str());
        else
            std::printf("Note: Ardour %d's scanner did not take %s; let Ardour's plug-in manager discover it.\n",
                        version, plugin.c_str());
    }
}

bool installDefaultKit(const fs::path& data, bool rebuild, std::string& why)
{
    std::error_code ec;
    const fs::path kit = data / defaultkit::kLibraryId;
    fs::create_directories(data, ec);
    // A kit of an earlier builder (another version, or without its kit-piece
    // layout, its mix presets, its library presets or its kit picture) is
    // built anew.
    std::string manifest;
    const bool current = RawConfigFile::readText((kit / kManifestFileName).string(), manifest)
                         && manifest.find(std::string("version \"") + defaultkit::kKitVersion + "\"") != std::string::npos
                         && fs::exists(kit / "instrumentgroups", ec) && fs::exists(kit / "mixpresetconf", ec)
                         && fs::exists(kit / "samplerpresetconf", ec)
                         && fs::exists(kit / "GraphicsV2" / "KitLayout", ec);
    if (rebuild || !current) {
        std::printf("Building the default kit into %s ...\n", kit.c_str());
        // The mixer that sets up the kit's mixes notes its buffers and
        // configuration look-ups: they go to the logs, not onto the report.
        const QuietConsole quiet;
        if (!defaultkit::buildDefaultKit(defaultkit::kHydrogenKitFolder, data.string(), &why))
            return false;
    }
    std::printf("Kit:          %s\n", kit.c_str());
    return true;
}

// The instrument takes its home for a writeable installation when one of its
// preset folders is there, and keeps the answer of its first look. The first
// load comes before the instrument has made any (Ardour's scanner below), so
// the install makes the kit presets' folder first. An answer "0" for a home
// the install has just written was taken before it was laid out: it goes, so
// that the next load looks again.
bool layOutPresetFolder(const fs::path& data, std::string& why)
{
    std::error_code ec;
    const fs::path presets = data / "PresetsMVX";   // one of the folders the instrument looks for
    fs::create_directories(presets, ec);
    if (ec) {
        why = "cannot make " + presets.string() + ": " + ec.message();
        return false;
    }
    if (const auto answer = registryRead(1, "HomeWriteable", kProgramKey); answer && *answer == "0"
        && registryWrite(1, "HomeWriteable", nullptr, kProgramKey))
        std::printf("Removed:      \"HomeWriteable\" = 0 of %s (taken before the home was laid out)\n", kProgramKey);
    return true;
}

// The user's key (made once, kept in the settings folder), and the kit signed
// with it and checked as the instrument will.
bool signKitWithUsersKey(const fs::path& kit, const std::string& settings, std::string& why)
{
    std::error_code ec;
    fs::create_directories(settings, ec);
    const fs::path keys = librarysig::trustedKeyFolder();
    if (!privateFolder(settings, why) || !privateFolder(keys, why))
        return false;
    const fs::path privateKey = fs::path(settings) / kPrivateKeyName;
    const fs::path publicKey = keys / kPrivateKeyName;
    if (!fs::exists(privateKey, ec)) {
        if (fs::exists(publicKey, ec))
            fs::remove(publicKey, ec);   // the public half of a key that is gone
        if (!librarysig::writeKeyFiles(privateKey.string(), publicKey.string(), &why))
            return false;
        std::printf("New key:      %s (its public half in %s)\n", privateKey.c_str(), keys.c_str());
    } else if (!fs::exists(publicKey, ec)) {
        why = "the key " + privateKey.string() + " has no public half in " + keys.string() +
              " (make a new pair with: marovia-libsign keygen)";
        return false;
    }

    std::string privatePem, publicPem, manifest, signature;
    if (!RawConfigFile::readText(privateKey.string(), privatePem)
        || !RawConfigFile::readText(publicKey.string(), publicPem)) {
        why = "cannot read the key files";
        return false;
    }
    if (!signLibraryManifest(kit.string(), privatePem, &why)) {
        why = kit.string() + ": " + why;
        return false;
    }
    if (!RawConfigFile::readText((kit / kManifestFileName).string(), manifest)
        || !RawConfigFile::readText((kit / kManifestSignatureFileName).string(), signature)
        || !librarysig::verifyDetached({reinterpret_cast<const uint8_t*>(manifest.data()), manifest.size()},
                                       {reinterpret_cast<const uint8_t*>(signature.data()), signature.size()}, &why)) {
        why = "the kit's signature does not verify with the trusted keys: " + why;
        return false;
    }
    std::printf("Signed with:  %s\n", privateKey.c_str());
    return true;
}

// A folder of the system's temporary folder that is gone: where a test
// program's scratch home was.
bool isMissingScratchFolder(const std::string& path)
{
    if (path.empty() || path[0] != '/')
        return false;
    std::error_code ec;
    const fs::path place = fs::path(path).lexically_normal();
    bool scratch = false;
    for (const fs::path& temporary : {fs::temp_directory_path(ec), fs::path("/tmp"), fs::path("/dev/shm")}) {
        const std::string folder = temporary.lexically_normal().string();
        if (!folder.empty() && folder != "/" && pathStartsWith(place.string(), folder) && place.string() != folder)
            scratch = true;
    }
    return scratch && !fs::exists(place, ec);
}

// Test programs of earlier versions ran in the user's own home and left
// settings there that point into their scratch folders, deleted since: a
// "HomePath" under a key the instrument reads first (the instrument then
// finds no kit and plays silence), and with it the development switch
// "AllowUnsignedLibraries" (unsigned kits accepted) and the probe's
// "HomeWriteable". Those go, each with a line. Without such a "HomePath" an
// "AllowUnsignedLibraries" is the user's own choice: it stays, with a note.
void removeSettingsOfEarlierTestRuns()
{
    const char* const keys[] = {kLegacyKey, kProgramKey};
    bool leftByTests = false;
    for (const char* key : keys)
        if (const auto home = registryRead(1, "HomePath", key); home && isMissingScratchFolder(*home)) {
            leftByTests = true;
            if (registryWrite(1, "HomePath", nullptr, key))
                std::printf("Removed:      \"HomePath\" = %s of %s (a test run's scratch folder, gone)\n",
                            home->c_str(), key);
        }
    for (const char* key : keys)
        for (const char* name : {"AllowUnsignedLibraries", "HomeWriteable"})
            if (const auto value = registryRead(1, name, key)) {
                if (!leftByTests) {
                    if (std::string(name) == "AllowUnsignedLibraries" && *value == "1")
                        std::printf("Note: \"AllowUnsignedLibraries\" of %s is on: unsigned kits are accepted.\n", key);
                } else if (registryWrite(1, name, nullptr, key)) {
                    std::printf("Removed:      \"%s\" = %s of %s (left with that folder by a test run)\n", name,
                                value->c_str(), key);
                }
            }
}

// The instrument's library folder, and what the standalone program finds the
// plug-in and its resources by.
bool writeSettings(const fs::path& data, const std::string& vstFolder, const std::string& settings, std::string& why)
{
    if (!registryWrite(1, "HomePath", data.c_str())) {
        why = "cannot write the settings in " + settings;
        return false;
    }
    for (const char* name : {"SourcePath", "HomePath"})
        if (registryRead(3, name, kLegacyKey))
            std::printf("Note: the setting \"%s\" of %s takes precedence over this one.\n", name, kLegacyKey);
    std::printf("Settings:     HomePath = %s (in %s)\n", data.c_str(), settings.c_str());
    if (!registryWriteVirtualStore("PlugPath64", vstFolder.c_str(), kProgramKey)
        || !registryWriteVirtualStore("ResourcePath", data.c_str(), kProgramKey)) {
        why = "cannot write the standalone program's settings in " + settings + "/VirtualStore";
        return false;
    }
    if (const auto machine = registryRead(0, "PlugPath64", kProgramKey); machine && *machine != vstFolder)
        std::printf("Note: a system-wide install (PlugPath64 = %s) takes precedence for Marovia64.\n",
                    machine->c_str());
    std::printf("Marovia64:    PlugPath64 = %s, ResourcePath = %s\n", vstFolder.c_str(), data.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    setConsoleMode(true);
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--plugin" && i + 1 < argc)
            options.plugin = argv[++i];
        else if (arg == "--vst-folder" && i + 1 < argc)
            options.vstFolder = argv[++i];
        else if (arg == "--standalone" && i + 1 < argc)
            options.standalone = argv[++i];
        else if (arg == "--aax" && i + 1 < argc)
            options.aaxBundle = argv[++i];
        else if (arg == "--rebuild-kit")
            options.rebuildKit = true;
        else if (arg == "--rebuild-grooves")
            options.rebuildGrooves = true;
        else if (arg == "-h" || arg == "--help") {
            std::printf("%s", kUsage);
            return 0;
        } else {
            std::fprintf(stderr, "%s", kUsage);
            return 2;
        }
    }
    useTheUsersOwnSettings();
    const std::string home = homeFolder();
    if (home.empty())
        return fail("no home folder: set HOME");
    if (options.vstFolder.empty())
        options.vstFolder = home + "/.vst";
    const std::string dataBase = specialFolder(SpecialFolderKind::UserAppData);
    const std::string settings = registryUserFolder();
    if (dataBase.empty() || settings.empty())
        return fail("no data or settings folder: set HOME");
    const fs::path data = fs::path(dataBase) / "Brantwick" / "Marovia";
    const fs::path kit = data / defaultkit::kLibraryId;

    std::string why;
    if (!installPlugin(options, why) || !installStandalone(options, home, data, why)
        || !installAaxBundle(options, home, why))
        return fail(why);
    addToArdourPluginPath(home, options.vstFolder);
    removeSettingsOfEarlierTestRuns();
    if (!installDefaultKit(data, options.rebuildKit, why) || !layOutPresetFolder(data, why)
        || !signKitWithUsersKey(kit, settings, why) || !writeSettings(data, options.vstFolder, settings, why))
        return fail(why);
    if (!grooveinstall::installGrooveLibraryStep(data.string(), options.rebuildGrooves))
        return 1;
    scanForArdour((fs::path(options.vstFolder) / "Marovia.so").string());
    std::printf("Load Marovia.so in your VST2 host, or start Marovia64: both play the default kit.\n");
    return 0;
}
