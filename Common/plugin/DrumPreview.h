// The drum browser's preview: the kit position whose preview slot plays, and
// the variant and velocity row it loaded last.
//
// Thread rule: the message thread only (the editor's drum browser).
#pragma once

#include <cstdint>

struct DrumPreview
{
    int32_t position = -1;
    int32_t velocity = -1;
    int32_t variant = -1;

    // Takes a variant and velocity to play; false when they are the ones in
    // force (nothing to load).
    bool take(int32_t newVariant, int32_t newVelocity)
    {
        if (newVariant == variant && newVelocity == velocity)
            return false;
        variant = newVariant;
        velocity = newVelocity;
        return true;
    }
};
