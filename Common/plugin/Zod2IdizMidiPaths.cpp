// The instrument's MIDI folders and the portable form of the paths stored in
// songs, favourites and the groove database.
#include "plugin/Zod2Idiz.h"

#include "foundation/PathUtil.h"

namespace {

std::string withForwardSlashes(std::string text)
{
    for (char& c : text)
        if (c == '\\')
            c = '/';
    return text;
}

}  // namespace

const std::string& Zod2Idiz::getMidiLibraryPath()
{
    if (midiLibraryFolder.empty())
        midiLibraryFolder = withForwardSlashes(midiLibraryPath());
    return midiLibraryFolder;
}

const std::string& Zod2Idiz::getMyMidiFilesPath()
{
    if (myMidiFilesPath.empty())
        myMidiFilesPath = getMidiLibraryPath() + "/MY MIDIFILES";
    return myMidiFilesPath;
}

const std::string& Zod2Idiz::getUserMidiPath()
{
    if (userMidiPath.empty()) {
        if (sFavouritesRoot.empty())
            sFavouritesRoot = writeableDocPath();
        userMidiPath = withForwardSlashes(appendPathComponent(sFavouritesRoot, "User MIDI"));
    }
    return userMidiPath;
}

std::string Zod2Idiz::copyMidiFolder()
{
    return midiLibraryPath();
}

void Zod2Idiz::clearMidiPathCaches()
{
    midiLibraryFolder.clear();
    cachedMidiLibraryPath.clear();
    myMidiFilesPath.clear();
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
