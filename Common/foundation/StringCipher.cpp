#include "foundation/StringCipher.h"

#include <map>
#include <mutex>

#include "foundation/Log.h"
#include "foundation/Resources.h"

namespace {

struct EndpointTable
{
    std::mutex mutex;
    std::map<std::string, std::string, std::less<>> entries;
};

EndpointTable& endpointTable()
{
    static EndpointTable t;
    return t;
}

bool builtInEndpoint(std::string_view id, std::string& out)
{
    const std::span<const uint8_t> resource = findResource("Endpoint", id);
    if (resource.empty())
        return false;
    std::string value(reinterpret_cast<const char*>(resource.data()), resource.size());
    // A resource file usually ends with a line break that is not part of the value.
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r'))
        value.pop_back();
    out = std::move(value);
    return true;
}

}  // namespace

bool decryptToString(const uint8_t* data, size_t length, std::string& out)
{
    out.clear();
    if (data == nullptr || length == 0)
        return false;
    const std::string_view id(reinterpret_cast<const char*>(data), length);
    {
        EndpointTable& t = endpointTable();
        std::lock_guard lock(t.mutex);
        if (const auto it = t.entries.find(id); it != t.entries.end())
        {
            out = it->second;
            return true;
        }
    }
    if (builtInEndpoint(id, out))
        return true;
    logDebug("No endpoint setting for '%.*s'\n", static_cast<int>(id.size()), id.data());
    return false;
}

void setEndpoint(std::string_view id, std::string_view value)
{
    EndpointTable& t = endpointTable();
    std::lock_guard lock(t.mutex);
    t.entries.insert_or_assign(std::string(id), std::string(value));
}

void clearEndpoints()
{
    EndpointTable& t = endpointTable();
    std::lock_guard lock(t.mutex);
    t.entries.clear();
}
