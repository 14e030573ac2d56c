// The editor's pads addressed by index, and the articulation pads: while the
// sampler's articulation-pad mode is on, pads 1 to 3 play the three kit
// positions from the position base on; pad 1 plays the first articulation,
// pads 2 and 3 carry the articulation in their velocity. Audio thread.
#include "plugin/Zod2Idiz.h"

#include "kit/Position.h"

// Finds the Pad behind an editor pad index and starts, releases or cuts its notes. With
// articulationPadMode at zero or above, indexes 1 to 3 lead to a kit position and one of its
// articulations; otherwise the index goes straight to the pad list. padNoteOn and padNoteOff share
// articulationPlayed, which lets a release reach the pad that was struck.
Pad* Zod2Idiz::articulationPad(int32_t padIndex, int32_t articulation)
{
    const Position* position = kitSetup().positions().at(positionBase + padIndex - 1);
    if (position == nullptr || articulation < 0 || articulation >= int32_t(position->padEntries.size()))
        return nullptr;
    return position->padEntries[size_t(articulation)].pad;
}

Pad* Zod2Idiz::positionPad(int32_t position, int32_t articulation)
{
    const Position* entry = position >= 0 ? kitSetup().positions().at(position) : nullptr;
    if (entry == nullptr || articulation < 0 || articulation >= int32_t(entry->padEntries.size()))
        return nullptr;
    return entry->padEntries[size_t(articulation)].pad;
}

bool Zod2Idiz::padNoteOn(int32_t padIndex, int32_t velocity, bool quiet)
{
    // Set before the pad is looked up, so an index without a pad changes lastKey too.
    lastKey = padIndex;
    if (articulationPadMode >= 0 && padIndex >= 1 && padIndex <= 3) {
        int32_t articulation = 0;
        // Pad 1 keeps its velocity and articulation 0. For the others the decoding returns the
        // velocity to play and writes the articulation.
        if (padIndex > 1)
            velocity = decodePadVelocity(velocity, true, &articulation);
        Pad* pad = articulationPad(padIndex, articulation);
        if (pad == nullptr)
            return false;
        // Noted only once the pad is found: the release velocity is not decoded, so padNoteOff
        // depends on this value.
        articulationPlayed[size_t(padIndex)] = articulation;
        playPad(pad, padIndex, velocity, quiet);
        return true;
    }
    Pad* pad = pads().padAt(padIndex);
    if (pad == nullptr) {
        if (!quiet) {
            audioLog().post("No such pad: %d\n", padIndex);
            notifyPadHit(-1, 1);
        }
        return false;
    }
    playPad(pad, padIndex, velocity, quiet);
    return true;
}

bool Zod2Idiz::padNoteOff(int32_t padIndex, int32_t velocity, bool quiet)
{
    if (articulationPadMode >= 0 && padIndex >= 1 && padIndex <= 3) {
        Pad* pad = articulationPad(padIndex, articulationPlayed[size_t(padIndex)]);
        if (pad == nullptr)
            return false;
        releasePad(pad, padIndex, velocity, quiet);
        return true;
    }
    Pad* pad = pads().padAt(padIndex);
    if (pad == nullptr) {
        if (!quiet) {
            audioLog().post("No such pad: %d  off\n", padIndex);
            notifyPadHit(-1, 0);
        }
        return false;
    }
    releasePad(pad, padIndex, velocity, quiet);
    return true;
}

void Zod2Idiz::cutArticulationVoices()
{
    if (articulationPadMode < 0)
        return;
    constexpr float kCutFadeSeconds = 0.01f;
    // Covers the positions of pads 2 and 3 and leaves pad 1 sounding. An entry without a pad does
    // no harm, as stopPadVoices passes over null.
    for (int32_t k = 1; k <= 2; ++k)
        if (const Position* position = kitSetup().positions().at(positionBase + k))
            for (const PadEntry& entry : position->padEntries)
                stopPadVoices(entry.pad, kCutFadeSeconds);
}
