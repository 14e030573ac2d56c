// The gated reverb (TA_AMSRMX16NONLIN, 295): a built-in two-channel burst
// response, cut to a Decay-dependent length with a raised-cosine tail, is
// convolved with the mono-summed, predelayed and low-passed input.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "effects/dsp/Convolver.h"
#include "effects/dsp/DelayLine.h"
#include "effects/core/params/ReverbParams.h"
#include "effects/engines/EngineWorkerThread.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/engines/TableEngine.h"

// A Decay change (which the rack applies on the audio thread) only stores
// the position and wakes the engine's own thread, which cuts the response
// into the two work arrays allocated with the engine and installs it in the
// convolver; until then the previous cut keeps playing.
class NonlinearReverbEngine : public TableEngine<kNonlinearReverbParams, kNonlinearReverbParamCount>
{
public:
    static constexpr int32_t kEffectId = 295;
    static constexpr int32_t kReverbGroup = 4;
    static constexpr int32_t kMemoryBytes = 131072;
    static constexpr int32_t kResponseLength = 16384;   // samples per channel
    static constexpr float kResponseRate = 44100.0f;     // Hz
    static constexpr int32_t kPredelayLength = 16384;   // samples
    static constexpr int32_t kShortestPredelay = 16;    // samples
    static constexpr float kWetScale = 0.12f;
    static constexpr int32_t kHighCutCorners = 10;
    static const float kHighCutHz[kHighCutCorners];
    enum Row : int32_t { kDry, kWet, kDecay, kPredelay, kHigh, kLevel };

    NonlinearReverbEngine();
    ~NonlinearReverbEngine() override;

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    // Frees convolution units that finished crossfades retired. Not on the
    // audio thread.
    void idle() override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;

    // The built-in response: left then right, kResponseLength each; null
    // when the resource is missing (the wet path is silent then).
    static const float* response();
    // Cuts one channel of `source` for a normalized Decay into `out`
    // (kResponseLength floats): keeps trunc(16384·a²) samples, a = 0.6·decay
    // + 0.4, and fades the next trunc(16384·a) − that many to 0 with a
    // raised cosine. Answers the length kept.
    static int32_t cutResponse(const float* source, float decayN, float* out);
    // The high-cut corner (Hz) for a plain High value (−9..0).
    static float highCutCorner(float high);

    // Returns once every rebuild asked for so far is installed. Not on the
    // audio thread.
    void waitForRebuild();
    int32_t impulseLength() const { return impulseLength_.load(std::memory_order_acquire); }
    float dryTarget() const { return dry_.target; }
    float wetTarget() const { return wet_.target; }
    float levelTarget() const { return level_.target; }
    int32_t predelaySamples() const { return predelay_.delay(); }
    const dsp::OnePoleFilter& highCut() const { return highCut_; }
    dsp::Convolver& convolver() { return convolver_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    // Under buildMutex_: cut the response for decayN_ and install it, at the
    // next block when `immediate` (nothing sounds through the old one yet, or
    // the rate changed under it), else over the convolver's crossfade.
    void buildImpulse(bool immediate);
    void runRebuilds();
    void updateHighCut();
    void updatePredelay();

    float sampleRate_ = 44100.0f;
    int32_t inputChannels_ = 1;
    int32_t outputChannels_ = 1;
    dsp::Convolver convolver_;
    dsp::DelayLine predelay_ {kPredelayLength};
    dsp::OnePoleFilter highCut_;
    dsp::SmoothedGain dry_;
    dsp::SmoothedGain wet_;
    dsp::SmoothedGain level_;
    std::atomic<float> decayN_ {0.5f};
    float high_ = 0.0f;
    float predelaySeconds_ = 0.0f;
    std::atomic<int32_t> impulseLength_ {0};

    std::mutex buildMutex_;
    std::unique_ptr<float[]> work_[2];  // the cut response, allocated with the engine

    EngineRequests requests_;
    std::unique_ptr<EngineWorkerThread> rebuildThread_;
};

// createEngine's creator for 295.
EffectEngine* createNonlinearReverbEngine();
