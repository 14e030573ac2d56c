/*
 * Reads an entry's text and id from the payload its column's kind fills, and finds entries by
 * browser row.
 */
#include "provider/FilterColumn.h"

const std::string& FilterEntry::label(int kind) const
{
    switch (kind)
    {
    case kFilterLibrary: return library.formattedName;
    case kFilterSign: return timeSignature.second;
    case kFilterTagGroup: return tag.name;
    case kFilterResolution: return resolution.second;
    default: return nameAndId.first;
    }
}

const std::string& FilterEntry::id(int kind) const
{
    switch (kind)
    {
    case kFilterLibrary: return library.id;
    case kFilterSign: return timeSignature.first;
    case kFilterTagGroup: return tag.id;
    case kFilterResolution: return resolution.first;
    // These pairs hold the name first and the id second, the reverse of sign and resolution.
    default: return nameAndId.second;
    }
}

FilterColumn::FilterColumn(int kind, std::string title, std::string groupId)
    : header(std::make_unique<FilterColumnHeader>(FilterColumnHeader {kind, std::move(title), std::move(groupId)}))
{
}

FilterEntry& FilterColumn::addEntry()
{
    // Each entry is allocated separately, so the returned reference survives the vector's growth.
    entries.push_back(std::make_unique<FilterEntry>());
    return *entries.back();
}

FilterEntry* FilterColumn::visibleEntry(int row) const
{
    if (row < 0)
        return nullptr;
    for (const auto& entry : entries)
    {
        if (entry->hidden)
            continue;
        if (row == 0)
            return entry.get();
        // Only shown entries use up the count: with the second of three hidden, row 1 reaches the
        // third.
        --row;
    }
    return nullptr;
}
