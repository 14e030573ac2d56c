// String-keyed hash table whose keys live in 8192-byte pages (alias tables,
// bus routes); same hash and chain order as Mhash_map.
#pragma once

#include <utility>

#include "foundation/StringHashTable.h"

template <typename V>
class SHash : public detail::StringHashTable<V>
{
public:
    explicit SHash(size_t buckets = 8) : detail::StringHashTable<V>(buckets) {}

    // Stores value under key; an existing entry gets the new value. Answers
    // true when the key was new.
    bool insert(std::string_view key, V value)
    {
        bool created;
        this->findOrInsert(key, created) = std::move(value);
        return created;
    }
};
