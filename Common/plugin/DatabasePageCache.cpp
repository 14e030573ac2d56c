#include "plugin/DatabasePageCache.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

namespace {

// A cached page. SQLite holds a pointer to `page`, the first member.
struct CachedPage
{
    sqlite3_pcache_page page;
    unsigned key = 0;
    bool pinned = true;
    bool inSlot = false;
    CachedPage* newer = nullptr;   // the unpinned pages, least recently used at the tail
    CachedPage* older = nullptr;
};

struct PageCache
{
    int pageBytes = 0;
    int extraBytes = 0;
    bool purgeable = true;
    int suggestedPages = 0;   // PRAGMA cache_size, in pages
    std::unordered_map<unsigned, CachedPage*> pages;
    CachedPage* newestUnpinned = nullptr;
    CachedPage* oldestUnpinned = nullptr;

    // At least this many pages are kept, whatever the size asked for (the
    // library's own cache keeps ten).
    size_t limit() const { return size_t(std::max(suggestedPages, 10)); }
};

// The block of slots and what has been handed out of it.
struct PageSlots
{
    char* block = nullptr;
    size_t slotBytes = 0;
    int count = 0;
    int touched = 0;            // slots [0, touched) have been handed out at least once
    void* freeList = nullptr;   // slots given back, each holding the next one's address
    int inUse = 0;
    int allocated = 0;          // pages in allocated memory
};

std::mutex gPageCacheMutex;
PageSlots gPageSlots;
sqlite3_pcache_methods2 gBuiltInPageCache{};
bool gPageCacheInstalled = false;

// The memory of one page: its content and its extra bytes, from a slot
// when they fit and one is free.
void* takePageMemory(size_t bytes, bool& inSlot)
{
    inSlot = false;
    if (bytes <= gPageSlots.slotBytes) {
        void* slot = nullptr;
        if (gPageSlots.freeList != nullptr) {
            slot = gPageSlots.freeList;
            std::memcpy(&gPageSlots.freeList, slot, sizeof(void*));
        } else if (gPageSlots.touched < gPageSlots.count) {
            slot = gPageSlots.block + size_t(gPageSlots.touched++) * gPageSlots.slotBytes;
        }
        if (slot != nullptr) {
            ++gPageSlots.inUse;
            inSlot = true;
            return slot;
        }
    }
    void* memory = std::malloc(bytes);
    if (memory != nullptr)
        ++gPageSlots.allocated;
    return memory;
}

void givePageMemory(void* memory, bool inSlot)
{
    if (!inSlot) {
        std::free(memory);
        --gPageSlots.allocated;
        return;
    }
    std::memcpy(memory, &gPageSlots.freeList, sizeof(void*));
    gPageSlots.freeList = memory;
    --gPageSlots.inUse;
}

void unlinkUnpinned(PageCache& cache, CachedPage* p)
{
    (p->newer != nullptr ? p->newer->older : cache.newestUnpinned) = p->older;
    (p->older != nullptr ? p->older->newer : cache.oldestUnpinned) = p->newer;
    p->newer = p->older = nullptr;
}

void linkUnpinned(PageCache& cache, CachedPage* p)
{
    p->older = cache.newestUnpinned;
    p->newer = nullptr;
    if (cache.newestUnpinned != nullptr)
        cache.newestUnpinned->newer = p;
    cache.newestUnpinned = p;
    if (cache.oldestUnpinned == nullptr)
        cache.oldestUnpinned = p;
}

CachedPage* newCachedPage(PageCache& cache)
{
    auto* p = new (std::nothrow) CachedPage;
    if (p == nullptr)
        return nullptr;
    void* memory = takePageMemory(size_t(cache.pageBytes) + size_t(cache.extraBytes), p->inSlot);
    if (memory == nullptr) {
        delete p;
        return nullptr;
    }
    p->page.pBuf = memory;
    p->page.pExtra = static_cast<char*>(memory) + cache.pageBytes;
    return p;
}

// Out of the cache for good (unlinked from the unpinned list first).
void dropCachedPage(PageCache& cache, CachedPage* p)
{
    if (!p->pinned)
        unlinkUnpinned(cache, p);
    cache.pages.erase(p->key);
    givePageMemory(p->page.pBuf, p->inSlot);
    delete p;
}

// A purgeable cache beyond its size lets its least recently used unpinned
// pages go.
void trimUnpinned(PageCache& cache, size_t keep)
{
    while (cache.pages.size() > keep && cache.oldestUnpinned != nullptr)
        dropCachedPage(cache, cache.oldestUnpinned);
}

int cacheInit(void*)
{
    return SQLITE_OK;
}

void cacheShutdown(void*) {}

sqlite3_pcache* cacheCreate(int pageBytes, int extraBytes, int purgeable)
{
    auto* cache = new (std::nothrow) PageCache;
    if (cache == nullptr)
        return nullptr;
    cache->pageBytes = pageBytes;
    cache->extraBytes = extraBytes;
    cache->purgeable = purgeable != 0;
    return reinterpret_cast<sqlite3_pcache*>(cache);
}

void cacheSize(sqlite3_pcache* handle, int pages)
{
    std::lock_guard<std::mutex> lock(gPageCacheMutex);
    auto& cache = *reinterpret_cast<PageCache*>(handle);
    cache.suggestedPages = pages;
    if (cache.purgeable)
        trimUnpinned(cache, cache.limit());
}

int cachePageCount(sqlite3_pcache* handle)
{
    std::lock_guard<std::mutex> lock(gPageCacheMutex);
    return int(reinterpret_cast<PageCache*>(handle)->pages.size());
}

sqlite3_pcache_page* cacheFetch(sqlite3_pcache* handle, unsigned key, int createFlag)
{
    std::lock_guard<std::mutex> lock(gPageCacheMutex);
    auto& cache = *reinterpret_cast<PageCache*>(handle);
    if (const auto found = cache.pages.find(key); found != cache.pages.end()) {
        CachedPage* p = found->second;
        if (!p->pinned) {
            unlinkUnpinned(cache, p);
            p->pinned = true;
        }
        return &p->page;
    }
    if (createFlag == 0)
        return nullptr;
    CachedPage* p = nullptr;
    const bool full = cache.purgeable && cache.pages.size() >= cache.limit();
    if (full && cache.oldestUnpinned != nullptr) {
        // The least recently used unpinned page takes the new key.
        p = cache.oldestUnpinned;
        unlinkUnpinned(cache, p);
        cache.pages.erase(p->key);
    } else if (full && createFlag == 1) {
        return nullptr;   // the library spills pinned pages and asks again
    } else {
        p = newCachedPage(cache);
        if (p == nullptr && cache.oldestUnpinned != nullptr) {
            p = cache.oldestUnpinned;
            unlinkUnpinned(cache, p);
            cache.pages.erase(p->key);
        }
        if (p == nullptr)
            return nullptr;
    }
    p->key = key;
    p->pinned = true;
    // A new page's extra bytes start at zero: the library tells a page it
    // has not set up yet by them.
    std::memset(p->page.pExtra, 0, size_t(cache.extraBytes));
    try {
        cache.pages.emplace(key, p);
    } catch (const std::bad_alloc&) {
        givePageMemory(p->page.pBuf, p->inSlot);
        delete p;
        return nullptr;
    }
    return &p->page;
}

void cacheUnpin(sqlite3_pcache* handle, sqlite3_pcache_page* page, int discard)
{
    std::lock_guard<std::mutex> lock(gPageCacheMutex);
    auto& cache = *reinterpret_cast<PageCache*>(handle);
    auto* p = reinterpret_cast<CachedPage*>(page);
    if (discard || !cache.purgeable) {
        dropCachedPage(cache, p);
        return;
    }
    if (p->pinned) {
        p->pinned = false;
        linkUnpinned(cache, p);
    }
    trimUnpinned(cache, cache.limit());
}

void cacheRekey(sqlite3_pcache* handle, sqlite3_pcache_page* page, unsigned oldKey, unsigned newKey)
{
    std::lock_guard<std::mutex> lock(gPageCacheMutex);
    auto& cache = *reinterpret_cast<PageCache*>(handle);
    auto* p = reinterpret_cast<CachedPage*>(page);
    if (oldKey == newKey)
        return;
    // A page under the new key is unpinned, the library promises: it goes.
    if (const auto other = cache.pages.find(newKey); other != cache.pages.end() && other->second != p)
        dropCachedPage(cache, other->second);
    cache.pages.erase(oldKey);
    p->key = newKey;
    try {
        cache.pages.emplace(newKey, p);
    } catch (const std::bad_alloc&) {
        // Out of the index: found no more, freed when the library lets it go.
    }
}

void cacheTruncate(sqlite3_pcache* handle, unsigned limit)
{
    std::lock_guard<std::mutex> lock(gPageCacheMutex);
    auto& cache = *reinterpret_cast<PageCache*>(handle);
    for (auto it = cache.pages.begin(); it != cache.pages.end();) {
        CachedPage* p = it->second;
        ++it;
        if (p->key >= limit)
            dropCachedPage(cache, p);
    }
}

void cacheDestroy(sqlite3_pcache* handle)
{
    std::lock_guard<std::mutex> lock(gPageCacheMutex);
    auto* cache = reinterpret_cast<PageCache*>(handle);
    while (!cache->pages.empty())
        dropCachedPage(*cache, cache->pages.begin()->second);
    delete cache;
}

void cacheShrink(sqlite3_pcache* handle)
{
    std::lock_guard<std::mutex> lock(gPageCacheMutex);
    trimUnpinned(*reinterpret_cast<PageCache*>(handle), 0);
}

}  // namespace

