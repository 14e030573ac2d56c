// Lets ConfigFile::open read configuration texts stored inside containers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/ConfigFile.h"

class ContainerConfigHook : public ConfigContainerHook
{
public:
    // location: "&" + container path, or the path of an existing container
    // file; nameInside: a path inside it. None when the container is invalid
    // or holds no such file, or its bytes fail their check.
    std::optional<std::string> readConfigText(std::string_view location, std::string_view nameInside) override;
};

// Installs one process-wide hook (idempotent). The program calls it once at
// start-up, before any library text is opened.
void installContainerConfigHook();
