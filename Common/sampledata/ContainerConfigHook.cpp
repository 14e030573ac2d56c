#include "sampledata/ContainerConfigHook.h"

#include <vector>

#include "sampledata/DLXFileSystem.h"

std::optional<std::string> ContainerConfigHook::readConfigText(std::string_view location, std::string_view nameInside)
{
    if (!location.empty() && location[0] == '&')
        location.remove_prefix(1);
    DLXFileSystem fs(location);
    std::vector<uint8_t> bytes;
    if (!fs.valid() || !fs.readFile(nameInside, bytes))
        return std::nullopt;
    return std::string(bytes.begin(), bytes.end());
}

void installContainerConfigHook()
{
    static ContainerConfigHook hook;
    setConfigContainerHook(&hook);
}
