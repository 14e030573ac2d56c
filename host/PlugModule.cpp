/*
 * Holds one dlopen handle and the entry symbol found in it; unload() clears both, because a cached
 * entry must not outlive the library it points into.
 */
#include "host/PlugModule.h"

#include <dlfcn.h>

PlugModule::~PlugModule()
{
    unload();
}

bool PlugModule::load(const char* path)
{
    unload();
    if (path == nullptr)
        return false;
    lastError_.clear();
    handle_ = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        // dlerror() forgets its message once it has been read, so the result is taken once and
        // tested.
        const char* error = dlerror();
        lastError_ = error != nullptr ? error : "";
        return false;
    }
    return handle_ != nullptr;
}

VstPluginMainProc PlugModule::getEntry()
{
    if (entry_ != nullptr || handle_ == nullptr)
        return entry_;
    for (const char* name : {"VSTPluginMain", "main"}) {
        if (void* symbol = dlsym(handle_, name)) {
            entry_ = reinterpret_cast<VstPluginMainProc>(symbol);
            break;
        }
    }
    return entry_;
}

void PlugModule::unload()
{
    if (handle_ != nullptr)
        dlclose(handle_);
    handle_ = nullptr;
    entry_ = nullptr;
}
