// A named-record vector of library entries (libraries, MIDI packs) that owns
// them and can be edited in place: entries appended, removed, sorted.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/NamenId.h"
#include "foundation/StringUtil.h"

template <typename T>
class LibraryList : public NamenIdVector<T>
{
public:
    size_t size() const { return this->count(); }
    // The entry at index, or null out of range.
    T* at(int index) const
    {
        return index >= 0 && static_cast<size_t>(index) < this->count() ? (*this)[index] : nullptr;
    }
    // Takes ownership and puts the entry last.
    void append(T* entry)
    {
        this->add(entry);
        this->build();
    }
    // Deletes the entry at index; nothing happens out of range.
    void removeAt(int index)
    {
        this->build();
        if (index < 0 || static_cast<size_t>(index) >= this->count())
            return;
        std::vector<T*> items(this->items().begin(), this->items().end());
        delete items[static_cast<size_t>(index)];
        items.erase(items.begin() + index);
        replaceItems(std::move(items));
    }
    // Sorts by display name without regard to ASCII case, ascending: adjacent
    // entries are swapped until a pass swaps none, so equal names keep their
    // order.
    void sortByDisplayName()
    {
        this->build();
        std::vector<T*> items(this->items().begin(), this->items().end());
        bool swapped = true;
        while (swapped)
        {
            swapped = false;
            for (size_t i = 1; i < items.size(); ++i)
            {
                if (compareWithoutCase(items[i - 1]->displayName(), items[i]->displayName()) > 0)
                {
                    std::swap(items[i - 1], items[i]);
                    swapped = true;
                }
            }
        }
        replaceItems(std::move(items));
    }

private:
    static int compareWithoutCase(std::string_view a, std::string_view b)
    {
        const size_t n = a.size() < b.size() ? a.size() : b.size();
        for (size_t i = 0; i < n; ++i)
        {
            const auto x = static_cast<unsigned char>(asciiLower(a[i]));
            const auto y = static_cast<unsigned char>(asciiLower(b[i]));
            if (x != y)
                return x < y ? -1 : 1;
        }
        return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
    }

    void replaceItems(std::vector<T*> items)
    {
        VectorBuild<T*>::clear();
        for (T* item : items)
            this->add(item);
        this->build();
    }
};

// Index of the first record whose name equals text exactly (records without a
// name are skipped); -1 when none.
template <typename T>
int findIndexByName(const NamenIdVector<T>& list, std::string_view text)
{
    for (size_t i = 0; i < list.count(); ++i)
    {
        const std::string& name = list[i]->name;
        if (!name.empty() && name == text)
            return static_cast<int>(i);
    }
    return -1;
}
