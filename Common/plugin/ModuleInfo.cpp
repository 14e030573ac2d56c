#include "plugin/ModuleInfo.h"

#include <dlfcn.h>

std::string modulePath()
{
    Dl_info info{};
    // Any address inside this library names the module it was loaded with.
    if (dladdr(reinterpret_cast<const void*>(&modulePath), &info) == 0 || !info.dli_fname)
        return {};
    return info.dli_fname;
}

std::string moduleFolder()
{
    const std::string path = modulePath();
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}
