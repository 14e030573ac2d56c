// The MIDI folders and the portable form of stored MIDI paths.
#include "plugin/MidiFolderPaths.h"

#include "plugin/Gorvik.h"
#include "plugin/ProductFolders.h"
#include "foundation/FileSystem.h"
#include "foundation/PathUtil.h"

// Returns a reference to the cache itself, so a caller that needs the path beyond
// clearMidiPathCaches must copy it.
const std::string& MidiFolderPaths::getMidiLibraryPath()
{
    if (midiLibraryFolder.empty())
        midiLibraryFolder = nativePath(instrument.midiLibraryPath());
    return midiLibraryFolder;
}

const std::string& MidiFolderPaths::getMyMidiFilesPath()
{
    if (myMidiFilesPath.empty())
        myMidiFilesPath = getMidiLibraryPath() + "/MY MIDIFILES";
    return myMidiFilesPath;
}

const std::string& MidiFolderPaths::getUserMidiPath()
{
    if (userMidiPath.empty()) {
        // favouritesRoot belongs to the caller of the constructor; filling it here changes it for
        // every other user of that string, and a root already set is kept.
        if (favouritesRoot.empty())
            favouritesRoot = ProductFolders::writeableDocPath();
        userMidiPath = nativePath(appendPathComponent(favouritesRoot, "User MIDI"));
    }
    return userMidiPath;
}

std::string MidiFolderPaths::copyMidiFolder()
{
    // Bypasses the cache and nativePath, giving the path exactly as the instrument answers it.
    return instrument.midiLibraryPath();
}

void MidiFolderPaths::clearMidiPathCaches()
{
    midiLibraryFolder.clear();
    myMidiFilesPath.clear();
    // The instrument's remembered path must go too, or the next getMidiLibraryPath could fill the
    // cache with the old folder again.
    instrument.forgetMidiLibraryPath();
}

MidiFolders MidiFolderPaths::midiFolders()
{
    return {getMidiLibraryPath(), getMyMidiFilesPath(), getUserMidiPath()};
}

std::string MidiFolderPaths::toPortablePath(std::string path)
{
    return toPortableMidiPath(path, midiFolders());
}

std::string MidiFolderPaths::fromPortablePath(std::string path)
{
    return fromPortableMidiPath(path, midiFolders());
}
