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

#include <string>
#include <vector>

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
};
