// Named groups of favourite groove files, nested, read and written as chunk
// text: "Group" "<name>" { … } and "Path" "<path>" "<name>" lines.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/ChunkReader.h"
#include "foundation/StringList.h"

class IBrowserFavoriteGroup;

class FavoriteEntry
{
public:
    // The display name is the path's file name decoded for display.
    explicit FavoriteEntry(std::string path);

    // The enclosing groups' names from the top down, then the display name's
    // components split at "/".
    StringList getNamePath() const;

    std::string path;
    std::string name;
    IBrowserFavoriteGroup* group = nullptr;
    // The file could not be read when the text was read (a drive not
    // mounted): the entry is not shown but kept and written back.
    bool missing = false;
};

class IBrowserFavoriteGroup : public ChunkReader
{
public:
    explicit IBrowserFavoriteGroup(std::string name);
    ~IBrowserFavoriteGroup() override;
    IBrowserFavoriteGroup(const IBrowserFavoriteGroup&) = delete;
    IBrowserFavoriteGroup& operator=(const IBrowserFavoriteGroup&) = delete;

    int handleEntry(ReaderContext& ctx) override;
    virtual void write(std::ostream& out) const;

    // The first entry whose path is exactly that, or null.
    FavoriteEntry* findEntry(const std::string& path) const;
    void addEntry(std::unique_ptr<FavoriteEntry> entry);
    void addGroup(std::unique_ptr<IBrowserFavoriteGroup> group);
    // The entries to show: those whose file could be read.
    std::vector<FavoriteEntry*> shownEntries() const;

    std::string name;
    std::vector<std::unique_ptr<FavoriteEntry>> entries;
    std::vector<std::unique_ptr<IBrowserFavoriteGroup>> subgroups;
    IBrowserFavoriteGroup* parent = nullptr;
};
