// The user's added ("mounted") MIDI folders: one entry per folder with the
// name the browser shows, stored one file per entry below the writeable
// folder's "Mounts".
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class MountInfo
{
public:
    // A "Drums" entry without transformation; the path's separators become "/".
    MountInfo(std::string name, std::string_view path);

    std::string name;
    std::string path;
    std::string type = "Drums";
    std::string transformationId;
    int id = 0;
};

class MountInfoList
{
public:
    // A list without storage folder (one built for a hand-over) stores nothing.
    MountInfoList() = default;
    explicit MountInfoList(std::string storageFolder) : folder_(std::move(storageFolder)) {}

    // Gives the entry the next id (the highest in the list + 1), takes it as
    // the last entry and stores the list. False when it could not be stored
    // (the entry stays in the list).
    bool add(std::unique_ptr<MountInfo> entry);
    // Makes folder the storage folder and reads every entry stored there
    // ("MountInfoList AddFromPath %s" in the debug log); the list is then in
    // id order. Answers the number of entries read.
    int AddFromPath(const std::string& folder);
    // Removes the entry (or the entry of that folder path) and its file, and
    // stores the list. False when there is no such entry.
    bool remove(const MountInfo* entry);
    bool remove(std::string_view path);
    // Writes every entry's file; false when one could not be written.
    bool Update();

    size_t size() const { return entries_.size(); }
    const MountInfo& operator[](size_t i) const { return *entries_[i]; }
    const std::string& storageFolder() const { return folder_; }

private:
    std::string fileOf(int id) const;
    bool store(const MountInfo& entry) const;

    std::string folder_;
    std::vector<std::unique_ptr<MountInfo>> entries_;
};
