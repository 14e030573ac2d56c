// Records of the sounds database: the search filter, the filter lists, one
// sound's row, tags and tag groups, and (name, id) lists.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "database/MidiLibraryInfo.h"

// A search filter. Ids are decimal texts as in the full-text documents.
struct SoundQuery
{
    std::vector<std::string> tagIds;             // all required
    std::vector<std::string> excludedTagIds;
    std::vector<std::string> libraryIds;         // any of them
    std::vector<std::string> excludedLibraryIds; // only while libraryIds is empty
    std::vector<std::string> kitPieceIds;
    std::vector<std::string> excludedKitPieceIds;
    std::vector<std::string> genreIds;
    std::vector<std::string> excludedGenreIds;
    // Carried along for the caller; no operation of the connection reads it.
    bool favoritesOnly = false;
    std::vector<std::string> manufacturerIds;
    std::vector<std::string> excludedManufacturerIds;
};

// Filter categories an expression can leave out; any other number leaves
// nothing out.
enum SoundCategory : int
{
    kSoundCategoryLibrary = 2,
    kSoundCategoryGenre = 3,
    kSoundCategoryKitPiece = 7,
    kSoundCategoryManufacturer = 8,
    kSoundCategoryNone = 9,
};

struct SoundFilterLists
{
    std::vector<std::string> tagIds;
    std::vector<std::string> kitPieceIds;
    std::vector<std::string> libraryIds;
    std::vector<std::string> genreIds;
    std::vector<std::string> manufacturerIds;
};

// One sound's row as texts. LibName holds LIBRARY.LibId, LibID holds
// LIBRARY.ID.
struct SoundEntityInfo
{
    std::string EntityID, EntityName, Intensity, Length, ExtraInfo, Favorite, Height, Width, PosIx, DrumIx, ToolIx,
        SnareOn, LibName, LibFormattedName, LibPath, LibVersion, LibID, KitpieceName, KitpieceID, GenreName, GenreID,
        ToolID, ToolName, ManufacturerID, ManufacturerName;
};

struct TagRecord
{
    std::string id;
    std::string name;
    bool isFactory = false;
};

struct TagGroupRecord
{
    std::vector<TagRecord> tags;
    std::string id;
    std::string name;
    bool isFactory = false;
};

// One library of the sounds database: the groove database's library record,
// with name holding LIBRARY.LibID and hasGrooves telling whether the
// library has a version or at least one sound.
using LibraryEntry = MidiLibraryInfo;

// (name, id) pairs of a lookup table.
using NameIdList = std::vector<std::pair<std::string, std::string>>;

// What an export did: ok only when the file was written, checked and put
// in place.
struct SoundExportResult
{
    bool ok = false;
    int sounds = 0;              // sounds written
    std::string problem;         // why it failed; empty when ok
};
