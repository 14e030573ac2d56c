// Humanize of the kit's drums: off (0), on (1) or the libraries' own (2), for
// the positions' own drums and the drums their slots play. Holds the
// instrument's names for these operations.
//
// Thread rule: the message thread only (the editor, the state text, sampler
// presets); the pads' flags it changes are read by the audio thread at the
// next hit, as the pad settings allow.
#pragma once

#include <cstdint>

class Drum;
class MV2BaseClass;
class PadHolder;
struct KitSettingPresets;
struct ProgramList;
template <typename Base>
class XPadPlug;

class KitHumanize
{
public:
    // kit holds the positions and their slots; the level is the program
    // list's, the libraries' own texts the setting presets'.
    KitHumanize(XPadPlug<MV2BaseClass>& kit, PadHolder& pads, const KitSettingPresets& settingPresets,
                ProgramList& programs)
        : kit(kit), pads(pads), settingPresets(settingPresets), programs(programs)
    {
    }

    static void setDrumHumanize(Drum& drum, bool on);
    void setHumanizeAll(bool on);
    void setHumanize(int32_t level);

private:
    XPadPlug<MV2BaseClass>& kit;
    PadHolder& pads;
    const KitSettingPresets& settingPresets;
    ProgramList& programs;
};
