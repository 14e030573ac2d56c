// The sample player (TA_SAMPLE_PLAYER, 326): a level trigger with hysteresis
// on its input starts a voice (a sine, a band-limited square, white noise or
// a loaded sample) shaped by an ADSR envelope and mixed with the dry input.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "effects/core/params/SamplePlayerParams.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/Resampler.h"
#include "effects/engines/sample/ShapedEnvelope.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/engines/TableEngine.h"

class SamplePlayerEngine : public TableEngine<kSamplePlayerParams, kSamplePlayerParamCount>
{
public:
    static constexpr int32_t kEffectId = 326;
    enum Row : int32_t {
        kWaveform = 0,
        kMidiNote = 1,
        kDetune = 2,
        kMode = 3,
        kRandom = 4,
        kNoteOnThreshold = 5,
        kPolarity = 6,
        kAttack = 7,
        kDecay = 8,
        kSustain = 9,
        kRelease = 10,
        kSampleLevel = 11,
        kMix = 12,
        kNoteOffThreshold = 13,
    };

    enum Waveform : int32_t { kSine = 0, kSquare = 1, kNoise = 2, kSample = 3 };
    enum Mode : int32_t { kFreeRunning = 0, kGated = 1, kOneShot = 2 };
    // The longest sample a preset may carry: 10 minutes at 192 kHz.
    static constexpr int32_t kMaxSampleFrames = 10 * 60 * 192000;
    // The longest coded stream the player takes over from the audio thread:
    // 2^20 frames of two channels (23.8 s at 44.1 kHz).
    static constexpr int32_t kStagingFrames = 1 << 20;
    // Sample frames per output sample at most (a 192 kHz sample at 6 kHz).
    static constexpr float kMaxRatio = 32.0f;

    SamplePlayerEngine();
    ~SamplePlayerEngine() override;

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    // Kind 0: a coded sample (count words; fewer than 1 unloads); kind 1:
    // loop start and end frames (count pairs). A stream is decoded by idle()
    // and taken over by the next block; loop points outside the sample are
    // refused.
    void setData(int32_t kind, const void* data, int32_t count) override;
    // Logs refusals and decodes a stream handed over by setData (control
    // thread); frees the sample that a load replaced.
    void idle() override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;

    void updatePitch();
    void updateEnvelope();
    void noteOn();
    void noteOff();

    float frequency() const { return frequency_; }
    int32_t harmonicCount() const { return harmonics_; }
    float squareGain() const { return squareGain_; }
    int32_t waveform() const { return waveform_; }
    bool gate() const { return gate_; }
    float follower() const { return follower_; }
    const ShapedEnvelope& envelope() const { return envelope_; }
    float releaseSeconds() const { return releaseSeconds_; }
    int32_t frames() const { return frames_; }
    int32_t loopStart() const { return loopStart_; }
    int32_t loopEnd() const { return loopEnd_; }
    int32_t position() const { return position_; }
    float sampleRatio() const { return resampler_[0].ratio; }
    // Loads still waiting for idle() or for the next block.
    bool loadPending() const;

private:
    void applyParameter(int32_t index, float value, float position) override;

    struct Sample
    {
        std::unique_ptr<float[]> left;
        std::unique_ptr<float[]> right;
        int32_t frames = 0;
        float rate = 44100.0f;
        uint32_t generation = 0;
    };
    enum Staging : int32_t { kStagingFree = 0, kStagingFilled = 1, kStagingDecoding = 2, kStagingWriting = 3 };
    enum Refusal : int32_t { kBadStream, kTooLong, kBusy, kBadLoop, kRefusalKinds };

    void adoptIncoming();
    void applyLoop(uint32_t start, uint32_t end);
    void updateRatios();
    // m frames of one side from the position on; answers the position after them.
    int32_t takeFrames(const float* source, float* work, int32_t m, int32_t position, bool& ended) const;
    void renderOscillator(float* w);

    float sampleRate_ = 44100.0f;
    float controlRate_ = 2756.25f;
    int32_t inputChannels_ = 2;
    int32_t outputChannels_ = 2;

    int32_t waveform_ = kSine;
    int32_t mode_ = kFreeRunning;
    int32_t pitchNote_ = 60;
    float detune_ = 0.0f;  // semitones
    float frequency_ = 523.25f;
    double phase_ = 0.0;   // cycles
    int32_t harmonics_ = 1;
    float squareGain_ = 0.4f;
    dsp::OnePoleFilter integrator_;

    // The playing sample (audio thread) and the hand-over to and from idle().
    std::unique_ptr<Sample> current_;
    std::atomic<Sample*> incoming_{nullptr};
    std::atomic<Sample*> retired_{nullptr};
    std::unique_ptr<uint32_t[]> staging_;
    int32_t stagingCapacity_ = 0;  // words
    int32_t stagingWords_ = 0;
    uint32_t stagingGeneration_ = 0;
    std::atomic<int32_t> stagingState_{kStagingFree};
    std::atomic<uint32_t> generation_{0};  // of the latest kind-0 call
    std::atomic<int32_t> refusals_[kRefusalKinds] = {};
    bool loopPending_ = false;
    uint32_t pendingLoop_[2] = {};
    const float* left_ = nullptr;
    const float* right_ = nullptr;
    int32_t frames_ = 0;
    int32_t loopStart_ = 0;
    int32_t loopEnd_ = 0;
    int32_t position_ = 0;
    float sampleRateOfData_ = 44100.0f;
    dsp::Resampler resampler_[2];
    float work_[2][4 + 16 * 32 + 4] = {};

    int32_t randomStart_ = 0;
    float onThreshold_ = 0.5f;
    float offThreshold_ = 0.25f;
    float polarity_ = 1.0f;
    float follower_ = 0.0f;
    bool gate_ = false;
    float attackCoefficient_ = 0.0f;
    float releaseCoefficient_ = 0.0f;

    ShapedEnvelope envelope_;
    float attackSeconds_ = 0.001f;
    float decaySeconds_ = 0.1f;
    float sustain_ = -0.1f;  // −9.6 dB
    float releaseSeconds_ = 0.5f;

    dsp::SmoothedGain level_;
    dsp::SmoothedGain mix_;
    float lastGain_ = 0.0f;
};
