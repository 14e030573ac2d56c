/*
 * Keeps the library's base address, stored by the attach call, and turns it into paths: dladdr
 * maps the address to the library's file, and the Resources folder is reached from that file.
 */
#include "AAX/AaxModule.h"

#include <atomic>
#include <dlfcn.h>
#include <filesystem>

namespace {

std::atomic<void*> moduleHandle{nullptr};

}  // namespace

int DllMain(void* module, uint32_t reason, void*)
{
    if (reason == kDllProcessAttach)
        moduleHandle.store(module, std::memory_order_release);
    return 1;
}

void* aaxModuleHandle()
{
    return moduleHandle.load(std::memory_order_acquire);
}

std::string aaxModulePath()
{
    Dl_info info{};
    void* handle = aaxModuleHandle();
    if (!handle || dladdr(handle, &info) == 0 || !info.dli_fname || !info.dli_fname[0])
        return {};
    std::error_code error;
    // dladdr may report a relative path; if it cannot be made absolute, it is returned as
    // reported.
    const std::filesystem::path path = std::filesystem::absolute(info.dli_fname, error);
    return error ? std::string(info.dli_fname) : path.lexically_normal().string();
}

std::string aaxResourcePath(const std::string& name)
{
    // With /x/B/Contents/P/lib, two steps up give /x/B/Contents, so "a.png" becomes
    // /x/B/Contents/Resources/a.png.
    const std::string library = aaxModulePath();
    if (library.empty())
        return {};
    // <bundle>/Contents/<platform>/<library>
    const std::filesystem::path contents = std::filesystem::path(library).parent_path().parent_path();
    return (contents / "Resources" / name).string();
}
