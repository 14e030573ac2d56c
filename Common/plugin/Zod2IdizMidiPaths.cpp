// The instrument's MIDI folders and the portable form of the paths stored in
// songs, favourites and the groove database.
#include "plugin/Zod2Idiz.h"

#include "plugin/MidiFolderPaths.h"
#include "foundation/PathUtil.h"

namespace {

// Works out the MIDI library, "MY MIDIFILES" and "User MIDI" folders when first asked, keeps them
// with forward slashes, and hands all three to the conversions between stored and full paths.
std::string withForwardSlashes(std::string text)
{
    for (char& c : text)
        if (c == '\\')
            c = '/';
    return text;
}

}  // namespace

// An empty string means not worked out yet. The reference leads into the cache itself, so a caller
// that needs the path beyond clearMidiPathCaches has to copy it.
const std::string& Zod2Idiz::getMidiLibraryPath()
{
    if (midiPaths->midiLibraryFolder.empty())
        midiPaths->midiLibraryFolder = withForwardSlashes(midiLibraryPath());
    return midiPaths->midiLibraryFolder;
}

const std::string& Zod2Idiz::getMyMidiFilesPath()
{
    if (midiPaths->myMidiFilesPath.empty())
        midiPaths->myMidiFilesPath = getMidiLibraryPath() + "/MY MIDIFILES";
    return midiPaths->myMidiFilesPath;
}

const std::string& Zod2Idiz::getUserMidiPath()
{
    if (midiPaths->userMidiPath.empty()) {
        // A favourites root set earlier is kept; the document folder only fills an empty one.
        if (sFavouritesRoot.empty())
            sFavouritesRoot = writeableDocPath();
        midiPaths->userMidiPath = withForwardSlashes(appendPathComponent(sFavouritesRoot, "User MIDI"));
    }
    return midiPaths->userMidiPath;
}

// Gives the path as midiLibraryPath returns it, without the change to forward slashes.
std::string Zod2Idiz::copyMidiFolder()
{
    return midiLibraryPath();
}

void Zod2Idiz::clearMidiPathCaches()
{
    midiPaths->forgetLibraryFolders();
    cachedMidiLibraryPath.clear();
}

MidiFolders Zod2Idiz::midiFolders()
{
    return {getMidiLibraryPath(), getMyMidiFilesPath(), getUserMidiPath()};
}

std::string Zod2Idiz::toPortablePath(std::string path)
{
    return toPortableMidiPath(path, midiFolders());
}

std::string Zod2Idiz::fromPortablePath(std::string path)
{
    return fromPortableMidiPath(path, midiFolders());
}
