// The kit's positions and the keys that play them, as the editor's note
// names, piece lists and piece views ask of the instrument. The instrument
// implements it; the editor holds it beside the instrument and lets go of
// both at its shutdown.
//
// Thread rule: the editor's GUI thread, and its changer threads while no
// kit change runs (a kit change stops and joins them first).
#pragma once

#include <cstdint>
#include <vector>

class Drum;
class Position;
struct PadEntry;

class KitPositionQueries
{
public:
    virtual int32_t kitPositionCount() const = 0;
    // Null for an index outside the kit.
    virtual const Position* kitPositionAt(int32_t index) const = 0;
    // The articulations in force at one of the kit's own positions; null for
    // no such position.
    virtual const std::vector<PadEntry>* kitPositionArticulations(int32_t index) const = 0;
    // The drum and pad index a key plays, and its kit position; null when none.
    virtual const Drum* drumOfKey(int32_t key, int32_t* pad, int32_t* position) const = 0;
    // A percussion library is in use: its three extra pieces play on notes 1 to 3.
    virtual bool playsExtraPercussion() const = 0;

protected:
    ~KitPositionQueries() = default;
};
