// One voice: a hit of a pad, with one voice part for every microphone channel
// that carries it (the close mic, overheads, rooms and the bleed into other
// drums' mics). Built in G2Plug's voice pool; lives on the audio thread.
#pragma once

#include <cstdint>

#include "sampler/VoicePart.h"

class AudioThreadLog;
class Beat;
class BlockPool;
class HitInfo;
class MicSet;
class PadBack;
class SampleEnvelope;

// Whoever owns voices (a pad): told when a voice has finished.
class BeatOwner
{
public:
    virtual ~BeatOwner() = default;
    virtual void voiceFinished(Beat* beat) = 0;
};

class Beat : public VoiceOwner
{
public:
    // The envelope record of a pad: level at start, pre-attack time, start
    // offset, attack time, decay time (seconds), sustain level, and a seventh
    // value the voice does not use.
    enum Envelope
    {
        kStartLevel = 0,
        kPreAttack = 1,
        kStartOffset = 2,
        kAttack = 3,
        kDecay = 4,
        kSustain = 5,
        kSeventh = 6,
        kEnvelopeValues = 7,
    };

    // Builds the voice of a row of pad on every microphone that carries it
    // (the parts come from the set's voice-part pool). startFade > 0 starts
    // the parts with a fade of that many seconds.
    Beat(MicSet& micSet, PadBack& pad, int32_t row, int32_t value, float gain, float pitch, HitInfo* hit,
         float startFade, const float* envelope);
    ~Beat() override;
    Beat(const Beat&) = delete;
    Beat& operator=(const Beat&) = delete;

    // VoiceOwner: a part ended (the mic already unlinked it).
    void releasePart(VoicePart* part) override;

    // Takes every part out of its mic's list of playing parts.
    void unlinkParts();
    // Returns every part to the pool (after unlinkParts).
    void freeParts();
    void addGain(float amount, float fadeTime);
    // Schedules the fade that ends the voice (note-off, choke, fade from the
    // start): after t seconds, over a seconds with time constant b seconds,
    // bleed mics x seconds longer; byLength: the times are fractions of the
    // voice's length; fromOffset: counted from the end of the decay stage.
    void release(MicSet& micSet, const PadBack& pad, float t, float a, float b, float x, bool byLength,
                 bool fromOffset, bool closeOnly);
    int32_t applyStartRequest(MicSet& micSet, HitInfo& hit, float startFade, const int32_t* offsets);
    // The master part's fraction played (0..1).
    float Ratio() const;
    int32_t remainingFrames(const MicSet& micSet) const;
    int32_t releaseEndFrame() const;
    int32_t partEndFrame(const VoicePart& part, float level, int32_t floor) const;
    void fadeOut(float time, const int32_t* offsets);
    double measureLevel(int harmonic, int32_t length) const;
    void reportState(const MicSet& micSet, const SampleEnvelope* envelope, int32_t skipMic, float value,
                     HitInfo& hit) const;

    // The part on the master mic, else the first part; null without parts.
    VoicePart* masterPart() const;
    bool hasParts() const { return parts != nullptr; }
    int32_t partCount() const;

    BlockPool* partPool;
    BlockPool* beatPool;
    Beat* next = nullptr;            // the owner's list of voices
    BeatOwner* owner = nullptr;
    VoicePart* parts = nullptr;      // mic order
    const MatrixCell* masterCell = nullptr;
    int32_t length = 0;              // output frames
    int32_t row;
    uint8_t released = 0;
    uint8_t fading = 0;              // the owner's fading mark
    int8_t masterMic;
    float releaseTime = 0.0f;        // seconds
    float sampleRate;
    float gain;
    float pitch;
    int32_t velocity = 0;
    AudioThreadLog* log = nullptr;

private:
    VoicePart* makePart(const MatrixCell* cell, int32_t mic);
    float levelSearch(const VoicePart& part, float level, int32_t floor) const;
};
