/*
 * Stores copies of dragged items and hands them out by index or through a cursor that first and
 * next share.
 */
#include "platform/vstgui/view/CDragContainer.h"

namespace VSTGUI {

void CDragContainer::addItem(int32_t type, std::string_view data)
{
    items.push_back({type, std::string(data)});
}

const void* CDragContainer::getItem(int32_t index, int32_t& size, int32_t& type) const
{
    if (index < 0 || index >= getCount()) {
        size = 0;
        type = kDragError;
        return nullptr;
    }
    const Item& item = items[static_cast<size_t>(index)];
    size = static_cast<int32_t>(item.data.size());
    type = item.type;
    // The pointer belongs to the container and may go stale when addItem grows the list.
    return item.data.c_str();
}

std::string CDragContainer::getString(int32_t index) const
{
    return index >= 0 && index < getCount() ? items[static_cast<size_t>(index)].data : std::string();
}

const void* CDragContainer::first(int32_t& size, int32_t& type)
{
    iterator = 0;
    return next(size, type);
}

const void* CDragContainer::next(int32_t& size, int32_t& type)
{
    // The cursor moves on past the end too; first rewinds it.
    return getItem(iterator++, size, type);
}

}  // namespace VSTGUI
