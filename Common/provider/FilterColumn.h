// The groove browser's filter columns: one column per attribute of the
// grooves (library, instrument, power hand, time signature, each tag group,
// resolution, genre), each entry carrying the user's choice on its value.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "database/GrooveDatabaseRecords.h"
#include "database/MidiLibraryInfo.h"
#include "database/TagInfo.h"

// The attribute a filter column lists.
enum FilterKind : int
{
    kFilterInstrument = 1,
    kFilterSign = 2,
    kFilterResolution = 3,
    kFilterLibrary = 4,
    kFilterTagGroup = 5,
    kFilterPowerHand = 6,
    kFilterGenre = 7,
};

struct FilterColumnHeader
{
    int kind = 0;            // a FilterKind
    std::string title;       // identifies the column in the browser state
    std::string groupId;     // the tag group's id for kFilterTagGroup, else empty
};

// One value of a column. Only the payload of the column's kind is filled.
struct FilterEntry
{
    MidiLibraryInfo library;                       // kFilterLibrary
    IdNamePair timeSignature;                      // (id, name), kFilterSign
    TagInfo tag;                                   // kFilterTagGroup
    IdNamePair resolution;                         // (id, name), kFilterResolution
    std::pair<std::string, std::string> nameAndId; // (name, id): instrument, power hand, genre

    bool selected = false;            // the value is required by the search
    bool hidden = false;              // not shown and not searched
    bool excluded = false;            // grooves with the value are left out
    bool notInUserDatabase = false;   // the user database lacks the value

    // The text the browser shows and the database id of the value, by kind.
    const std::string& label(int kind) const;
    const std::string& id(int kind) const;
};

struct FilterColumn
{
    // Width of every filter column, pixels.
    static constexpr int kWidth = 80;

    FilterColumn(int kind, std::string title, std::string groupId = {});

    int width = kWidth;
    std::unique_ptr<FilterColumnHeader> header;
    std::vector<std::unique_ptr<FilterEntry>> entries;

    int kind() const { return header->kind; }
    const std::string& title() const { return header->title; }
    // Appends an entry with all four flags clear; answers it.
    FilterEntry& addEntry();
    // The entry at that position among the entries that are not hidden (the
    // browser's row); null out of range.
    FilterEntry* visibleEntry(int row) const;
};

// The stored ranges of intensity and tempo, widened to whole numbers: the
// minimums floored, the maximums floored and raised by one.
struct FilterValueRanges
{
    double intensityMin = 0.0;
    double intensityMax = 0.0;
    double intensity2Min = 0.0;
    double intensity2Max = 0.0;
    double tempoMin = 0.0;      // beats per minute
    double tempoMax = 0.0;
};
