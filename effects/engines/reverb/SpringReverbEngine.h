// The spring reverb (TA_REVSPRING, 129): per channel the driven and
// soft-clipped input is predelayed and convolved with one of four spring-tank
// responses, read faster or slower by Tension; a tapped delay adds the tank's
// repeating echoes, an embedded plate (mix mode 0) the long diffuse tail and
// a high shelf the brightness. A new model or tension loads the other
// convolver set and crossfades to it.
#pragma once

#include <cstdint>
#include <memory>

#include "effects/dsp/Biquad.h"
#include "effects/dsp/DelayLine.h"
#include "effects/core/params/ReverbParams.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/engines/reverb/PlateReverbEngine.h"
#include "effects/engines/reverb/ReverbFrame.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/dsp/SoftClipper.h"
#include "effects/dsp/StretchedImpulseConvolver.h"
#include "effects/dsp/TickCounter.h"
#include "effects/engines/amp/TappedDelayLine.h"
#include "effects/engines/TableEngine.h"

class SpringReverbEngine : public TableEngine<kSpringReverbParams, kSpringReverbParamCount>
{
public:
    static constexpr int32_t kEffectId = 129;
    static constexpr int32_t kModels = 4;
    static constexpr int32_t kResponseLength = 12288;  // samples at 44100 Hz
    static constexpr int32_t kConvolverLength = 8192;  // samples
    static constexpr int32_t kLineLength = 131072;     // samples, predelay and echoes
    static constexpr int32_t kLongestTap = 131056;     // samples
    // The delay memory: the lines and convolvers, and twice a plate's figure.
    static constexpr int32_t kMemoryBytes = 3244032 + 2 * (16384 + PlateReverbEngine::kDelayMemoryBytes);

    enum Row : int32_t {
        kModel, kTime, kBoingy, kBright, kMix, kTension, kDrive, kLevel, kDry, kPredelay, kLevelPerc,
        kMixOffset, kPredelaySync, kPredelayBpm,
    };
    // How the dry input joins: at the Dry level, at 1 − mix, or not at all.
    enum DryMode : int32_t { kDryLevel = 0, kDryComplement = 2 };

    // The factory passes dry mode 0.
    explicit SpringReverbEngine(int32_t dryMode = kDryLevel);

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void setTempo(float beatsPerMinute) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;
    // Kind 0: channel 0's input peak since the last read in dB, any other
    // kind channel 1's; −10000 below 1e-4. The read clears it.
    float getMeterValue(int32_t kind, const void* data, int32_t count) override;

    // Echo tap delays and gains from Boingy, the model and the rate, and the
    // plates' settings.
    void updateTaps();
    // The bright shelf and the model 3 colouring filters.
    void updateFilters();
    // The plates' Time and Wet from Time and the model.
    void updatePlateTime();
    // The model's response at the tension into convolver set `target` (0 or
    // 1) of both channels.
    void loadResponse(int32_t target);
    void updatePredelay();

    // The built-in responses (kModels × kResponseLength), null when the
    // resource is missing (then every response is silent).
    static const float* responses();

    int32_t model() const { return model_; }
    float driveTarget() const { return drive_.target; }
    float wetGain() const { return wet_; }
    float levelTarget() const { return level_.target; }
    int32_t modelFadeState() const { return modelFadeState_; }
    float modelFadeGain() const { return modelFadeGain_; }
    int32_t activeSet() const { return activeSet_; }
    const amp::TappedDelayLine& echoes(int32_t c) const { return ch_[c & 1].echoes; }
    const dsp::StretchedImpulseConvolver& convolver(int32_t c, int32_t set) const
    {
        return ch_[c & 1].convolver[set & 1];
    }
    const PlateReverbEngine& plate(int32_t c) const { return *ch_[c & 1].plate; }
    int32_t predelaySamples() const { return ch_[0].predelay.delay(); }
    // Rate, channel count and 20 s countdown (set with the rate, counted
    // again by reset); its click ends every block and never sounds.
    const dsp::TickCounter& tickCounter() const { return ticks_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    struct Channel
    {
        dsp::DelayLine predelay{kLineLength};
        dsp::StretchedImpulseConvolver convolver[2];
        amp::TappedDelayLine echoes{kLineLength};
        dsp::OnePoleFilter coloringLowPass;
        dsp::OnePoleFilter coloringHighPass;
        std::unique_ptr<PlateReverbEngine> plate;
        dsp::Biquad brightShelf;
        float inputPeak = 0.0f;
    };

    void applyRates();

    int32_t dryMode_;
    float sampleRate_ = 0.0f;
    int32_t channels_ = 1;
    int32_t model_ = 0;
    float timeN_ = 0.5f;
    float timeSeconds_ = 3.46f;
    float boingy_ = 0.4f;
    float bright_ = 0.5f;
    float tension_ = 1.0f;
    dsp::SmoothedGain mix_;
    float mixOffset_ = 0.0f;
    dsp::SmoothedGain drive_;
    dsp::SmoothedGain level_;
    dsp::SmoothedGain dry_;
    int32_t modelFadeState_ = 0;
    float modelFadeGain_ = 1.0f;
    int32_t activeSet_ = 0;  // the set that plays ("A")
    float wet_ = 0.0f;       // of the last block
    bool constructed_ = false;
    ReverbFrame frame_{0, 0.0f};  // the predelay rule
    dsp::TickCounter ticks_;
    dsp::SoftClipper clipper_;
    Channel ch_[2];
};

// createEngine's creator for 129 (dry mode 0).
EffectEngine* createSpringReverbEngine();
