// A kit position (kick, snare, hi-hat …): the drums it can play, the one
// chosen with its stick or beater variant, and the articulations (pad
// entries) that the chosen drum puts in force.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/Drum.h"
#include "kit/DrumStickVector.h"
#include "foundation/NamenId.h"
#include "kit/PadEntry.h"

class Pad;
class PadView;

class Position : public NamenId
{
public:
    Position(std::string name, std::optional<std::string> id) : NamenId(std::move(name), std::move(id)) {}
    ~Position() override;

    const std::string& shownText() const { return longName ? *longName : name; }

    // Puts the chosen drum in force with the chosen variant (-1 = none: the
    // drum's first way of playing): the other drums stop playing, and the
    // position's pad entries become the chosen drum's articulations. The layer
    // limit (-1 = the default) is kept for the pads once they exist.
    void applyDrumChoice(int layerLimit = -1);

    // The drum in force, or null.
    Drum* chosen() const { return drums.at(chosenDrum); }
    // Index of the pad among the position's pad entries, -1 when absent
    // (by the pad, or by the pad as the editor reads it).
    int indexOfPad(const Pad* pad) const;
    int indexOfView(const PadView* view) const;

    std::optional<std::string> longName;
    std::optional<std::string> description;
    bool mirror = false;
    DrumStickVector<Drum> drums;
    // The drum the position returns to when a kit preset does not name it.
    int defaultDrum = -1;
    // The drum in force (-1 = none) and its stick or beater variant (-1 = none).
    int chosenDrum = -1;
    int chosenVariant = -1;
    int layerLimit = -1;
    // The articulations in force, in order.
    std::vector<PadEntry> padEntries;
};

// Index of the first pad entry of the position whose alias, or pad name when
// it has no alias, equals text exactly; -1 when none.
int findPadIndexByName(const Position& position, std::string_view text);
