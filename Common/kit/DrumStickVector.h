// The kit model's list of named records (positions, drums, stick and kick
// tools): a named-record vector that owns its entries, looked up by name or by
// the text shown for them.
#pragma once

#include <cstddef>
#include <string_view>

#include "foundation/NamenId.h"

template <typename T>
class DrumStickVector : public NamenIdVector<T>
{
public:
    size_t size() const { return this->count(); }
    bool isEmpty() const { return this->count() == 0; }
    // The entry at index, or null out of range (negative included).
    T* at(int index) const { return index >= 0 && static_cast<size_t>(index) < this->count() ? (*this)[index] : nullptr; }
    // Takes ownership and puts the entry last.
    void append(T* entry)
    {
        this->add(entry);
        this->build();
    }

    // Index of the first entry whose name equals text exactly (whole text,
    // case-sensitive); -1 when none matches or the list is empty.
    int findIndexByName(std::string_view text) const
    {
        for (size_t i = 0; i < this->count(); ++i)
        {
            if ((*this)[i]->name == text)
                return static_cast<int>(i);
        }
        return -1;
    }
    // Index of the first entry whose display name, or name when it has none,
    // equals text exactly; -1 when none.
    int findIndexByDisplayName(std::string_view text) const
    {
        for (size_t i = 0; i < this->count(); ++i)
        {
            if ((*this)[i]->shownText() == text)
                return static_cast<int>(i);
        }
        return -1;
    }
};
