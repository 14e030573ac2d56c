// The part of a voice on one microphone channel: which cell of the pad's
// sample matrix it plays, where it reads, its start envelope, its release and
// loop fades, the short fade that smooths jumps and gain changes, and the
// renderer that writes it into the mic's direct or bleed buffer.
//
// Parts are built in the storage of G2Plug's voice-part pool and live on the
// audio thread only. All frame counts are output frames of the engine rate
// unless a name says otherwise.
#pragma once

#include <cstdint>

#include "sampler/FadeCurve.h"
#include "sampledata/PackedArray.h"
#include "mixer/QueuedVoicePart.h"

class Mic;
class SampleEnvelope;
class SampleView;
struct MatrixCell;
class VoicePart;

// Whoever owns voice parts (the voice): told when a part has ended.
class VoiceOwner
{
public:
    virtual ~VoiceOwner() = default;
    virtual void releasePart(VoicePart* part) = 0;
};

// One node of a pitch ramp: the ratio reached at an elapsed frame.
struct PitchNode
{
    int32_t frame = 0;
    float ratio = 1.0f;
};

class VoicePart : public QueuedVoicePart
{
public:
    static constexpr int32_t kNoRelease = 0x7ffffff;   // releaseAt of a part without release
    static constexpr int kPitchNodes = 8;
    static constexpr int32_t kSnippetFrames = 2048;   // the longest waveform snippet, sample frames

    // A part of `cell` (which may be null), with the values a fresh part has.
    // The part holds the cell's sample and envelope analysis (VoiceHolds)
    // until it is destroyed: a pad that replaces them meanwhile keeps them
    // alive for it.
    explicit VoicePart(const MatrixCell* cell = nullptr);
    ~VoicePart();
    VoicePart(const VoicePart&) = delete;
    VoicePart& operator=(const VoicePart&) = delete;

    // QueuedVoicePart: back to the voice.
    void handBack() override;
    bool render(float* direct, float* bleed, int frames, float rate, float gain, uint64_t changes) override;
    void prefetch(int frames) const override;
    void recheckSteady(uint64_t changes) override;
    // Asks for the first frames the part reads (when it is queued).
    void prefetchStart() const { prefetchChunk(kEarlyFrames, 0); }

    // The combined gain of the release and loop fades at an elapsed frame.
    float gainAt(int32_t frame) const;
    // The length and time constant of the pending loop fade when it starts at
    // frame; false when no loop fade applies. Outputs not given are not written.
    bool loopFadePlan(int32_t frame, int32_t* length, int32_t* decay) const;
    // Moves the part forwards (frames >= 0; its start fades in again over
    // fadeTime seconds) or backwards (frames < 0). A negative fadeTime keeps
    // the stored one.
    void advance(int32_t frames, float fadeTime);
    // Plans the fade that ends the part: it begins start frames from now and
    // lasts length frames with time constant decay; a negative start begins
    // it when the part reaches its loop start.
    void planRelease(int32_t start, int32_t length, int32_t decay);
    // The part's length in output frames at its rate.
    int32_t resampledLength() const;
    bool isFinished() const { return finished != 0; }
    // count values of the waveform over span output frames from the current
    // position, times the part gain, mean removed; false without a sample or
    // for a span beyond kSnippetFrames sample frames.
    bool waveformSnippet(float* values, int count, float span) const;

    // Derived values.
    float currentRate() const { return playbackRate(pitch, inversePitch); }
    int32_t loopStartFrame() const;     // output frame at which the loop start is reached
    int32_t loopEnd() const;            // sample frame
    int32_t loopLength() const;         // sample frames
    bool loopRegionValid() const;
    // The level of the start envelope at an elapsed frame.
    float envelopeAt(int32_t frame) const;
    // The pitch-node ratio at an elapsed frame (1 without nodes).
    float nodeRatioAt(int32_t frame) const;
    bool pitchNodesActive() const { return pitchNodes[0].frame > 0 || (pitchNodes[0].frame == 0 && pitchNodes[1].frame > 0); }

    // What every chunk reads, together at the front (after the read
    // position, the elapsed frames and the steady stretch of the base): a
    // block of many parts then touches few cache lines of each (the pool
    // aligns parts to lines).
    const float* plainFrames = nullptr;   // the sample's float frames; null for packed storage
    const int16_t* plainInts = nullptr;   // or its 16-bit integers read in place (x / 32768)
    int32_t cellFrames = 0;
    int32_t holdFrames = 0;
    int32_t attackFrames = 0;
    int32_t decayFrames = 0;
    int32_t releaseAt = kNoRelease;
    int32_t releaseLength = 0;
    float fraction = 0.0f;
    float fadeLevel = 1.0f;
    float levelFactor = 1.0f;
    float sustainLevel = 1.0f;
    float pitch = 1.0f;
    float inversePitch = 1.0f;
    uint8_t isBleed = 0;
    uint8_t finished = 0;
    uint8_t looping = 0;
    PitchNode pitchNodes[kPitchNodes] = {};

    VoicePart* next = nullptr;          // the voice's list of parts
    VoiceOwner* owner = nullptr;
    Mic* queuedAt = nullptr;            // the mic whose queue walk it was handed to
    int32_t micIndex = 0;
    int32_t side = 0;                   // 0 or 1: the side of a linked stereo pair
    const MatrixCell* cell = nullptr;
    // What the part plays, taken from the cell when it starts (the cell may be
    // rebuilt while the part sounds; what the part holds stays until it ends).
    // Its float frames are plainFrames above.
    const SampleView* sample = nullptr;
    const SampleEnvelope* envelope = nullptr;   // the cell's envelope analysis, or null
    int32_t cellStart = 0;              // loop region, sample frames
    int32_t cellEnd = -1;
    uint8_t reversed = 0;

    float envelopeStart = 0.0f;
    int32_t offsetFrames = 0;
    int32_t fadeTarget = -1;
    int32_t decayTime = 0;
    float fadeStep = 0.0f;              // per frame, while a short fade runs
    float fadeTime = 0.003f;            // seconds
    float rate = 1.0f;
    DecodePos decoderPosition;
    uint8_t loopFadePending = 0;
    int32_t loopFadeLength = 0;
    int32_t loopFadeDecay = 0;

private:
    void wrapOrFinish();
    // The frames from the current state on that are one plain scaled sum
    // (nothing moves the gain, the rate is 1, the sample goes on); 0 when the
    // next chunk needs renderFrames.
    int32_t steadyRun() const;
    // The steady stretch from here, with what the mic needs to mix it, as
    // of the stamp changes.
    void noteSteadyRun(uint64_t changes);
    // Asks for what the next chunk of `frames` output frames reads, but for
    // its first `skip` sample frames.
    void prefetchChunk(int frames, int32_t skip) const;
    // Every chunk that is not one plain scaled sum (render takes those).
    bool renderFrames(float* out, int frames, float outputRate, float gain);
};
