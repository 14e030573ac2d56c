// The editor's pads by index and the articulation pads.
#include "plugin/ArticulationPads.h"

#include "kit/PadEntry.h"
#include "kit/PosHolder.h"
#include "plugin/MV2BaseClass.h"
#include "plugin/PadVoices.h"
#include "plugin/XPad.h"
#include "sampler/PadHolder.h"

#include <vector>

// Pad 1 stands for positionBase itself, hence the - 1: with a base of 10, pad 3 reads position 12.
Pad* ArticulationPads::articulationPad(int32_t padIndex, int32_t articulation) const
{
    const std::vector<PadEntry>* entries = kit.kitPositions().articulationsAt(kit.positionBase + padIndex - 1);
    if (entries == nullptr || articulation < 0 || articulation >= int32_t(entries->size()))
        return nullptr;
    return (*entries)[size_t(articulation)].pad;
}

Pad* ArticulationPads::positionPad(int32_t position, int32_t articulation) const
{
    const std::vector<PadEntry>* entries = kit.kitPositions().articulationsAt(position);
    if (entries == nullptr || articulation < 0 || articulation >= int32_t(entries->size()))
        return nullptr;
    return (*entries)[size_t(articulation)].pad;
}

bool ArticulationPads::padNoteOn(int32_t padIndex, int32_t velocity, bool quiet)
{
    // Recorded before any lookup, so lastKey names the key even when no pad answers to it.
    kit.lastKey = padIndex;
    if (kit.articulationPadMode >= 0 && padIndex >= 1 && padIndex <= 3) {
        int32_t articulation = 0;
        // Pad 1 keeps its plain velocity and articulation 0. For pads 2 and 3 a code of 53 becomes
        // articulation 2 (53 / 21) and velocity 67.
        if (padIndex > 1)
            velocity = decodePadVelocity(velocity, true, &articulation);
        Pad* pad = articulationPad(padIndex, articulation);
        if (pad == nullptr)
            return false;
        // Remembered for padNoteOff, which does not decode its velocity and has to release the
        // same pad that was struck. The range check on padIndex above also bounds this index.
        kit.articulationPlayed[size_t(padIndex)] = articulation;
        voices.playPad(pad, padIndex, velocity, quiet);
        return true;
    }
    Pad* pad = kit.pads().padAt(padIndex);
    if (pad == nullptr) {
        if (!quiet) {
            kit.audioLog().post("No such pad: %d\n", padIndex);
            kit.notifyPadHit(-1, 1);
        }
        return false;
    }
    voices.playPad(pad, padIndex, velocity, quiet);
    return true;
}

bool ArticulationPads::padNoteOff(int32_t padIndex, int32_t velocity, bool quiet)
{
    if (kit.articulationPadMode >= 0 && padIndex >= 1 && padIndex <= 3) {
        Pad* pad = articulationPad(padIndex, kit.articulationPlayed[size_t(padIndex)]);
        if (pad == nullptr)
            return false;
        voices.releasePad(pad, padIndex, velocity, quiet);
        return true;
    }
    Pad* pad = kit.pads().padAt(padIndex);
    if (pad == nullptr) {
        if (!quiet) {
            kit.audioLog().post("No such pad: %d  off\n", padIndex);
            kit.notifyPadHit(-1, 0);
        }
        return false;
    }
    voices.releasePad(pad, padIndex, velocity, quiet);
    return true;
}

void ArticulationPads::cutArticulationVoices()
{
    if (kit.articulationPadMode < 0)
        return;
    constexpr float kCutFadeSeconds = 0.01f;
    // Offsets 1 and 2 from the base are the positions of pads 2 and 3; the position of pad 1 rings
    // on.
    for (int32_t k = 1; k <= 2; ++k)
        if (const std::vector<PadEntry>* entries = kit.kitPositions().articulationsAt(kit.positionBase + k))
            for (const PadEntry& entry : *entries)
                voices.stopPadVoices(entry.pad, kCutFadeSeconds);
}

// Each articulation owns 21 codes: step 0 for silence, 1 to 19 for velocity bands 6.35 wide, 20
// for the top. Velocity 64 with index 2 gives 42 + 10 + 1 = 53. Indexes 0 to 5 stay within the
// MIDI range, the highest code being 5 * 21 + 20 = 125.
int32_t ArticulationPads::encodePadVelocity(int32_t velocity, int32_t index, bool on)
{
    if (velocity == 0)
        return 0;
    if (!on)
        return velocity;
    if (velocity >= 127)
        return index * 21 + 20;
    return index * 21 + int32_t(double(velocity) / 6.35) + 1;
}

int32_t ArticulationPads::decodePadVelocity(int32_t code, bool on, int32_t* index)
{
    if (!on) {
        if (index)
            *index = 0;
        return code;
    }
    if (index)
        *index = code / 21;
    const int32_t step = code % 21;
    if (step == 0)
        return 0;
    if (step == 20)
        return 127;
    // Answers the middle of the band, rounded, so a round trip is only approximate: 64 is sent as
    // step 11 and returns as 10.5 * 6.35 + 0.5, cut to 67. Full velocity survives exactly through
    // step 20, which 126 reaches as well.
    return int32_t((double(step) - 0.5) * 6.35 + 0.5);
}
