// The process's database page cache: the pages of every SQLite cache come
// from one block of fixed-size slots, handed out in address order as they
// are first needed, so the block's memory is touched only as far as pages
// have been used. (SQLite's own cache, given such a block, writes into every
// slot when the library starts: 2500 slots of 40000 bytes are 10 MB of
// memory in use before any database is read.) A page that does not fit a
// slot, or comes while every slot is in use, is allocated instead.
//
// Threads: SQLite calls the cache from any thread that uses a database; one
// mutex guards it. install and remove run while the library is shut down.
#pragma once

class DatabasePageCache
{
public:
    // Puts the cache in place for the database library over block (slots of
    // slotBytes bytes each); false when the library cannot take it (it was
    // started before).
    static bool install(void* block, int slotBytes, int slots);
    // After sqlite3_shutdown: the library's built-in cache again; the block
    // is no longer used.
    static void remove();

    // Slots handed out at least once since install (the block's memory
    // touched), slots holding a page now, and pages in allocated memory now.
    static int slotsTouched();
    static int slotsInUse();
    static int allocatedPages();
};
