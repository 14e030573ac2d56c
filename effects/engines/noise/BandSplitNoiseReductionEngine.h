// The four-band noise-reduction encoder used as an effect (297): a side chain
// of band compressors added to the input and blended with the dry signal;
// "Vocal Mod" keeps only the treble bands, a vocal enhancer.
#pragma once

#include <cstdint>

#include "effects/engines/noise/BandCompressorBank.h"
#include "effects/core/params/NoiseReductionParams.h"
#include "effects/engines/TableEngine.h"

class BandSplitNoiseReductionEngine : public TableEngine<kBandSplitNoiseReductionParams, kBandSplitNoiseReductionParamCount>
{
public:
    static constexpr int32_t kEffectId = 297;
    enum Row : int32_t {
        kDry = 0,
        kVocalMod = 1,
        kCompression = 2,
        kWet = 3,
        kLevel = 4,
    };

    BandSplitNoiseReductionEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                 int32_t sidechainChannels) override;

    const noise::BandCompressorBank& bank(int32_t channel) const { return bank_[channel & 1]; }
    float wetTarget() const { return wetTarget_; }
    float dryTarget() const { return dryTarget_; }
    float drive() const { return drive_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    noise::BandCompressorBank bank_[2];
    float dryTarget_ = 0.5f, dry_ = 0.5f;
    float wetTarget_ = 0.5f, wet_ = 0.5f;
    float levelTarget_ = 1.0f, level_ = 1.0f;
    float drive_ = 1.0f;          // into the side chain, linear
    float sidechainGain_ = 1.0f;  // after it, linear
    int32_t inputChannels_ = 1;
    int32_t outputChannels_ = 1;
};

EffectEngine* createBandSplitNoiseReductionEngine();
