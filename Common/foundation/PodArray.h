// Plain growable array of trivially copyable elements (ids, small records):
// capacity 8 at the first growth, then doubled; inserting at an index shifts
// the tail up.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

template <typename T>
class PodArray
{
    static_assert(std::is_trivially_copyable_v<T>, "PodArray holds plain data only");

public:
    PodArray() = default;
    ~PodArray() { std::free(data_); }
    PodArray(const PodArray& other) { *this = other; }
    PodArray& operator=(const PodArray& other)
    {
        if (this != &other)
        {
            count_ = 0;
            reserve(other.count_);
            if (other.count_ > 0)
                std::memcpy(data_, other.data_, other.count_ * sizeof(T));
            count_ = other.count_;
        }
        return *this;
    }
    PodArray(PodArray&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)),
          count_(std::exchange(other.count_, 0)),
          capacity_(std::exchange(other.capacity_, 0))
    {
    }
    PodArray& operator=(PodArray&& other) noexcept
    {
        if (this != &other)
        {
            std::free(data_);
            data_ = std::exchange(other.data_, nullptr);
            count_ = std::exchange(other.count_, 0);
            capacity_ = std::exchange(other.capacity_, 0);
        }
        return *this;
    }

    uint32_t size() const { return count_; }
    uint32_t capacity() const { return capacity_; }
    bool empty() const { return count_ == 0; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](uint32_t i) { return data_[i]; }
    const T& operator[](uint32_t i) const { return data_[i]; }
    T* begin() { return data_; }
    T* end() { return data_ + count_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + count_; }

    void append(const T& value) { insertAt(count_, value); }

    // An index beyond the end appends.
    void insertAt(uint32_t index, const T& value)
    {
        if (index > count_)
            index = count_;
        if (count_ == capacity_)
            reserve(capacity_ == 0 ? 8 : capacity_ * 2);
        std::memmove(data_ + index + 1, data_ + index, (count_ - index) * sizeof(T));
        data_[index] = value;
        ++count_;
    }

    // Out-of-range indexes are ignored.
    void removeAt(uint32_t index)
    {
        if (index >= count_)
            return;
        std::memmove(data_ + index, data_ + index + 1, (count_ - index - 1) * sizeof(T));
        --count_;
    }

    // Index of the first element equal to value, or -1.
    int64_t indexOf(const T& value) const
    {
        for (uint32_t i = 0; i < count_; ++i)
        {
            if (std::memcmp(&data_[i], &value, sizeof(T)) == 0)
                return i;
        }
        return -1;
    }

    // Keeps the storage.
    void clear() { count_ = 0; }

    void reserve(uint32_t capacity)
    {
        if (capacity <= capacity_)
            return;
        void* data = std::realloc(data_, size_t(capacity) * sizeof(T));
        if (data == nullptr)
            throw std::bad_alloc();
        data_ = static_cast<T*>(data);
        capacity_ = capacity;
    }

private:
    T* data_ = nullptr;
    uint32_t count_ = 0;
    uint32_t capacity_ = 0;
};