bool DatabasePageCache::install(void* block, int slotBytes, int slots)
{
    std::lock_guard<std::mutex> lock(gPageCacheMutex);
    if (block == nullptr || slotBytes < int(sizeof(void*)) || slots <= 0)
        return false;
    sqlite3_pcache_methods2 builtIn{};
    if (!gPageCacheInstalled && sqlite3_config(SQLITE_CONFIG_GETPCACHE2, &builtIn) != SQLITE_OK)
        return false;
    const sqlite3_pcache_methods2 methods{1,          nullptr,     &cacheInit,   &cacheShutdown, &cacheCreate,
                                          &cacheSize, &cachePageCount, &cacheFetch, &cacheUnpin,  &cacheRekey,
                                          &cacheTruncate, &cacheDestroy, &cacheShrink};
    if (sqlite3_config(SQLITE_CONFIG_PCACHE2, &methods) != SQLITE_OK)
        return false;
    if (!gPageCacheInstalled)
        gBuiltInPageCache = builtIn;
    gPageCacheInstalled = true;
    // A slot keeps the address of the next free one in its first bytes.
    gPageSlots = PageSlots{};
    gPageSlots.block = static_cast<char*>(block);
    gPageSlots.slotBytes = size_t(slotBytes) / alignof(std::max_align_t) * alignof(std::max_align_t);
    gPageSlots.count = slots;
    return true;
}

void DatabasePageCache::remove()
{
    std::lock_guard<std::mutex> lock(gPageCacheMutex);
    if (!gPageCacheInstalled)
        return;
    if (sqlite3_config(SQLITE_CONFIG_PCACHE2, &gBuiltInPageCache) != SQLITE_OK)
        return;   // the library is running: it keeps the cache and the block
    gPageCacheInstalled = false;
    gPageSlots = PageSlots{};
}

int DatabasePageCache::slotsTouched()
{
    std::lock_guard<std::mutex> lock(gPageCacheMutex);
    return gPageSlots.touched;
}

int DatabasePageCache::slotsInUse()
{
    std::lock_guard<std::mutex> lock(gPageCacheMutex);
    return gPageSlots.inUse;
}

int DatabasePageCache::allocatedPages()
{
    std::lock_guard<std::mutex> lock(gPageCacheMutex);
    return gPageSlots.allocated;
}
