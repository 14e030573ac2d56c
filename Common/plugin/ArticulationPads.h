// The editor's pads addressed by index, and the articulation pads: while the
// sampler's articulation-pad mode is on, pads 1 to 3 play the three kit
// positions from the position base on; pad 1 plays the first articulation,
// pads 2 and 3 carry the articulation in their velocity (encodePadVelocity,
// decodePadVelocity). Holds the instrument's names for these operations.
//
// Thread rule: the audio thread (padNoteOn, padNoteOff and
// cutArticulationVoices play inside a block); the lookups and the velocity
// codes from any thread.
#pragma once

#include <cstdint>

class MV2BaseClass;
class Pad;
class PadVoices;
template <typename Base>
class XPadPlug;

class ArticulationPads
{
public:
    // kit holds the positions, the pads and the articulation-pad mode; voices
    // sounds the pads.
    ArticulationPads(XPadPlug<MV2BaseClass>& kit, PadVoices& voices) : kit(kit), voices(voices) {}

    bool padNoteOn(int32_t padIndex, int32_t velocity, bool quiet);
    bool padNoteOff(int32_t padIndex, int32_t velocity, bool quiet);
    // The pad of an articulation of a kit position; null when either is missing.
    Pad* positionPad(int32_t position, int32_t articulation) const;
    // The pad of articulation pad 1 to 3 for an articulation; null when the
    // position or the articulation does not exist.
    Pad* articulationPad(int32_t padIndex, int32_t articulation) const;
    // The voices of the articulation pads' second and third positions fade out.
    void cutArticulationVoices();

    // A pad velocity (0 to 127) with the articulation index folded in, for
    // pads 2 and 3 while the mode is on (`on`); 0 stays 0.
    static int32_t encodePadVelocity(int32_t velocity, int32_t index, bool on);
    // Answers the velocity; index gets the articulation.
    static int32_t decodePadVelocity(int32_t code, bool on, int32_t* index);

private:
    XPadPlug<MV2BaseClass>& kit;
    PadVoices& voices;
};
