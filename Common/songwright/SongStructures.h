// Song structures: the user's own, one ".mvs" file each in the
// "UserSongStructures" folder, and the factory ones of the core library's
// "Songs" folder, grouped by sub-folder. A structure file holds the song
// track's text for part selector 4.
#pragma once

#include <functional>
#include <string>
#include <vector>

class MVSongMidiTrack;

struct SongStructureEntry
{
    std::string name;
    std::string path;
    std::string kind;   // "User", or the library folder of a factory structure
};

struct SongStructureGroup
{
    std::string name;
    std::vector<SongStructureEntry> items;
};

class SongStructures
{
public:
    static constexpr const char* kUserFolderName = "UserSongStructures";
    static constexpr const char* kExtension = ".mvs";
    static constexpr const char* kNewStructureName = "New Structure";
    // Highest number of a saved "New Structure(n)" and of a renamed "name n".
    static constexpr int kMaxNewStructureNumber = 63;
    static constexpr int kMaxRenameNumber = 99;
    // The part selector of the track text that structure files hold.
    static constexpr int kStructurePart = 4;

    // writeablePath: the instrument's writeable folder; factoryFolder: the
    // core library's "Songs" folder.
    SongStructures(std::string writeablePath, std::string factoryFolder);

    const std::string& userFolder() const { return userFolder_; }
    const std::vector<SongStructureEntry>& userList() const { return user; }
    const std::vector<SongStructureGroup>& factoryGroups() const { return factory; }

    // The user list again from the folder, in natural order of the names (a
    // file without a track name is listed by its file name). Clears the
    // structure-prepared flag.
    void refreshUser();
    // The factory groups again (".svn" and plain files skipped), each group's
    // items in natural order.
    void scanFactory();

    // Renames a user structure's file after its new name (the characters
    // \ / . ? < > : | * " become "_"), never over an existing file: numbers 1
    // to 99 are tried after the name. Then the file is read into track, named,
    // its blocks get the new portable path as favourite path and the file is
    // written again. False, with the list unchanged, for a blank or used
    // name, an equal path, all numbers taken or a refused move; false with
    // the rename done when the renamed file does not read back.
    bool renameUser(size_t index, const std::string& newName, MVSongMidiTrack& track,
                    const std::function<std::string(const std::string&)>& toPortable);
    // Removes a user structure's file, only when it lies directly inside the
    // user folder; the list is refreshed afterwards.
    bool removeUser(size_t index);

    // Saves the track (which must hold blocks) as the first free
    // "New Structure.mvs", "New Structure(1).mvs" … "New Structure(63).mvs"
    // and names the track after it; refreshes the user list. The new file's
    // path, or empty when nothing was saved.
    std::string saveTrackAsStructure(MVSongMidiTrack& track);

    // Writes the track as a structure file (the track text of part selector
    // 4), beside the file and renamed over it: a write that fails (a full
    // disk) leaves the file as it was. The user's saves and renames and the
    // install's factory structures are written by it.
    static bool writeStructure(MVSongMidiTrack& track, const std::string& path);

    // The file name a structure name gets.
    static std::string fileNameOf(const std::string& name);

    // Whether a path names an existing file. Replaceable, so tests can play a
    // file system that ignores case.
    std::function<bool(const std::string&)> fileExists;

    bool structurePrepared = false;

private:
    std::string userFolder_;
    std::string factoryFolder_;
    std::vector<SongStructureEntry> user;
    std::vector<SongStructureGroup> factory;
};
