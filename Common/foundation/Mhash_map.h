// String-keyed hash map: 8 buckets at first, doubled when the entries exceed
// four per bucket (see StringHashTable.h for the hash and chain order).
#pragma once

#include "foundation/StringHashTable.h"

template <typename V>
class Mhash_map : public detail::StringHashTable<V>
{
public:
    explicit Mhash_map(size_t buckets = 8) : detail::StringHashTable<V>(buckets) {}

    // The value of key; a new value-initialised one (key copied) when absent.
    V& findOrAdd(std::string_view key)
    {
        bool created;
        return this->findOrInsert(key, created);
    }
};
