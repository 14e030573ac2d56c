// A scratch folder that lives for the whole benchmark program and is removed
// at its end; it also takes the settings (the integrity check writes one)
// and the logs.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include <stdlib.h>

#include "foundation/Log.h"
#include "database/SQLMidiConnection.h"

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

// The generated database of that many grooves with its search data, sort
// indexes and statistics; built once per program, empty when that failed.
inline const std::string& preparedGrooveDatabase(int grooves)
{
    static std::map<int, std::string> files;
    auto found = files.find(grooves);
    if (found != files.end())
        return found->second;
    std::string file = generateGrooveDatabase("grooves-" + std::to_string(grooves) + ".db", grooves);
    if (!file.empty())
    {
        SQLMidiConnection connection(file, nullptr);
        if (connection.open(0, 0, true) != 0 || connection.rebuildFullText() != 0)
            file.clear();
        connection.createSortIndexes();
        connection.analyze();
        connection.close();
    }
    return files.emplace(grooves, file).first->second;
}
