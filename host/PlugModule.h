// The plug-in library of the standalone program's main window: loaded by
// path with the system's library loader, its VST2 entry found ("VSTPluginMain",
// else "main") and kept until it is unloaded or the module is destroyed.
#pragma once

#include "platform/vst2/AEffect.h"

#include <string>

class PlugModule
{
public:
    PlugModule() = default;
    ~PlugModule();
    PlugModule(const PlugModule&) = delete;
    PlugModule& operator=(const PlugModule&) = delete;

    // Unloads first; a null path loads nothing. True when a library is now held.
    bool load(const char* path);
    // The cached entry; null without a library or when it has none.
    VstPluginMainProc getEntry();
    // Frees the library, when one is held, and forgets its entry.
    void unload();

    bool isLoaded() const { return handle_ != nullptr; }
    // The loader's reason for the last failed load.
    const std::string& lastError() const { return lastError_; }

private:
    void* handle_ = nullptr;
    VstPluginMainProc entry_ = nullptr;
    std::string lastError_;
};
