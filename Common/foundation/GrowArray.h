// Growable array of a fixed element type with count and capacity: grows to 8,
// then by doubling; shrinking destroys the last elements (records of a pad
// configuration, extra pads).
#pragma once

#include <cstddef>
#include <vector>

template <typename T>
class GrowArray
{
public:
    size_t size() const { return items_.size(); }
    size_t capacity() const { return items_.capacity(); }
    bool empty() const { return items_.empty(); }
    T& operator[](size_t i) { return items_[i]; }
    const T& operator[](size_t i) const { return items_[i]; }
    T* begin() { return items_.data(); }
    T* end() { return items_.data() + items_.size(); }
    const T* begin() const { return items_.data(); }
    const T* end() const { return items_.data() + items_.size(); }

    // A new default-made element at the end.
    T& append()
    {
        ensureCapacity(items_.size() + 1);
        return items_.emplace_back();
    }
    T& append(T value)
    {
        ensureCapacity(items_.size() + 1);
        return items_.emplace_back(std::move(value));
    }

    // Grows with default-made elements or destroys the last ones.
    void resize(size_t count)
    {
        ensureCapacity(count);
        items_.resize(count);
    }

    void clear() { items_.clear(); }

private:
    void ensureCapacity(size_t needed)
    {
        if (needed <= items_.capacity())
            return;
        size_t capacity = items_.capacity() == 0 ? 8 : items_.capacity() * 2;
        while (capacity < needed)
            capacity *= 2;
        items_.reserve(capacity);
    }

    std::vector<T> items_;
};
