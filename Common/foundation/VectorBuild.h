// Items are gathered in a list while a text is read, then moved into an
// array in the order they were added (reading order); lookups use the array.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "foundation/Mslist.h"

template <typename T>
class VectorBuild : public Mslist<T>
{
public:
    VectorBuild() = default;
    virtual ~VectorBuild() = default;

    // Moves everything into a new array, oldest first: the items of an
    // existing array first go back to the list, so they stay ahead of the
    // items added since. The list is left empty.
    void build()
    {
        if (!array_.empty())
            toList();
        std::vector<T> items;
        items.reserve(this->size());
        for (T& item : *this)
            items.push_back(std::move(item));
        Mslist<T>::clear();
        // The list is newest first.
        array_.assign(std::make_move_iterator(items.rbegin()), std::make_move_iterator(items.rend()));
    }

    // Puts the array's items back into the list, older than any item gathered
    // since (with an empty list the array's last item becomes the list's
    // newest), and frees the array. So build() after more adds keeps
    // insertion order: the array's items first, then the new ones.
    void toList()
    {
        typename Mslist<T>::Node* tail = this->head();
        while (tail != nullptr && tail->next != nullptr)
            tail = tail->next;
        for (auto it = array_.rbegin(); it != array_.rend(); ++it)
            tail = this->insertAfter(tail, std::move(*it));
        array_.clear();
        array_.shrink_to_fit();
    }

    // Frees the array and every list node, not what the items point to.
    virtual void clear()
    {
        array_.clear();
        array_.shrink_to_fit();
        Mslist<T>::clear();
    }

    // The built array.
    size_t count() const { return array_.size(); }
    T& operator[](size_t i) { return array_[i]; }
    const T& operator[](size_t i) const { return array_[i]; }
    std::span<T> items() { return array_; }
    std::span<const T> items() const { return array_; }

private:
    std::vector<T> array_;
};
