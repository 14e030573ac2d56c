// Growable vector (of pointers as a rule, or of owned strings): appending to
// a full vector makes the capacity 8 when it was 0, else twice as large;
// removing at an index moves the later elements down by one.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>

template <typename T>
class Mvector
{
public:
    Mvector() = default;
    Mvector(const Mvector&) = delete;
    Mvector& operator=(const Mvector&) = delete;
    Mvector(Mvector&& other) noexcept { swap(other); }
    Mvector& operator=(Mvector&& other) noexcept
    {
        Mvector moved(std::move(other));
        swap(moved);
        return *this;
    }

    size_t size() const { return count_; }
    size_t capacity() const { return capacity_; }
    bool empty() const { return count_ == 0; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    T* begin() { return data_.get(); }
    T* end() { return data_.get() + count_; }
    const T* begin() const { return data_.get(); }
    const T* end() const { return data_.get() + count_; }

    void append(T value)
    {
        if (count_ == capacity_)
            grow();
        data_[count_++] = std::move(value);
    }

    // Out-of-range indexes are ignored.
    void removeAt(size_t index)
    {
        if (index >= count_)
            return;
        for (size_t i = index; i + 1 < count_; ++i)
            data_[i] = std::move(data_[i + 1]);
        data_[--count_] = T();
    }

    // Index of the first element equal to value, or -1.
    long indexOf(const T& value) const
    {
        for (size_t i = 0; i < count_; ++i)
        {
            if (data_[i] == value)
                return static_cast<long>(i);
        }
        return -1;
    }

    // Empties the vector and frees its storage (not what pointers point to).
    void clear()
    {
        data_.reset();
        count_ = 0;
        capacity_ = 0;
    }

    void swap(Mvector& other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(count_, other.count_);
        std::swap(capacity_, other.capacity_);
    }

private:
    void grow()
    {
        const size_t capacity = capacity_ == 0 ? 8 : capacity_ * 2;
        std::unique_ptr<T[]> data(new T[capacity]());
        for (size_t i = 0; i < count_; ++i)
            data[i] = std::move(data_[i]);
        data_ = std::move(data);
        capacity_ = capacity;
    }

    std::unique_ptr<T[]> data_;
    size_t count_ = 0;
    size_t capacity_ = 0;
};
