/*
 * Each setter changes one setting of a pad and leaves the others alone.
 */
#include "plugin/PositionProperties.h"

#include "sampler/PadPitch.h"
#include "sampler/PadSettingValues.h"
#include "sampler/VelocityTrafo.h"

#include <algorithm>

float volumeInUse(float setVolume)
{
    return setVolume <= VolSetter::kSilentBelow ? 0.0f : std::min(setVolume, VolSetter::kLoudest);
}

void VolSetter::apply(PadSettingValues& settings, const PadBack&, VelocityTrafo&) const
{
    settings.pVolumeSet *= factor;
    // The set volume stays unlimited: 3.0 with factor 2 is stored as 6.0 and plays at 4.0, and a
    // later factor 0.5 returns to 3.0.
    settings.pVolume = volumeInUse(settings.pVolumeSet);
}

void PitchSetter::apply(PadSettingValues& settings, const PadBack& matrix, VelocityTrafo&) const
{
    setPadPitch(settings, matrix, settings.pitchSetting * factor);
}

void VelSetter::apply(PadSettingValues&, const PadBack&, VelocityTrafo& velocity) const
{
    velocity.veladd = int8_t(std::clamp<int32_t>(value, -127, 127));
}
