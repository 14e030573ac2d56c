// The polyphonic octave generator (TA_POG2, 318): 64 narrow bands, each
// measured for its frequency by zero crossings and moved to two octaves
// below, one below, one above and two above by single-sideband shifting, with
// a slow onset, LFO detuning and a resonant output low-pass.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/dsp/DelayLine.h"
#include "effects/core/params/ModulationParams.h"
#include "effects/dsp/Lfo.h"
#include "effects/engines/TableEngine.h"

// One channel of the generator.
class PolyOctaveCore
{
public:
    static constexpr int32_t kBands = 64;
    static constexpr int32_t kVoices = 4;
    static constexpr float kRatios[kVoices] = {0.25f, 0.5f, 2.0f, 4.0f};

    PolyOctaveCore();
    PolyOctaveCore(const PolyOctaveCore&) = delete;
    PolyOctaveCore& operator=(const PolyOctaveCore&) = delete;

    // Bands, all-passes, period bounds, measured frequencies, LFOs, envelope
    // coefficients and the alignment delays; nothing when the rate is within
    // 0.001 Hz of the current one.
    void setSampleRate(float rate);
    void reset();
    void process(float* out, const float* in);

    void setDryTarget(float gain) { dry_.target = gain; }
    void setVoiceTarget(int32_t k, float gain) { voice_[k].target = gain; }
    // Seconds; 0 for none.
    void setAttack(float seconds);
    void setDetune(float position);
    void setDryIntoAttack(bool on) { dryIntoAttack_ = on; }

    // The delay of every path (samples): each band's read delay plus its
    // band-pass group delay at its centre, and the dry path.
    int32_t latency() const { return latency_; }
    float centre(int32_t band) const { return centre_[band]; }
    int32_t readDelay(int32_t band) const { return readDelay_[band]; }
    float measured(int32_t band) const { return measured_[band]; }
    float smoothed(int32_t band) const { return smoothed_[band]; }
    float attackStep() const { return attackStep_; }
    float compensation() const { return compensation_; }
    float detuneDepth() const { return detuneDepth_; }
    float lfoRate(int32_t k) const { return lfo_[k].rate; }

private:
    struct Gain
    {
        float target = 0.0f;
        float value = 0.0f;
        void step();
    };
    struct Phasor
    {
        double c = 1.0;
        double s = 0.0;
        int32_t counter = 0;
    };

    float sampleRate_ = 0.0f;
    float centre_[kBands] = {};
    float damping_[kBands] = {};
    float tableDelay_[kBands] = {};  // samples at 44.1 kHz, by row
    dsp::Biquad bandPass_[kBands][2];
    float allpass_[kBands] = {};     // (2·rate − ω)/(2·rate + ω)
    float allpassX_[kBands] = {};
    float allpassY_[kBands] = {};
    int32_t readDelay_[kBands] = {};
    int32_t minPeriod_[kBands] = {};
    int32_t maxPeriod_[kBands] = {};
    float measured_[kBands] = {};  // E
    float smoothed_[kBands] = {};  // F
    int32_t crossingCounter_[kBands] = {};
    float previous_[kBands] = {};
    float level_[kBands] = {};  // A
    float onset_[kBands] = {};  // B
    Phasor phasor_[kBands][kVoices];
    dsp::DelayLine line_{16384};
    int32_t latency_ = 0;
    Gain voice_[kVoices];
    Gain dry_;
    dsp::Lfo lfo_[kVoices];
    float detuneDepth_ = 0.0f;
    float attackSeconds_ = 0.001f;
    float attackStep_ = 1.0f;
    float compensation_ = 1.0f;
    bool dryIntoAttack_ = false;
    float envelopeAttack_ = 0.0f;
    float envelopeRelease_ = 0.0f;
};

class PolyOctaveEngine : public TableEngine<kPolyOctaveParams, kPolyOctaveParamCount>
{
public:
    static constexpr int32_t kEffectId = 318;
    enum Row : int32_t {
        kDry = 0,
        kVoiceFirst = 1,  // 1..4: −2, −1, +1, +2 octaves
        kAttack = 5,
        kCutoff = 6,
        kQ = 7,
        kDetune = 8,
        kDryIntoAttack = 9,
    };

    PolyOctaveEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    // The latency is the aligned delay of every band and the dry path.
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;

    const PolyOctaveCore& core(int32_t channel) const { return cores_[channel]; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    void updateOutputFilter();

    PolyOctaveCore cores_[2];
    int32_t channels_ = 2;
    float sampleRate_ = 44100.0f;
    dsp::Biquad output_[2];
    float cutoff_ = 5000.0f;  // Hz
    float damping_ = 1.0f;
};
