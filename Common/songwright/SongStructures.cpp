#include "songwright/SongStructures.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "foundation/ConfigFile.h"
#include "foundation/DirIterator.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "songtrack/MVSongMidiTrack.h"
#include "foundation/PathUtil.h"
#include "foundation/ReaderContext.h"
#include "foundation/StringUtil.h"
#include "foundation/TextStream.h"

namespace {

bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The names of a folder's entries in file-system order; none for a missing folder.
std::vector<std::filesystem::directory_entry> entriesOf(const std::string& folder)
{
    std::vector<std::filesystem::directory_entry> out;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error)
        return out;
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error)
            break;
        out.push_back(*it);
    }
    return out;
}

// The "TrackName" value of a structure file; false when it does not open.
bool readTrackName(const std::string& path, std::string& name)
{
    ConfigFile file;
    if (!file.open(path))
        return false;
    ReaderContext ctx(file);
    for (std::string line; ctx.readLine(line);) {
        ctx.setLine(line);
        if (ctx.keyword() == "TrackName") {
            name = ctx.nextText();
            break;
        }
    }
    return true;
}

void insertSorted(std::vector<SongStructureEntry>& list, SongStructureEntry entry)
{
    auto at = std::lower_bound(list.begin(), list.end(), entry, [](const SongStructureEntry& a,
                                                                   const SongStructureEntry& b) {
        return naturalCompare(a.name, b.name) < 0;
    });
    list.insert(at, std::move(entry));
}

std::string trimBlanks(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

bool readFileText(const std::string& path, std::string& text)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return false;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    std::fclose(f);
    return true;
}

}  // namespace

bool SongStructures::writeStructure(MVSongMidiTrack& track, const std::string& path)
{
    TextStream out;
    track.writeText(out, -1, kStructurePart);
    return out.good() && replaceFile(path, out.text());
}

SongStructures::SongStructures(std::string writeablePath, std::string factoryFolder)
    : fileExists([](const std::string& path) { return ::fileExists(path); }),
      userFolder_(std::move(writeablePath) + "/" + kUserFolderName),
      factoryFolder_(std::move(factoryFolder))
{
}

std::string SongStructures::fileNameOf(const std::string& name)
{
    std::string out = name;
    for (char& c : out)
        if (c == '\\' || c == '/' || c == '.' || c == '?' || c == '<' || c == '>' || c == ':' || c == '|' ||
            c == '*' || c == '"')
            c = '_';
    return out;
}

void SongStructures::refreshUser()
{
    user.clear();
    // Saves killed half-way leave their temporaries: those long stale go.
    removeStaleWriteTemporaries(userFolder_);
    for (const auto& entry : entriesOf(userFolder_)) {
        const std::string fileName = entry.path().filename().string();
        if (!matchesGlob("*.mvs", fileName))
            continue;
        const std::string path = userFolder_ + "/" + fileName;
        std::string name;
        if (!readTrackName(path, name)) {
            logDebug("Song structure %s does not open\n", path.c_str());
            continue;
        }
        if (name.empty())
            name = fileBaseName(fileName);
        insertSorted(user, SongStructureEntry{name, path, "User"});
        structurePrepared = false;
    }
}

void SongStructures::scanFactory()
{
    factory.clear();
    std::error_code error;
    if (!std::filesystem::is_directory(factoryFolder_, error))
        return;
    for (const auto& folder : entriesOf(factoryFolder_)) {
        const std::string groupName = folder.path().filename().string();
        if (groupName == "." || groupName == ".." || groupName == ".svn" || !folder.is_directory(error))
            continue;
        auto group = std::find_if(factory.begin(), factory.end(),
                                  [&](const SongStructureGroup& g) { return g.name == groupName; });
        if (group == factory.end()) {
            factory.push_back(SongStructureGroup{groupName, {}});
            group = factory.end() - 1;
        }
        const std::string groupFolder = factoryFolder_ + "/" + groupName;
        for (const auto& file : entriesOf(groupFolder)) {
            const std::string fileName = file.path().filename().string();
            if (!matchesGlob("*.mvs", fileName))
                continue;
            insertSorted(group->items, SongStructureEntry{fileName.substr(0, fileName.size() - 4),
                                                          groupFolder + "/" + fileName, "Songs"});
        }
    }
}

