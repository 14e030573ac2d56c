// What the groove database provider and its parts share for paths and for
// their flags under the current user's program key.
#pragma once

#include <string>

#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/Registry.h"

namespace providerpaths
{

// The registry scope of the current user's program key.
constexpr int kUserScope = 1;

// A folder's path with forward slashes and one closing '/'.
inline std::string withTrailingSlash(const std::string& path)
{
    std::string out = nativePath(path);
    if (out.empty() || out.back() != '/')
        out.push_back('/');
    return out;
}

// A text flag under the current user's program key; a failure is logged.
inline void writeRegistryFlag(const char* name, const char* value)
{
    if (!registryWrite(kUserScope, name, value))
        logError("Could not write the setting %s\n", name);
}

}  // namespace providerpaths
