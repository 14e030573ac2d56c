// Plain records that groove database queries take and hand back: kit pieces,
// id-name pairs, value ranges, the seven filter id lists and the result of a
// library export.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// (id, name) texts; the list of all genres hands them out as (name, id).
using IdNamePair = std::pair<std::string, std::string>;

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

// Smallest and largest intensities and tempo (beats per minute) of the grooves.
struct ValueRanges
{
    double minIntensity = 0.0;
    double maxIntensity = 0.0;
    double minIntensity2 = 0.0;
    double maxIntensity2 = 0.0;
    double minTempo = 0.0;
    double maxTempo = 0.0;
};

// What a library export reports to the editor.
struct LibraryExportResult
{
    bool ok = false;
    int grooves = 0;         // grooves written
    std::string problem;     // why it failed; empty when ok
};