bool SongStructures::renameUser(size_t index, const std::string& newName, MVSongMidiTrack& track,
                                const std::function<std::string(const std::string&)>& toPortable)
{
    if (index >= user.size())
        return false;
    const std::string name = trimBlanks(newName);
    if (name.empty())
        return false;
    for (const SongStructureEntry& e : user)
        if (e.name == name)
            return false;
    const std::string base = fileNameOf(name);
    const std::string folder = parentPath(user[index].path);
    const std::string& oldPath = user[index].path;
    std::string target = folder + "/" + base + kExtension;
    // The old file itself counts as taken, so a rename never lands on it.
    int number = 0;
    while (true) {
        if (target != oldPath && !fileExists(target)) {
            // Never over a file that appeared meanwhile: then the next number.
            if (renameNoReplace(oldPath, target) == 0)
                break;
            if (errno != EEXIST) {
                logError("Song structure %s cannot be renamed to %s\n", oldPath.c_str(), target.c_str());
                return false;
            }
        }
        if (++number > kMaxRenameNumber) {
            logDebug("Song structure %s: every name up to %s%i is taken\n", oldPath.c_str(), base.c_str(),
                     kMaxRenameNumber);
            return false;
        }
        target = folder + "/" + base + std::to_string(number) + kExtension;
    }
    // The structure keeps its old name and file unless it is written whole
    // under the new one.
    const std::string previousPath = oldPath;
    auto undo = [&](const char* why) {
        logError("Song structure %s %s; it keeps its name\n", target.c_str(), why);
        if (renameNoReplace(target, previousPath) != 0)
            logError("Song structure %s could not get its old name back\n", target.c_str());
        return false;
    };
    std::string text;
    if (!readFileText(target, text) || !track.readFromText(text))
        return undo("cannot be read");
    track.trackName = name;
    const StringList parts(toPortable ? toPortable(target) : target, '/');
    for (int i = 0; i < track.containerCount(); ++i)
        if (MidiDrumContainer* block = track.drumBlockAt(i))
            block->setFavoritePathParts(parts);
    if (!writeStructure(track, target))
        return undo("could not be written again");
    user[index].name = name;
    user[index].path = target;
    return true;
}

bool SongStructures::removeUser(size_t index)
{
    if (index >= user.size())
        return false;
    const std::string path = user[index].path;
    // Only a structure file directly inside the user folder goes.
    if (parentPath(path) != userFolder_ || !endsWith(path, kExtension)) {
        logError("Song structure %s is not in %s: not removed\n", path.c_str(), userFolder_.c_str());
        return false;
    }
    const bool removed = deleteFile(path) == 0;
    refreshUser();
    return removed;
}

std::string SongStructures::saveTrackAsStructure(MVSongMidiTrack& track)
{
    if (track.containerCount() == 0)
        return std::string();
    if (!isDirectory(userFolder_))
        makeDirectory(userFolder_);
    std::string candidate = userFolder_ + "/" + kNewStructureName + kExtension;
    for (int n = 1; fileExists(candidate); ++n) {
        if (n > kMaxNewStructureNumber)
            return std::string();
        char tail[24];
        std::snprintf(tail, sizeof tail, "(%i).mvs", n);
        candidate = userFolder_ + "/" + kNewStructureName + tail;
    }
    const std::string oldName = track.trackName;
    track.trackName = fileBaseName(candidate);
    if (!writeStructure(track, candidate)) {
        track.trackName = oldName;
        logError("Song structure %s could not be written\n", candidate.c_str());
        return std::string();
    }
    refreshUser();
    return candidate;
}
