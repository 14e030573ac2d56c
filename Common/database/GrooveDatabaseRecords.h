// Plain records that groove database queries hand back: library rows, tags,
// tag groups, kit pieces and the seven filter id lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MidiLibraryInfo
{
    std::string id;              // LIBRARY.ID
    std::string name;            // LIBRARY.Name
    std::string version;         // LIBRARY.Version
    std::string formattedName;   // LIBRARY.FormattedName
    std::string path;            // LIBRARY.Path
    bool noVersion = false;      // empty version: a user MIDI folder
    bool hasGrooves = false;
};

struct TagInfo
{
    std::string id;
    std::string name;
    bool isFactory = false;
};

struct TagGroupInfo
{
    std::vector<TagInfo> tags;
    std::string id;
    std::string name;
    bool isFactory = false;
};

struct KitPieceInfo
{
    std::string id;
    std::string name;
    int32_t prio = -1;   // the kit-piece mapping's "prio" of the piece; -1 when unknown
};

struct FilterIdSets
{
    std::vector<std::string> tagIds;
    std::vector<std::string> kitPieceIds;
    std::vector<std::string> powerHandIds;
    std::vector<std::string> libraryIds;
    std::vector<std::string> timeSigIds;
    std::vector<std::string> resolutionIds;
    std::vector<std::string> genreIds;
};
