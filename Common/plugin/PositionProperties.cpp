#include "plugin/PositionProperties.h"

#include "sampler/Pad.h"

#include <algorithm>

float volumeInUse(float setVolume)
{
    return setVolume <= VolSetter::kSilentBelow ? 0.0f : std::min(setVolume, VolSetter::kLoudest);
}

void VolSetter::apply(Pad& pad) const
{
    pad.pVolumeSet *= factor;
    pad.pVolume = volumeInUse(pad.pVolumeSet);
}

void PitchSetter::apply(Pad& pad) const
{
    pad.setPitchRatio(pad.pitchSetting * factor);
}

void VelSetter::apply(Pad& pad) const
{
    pad.veladd = int8_t(std::clamp<int32_t>(value, -127, 127));
}
