// The de-esser (effect 283): a mono detector through a side-chain filter
// (high-pass or band-pass), a hard-knee 5:1 gain law, and the gain applied to
// the whole signal (wideband) or only above a split filter (split-band). A
// listen switch outputs the filtered detector signal instead.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/engines/dynamics/DeEsserGainComputer.h"
#include "effects/core/params/DynamicsParams.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/engines/TableEngine.h"

class DeEsserEngine : public TableEngine<kDeEsserParams, kDeEsserParamCount>
{
public:
    static constexpr int32_t kEffectId = 283;
    enum Row : int32_t {
        kMode = 0,
        kThreshold = 1,
        kFrequency = 2,
        kSidechain = 3,
        kSolo = 4,
    };

    DeEsserEngine();

    // The de-esser's own detector values on a new gain computer: threshold
    // 0.8, slope 0.2 (5:1), attack 0.001 s, release 0.15 s, neither with a
    // control.
    static void setUpDetector(DeEsserGainComputer& computer);

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    // The side chain is ignored: the detector is always the main input.
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                 int32_t sidechainChannels) override;
    // The gain computer's curve: 120 pairs into out (240 floats).
    void getDisplayData(int32_t reserved, int32_t kind, void* out) override;
    // 20·log10 of the gain computer's meter, or −1000 below 1e-5.
    float getMeterValue(int32_t kind, const void* data, int32_t count) override;

    // The side-chain filter after a frequency or type change: high-pass
    // (damping 1.2) or band-pass (damping 0.8) at the frequency; the split
    // filters: a critically damped high-pass with its double pole at
    // 1.75924·f rad/s.
    void designFilters();

    const DeEsserGainComputer& gainComputer() const { return gainComputer_; }
    const dsp::Biquad& sidechainFilter() const { return sidechainFilter_; }
    const dsp::Biquad& splitFilter(int32_t channel) const { return splitFilter_[channel]; }

    // The analog frequency (Hz) whose bilinear transform lands on
    // `frequency` at `sampleRate`, the frequency first limited to 0.45 of the
    // rate.
    static float prewarped(float frequency, float sampleRate);

private:
    void applyParameter(int32_t index, float value, float position) override;

    dsp::SignalBuffer detector_;  // the detector block, then the gain block
    dsp::SignalBuffer split_;
    int32_t channels_ = 1;
    float sampleRate_ = 44100.0f;
    dsp::Biquad sidechainFilter_;
    dsp::Biquad splitFilter_[2];
    DeEsserGainComputer gainComputer_;
    int32_t splitMode_ = 0;   // 0 wideband, 1 split-band
    int32_t filterType_ = 0;  // 0 high-pass, 1 band-pass side-chain filter
    int32_t listen_ = 0;
    float frequency_ = 3000.0f;  // Hz
};
