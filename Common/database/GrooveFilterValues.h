// The values a groove database holds for the browser's filter columns and
// the menus around it: name tables, the values grooves use, tag groups, kit
// pieces with their priorities, libraries, value ranges, counts and lookups
// by name. Id-name pairs come in the order SQLite returns the rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "database/GrooveDatabaseRecords.h"
#include "database/ResultRow.h"

class ForegroundRows;
class PieceMapping;
class SQLConnection;
struct MidiLibraryInfo;
struct TagGroupInfo;
struct TagInfo;


class GrooveFilterValues
{
public:
    // The lookups by name and the library list run their statements on
    // connection (the lookups into rows, the connection's result rows); the
    // lists run through runs. kitPieceCache is the connection's, which the
    // groove adds read too.
    GrooveFilterValues(SQLConnection& connection, std::vector<ResultRow>& rows, ForegroundRows& runs,
                       std::vector<KitPieceInfo>& kitPieceCache);

    std::vector<IdNamePair> getTimeSignatures();
    std::vector<IdNamePair> getUsedTimeSignatures();
    // The distinct time signatures of the grooves of these libraries.
    std::vector<IdNamePair> getTimeSignaturesOfLibraries(const std::vector<MidiLibraryInfo>& libraryList);
    std::vector<IdNamePair> getResolutions();
    std::vector<IdNamePair> getUsedResolutions();
    // (name, id) pairs: the one list with the name first.
    std::vector<IdNamePair> getGenres();
    std::vector<IdNamePair> getUsedGenres();
    std::vector<TagInfo> getTagList();
    std::vector<TagInfo> getUsedTagList();
    // Every tag with its group, with their factory flags, by group.
    std::vector<TagGroupInfo> getTags();
    // By group, ordered by name; only the tags some groove carries when
    // usedOnly.
    std::vector<TagGroupInfo> queryTagGroups(bool usedOnly);

    // The kit-piece cache, read from KITPIECES (prio -1) while it is empty.
    std::vector<KitPieceInfo> getKitPieces();
    // Every kit piece with the prio of the piece of that name in the mapping
    // (each top-level piece's children before the piece itself; -1 without
    // mapping or match); replaces the kit-piece cache.
    std::vector<KitPieceInfo> loadKitPieces(const PieceMapping* mapping);
    std::vector<KitPieceInfo> getUsedKitPieces();
    std::vector<KitPieceInfo> getUsedPowerHands();

    // Ordered by display name; a user MIDI folder (no version) has grooves
    // only when one refers to it.
    std::vector<MidiLibraryInfo> getLibraries();
    // The row of RANGES; all zeros without one.
    ValueRanges getValueRanges();
    ValueRanges getValueRangesOfLibraries(const std::vector<MidiLibraryInfo>& libraryList);

    int32_t countEntitiesOfLibraryPath(const std::string& libraryPath);
    // Every groove of the database (0 when they cannot be counted).
    int32_t countGrooves();
    // Grooves whose folder path holds the text as a literal substring.
    int32_t countEntitiesInPathsLike(const std::string& text);
    std::string findTimeSigIdByName(const std::string& name);
    std::string findKitPieceIdByName(const std::string& name);
    std::string findHeaderIdByName(const std::string& name);
    // The resolution of a grid (steps per whole note: 4, 6, 8, 12, 16, 24,
    // 32, 48); any other grid is looked up as "1/4".
    std::string findResolutionIdByGrid(uint32_t grid);

    // The filter values some groove uses, with every library of libraryList.
    FilterIdSets getAllFilterIds(const std::vector<MidiLibraryInfo>& libraryList);

private:
    std::vector<IdNamePair> readIdNamePairs(const std::string& sql, bool nameFirst);
    std::vector<KitPieceInfo> readKitPieces(const std::string& sql);
    // One bound value, run through an SQLQuery of its own into rows; the
    // first column of the first row.
    std::string lookUpByText(const char* sql, const std::string& value);
    // Tag groups from rows ordered by group id: (tag id, tag name, group id,
    // group name), or with factory flags (tag id, name, IsFactory, group id,
    // name, IsFactory).
    static std::vector<TagGroupInfo> tagGroupsOfRows(const std::vector<ResultRow>& rows, bool withFactoryFlags);

    SQLConnection& connection_;
    std::vector<ResultRow>& rows_;
    ForegroundRows& runs_;
    std::vector<KitPieceInfo>& kitPieceCache_;
};
