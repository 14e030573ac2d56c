// The string-keyed hash table under Mhash_map and SHash.
//
// Buckets are a power of two. The bucket of a key comes from its first (up to)
// four bytes taken as signed char: ((sum of c_i * 16^i) XOR (sum of c_i)) AND
// (buckets - 1). Each chain is kept in ascending byte order of its keys, a new
// node going before the first node whose key compares greater or equal. Keys
// are copied into the table's own pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "foundation/KeyPool.h"

namespace detail {

inline uint32_t stringHashBucket(std::string_view key, size_t bucketCount)
{
    int weighted = 0;
    int sum = 0;
    const size_t n = key.size() < 4 ? key.size() : 4;
    for (size_t i = 0; i < n; ++i)
    {
        const int c = static_cast<signed char>(key[i]);
        if (c == 0)
            break;
        weighted += c * (1 << (4 * i));
        sum += c;
    }
    return static_cast<uint32_t>(weighted ^ sum) & static_cast<uint32_t>(bucketCount - 1);
}

// strcmp order (bytes as unsigned) of a stored key and a text.
inline int compareKey(const char* stored, std::string_view key)
{
    const size_t storedLength = std::strlen(stored);
    const size_t n = storedLength < key.size() ? storedLength : key.size();
    const int c = n == 0 ? 0 : std::memcmp(stored, key.data(), n);
    if (c != 0)
        return c;
    return storedLength < key.size() ? -1 : storedLength > key.size() ? 1 : 0;
}

template <typename V>
class StringHashTable
{
public:
    struct Node
    {
        Node* next;
        const char* key;
        V value;
    };

    explicit StringHashTable(size_t buckets) : buckets_(roundUp(buckets), nullptr) {}
    ~StringHashTable() { freeNodes(); }
    StringHashTable(const StringHashTable&) = delete;
    StringHashTable& operator=(const StringHashTable&) = delete;

    size_t count() const { return count_; }
    size_t bucketCount() const { return buckets_.size(); }

    V* find(std::string_view key)
    {
        for (Node* node = buckets_[stringHashBucket(key, buckets_.size())]; node != nullptr; node = node->next)
        {
            const int c = compareKey(node->key, key);
            if (c == 0)
                return &node->value;
            if (c > 0)
                break;   // chains are sorted: the key is not further on
        }
        return nullptr;
    }
    const V* find(std::string_view key) const { return const_cast<StringHashTable*>(this)->find(key); }

    // Replaces the bucket table by one of n buckets (rounded up to a power of
    // two) and links every node into its new chain in order.
    void resize(size_t n)
    {
        std::vector<Node*> old(roundUp(n), nullptr);
        old.swap(buckets_);
        for (Node* chain : old)
        {
            while (chain != nullptr)
            {
                Node* next = chain->next;
                link(chain);
                chain = next;
            }
        }
    }

    // Unlinks and frees the entry of key; its key text stays in the table's
    // pages until clear(). Answers whether there was one.
    bool erase(std::string_view key)
    {
        for (Node** link = &buckets_[stringHashBucket(key, buckets_.size())]; *link != nullptr; link = &(*link)->next)
        {
            const int c = compareKey((*link)->key, key);
            if (c > 0)
                break;
            if (c == 0)
            {
                Node* node = *link;
                *link = node->next;
                delete node;
                --count_;
                return true;
            }
        }
        return false;
    }

    // Frees every entry and key page; the bucket count stays.
    void clear()
    {
        freeNodes();
        keys_.clear();
        count_ = 0;
    }

    // Every entry, bucket by bucket, each chain in key order.
    template <typename F>
    void forEach(F&& f)
    {
        for (Node* chain : buckets_)
        {
            for (Node* node = chain; node != nullptr; node = node->next)
                f(std::string_view(node->key), node->value);
        }
    }

    // Pages holding the copied keys.
    size_t keyPageCount() const { return keys_.pageCount(); }

    // The chain of a bucket (for tests and diagnostics).
    const Node* chain(size_t bucket) const { return buckets_[bucket]; }

protected:
    // The entry of key, made with a value-initialised value when absent.
    // created tells which happened.
    V& findOrInsert(std::string_view key, bool& created)
    {
        Node** link = &buckets_[stringHashBucket(key, buckets_.size())];
        while (*link != nullptr)
        {
            const int c = compareKey((*link)->key, key);
            if (c == 0)
            {
                created = false;
                return (*link)->value;
            }
            if (c > 0)
                break;
            link = &(*link)->next;
        }
        Node* node = new Node {*link, keys_.copy(key), V {}};
        *link = node;
        ++count_;
        created = true;
        // More than four entries per bucket: twice as many buckets.
        if (count_ > 4 * buckets_.size())
            resize(buckets_.size() * 2);
        return node->value;
    }

private:
    static size_t roundUp(size_t n)
    {
        size_t p = 1;
        while (p < n)
            p *= 2;
        return p;
    }

    void link(Node* node)
    {
        Node** at = &buckets_[stringHashBucket(node->key, buckets_.size())];
        while (*at != nullptr && std::strcmp((*at)->key, node->key) < 0)
            at = &(*at)->next;
        node->next = *at;
        *at = node;
    }

    void freeNodes()
    {
        for (Node*& chain : buckets_)
        {
            while (chain != nullptr)
            {
                Node* next = chain->next;
                delete chain;
                chain = next;
            }
        }
    }

    std::vector<Node*> buckets_;
    KeyPool keys_;
    size_t count_ = 0;
};

}  // namespace detail
