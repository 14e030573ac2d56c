// The hall reverb (TA_REVHALL, 127): two cross-coupled halves of a delay
// network (a figure-eight tank), each fed by its own diffused input through
// two spread lines, with a two-band decay shelf, a damping low-pass, a slowly
// swept allpass per half, and early and late output taps balanced by Shape.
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

class HallReverbEngine : public TableEngine<kHallReverbParams, kHallReverbParamCount>
{
public:
    static constexpr int32_t kEffectId = 127;
    static constexpr int32_t kReverbGroup = 4;
    // Bytes of delay memory, added to the memory figure.
    static constexpr int32_t kDelayMemoryBytes = 3932160;
    // The longest the spread lines are set to, in samples.
    static constexpr int32_t kLongestSpread = 65530;

    enum Row : int32_t {
        kTime, kSize, kDiffusion, kShape, kHigh, kWet, kSpread, kPredelay, kFbLeft, kFbRight,
        kDamping, kSpin, kWander, kLow, kLowFreq, kHighFreq, kLowCut, kDry, kPredelaySync,
        kPredelayBpm, kMixOffset,
    };

    // The factory builds it in mix mode 1 (balance and level).
    explicit HallReverbEngine(int32_t mixMode = 1);

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void setTempo(float beatsPerMinute) override;
    // Performs a rebuild that has come due (once; process would otherwise).
    void idle() override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;

    // All delay lengths, output taps and tap gains from Size, Spread and Shape.
    void updateDelays();
    // The decay length L, the second decay gain g2, the spread gain B, then
    // the filters.
    void updateDecay();
    // Damping low-pass and the two-band decay shelf.
    void updateFilters();
    void updatePredelay();
    // One block of a predelay comb while its read position fades.
    void fadedPredelay(dsp::DelayLine& line, float* out, const float* in);
    void updateModulation();
    void updateLowCut();

    const ReverbFrame& frame() const { return frame_; }
    float decayLength() const { return decayLength_; }
    float secondDecayGain() const { return g2_; }
    float earlyWeight() const { return early_; }
    float lateWeight() const { return late_; }
    int32_t shapeRow() const { return shapeRow_; }
    int32_t modulationDepth() const { return modDepth_; }
    // Current delays in samples, by element name.
    int32_t spreadLeftBDelay() const { return spreadLeftB_.delay(); }
    int32_t tankRightDelay2Delay() const { return tankRightDelay2_.delay(); }
    int32_t tankRightDelay3Delay() const { return tankRightDelay3_.delay(); }
    int32_t predelayLeftDelay() const { return predelayLeft_.delay(); }
    // Rebuilds performed (by process or idle) since construction.
    int32_t rebuildCount() const { return rebuilds_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    void rebuild();
    void runNetwork(const dsp::SignalBuffer* in, dsp::SignalBuffer* out);
    void setDiffusion();

    ReverbFrame frame_;
    dsp::DelayLine predelayLeft_{ReverbFrame::kPredelayCapacity};
    dsp::DelayLine predelayRight_{ReverbFrame::kPredelayCapacity};
    dsp::DelayLine diffuser1_{16384}, diffuser2_{16384}, diffuser3_{16384}, diffuser4_{16384};
    dsp::DelayLine spreadLeftA_{65536}, spreadLeftB_{65536}, spreadRightA_{65536}, spreadRightB_{65536};
    dsp::DelayLine tankLeftAllpass_{16384};
    dsp::DelayLine tankLeftDelay1_{32768};
    dsp::ModulatedDelayLine tankLeftModAllpass_{16384};
    dsp::DelayLine tankLeftDelay2_{65536};
    dsp::DelayLine tankLeftDecayAllpass_{16384};
    dsp::DelayLine tankLeftDelay3_{32768};
    dsp::DelayLine tankRightAllpass_{16384};
    dsp::DelayLine tankRightDelay1_{32768};
    dsp::ModulatedDelayLine tankRightModAllpass_{32768};
    dsp::DelayLine tankRightDelay2_{65536};
    dsp::DelayLine tankRightDecayAllpass_{16384};
    dsp::DelayLine tankRightDelay3_{32768};
    dsp::OnePoleFilter dampingLeft_, dampingRight_;
    dsp::Biquad shelfLeft_, shelfRight_;
    dsp::OnePoleFilter lowCutLeft_, lowCutRight_;
    dsp::SignalBuffer crossFeed_;  // X: kept from one block to the next
    // The output taps (samples behind) that Size and Spread set.
    struct Taps
    {
        int32_t c15, c4, c4c279, c160, c160c433, c42, c42c432, c431, c91, c192;
        int32_t c25, c25c183, c25c183c175, c61, c61c237, c356, c356c398, c166, c166c374, c126, c265;
        int32_t s2400, s880, s4496;
    } taps_{};

    // Plain settings (positions 0..1 where named _n in the description).
    float timeN_ = 1.0f;
    float sizeN_ = 0.5f;
    float diffusionN_ = 0.7f;
    float spreadN_ = 0.5f;
    float shapeN_ = 0.5f;
    float dampingHz_ = 18000.0f;
    float spinN_ = 0.2f;
    float wander_ = 0.2f;  // W = 0.15 + 0.85·Wander
    float lowN_ = 0.5f;
    float lowFreq_ = 200.0f;
    float highN_ = 0.5f;
    float highFreq_ = 5000.0f;
    float lowCutHz_ = 20.0f;
    // Derived.
    float decayLength_ = 0.0f;  // L
    float g2_ = 0.0f;
    float spreadGain_ = 1.0f;   // B
    float early_ = 1.0f;        // e
    float late_ = 1.0f;         // d
    int32_t shapeRow_ = 63;
    int32_t modDepth_ = 0;
    // The tank holds nothing but silence since reset: no denormal guard
    // noise is added until signal arrives, so silence stays exact zeros.
    bool energised_ = false;
    // A new predelay is faded to over kPredelayFadeBlocks blocks, from the
    // old read position to the new one, once the engine plays: jumping
    // there would click in the reverb's input.
    static constexpr int32_t kPredelayFadeBlocks = 32;  // 11.6 ms at 44.1 kHz
    bool played_ = false;
    int32_t predelayFrom_ = 0;   // samples: the read position fading out
    int32_t predelayFade_ = 0;   // blocks of the fade still to run
    int32_t rebuilds_ = 0;
};
