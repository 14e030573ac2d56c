// The user MIDI tree's events: they reach the groove browser once it exists;
// until then a rename is only logged.
#pragma once

#include <string>

#include "FileSystemProvider.h"
#include "Log.h"

class UserTreeListener : public UserFileSystemListener
{
public:
    bool onItemEvent(int32_t, int32_t, void*, int32_t) override { return false; }
    void onRenamed(const std::string& oldPath, const std::string& newPath) override
    {
        logDebug("User MIDI renamed %s -> %s\n", oldPath.c_str(), newPath.c_str());
    }
};
