/*
 * Pins down the element order, growth steps and lookup results that callers of the foundation
 * containers can rely on. A test runs one fixed sequence of calls on a container, so later
 * expectations build on the state left by earlier calls and the steps can't be reordered freely.
 * The two string-keyed tables are also checked from inside: expectChainsAscending walks their
 * buckets through chain() and next, comparing neighbouring keys and recomputing buckets with
 * stringHashBucket. The expected buckets of that function are fixed separately, in a table of
 * literal keys.
 */
#include "foundation/GrowArray.h"
#include "foundation/Mhash_map.h"
#include "foundation/Mslist.h"
#include "foundation/Mvector.h"
#include "foundation/PodArray.h"
#include "foundation/SHash.h"
#include "foundation/VectorBuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Joins the items in iteration order, so one string comparison checks both content and order. An
// empty list gives an empty string.
template <typename List>
std::string walk(const List& list)
{
    std::string text;
    for (const auto& item : list)
        text += item;
    return text;
}

// Reads the built array, while walk on the same object reads the list part. Together the two
// helpers show which half holds an item.
std::string arrayOf(const VectorBuild<char>& v)
{
    return std::string(v.items().begin(), v.items().end());
}

}  // namespace

TEST(Containers, MslistKeepsNewestFirst)
{
    Mslist<char> list;
    list.add('a');
    // The node pointer stays usable as a position while other nodes are added in front of it,
    // which the insertAfter and removeAfter calls below depend on.
    auto* b = list.add('b');
    list.add('c');
    EXPECT_EQ(walk(list), "cba");
    list.insertAfter(b, 'x');
    EXPECT_EQ(walk(list), "cbxa");
    // A null position means the head. This takes 'c' and leaves "bxa", then removing after b takes
    // 'x' and leaves "ba".
    list.removeAfter(nullptr);
    list.removeAfter(b);
    EXPECT_EQ(walk(list), "ba");
    EXPECT_EQ(list.size(), 2u);
    list.clear();
    EXPECT_TRUE(list.empty());
}

TEST(Containers, VectorBuildKeepsInsertionOrderAcrossBuilds)
{
    VectorBuild<char> v;
    v.add('a');
    v.add('b');
    v.build();
    EXPECT_EQ(arrayOf(v), "ab");
    EXPECT_TRUE(v.empty());   // the list part

    v.add('c');
    v.add('d');
    v.build();   // the built array goes back to the list first, so it stays ahead
    EXPECT_EQ(arrayOf(v), "abcd");
    EXPECT_EQ(v.count(), 4u);

    v.toList();
    EXPECT_EQ(v.count(), 0u);
    EXPECT_EQ(walk(v), "dcba");   // the array's last item is the list's newest
    // After toList the four old items are in the list with 'd' newest, so 'e' goes in front of
    // them and the build, which reverses the list, puts it last.
    v.add('e');
    v.build();
    EXPECT_EQ(arrayOf(v), "abcde");

    v.build();   // nothing new: unchanged
    EXPECT_EQ(arrayOf(v), "abcde");

    v.clear();
    EXPECT_EQ(v.count(), 0u);
    EXPECT_TRUE(v.empty());
}

TEST(Containers, MvectorGrowsToEightThenDoubles)
{
    Mvector<std::string> v;
    std::vector<size_t> capacities;
    for (int i = 0; i < 17; ++i)
    {
        v.append(std::to_string(i));
        capacities.push_back(v.capacity());
    }
    // The samples are taken after each append: index 0 is the first item, index 8 the ninth, which
    // no longer fits in 8, and the last is the seventeenth, which no longer fits in 16.
    EXPECT_EQ(capacities.front(), 8u);
    EXPECT_EQ(capacities[8], 16u);
    EXPECT_EQ(capacities.back(), 32u);
    // Indices refer to the vector as it stands at that call. Removing 0 leaves "1" to "16", so
    // index 5 is then "6" and "7" moves into its place. Index 99 is out of range and changes
    // nothing, hence 17 - 2 = 15 items.
    v.removeAt(0);
    v.removeAt(5);
    v.removeAt(99);
    EXPECT_EQ(v.size(), 15u);
    EXPECT_EQ(v[0], "1");
    EXPECT_EQ(v[5], "7");
    EXPECT_EQ(v[14], "16");
    EXPECT_EQ(v.indexOf("16"), 14);
    EXPECT_EQ(v.indexOf("0"), -1);
}

