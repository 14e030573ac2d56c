// The items of a drop on the editor as a plain list: paths of existing files
// and folders, temporary files made for the drag, and the regions of audio
// files that hosts drag as "<vst-xml" texts (file name and sample range).
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <string_view>

namespace VSTGUI {
class CDragContainer;
}

struct DropItem
{
    // What a receiver does with the file after use.
    enum Kind : int32_t
    {
        kPlainFile = 0,
        kDeleteAfterUse = 1,   // a temporary file of our own: the receiver deletes it
    };

    std::string path;   // UTF-8
    int32_t start = 0;  // samples
    int32_t end = 0;    // samples, exclusive
    int32_t kind = kPlainFile;
};

// The dropped items in the order of the drag's items; owned by the caller.
class DropItemList
{
public:
    using const_iterator = std::list<DropItem>::const_iterator;

    // Adds a copy at the end; a list that would grow past its largest size
    // throws std::length_error ("list too long").
    void append(const DropItem& item);

    bool empty() const { return items.empty(); }
    size_t size() const { return items.size(); }
    const DropItem& front() const { return items.front(); }
    const_iterator begin() const { return items.begin(); }
    const_iterator end() const { return items.end(); }

private:
    std::list<DropItem> items;
};

DropItemList readDropItems(VSTGUI::CDragContainer* drag);

// Whether a dropped temporary file may be deleted after use: only a regular
// file (no link) that lies inside our own temporary folder. Drag data comes
// from other programs: anything else it names is treated as a plain file.
bool isOwnTemporaryFile(std::string_view path);

// Deletes the item's file when it is one of our own temporary files (checked
// again now); answers whether it was deleted.
bool releaseDropItem(const DropItem& item);
