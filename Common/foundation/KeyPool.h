// Storage for the keys of the string hash tables: texts copied into pages of
// 8192 bytes, a new page when the rest of the current one is too small.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

class KeyPool
{
public:
    static constexpr size_t kPageBytes = 8192;

    // A zero-terminated copy that lives until clear().
    const char* copy(std::string_view text)
    {
        const size_t needed = text.size() + 1;
        if (pages_.empty() || used_ + needed > pageSize_)
        {
            // A key longer than a page gets a page of its own size.
            pageSize_ = needed > kPageBytes ? needed : kPageBytes;
            pages_.push_back(std::make_unique<char[]>(pageSize_));
            used_ = 0;
        }
        char* out = pages_.back().get() + used_;
        std::memcpy(out, text.data(), text.size());
        out[text.size()] = '\0';
        used_ += needed;
        return out;
    }

    void clear()
    {
        pages_.clear();
        used_ = 0;
        pageSize_ = 0;
    }

    size_t pageCount() const { return pages_.size(); }

private:
    std::vector<std::unique_ptr<char[]>> pages_;
    size_t used_ = 0;
    size_t pageSize_ = 0;
};
