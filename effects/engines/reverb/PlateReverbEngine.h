// The plate reverb (TA_REVPLATE, 125): a mono-summed, predelayed and
// high-passed input through four allpass diffusers into two cross-fed tanks
// (a figure eight), each a swept allpass, a delay, a damping low-pass, an
// allpass and a second delay, with a two-band decay shelf at its end; seven
// taps per side read the tank elements. Lengths are fractions of a 29800 Hz
// reference, scaled by Size.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/dsp/DelayLine.h"
#include "effects/core/params/ReverbParams.h"
#include "effects/dsp/ModulatedDelayLine.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/engines/reverb/ReverbFrame.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/engines/TableEngine.h"

class PlateReverbEngine : public TableEngine<kPlateReverbParams, kPlateReverbParamCount>
{
public:
    static constexpr int32_t kEffectId = 125;
    static constexpr int32_t kReverbGroup = 4;
    static constexpr int32_t kDelayMemoryBytes = 1703936;

    enum Row : int32_t {
        kTime, kSize, kDiffusion, kShape, kHigh, kWet, kLow, kLowFreq, kHighFreq, kMotion, kRtHC, kDry,
        kPredelay, kRegen, kPredelaySync, kPredelayBpm, kMixOffset,
    };

    // The factory builds it in mix mode 1 (balance and level); engines that
    // embed a plate use mode 0 (wet and dry independent).
    explicit PlateReverbEngine(int32_t mixMode = 1);

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void setTempo(float beatsPerMinute) override;
    void idle() override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;

    // Tank and diffuser lengths and the output taps from Size and the rate.
    void updateDelays();
    // Tank gain g, the shelf gains, the shelves, the input high-pass and the
    // damping low-pass.
    void updateDecay();
    void updateDiffusion();
    void updateModulation();
    void updatePredelay();
    // Mode 1: wet and dry levels again from balance, offset and level.
    void updateMix();

    const ReverbFrame& frame() const { return frame_; }
    float size() const { return size_; }
    float tankGain() const { return g_; }
    float lowGain() const { return gLow_; }
    float highGain() const { return gHigh_; }
    const dsp::Biquad& shelf() const { return shelfA_; }
    const dsp::OnePoleFilter& damping() const { return dampingA_; }
    int32_t tankADelay1() const { return tankADelay1_.delay(); }
    int32_t predelayDelay() const { return predelay_.delay(); }
    float modulationDepthA() const { return tankAModAllpass_.depth / 65536.0f; }
    float modulationDepthB() const { return tankBModAllpass_.depth / 65536.0f; }
    int32_t rebuildCount() const { return rebuilds_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    void rebuild();
    void runNetwork(const float* u, float* left, float* right);

    ReverbFrame frame_;
    dsp::DelayLine predelay_{ReverbFrame::kPredelayCapacity};
    dsp::DelayLine diffuser1_{16384}, diffuser2_{16384}, diffuser3_{16384}, diffuser4_{16384};
    dsp::ModulatedDelayLine tankAModAllpass_{16384};
    dsp::DelayLine tankADelay1_{32768};
    dsp::DelayLine tankAAllpass_{32768};
    dsp::DelayLine tankADelay2_{32768};
    dsp::ModulatedDelayLine tankBModAllpass_{16384};
    dsp::DelayLine tankBDelay1_{32768};
    dsp::DelayLine tankBAllpass_{32768};
    dsp::DelayLine tankBDelay2_{32768};
    dsp::OnePoleFilter inputHighPass_;
    dsp::OnePoleFilter dampingA_, dampingB_;
    dsp::Biquad shelfA_, shelfB_;
    dsp::SignalBuffer crossA_, crossB_;  // the tanks' ends, kept for the next block
    int32_t tapsLeft_[7] = {};
    int32_t tapsRight_[7] = {};

    float timeSeconds_ = 1.5f;
    float sizeN_ = 0.5714286f;  // size 0.8
    float size_ = 0.8f;         // 0.36 … 1.13
    float diffusionN_ = 0.5f;
    float shapeTarget_ = 0.5f;
    float shapeSmoothed_ = 0.5f;
    float motionN_ = 0.5f;
    float low_ = 0.9f;            // times the decay time below lowFreq_
    float lowFreq_ = 200.0f;      // Hz
    float high_ = 0.4f;           // times the decay time above highFreq_
    float highFreq_ = 5000.0f;    // Hz
    float rtHcHz_ = 18000.0f;
    float g_ = 0.0f;
    float gLow_ = 1.0f;
    float gHigh_ = 1.0f;
    int32_t rebuilds_ = 0;
};
