// A scratch folder that lives for the whole benchmark program and is removed
// at its end; it also takes the settings (the integrity check writes one)
// and the logs.
#pragma once

#include <filesystem>
#include <string>

#include <stdlib.h>

#include "Log.h"

inline const std::string& scratchFolder()
{
    struct Folder
    {
        std::string path;
        ~Folder()
        {
            std::error_code ignored;
            if (!path.empty())
                std::filesystem::remove_all(path, ignored);
        }
    };
    static const Folder folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "marovia-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return Folder {};
        setenv("MAROVIA_REGISTRY_DIR", (pattern + "/registry").c_str(), 1);
        setLogFolder(pattern);
        return Folder {pattern};
    }();
    return folder.path;
}
