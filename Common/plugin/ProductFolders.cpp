/*
 * Keeps one set of folder paths for the whole process, which setUp fills and the getters hand out
 * as copies. Home is settled first, because the source folder falls back to it and the writeable
 * folders are resolved from it. The write probe then runs only if the resolver did not get its
 * answer from the settings. Before setUp and after forget the getters return empty paths.
 */
#include "plugin/ProductFolders.h"

#include "foundation/FileSystem.h"
#include "foundation/Parse.h"
#include "foundation/PathUtil.h"
#include "foundation/Registry.h"
#include "foundation/WriteableFolders.h"

#include <cstdio>

namespace {

constexpr const char* kUninstalledHome = "UninstalledPlug";

struct Folders
{
    std::string home, source, writeable, writeableCom, writeableDoc;
    bool set = false;
    int32_t homeWriteable = 0;
};

Folders gFolders;

// A file made and deleted in home, and one of the preset folders present:
// home is a writeable installation.
void probeHomeWriteable()
{
    gFolders.homeWriteable = 0;
    // A stored answer ends the probe, so a stored "0" holds even if home becomes writeable later.
    if (auto stored = registryRead(1, "HomeWriteable")) {
        gFolders.homeWriteable = parseInt(*stored);
        return;
    }
    const std::string probe = appendPathComponent(gFolders.home, ".brantwick_access_probing_file");
    if (FILE* file = std::fopen(probe.c_str(), "w")) {
        std::fclose(file);
        // A file that can be created but not deleted leaves the answer at 0.
        if (deleteFile(probe) == 0) {
            for (const char* folder : {"DrumKitPresets", "MixerPresets", "PresetsMVX", "UserPresets"}) {
                if (isDirectory(appendPathComponent(gFolders.home, folder))) {
                    gFolders.homeWriteable = 1;
                    break;
                }
            }
        }
    }
    registryWrite(1, "HomeWriteable", gFolders.homeWriteable ? "1" : "0");
}

}  // namespace

std::string ProductFolders::homePath()
{
    return gFolders.home;
}

std::string ProductFolders::sourcePath()
{
    return gFolders.source;
}

std::string ProductFolders::writeablePath()
{
    return gFolders.writeable;
}

std::string ProductFolders::writeableComPath()
{
    return gFolders.writeableCom;
}

std::string ProductFolders::writeableDocPath()
{
    return gFolders.writeableDoc;
}

int32_t ProductFolders::homeWriteableState()
{
    return gFolders.homeWriteable;
}

void ProductFolders::setUp()
{
    if (gFolders.set)
        return;
    // Marked before the settings are read, so a later call returns at once even when the fallbacks
    // had to be used.
    gFolders.set = true;
    gFolders.home = withoutTrailingSeparators(registryReadString("HomePath").value_or(std::string()));
    if (gFolders.home.empty())
        gFolders.home = kUninstalledHome;
    gFolders.source = withoutTrailingSeparators(registryReadString("SourcePath").value_or(std::string()));
    if (gFolders.source.empty())
        gFolders.source = gFolders.home;
    bool fromSettings = false;
    const WriteableFolders folders = resolveWriteableFolders(gFolders.home, &fromSettings);
    if (!fromSettings)
        probeHomeWriteable();
    gFolders.writeable = folders.user;
    gFolders.writeableCom = folders.common;
    gFolders.writeableDoc = folders.documents;
}

// The homeWriteable answer is not cleared here; it changes only when a later setUp probes again.
void ProductFolders::forget()
{
    gFolders.home.clear();
    gFolders.source.clear();
    gFolders.writeable.clear();
    gFolders.writeableCom.clear();
    gFolders.writeableDoc.clear();
    gFolders.set = false;
}
