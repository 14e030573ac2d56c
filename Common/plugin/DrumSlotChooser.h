// What the drum properties ask of the instrument when a saved line names a
// drum of another library for a kit position: the drum exchange puts it into
// the position's slot. The instrument implements it.
//
// Thread rule: the message thread only.
#pragma once

#include <cstdint>

class DrumSlotChooser
{
public:
    virtual ~DrumSlotChooser() = default;
    // Drum `drum` of library `library` into slot `slot` for kit position (or
    // extra slot) `position`; library -1 empties the slot, a negative slot is
    // the position's own. Answers 0 when the library gives no kit, else 1.
    virtual int32_t exchangeDrum(int32_t position, int32_t library, int32_t drum, int32_t slot) = 0;
    // A position's drum: its own or one of a library, with a variant.
    virtual int32_t selectPositionDrum(int32_t position, int32_t library, int32_t drum, int32_t variant) = 0;
};
