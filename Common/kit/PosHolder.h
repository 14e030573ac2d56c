// The kit's positions in order. Extra percussion positions, when the kit has
// them, follow the kit's own.
#pragma once

#include <vector>

#include "kit/DrumStickVector.h"
#include "kit/PadEntry.h"
#include "kit/Position.h"

class PosHolder : public DrumStickVector<Position>
{
public:
    // The number of the kit's own positions (the first ones).
    size_t kitPositionCount() const { return kitPositions_ < 0 ? size() : static_cast<size_t>(kitPositions_); }
    // Marks the positions present now as the kit's own; later ones are extras.
    void markKitPositions() { kitPositions_ = static_cast<int>(size()); }
    // The articulations in force at the position; null for no such position.
    const std::vector<PadEntry>* articulationsAt(int index) const
    {
        const Position* position = at(index);
        return position ? &position->padEntries : nullptr;
    }
    void clear() override
    {
        this->deleteAll();
        kitPositions_ = -1;
    }

private:
    int kitPositions_ = -1;
};
