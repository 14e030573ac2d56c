// The bass speaker cabinets (TA_BASS8X10 282, TA_BASS1x15 284): a few short
// delayed taps for the box, then two cascades of four fixed sections for the
// speaker's roll-offs and resonances, and a fixed output gain.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "effects/core/params/AmpParams.h"
#include "effects/dsp/SimdBiquadCascade.h"
#include "effects/engines/amp/TappedDelayLine.h"
#include "effects/engines/TableEngine.h"

class BassCabinetEngine : public TableEngine<kBassCabinetParams, kBassCabinetParamCount>
{
public:
    static constexpr int32_t kTapCount = 6;
    static constexpr float kOutputGain = 1.5f;

    // The fixed values that tell the two cabinets apart.
    struct Model
    {
        int32_t effectId;
        float tapSeconds[kTapCount];
        float highPass1Hz;        // cascade A, section 1
        float highPass2Hz;        // cascade A, section 2 (Zpos off)
        float zposDamping;        // section 2's damping with Zpos on (124 Hz)
        float peakHz[4];          // cascade B, sections 1–4 (W(x) for 2–4; 0: pass-through)
        float peakDb[4];
        float peakQ[4];
        bool peakWarped[4];
    };
    static const Model k8x10;
    static const Model k1x15;

    explicit BassCabinetEngine(const Model& model);

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;

    const amp::TappedDelayLine& taps(int32_t channel) const { return *channels_[size_t(channel)].taps; }
    // The designed section k (0–3) of cascade A or B, as last loaded.
    dsp::BiquadCoefficients sectionA(int32_t k) const { return sectionsA_[size_t(k)]; }
    dsp::BiquadCoefficients sectionB(int32_t k) const { return sectionsB_[size_t(k)]; }
    int32_t channels() const { return channelCount_; }
    // Where the impulse response of the designed path peaks: the two
    // cascades' six samples of lanes plus the low-pass's own delay.
    int32_t latency() const { return latency_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    struct alignas(16) Channel
    {
        dsp::SimdBiquadCascade cascadeA;
        dsp::SimdBiquadCascade cascadeB;
        std::unique_ptr<amp::TappedDelayLine> taps;
    };
    void design();
    // The pre-warped frequency r·tan(x/r)/π of an angular frequency x.
    float warped(float x) const;

    const Model& model_;
    std::array<Channel, 2> channels_;
    std::array<dsp::BiquadCoefficients, 4> sectionsA_{};
    std::array<dsp::BiquadCoefficients, 4> sectionsB_{};
    float sampleRate_ = 44100.0f;
    int32_t channelCount_ = 1;
    bool xpos_ = false;
    bool zpos_ = false;
    bool tweeter_ = false;
    int32_t latency_ = 0;
    // Scratch copies for finding the latency of a new design.
    dsp::SimdBiquadCascade probeA_;
    dsp::SimdBiquadCascade probeB_;
};

EffectEngine* createBassCabinetEngine(int32_t effectId);
