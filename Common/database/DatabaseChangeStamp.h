// Whether a database may have changed since a cache of what it holds was
// filled: the handle's own changes and PRAGMA data_version (the commits of
// every other connection) as they stood then.
#pragma once

#include <cstdint>

struct sqlite3;

class DatabaseChangeStamp
{
public:
    // Where a handle stands; all empty without a handle.
    struct Reading
    {
        const void* handle = nullptr;
        int64_t ownChanges = -1;
        int64_t dataVersion = -1;
        bool operator==(const Reading&) const = default;
    };
    static Reading read(sqlite3* h);

    // The cache describes the database as the reading shows it.
    void mark(const Reading& reading)
    {
        reading_ = reading;
        marked_ = true;
    }
    void forget() { marked_ = false; }
    // Marked with a reading of a handle, and the handle stands there still.
    bool current(sqlite3* h) const;

private:
    Reading reading_;
    bool marked_ = false;
};
