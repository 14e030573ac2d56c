/*
 * Limits the playing speed twice, once when a ratio is set and again at each read, since the
 * sample clock's rates may differ by then.
 */
#include "sampler/PadPitch.h"

#include <algorithm>

#include "sampledata/SampleClock.h"
#include "sampler/PadBack.h"
#include "sampler/PadSettingValues.h"

namespace {

// Library rate over output rate: how much faster than set the samples play.
float rateScale(const PadBack& matrix)
{
    const float library = matrix.sampleClock().libraryRate();
    const float output = matrix.sampleClock().sampleRate();
    return output > 0.0f ? library / output : 1.0f;
}

}  // namespace

void setPadPitch(PadSettingValues& settings, const PadBack& matrix, float ratio)
{
    // Negated so that NaN, which fails every comparison, also becomes 1.
    if (!(ratio > 0.0f))
        ratio = 1.0f;
    const float scale = rateScale(matrix);
    settings.pitchSetting.store(ratio);
    // Clamped as playing speed, then stored relative to the rates: scale 2 and ratio 10 give 20,
    // limited to 16, stored as 8.
    settings.pitchInUse.store(std::clamp(ratio * scale, 1.0f / 16.0f, 16.0f) / scale);
}

float padPitchRatio(const PadSettingValues& settings, const PadBack& matrix)
{
    if (!matrix.pitchOn)
        return 1.0f;
    return std::clamp(rateScale(matrix) * settings.pitchInUse.load(), 0.0625f, 16.0f);
}
