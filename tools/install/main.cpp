// marovia-install [--plugin Marovia.so] [--vst-folder DIR] [--rebuild-kit] [--rebuild-grooves]
//
// Makes the instrument play the default kit in a VST2 host, with no hand
// edits and no development switch:
//   1. copies Marovia.so into ~/.vst (where Linux VST2 hosts look);
//   2. builds the default kit (hydrogen-data's GMRockKit) into the user's data
//      folder, $XDG_DATA_HOME/Brantwick/Marovia, unless it is there already;
//   3. makes the user's own signing key once (private half mode 0600 in the
//      user's settings folder) and puts its public half into the trusted-key
//      folder of the user's settings, which the instrument trusts besides its
//      built-in key;
//   4. signs the kit's manifest with that key and checks the signature;
//   5. points the user's settings at the data folder ("HomePath"), so that the
//      kit is the library the instrument selects;
//   6. builds the default groove library (GrooveLibraryInstall.h) unless it
//      is there, and sets the MIDI library folder ("MidiPath").
// Running it again keeps the key, the kit and the grooves and signs again.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include "DefaultKit.h"
#include "GrooveLibraryInstall.h"
#include "LibraryManifest.h"
#include "LibrarySignature.h"
#include "Log.h"
#include "PathUtil.h"
#include "RawConfigFile.h"
#include "Registry.h"
#include "SpecialFolder.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: marovia-install [--plugin Marovia.so] [--vst-folder DIR] [--rebuild-kit] [--rebuild-grooves]\n";
constexpr const char* kPrivateKeyName = "library-signing-key.pem";
constexpr const char* kLegacyKey = "SOFTWARE/Brantwick/Grandelle/Marovia";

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

}  // namespace

int main(int argc, char** argv)
{
    setConsoleMode(true);
    std::string plugin = MAROVIA_PLUGIN_PATH;
    std::string vstFolder;
    bool rebuildKit = false;
    bool rebuildGrooves = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--plugin" && i + 1 < argc)
            plugin = argv[++i];
        else if (arg == "--vst-folder" && i + 1 < argc)
            vstFolder = argv[++i];
        else if (arg == "--rebuild-kit")
            rebuildKit = true;
        else if (arg == "--rebuild-grooves")
            rebuildGrooves = true;
        else if (arg == "-h" || arg == "--help") {
            std::printf("%s", kUsage);
            return 0;
        } else {
            std::fprintf(stderr, "%s", kUsage);
            return 2;
        }
    }
    const std::string home = homeFolder();
    if (home.empty())
        return fail("no home folder: set HOME");
    if (vstFolder.empty())
        vstFolder = home + "/.vst";
    const std::string dataBase = specialFolder(SpecialFolderKind::UserAppData);
    const std::string settings = registryUserFolder();
    if (dataBase.empty() || settings.empty())
        return fail("no data or settings folder: set HOME");
    const fs::path data = fs::path(dataBase) / "Brantwick" / "Marovia";
    const fs::path kit = data / defaultkit::kLibraryId;
    std::error_code ec;

    // 1. The plug-in, copied whole and renamed into place.
    fs::create_directories(vstFolder, ec);
    const fs::path installed = fs::path(vstFolder) / "Marovia.so";
    const fs::path partial = fs::path(vstFolder) / ".Marovia.so.partial";
    fs::copy_file(plugin, partial, fs::copy_options::overwrite_existing, ec);
    if (!ec)
        fs::rename(partial, installed, ec);
    if (ec)
        return fail("cannot copy " + plugin + " to " + installed.string() + ": " + ec.message());
    std::printf("Plug-in:      %s\n", installed.c_str());

    // 2. The default kit.
    fs::create_directories(data, ec);
    // A kit from an earlier install without its kit-piece layout is built anew.
    if (rebuildKit || !fs::exists(kit / kManifestFileName, ec) || !fs::exists(kit / "instrumentgroups", ec)) {
        std::printf("Building the default kit into %s ...\n", kit.c_str());
        std::string error;
        if (!defaultkit::buildDefaultKit(defaultkit::kHydrogenKitFolder, data.string(), &error))
            return fail(error);
    }
    std::printf("Kit:          %s\n", kit.c_str());

    // 3. The user's key: made once, kept in the settings folder.
    std::string why;
    fs::create_directories(settings, ec);
    const fs::path keys = librarysig::trustedKeyFolder();
    if (!privateFolder(settings, why) || !privateFolder(keys, why))
        return fail(why);
    const fs::path privateKey = fs::path(settings) / kPrivateKeyName;
    const fs::path publicKey = keys / kPrivateKeyName;
    if (!fs::exists(privateKey, ec)) {
        if (fs::exists(publicKey, ec))
            fs::remove(publicKey, ec);   // the public half of a key that is gone
        if (!librarysig::writeKeyFiles(privateKey.string(), publicKey.string(), &why))
            return fail(why);
        std::printf("New key:      %s (its public half in %s)\n", privateKey.c_str(), keys.c_str());
    } else if (!fs::exists(publicKey, ec)) {
        return fail("the key " + privateKey.string() + " has no public half in " + keys.string() +
                    " (make a new pair with: marovia-libsign keygen)");
    }

    // 4. The kit signed with it, and checked as the instrument will.
    std::string privatePem, publicPem, manifest, signature;
    if (!RawConfigFile::readText(privateKey.string(), privatePem)
        || !RawConfigFile::readText(publicKey.string(), publicPem))
        return fail("cannot read the key files");
    if (!signLibraryManifest(kit.string(), privatePem, &why))
        return fail(kit.string() + ": " + why);
    if (!RawConfigFile::readText((kit / kManifestFileName).string(), manifest)
        || !RawConfigFile::readText((kit / kManifestSignatureFileName).string(), signature)
        || !librarysig::verifyDetached({reinterpret_cast<const uint8_t*>(manifest.data()), manifest.size()},
                                       {reinterpret_cast<const uint8_t*>(signature.data()), signature.size()}, &why))
        return fail("the kit's signature does not verify with the trusted keys: " + why);
    std::printf("Signed with:  %s\n", privateKey.c_str());

    // 5. The settings: the instrument's library folder.
    if (!registryWrite(1, "HomePath", data.c_str()))
        return fail("cannot write the settings in " + settings);
    for (const char* name : {"SourcePath", "HomePath"})
        if (registryRead(3, name, kLegacyKey))
            std::printf("Note: the setting \"%s\" of %s takes precedence over this one.\n", name, kLegacyKey);
    std::printf("Settings:     HomePath = %s (in %s)\n", data.c_str(), settings.c_str());

    // 6. The default groove library.
    if (!grooveinstall::installGrooveLibraryStep(data.string(), rebuildGrooves))
        return 1;
    std::printf("Load Marovia.so in your VST2 host: it plays the default kit.\n");
    return 0;
}
