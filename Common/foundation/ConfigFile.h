// A configuration text found by name or path: in a library location (folder
// or container), among the built-in resources, or in the configuration source
// folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/RawConfigFile.h"

// Reads texts stored inside library containers. The sample-data layer
// installs one; without it container locations hold nothing.
class ConfigContainerHook
{
public:
    virtual ~ConfigContainerHook() = default;
    // The bytes stored under nameInside (a path inside the container, such as
    // "Configs/uberconfig") of the container given as location: "&" + path, or
    // the path of an existing file. None when there is no such entry.
    virtual std::optional<std::string> readConfigText(std::string_view location, std::string_view nameInside) = 0;
};

// Not owned; nullptr removes the hook.
void setConfigContainerHook(ConfigContainerHook* hook);

// Folder searched last by ConfigFile::open (configuration sources during
// development); empty: none.
void setConfigSourceFolder(std::string_view folder);
std::string configSourceFolder();

class ConfigFile : public RawConfigFile
{
public:
    ConfigFile();
    // A text held in memory, read under a name ("Read Preset", "Save Chunk" …).
    ConfigFile(std::string_view text, std::string name);
    ~ConfigFile() override;

    // Finds a text and attaches it; true when a non-empty text was found (an
    // empty source counts as none and the search goes on). Order:
    //  1. an absolute path ("/…") is read as a file, and nothing else is tried;
    //  2. in location: a container when it begins with "&" or names an existing
    //     file, else a folder; first the name, then "Configs/" + name (in a
    //     folder, a name differing only in ASCII case is found too);
    //  3. the built-in resource of type "ConfigFile" with that name, in any case;
    //  4. the name below the configuration source folder, when one is set.
    // A relative name with a "." or ".." component is refused (error log).
    // Every caller closes the text afterwards, also when nothing was found.
    bool open(std::string_view nameOrPath, std::string_view location = {});
};
