// The drum source list of the instrument properties panel, as rules over
// plain data: which drums of a library may replace a kit piece (the piece
// groups of "immutablegroups", else the built-in "PieceGroups"), the rows
// the list shows (a "None" row, then per drum a header and its stick or
// beater variants), the row the list selects, the stepping of the previous
// and next buttons, the drum a library change takes, and the library menu.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/ConfigFileReader.h"

class PieceGroups : public ConfigFileReader
{
public:
    // "AdaptiveGroups a b …": pieces of those groups take any drum not marked
    // "ImmutableGroup_"; every other line is one group of names.
    int readEntry(ReaderContext& ctx) override;
    // Reads "immutablegroups" from the library location, else the built-in
    // "PieceGroups"; false (both lists empty) when neither exists.
    bool load(const std::string& libraryLocation);
    void readString(const std::string& text);

    // May a drum whose group text is candidate replace a piece of group current?
    bool isCompatible(const std::string& current, const std::string& candidate) const;

    std::vector<std::string> adaptiveGroups;
    std::vector<std::vector<std::string>> groups;
};

// One drum a library offers: its shown text (display name, else name), its
// group text (group name, else shown text) and its variants' shown texts
// (none: the drum has one way of playing, listed as a row of its own).
struct DrumOffer
{
    std::string name;
    std::optional<std::string> displayName;
    std::string group;
    std::vector<std::string> variants;
    const std::string& shown() const { return displayName ? *displayName : name; }
};

struct DrumRow
{
    std::string text;
    int32_t drum = -1;      // -1: "None" and headers
    int32_t variant = -1;
    bool header = false;
};

// The fixed matches of the built-in percussion library: (piece group, drum).
bool isPercussionMatch(const std::string& pieceGroup, const std::string& drumShown);

struct DrumListInput
{
    std::vector<DrumOffer> drums;   // the preview slot's library
    std::string currentDrum;        // the shown text of the drum the piece plays now
    std::string pieceGroup;
    bool percussionLibrary = false;
    int32_t previewDrum = -1;
    int32_t previewVariant = -1;
};

struct DrumList
{
    std::vector<DrumRow> rows;
    size_t candidate = 0;   // the row matching the preview (0 "None" when none does)
};

DrumList buildDrumRows(const DrumListInput& input, const PieceGroups& groups);

// The row the previous (-1) or next (+1) button lands on: headers are passed
// over; none when the step leaves the list.
std::optional<size_t> stepDrumRow(const std::vector<DrumRow>& rows, size_t current, int32_t delta);

// The drum of a library that a library change puts into the preview: the
// previewed drum found by name, by display name, by its display name as a
// name; else the first compatible drum; else 0.
int32_t drumForLibrary(const std::vector<DrumOffer>& drums, const DrumOffer& previewed, const std::string& pieceGroup,
                       const PieceGroups& groups);

// The library menu: (id, name) of every library but the percussion library.
std::vector<std::pair<int32_t, std::string>> libraryMenuEntries(const std::vector<std::string>& libraryNames,
                                                                int32_t percussionLibrary);
