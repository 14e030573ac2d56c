#include "effects/engines/vintage/FetCompressorChannel.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/BlockMath.h"
#include "effects/dsp/Prewarp.h"
#include "effects/dsp/SignalBuffer.h"

namespace {

struct RatioSetting
{
    float offset;  // a negative threshold on the rectified detector signal
    float scale;   // 0, 6, 10, 14 and 21 dB
};

constexpr RatioSetting kRatios[5] = {
    {-0.32f, 1.0f}, {-0.38f, 1.9952624f}, {-0.41f, 3.1622777f}, {-0.48f, 5.0118723f}, {-0.53f, 11.220183f},
};

// Series resistance of the attack network by circuit revision, ohms.
constexpr float kSeriesResistance[3] = {1930.0f, 930.0f, 530.0f};

}  // namespace

FetCompressorChannel::FetCompressorChannel()
{
    setSampleRate(sampleRate, channelCount);
    computeCoefficients();
    updateDetectorFilters();
    reset();
}

void FetCompressorChannel::setSampleRate(float rate, int32_t signals)
{
    sampleRate = rate;
    channelCount = signals < 2 ? 1 : 2;
    detectorFilter[0].sampleRate = detectorFilter[1].sampleRate = rate;
    harmonics[0].setSampleRate(rate);
    harmonics[1].setSampleRate(rate);
}

void FetCompressorChannel::computeCoefficients()
{
    const RatioSetting setting = kRatios[ratio >= 0 && ratio <= 4 ? ratio : 0];
    detectorOffset = setting.offset;
    detectorScale = setting.scale;

    // Release: 50 kΩ to 4.95 MΩ on an exponential pot, in parallel with
    // 270 kΩ for what the pot leaves out.
    const float r = (std::pow(30.0f, releasePosition) - 1.0f) * 168965.52f + 50000.0f;
    const float releaseOhms = (5000000.0f - r) * 270000.0f / ((5000000.0f - r) + 270000.0f) + r;
    // Attack: 0 to 24.5 kΩ, the rest of the 24.75 kΩ pot across 470 Ω.
    const float a = (std::pow(30.0f, attackPosition) - 1.0f) * 844.8276f;
    const float series = kSeriesResistance[revision >= 0 && revision <= 2 ? revision : 1];
    const float attackOhms = (24750.0f - a) * 470.0f / ((24750.0f - a) + 470.0f) + (a + series);
    const float capacitor = ratio == 4 ? 1.65e-7f : 2.2e-7f;  // farads
    const float cfs = capacitor * sampleRate;
    attackCoefficient = 1.0 / double(attackOhms * cfs);
    releaseCoefficient = 1.0 / double(cfs * releaseOhms);

    dsp::HarmonicStage& h = harmonics[0];
    switch (revision) {
    case 0:
        h.setMode(1);
        h.postFilter1.setHighPass(35.0f);
        h.preFilter.setLowShelf(46.0f, 1.6f);
        h.postFilter2.setHighShelf(dsp::prewarpedPiHz(28274.334f, sampleRate), 0.6f);
        h.outputScale = 3.0f;
        break;
    case 2:
        h.setMode(1);
        h.postFilter1.setHighPass(9.23f);
        h.preFilter.setLowPassMatched(20000.0f);
        h.postFilter2.setHighShelf(dsp::prewarpedPiHz(9424.778f, sampleRate), 1.23f);
        h.outputScale = 1.0f;
        break;
    default:
        h.setMode(0);
        h.setPolynomial(0.2f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        h.postFilter1.setHighPass(9.23f);
        h.preFilter.setHighPass(9.23f);
        h.postFilter2.setLowPassMatched(17000.0f);
        h.outputScale = 0.7f;
        break;
    }
    harmonics[1].copySettingsFrom(h);
}

void FetCompressorChannel::updateDetectorFilters()
{
    dsp::OnePoleFilter& f = detectorFilter[0];
    f.setLowShelf(90.0f, std::pow(10.0f, -lfSensitivity / 20.0f));
    detectorFilter[1].copyDesignFrom(f);
}

void FetCompressorChannel::reset()
{
    envelope = 0.0;
    detectorFilter[0].reset();
    detectorFilter[1].reset();
    harmonics[0].reset();
    harmonics[1].reset();
}

void FetCompressorChannel::process(float* const* out, const float* const* in, float* gains)
{
    const int32_t n = channelCount;
    alignas(16) float inputGains[dsp::kBlockSize];
    inputGain.ramp(inputGains);
    for (int32_t c = 0; c < n; ++c)
        detectorFilter[c].process(work_[c], in[c]);

    const double attack = attackCoefficient;
    const double release = releaseCoefficient;
    double e = envelope;
    float b = inputGains[0];
    float g = b;
    float element = 1.0f;  // g / b
    for (int i = 0; i < dsp::kBlockSize; ++i) {
        b = inputGains[i];
        const float ef = float(e);
        element = ef > 0.0f ? 1.0f / (100.0f * ef * ef + 1.0f) : 1.0f;
        g = ef > 0.0f ? b / (100.0f * ef * ef + 1.0f) : b;
        if (gains != nullptr)
            gains[i] = g;
        // The detector listens after the gain element: feedback.
        float level;
        if (n == 1) {
            level = (std::fabs(g * work_[0][i]) + detectorOffset) * detectorScale;
        } else {
            level = ((std::fabs(g * work_[0][i]) + std::fabs(g * work_[1][i])) * 0.5f + detectorOffset)
                    * detectorScale;
        }
        for (int32_t c = 0; c < n; ++c)
            out[c][i] = g * in[c][i];
        const double l = level;
        if (l > e)
            e = e + (l - e) * attack - e * release;
        else
            e = e - e * release;
    }
    envelope = e;

    // A muted input (b = 0) would make g/b 0/0: the element's own factor is
    // the same quotient.
    const float k = sampleRate <= 48000.0f ? 0.02f : 0.01f;
    const float factor = b != 0.0f ? g / b : element;
    gainReduction += (factor - gainReduction) * k;

    alignas(16) float o[dsp::kBlockSize];
    outputGain.ramp(o);
    for (int32_t c = 0; c < n; ++c) {
        dsp::blockMultiply(out[c], o);
        harmonics[c].processBlock(out[c], work_[c]);
    }
}

float FetCompressorChannel::takeGainReductionDb()
{
    const float db = 20.0f * std::log10(gainReduction);
    gainReduction += (1.0f - gainReduction) * 0.04f;
    return db;
}

float FetCompressorChannel::takeHarmonicsLevelDb()
{
    float level = harmonics[0].decayLevel();
    if (channelCount == 2)
        level = std::max(level, harmonics[1].decayLevel());
    return 7.0f * std::log10(level);  // −∞ for 0
}
