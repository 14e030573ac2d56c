// The presets of the kit's pad and position settings: the eight holders of
// one settings group of every pad or kit position, the reference and working
// sets of position presets that tell what a sampler preset changed, and the
// engine and humanize texts of the kit as the library selection built it.
//
// Thread rule: the message thread only (library selection, presets, the
// state text, the editor's preset menus). The holders write and read the
// kit's pads and setup there; the audio thread never reads this part.
#pragma once

#include "plugin/PadSettingPresetHolders.h"
#include "plugin/PositionPresets.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Drum;
class InstrumentSetup;
class PadHolder;

struct KitSettingPresets
{
    KitSettingPresets(InstrumentSetup& setup, PadHolder& pads)
        : usagePresets{setup}, bleedPresets{setup}, envelopePresets{pads}, pitchPresets{pads}, humanizePresets{pads},
          softVelPresets{pads}, articulationVolumePresets{pads}, polyphonyPresets{pads}
    {}

    std::string defaultEngineText;
    std::vector<std::string> defaultHumanizeTexts;
    std::vector<PositionPresetRecord> referencePositionPresets;
    std::vector<PositionPresetRecord> workingPositionPresets;
    std::string kitDefaultHumanizeText;
    // The presets of one group of settings of every pad or kit position, in
    // construction order.
    UsagePresetHolder usagePresets;
    BleedPresetHolder bleedPresets;
    PadEnvelopePresetHolder envelopePresets;
    PadPitchPresetHolder pitchPresets;
    PadHumanizePresetHolder humanizePresets;
    PadSoftVelPresetHolder softVelPresets;
    PadVolPresetHolder articulationVolumePresets;
    PadPolyPresetHolder polyphonyPresets;

    // The eight holders in construction order.
    std::array<InstrumentPresetHolder*, 8> holders()
    {
        return {&usagePresets,    &bleedPresets,   &envelopePresets,           &pitchPresets,
                &humanizePresets, &softVelPresets, &articulationVolumePresets, &polyphonyPresets};
    }

    // The position presets of the kit as it stands become the reference, and
    // the working set what differs from it (nothing yet). drumAt(p): the
    // drum chosen at position p, or null.
    template <class DrumAt>
    void captureReferencePositions(int32_t positions, DrumAt&& drumAt)
    {
        referencePositionPresets.assign(size_t(positions), PositionPresetRecord());
        for (int32_t p = 0; p < positions; ++p)
            if (const Drum* drum = drumAt(p))
                referencePositionPresets[size_t(p)].capture(*drum);
        workingPositionPresets = referencePositionPresets;
        for (size_t p = 0; p < workingPositionPresets.size(); ++p)
            workingPositionPresets[p].reduceAgainst(referencePositionPresets[p]);
    }
    // The working set again: what the kit as it stands changed against the reference.
    template <class DrumAt>
    void captureWorkingPositions(int32_t positions, DrumAt&& drumAt)
    {
        workingPositionPresets.assign(size_t(positions), PositionPresetRecord());
        for (int32_t p = 0; p < positions; ++p) {
            if (const Drum* drum = drumAt(p))
                workingPositionPresets[size_t(p)].capture(*drum);
            if (size_t(p) < referencePositionPresets.size())
                workingPositionPresets[size_t(p)].reduceAgainst(referencePositionPresets[size_t(p)]);
        }
    }

    // The library default's humanize text of a position; null beyond the list.
    const std::string* defaultHumanizeText(int32_t position) const
    {
        return position >= 0 && size_t(position) < defaultHumanizeTexts.size() ? &defaultHumanizeTexts[size_t(position)]
                                                                                : nullptr;
    }
    // Sets it, growing the list to the position.
    void setDefaultHumanizeText(int32_t position, std::string text)
    {
        if (size_t(position) >= defaultHumanizeTexts.size())
            defaultHumanizeTexts.resize(size_t(position) + 1);
        defaultHumanizeTexts[size_t(position)] = std::move(text);
    }
};