TEST(Containers, PodArrayInsertShiftsTheTail)
{
    PodArray<int32_t> ids;
    for (int32_t i = 0; i < 8; ++i)
        ids.append(i * 10);
    // Eight items fill the array exactly, so the next insert has to grow it and shift the tail in
    // the same call.
    EXPECT_EQ(ids.capacity(), 8u);
    ids.insertAt(2, 15);
    EXPECT_EQ(ids.capacity(), 16u);
    ids.insertAt(0, -1);
    ids.insertAt(1000, 99);   // past the end appends
    const std::vector<int32_t> expected = {-1, 0, 10, 15, 20, 30, 40, 50, 60, 70, 99};
    EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.end()), expected);
    // Index 3 holds the inserted 15. Its removal moves 20 into that place and leaves ten items,
    // with 99 at index 9.
    ids.removeAt(3);
    EXPECT_EQ(ids[3], 20);
    EXPECT_EQ(ids.indexOf(99), 9);
    PodArray<int32_t> copy = ids;
    EXPECT_EQ(std::vector<int32_t>(copy.begin(), copy.end()), std::vector<int32_t>(ids.begin(), ids.end()));
}

TEST(Containers, GrowArrayShrinkingDestroysTheLastElements)
{
    // Static because a local struct can't use the automatic variables of its function, nor have
    // static data members of its own.
    static int alive = 0;
    struct Counted
    {
        Counted() { ++alive; }
        Counted(const Counted&) { ++alive; }
        // Moves count as well, since a moved-from object is still destroyed later. Without this
        // the total would drift when growth relocates elements.
        Counted(Counted&&) noexcept { ++alive; }
        ~Counted() { --alive; }
    };
    {
        GrowArray<Counted> records;
        records.append();
        EXPECT_EQ(records.capacity(), 8u);
        // Growing from 1 to 9 elements passes the capacity of 8. The count of 9 shows that the new
        // elements were constructed and that the old storage left no object alive.
        records.resize(9);
        EXPECT_EQ(records.capacity(), 16u);
        EXPECT_EQ(alive, 9);
        records.resize(3);
        EXPECT_EQ(alive, 3);
        EXPECT_EQ(records.size(), 3u);
    }
    EXPECT_EQ(alive, 0);
}

TEST(Containers, HashBucketsFollowTheSignedByteFormula)
{
    // Expected buckets worked out independently of the code:
    // ((sum c_i * 16^i) XOR (sum c_i)) AND (n - 1) over the first four bytes as signed char.
    const struct
    {
        const char* key;
        uint32_t in8;
        uint32_t in64;
    } cases[] = {
        {"Kick", 1, 25}, {"Snare", 7, 39}, {"a", 0, 0},  {"", 0, 0},
        {"HiHat", 2, 2}, {"\xc3\xa9t\xc3\xa9", 0, 48}, {"OH", 0, 24}, {"Kick-In2-L", 1, 25},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(detail::stringHashBucket(c.key, 8), c.in8) << c.key;
        EXPECT_EQ(detail::stringHashBucket(c.key, 64), c.in64) << c.key;
    }
}

namespace {

template <typename Table>
void expectChainsAscending(const Table& table)
{
    for (size_t b = 0; b < table.bucketCount(); ++b)
    {
        const auto* node = table.chain(b);
        while (node != nullptr && node->next != nullptr)
        {
            // Strictly less, so a key stored twice in one chain fails as well as a wrong order.
            EXPECT_LT(std::strcmp(node->key, node->next->key), 0) << "bucket " << b;
            EXPECT_EQ(detail::stringHashBucket(node->key, table.bucketCount()), b);
            node = node->next;
        }
    }
}

}  // namespace

