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

// A groove database of that many grooves (20 libraries of 25 folders, seed
// 1) written by make_groove_db.py into the scratch folder; empty when the
// generator failed.
inline std::string generateGrooveDatabase(const std::string& name, int grooves)
{
    std::string file = scratchFolder() + "/" + name;
    const std::string command = std::string("/usr/bin/python3 '") + MAROVIA_GROOVE_GENERATOR + "' '" + file
                                + "' --grooves " + std::to_string(grooves) + " --libraries 20 --folders 25 --seed 1";
    if (system(command.c_str()) != 0)
        file.clear();
    return file;
}
