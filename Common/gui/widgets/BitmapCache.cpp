/*
 * Keeps one CBitmap per name and one per number, creating each on its first request. Both lookups
 * work the same way: findOrAdd hands back a reference to a slot, and a null slot is filled in
 * place. The cache holds one reference on each bitmap, which ends either in remove or in the
 * destructor. IdTable stores the numbered ones in sorted, singly linked chains and never touches
 * their reference counts.
 */
#include "gui/widgets/BitmapCache.h"

#include <string>

#include "foundation/Log.h"
#include "platform/vstgui/draw/CBitmap.h"

using VSTGUI::CBitmap;

BitmapCache::IdTable::IdTable() : buckets(8, nullptr) {}

// Frees the nodes only. The bitmaps' references are given up in BitmapCache's destructor, whose
// body runs before byId is destroyed.
BitmapCache::IdTable::~IdTable()
{
    for (Node* chain : buckets) {
        while (chain) {
            Node* next = chain->next;
            delete chain;
            chain = next;
        }
    }
}

CBitmap*& BitmapCache::IdTable::findOrAdd(int32_t id, bool& created)
{
    Node** link = chainOf(id);
    while (*link && (*link)->id < id)
        link = &(*link)->next;
    if (*link && (*link)->id == id) {
        created = false;
        return (*link)->bitmap;
    }
    Node* node = new Node {*link, id, nullptr};
    *link = node;
    ++entries;
    created = true;
    // Growing relinks the nodes without reallocating them, so node still holds the new slot
    // afterwards. With 8 buckets the 33rd entry is the first to trigger it.
    if (entries > 4 * buckets.size())
        grow();
    return node->bitmap;
}

void BitmapCache::IdTable::grow()
{
    std::vector<Node*> old(buckets.size() * 2, nullptr);
    old.swap(buckets);
    for (Node* chain : old) {
        while (chain) {
            Node* next = chain->next;
            // Sorted insertion keeps the ascending order that findOrAdd's early stop relies on.
            // Going from 8 to 16 buckets, id 9 moves from bucket 1 to bucket 9.
            Node** link = chainOf(chain->id);
            while (*link && (*link)->id < chain->id)
                link = &(*link)->next;
            chain->next = *link;
            *link = chain;
            chain = next;
        }
    }
}

bool BitmapCache::IdTable::removeValue(CBitmap* bitmap)
{
    for (Node*& chain : buckets) {
        for (Node** link = &chain; *link; link = &(*link)->next) {
            if ((*link)->bitmap == bitmap) {
                Node* node = *link;
                *link = node->next;
                delete node;
                --entries;
                return true;
            }
        }
    }
    return false;
}

BitmapCache::BitmapCache() = default;

BitmapCache::~BitmapCache()
{
    byName.forEach([](std::string_view, CBitmap*& bitmap) {
        if (bitmap)
            bitmap->forget();
    });
    byId.forEach([](CBitmap* bitmap) {
        if (bitmap)
            bitmap->forget();
    });
}

CBitmap* BitmapCache::get(const char* name, const char* folder)
{
    if (!name) {
        logError("BitmapCache::get without a name\n");
        name = "";
    }
    CBitmap*& slot = byName.findOrAdd(name);
    if (!slot)
        slot = new CBitmap(VSTGUI::CResourceDescription(std::string(name)), folder);
    return slot;
}

CBitmap* BitmapCache::getById(int32_t id, const char* folder)
{
    bool created = false;
    CBitmap*& slot = byId.findOrAdd(id, created);
    if (!slot)
        slot = new CBitmap(VSTGUI::CResourceDescription(id), folder);
    return slot;
}

void BitmapCache::remove(CBitmap* bitmap)
{
    if (!bitmap)
        return;
    if (byId.removeValue(bitmap)) {
        bitmap->forget();
        return;
    }
    // The key is copied and erased after the walk, so the map does not change while forEach runs
    // over it.
    std::string key;
    bool found = false;
    byName.forEach([&](std::string_view name, CBitmap*& held) {
        if (!found && held == bitmap) {
            key = name;
            found = true;
        }
    });
    if (found && byName.erase(key))
        bitmap->forget();
}