TEST(Containers, MhashMapKeepsChainsSortedAndGrowsAtTheThirtyThirdKey)
{
    Mhash_map<int> map;
    EXPECT_EQ(map.bucketCount(), 8u);

    std::vector<std::string> keys;
    for (int i = 0; i < 33; ++i)
        keys.push_back("key" + std::to_string(i * 7919 % 1000));
    // The fixed seed makes a run repeatable. The 33 keys are distinct, because 7919 shares no
    // factor with 1000.
    std::shuffle(keys.begin(), keys.end(), std::mt19937(3));
    for (size_t i = 0; i < 32; ++i)
        map.findOrAdd(keys[i]) = static_cast<int>(i) + 1;
    EXPECT_EQ(map.count(), 32u);
    EXPECT_EQ(map.bucketCount(), 8u);
    expectChainsAscending(map);

    std::string buffer = keys[32];
    // This insert is the one that doubles the buckets. Writing 33 through the reference and
    // finding it again below shows that the reference belongs to the entry in the grown table.
    int& slot = map.findOrAdd(buffer);
    EXPECT_EQ(slot, 0);   // new values start zeroed
    slot = 33;
    buffer.assign("overwritten");   // the map holds its own copy of the key
    EXPECT_EQ(map.bucketCount(), 16u);
    EXPECT_EQ(map.count(), 33u);
    expectChainsAscending(map);
    for (size_t i = 0; i < keys.size(); ++i)
    {
        const int* value = map.find(keys[i]);
        ASSERT_NE(value, nullptr) << keys[i];
        EXPECT_EQ(*value, static_cast<int>(i) + 1);
    }
    EXPECT_EQ(map.find("overwritten"), nullptr);
    EXPECT_EQ(&map.findOrAdd(keys[3]), map.find(keys[3]));

    map.resize(100);   // rounded up to a power of two
    EXPECT_EQ(map.bucketCount(), 128u);
    expectChainsAscending(map);
    EXPECT_EQ(*map.find(keys[10]), 11);

    map.clear();
    EXPECT_EQ(map.count(), 0u);
    EXPECT_EQ(map.find(keys[0]), nullptr);
}

TEST(Containers, MhashMapChainOrderWithinOneBucket)
{
    // All of these land in bucket 1 of 8 ("Kick" and "Kick…" share their first four bytes).
    Mhash_map<int> map;
    for (const char* key : {"KickOut", "Kick", "Kick_In", "Kick-In", "KickSub"})
        map.findOrAdd(key);
    std::vector<std::string> chain;
    for (const auto* node = map.chain(1); node != nullptr; node = node->next)
        chain.push_back(node->key);
    // Byte order decides: the end of the string comes first, then '-', 'O', 'S' and '_'.
    EXPECT_EQ(chain, (std::vector<std::string> {"Kick", "Kick-In", "KickOut", "KickSub", "Kick_In"}));
}

TEST(Containers, SHashStoresKeysInPages)
{
    SHash<int> aliases;
    EXPECT_TRUE(aliases.insert("OH", 1));
    EXPECT_FALSE(aliases.insert("OH", 2));   // an existing key takes the new value
    EXPECT_EQ(*aliases.find("OH"), 2);
    EXPECT_EQ(aliases.find("Oh"), nullptr);  // bytes compare exactly

    // All these keys begin with the same four bytes and so share one bucket at any table size. The
    // units digit is written before the tens, so keys don't arrive sorted and have to be placed
    // inside the chain; i = 37 gives the ending "73".
    for (int i = 0; i < 100; ++i)
        aliases.insert(std::string(99, 'a') + std::to_string(i % 10) + std::to_string(i / 10), i);
    EXPECT_EQ(aliases.count(), 101u);
    // 100 keys of 101 bytes each (with the 0): two pages of 8192 bytes.
    EXPECT_EQ(aliases.keyPageCount(), 2u);
    EXPECT_EQ(*aliases.find(std::string(99, 'a') + "73"), 37);

    const std::string huge(10000, 'z');
    aliases.insert(huge, 7);   // longer than a page: a page of its own
    EXPECT_EQ(*aliases.find(huge), 7);
    expectChainsAscending(aliases);

    size_t visited = 0;
    aliases.forEach([&](std::string_view, int&) { ++visited; });
    EXPECT_EQ(visited, aliases.count());
    aliases.clear();
    EXPECT_EQ(aliases.keyPageCount(), 0u);
    EXPECT_EQ(aliases.find("OH"), nullptr);
}
