// The broadband 2:1 compander encoder used as an effect (296): pre-emphasis,
// a feedback compressor whose output level moves half as many dB as its
// input, a dry/wet blend and an output level; a PPM meter on channel 0.
#pragma once

#include <cstdint>

#include "effects/core/params/NoiseReductionParams.h"
#include "effects/dsp/LevelMeter.h"
#include "effects/engines/noise/RmsCompander.h"
#include "effects/engines/TableEngine.h"

class CompanderNoiseReductionEngine : public TableEngine<kCompanderNoiseReductionParams, kCompanderNoiseReductionParamCount>
{
public:
    static constexpr int32_t kEffectId = 296;
    enum Row : int32_t {
        kDry = 0,
        kWet = 1,
        kCompression = 2,
        kLevel = 3,
    };

    CompanderNoiseReductionEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    // While inactive only the meter falls; the output buffers are left as
    // they are (a rack passes an inactive slot by without calling this).
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                 int32_t sidechainChannels) override;
    // The meter in dB: 20·log10 of its value, −10000 below 1e-4. Any kind.
    float getMeterValue(int32_t kind, const void* data, int32_t count) override;
    void decayMeters(int32_t elapsedMs) override;

    const noise::RmsCompander& compander(int32_t channel) const { return compander_[channel & 1]; }
    float meterValue() const { return meter_.value; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    noise::RmsCompander compander_[2];
    dsp::LevelMeter meter_;
    float dryTarget_ = 0.5f, dry_ = 0.5f;
    float wetTarget_ = 0.5f, wet_ = 0.5f;
    float levelTarget_ = 1.0f, level_ = 1.0f;
    float drive_ = 1.0f;       // into the compander, linear
    float outputGain_ = 1.0f;  // after it, linear
    int32_t inputChannels_ = 1;
    int32_t outputChannels_ = 1;
};

EffectEngine* createCompanderNoiseReductionEngine();
