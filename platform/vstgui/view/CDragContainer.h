// What is dragged over or dropped on a view: a list of items, each a file
// path or a text with its type.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vstgui/view/CBaseObject.h"

namespace VSTGUI {

enum CDragType : int32_t
{
    kDragError = -2,
    kDragUnknown = -1,
    kDragFile = 0,          // a path (UTF-8)
    kDragText = 1,          // a text
    kDragUnicodeText = 2,   // a text that came as Unicode (held as UTF-8)
    kDragTempFile = 3,      // a path of a temporary file made for the drag
};

class CDragContainer : public CBaseObject
{
public:
    CDragContainer() = default;
    CDragContainer(const CDragContainer&) = default;

    void addItem(int32_t type, std::string_view data);
    int32_t getCount() const { return static_cast<int32_t>(items.size()); }
    // The item's bytes (zero-terminated; size without the terminator) and type;
    // null with type kDragError past the end.
    const void* getItem(int32_t index, int32_t& size, int32_t& type) const;
    // The item as text; empty past the end.
    std::string getString(int32_t index) const;
    // Walks the items: first, then next until null.
    const void* first(int32_t& size, int32_t& type);
    const void* next(int32_t& size, int32_t& type);

    CLASS_METHODS(CDragContainer, CBaseObject)

private:
    struct Item
    {
        int32_t type;
        std::string data;
    };
    std::vector<Item> items;
    int32_t iterator = 0;
};

}  // namespace VSTGUI
