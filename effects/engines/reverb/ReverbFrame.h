// What the algorithmic reverbs share around their networks: the two mix
// modes, the predelay in seconds or as a tempo-synced note, the faded rebuild
// when the network's delay lengths change, and the smoothed output gains.
#pragma once

#include <cstdint>

#include "effects/dsp/SmoothedGain.h"

namespace dsp {
class SignalBuffer;
}

// Each reverb embeds one. The owner stores parameter values through the
// setters, asks predelaySamples() for its predelay lines, runs
// beginBlock() at the start of every block and mixStage() at its end, and
// performs the rebuild when beginBlock() or takeDueRebuild() says so.
struct ReverbFrame
{
    // Predelay lines hold 131072 samples; a longer predelay drops by octaves.
    static constexpr int32_t kPredelayCapacity = 131072;
    static constexpr int32_t kShortestPredelay = 16;  // samples: one block
    // 16 / 0.07: the fade step per block times the rate, so that each fade
    // lasts 70 ms.
    static constexpr float kFadeRate = 228.57143f;
    enum RebuildState : int32_t { kIdle = 0, kFadingOut = 1, kRebuildDue = 2, kFadingIn = 3 };

    explicit ReverbFrame(int32_t mode, float fadeFloor) : mixMode(mode), fadeThreshold(fadeFloor) {}

    // Stores the channel counts; a new rate (more than 1 Hz away) is stored
    // and answers true, and the owner then recomputes what depends on it.
    bool setSampleRate(float rate, int32_t inputs, int32_t outputs);
    // Wet, Dry and Mix Offset: mode 0 takes the positions as levels; mode 1
    // takes Wet as the balance and Dry as the output level.
    void setWet(float position);
    void setDry(float position);
    void setMixOffset(float offset);
    // Predelay BPM: the note length of table entry trunc(value); a value
    // outside 0..8 keeps the note.
    void setPredelayNote(float value);

    // Where an engine's table puts the rows every reverb shares.
    struct SharedRows
    {
        int32_t wet, dry, mixOffset, predelay, predelaySync, predelayBpm;
    };
    // Applies a shared row from its plain value and position: 1 when it
    // changed the predelay (the owner sets its lines again), 0 for another
    // shared row, −1 when the index is none of them.
    int32_t applySharedRow(const SharedRows& rows, int32_t index, float value, float position);
    // The block's two input channels (the left again for one input), with
    // samples that are not numbers as silence: they would circulate for good.
    void takeInputs(const dsp::SignalBuffer* in, dsp::SignalBuffer* inputs) const;
    // False when the tempo is unchanged (or not a number).
    bool setTempo(float beatsPerMinute);
    // The predelay in samples: seconds (or the note at the tempo) × rate,
    // halved until it fits the line, at least one block.
    int32_t predelaySamples() const;

    // A value that sets delay lengths changed. True: apply it at once (no
    // block has played yet). Otherwise a fade-out starts when the value
    // differs from the stored one; the owner stores the new value either way.
    bool deferDelayChange(bool changed);
    // Start of a block: the rebuild machine, one step. True when the rebuild
    // is due now: the owner recomputes its delays and resets its network
    // (the fade-in then starts).
    bool beginBlock();
    // From idle(): true (once) when a rebuild is due; the fade-in then starts.
    bool takeDueRebuild();

    // Per-sample wet and dry gains of this block: the smoothed levels, the
    // wet one times the fade gain and the network's scale.
    void mixGains(float wetScale, float* wet, float* dry);

    int32_t mixMode;
    float fadeThreshold;  // the fade-out ends below it
    float sampleRate = 0.0f;
    int32_t inputChannels = 2;
    int32_t outputChannels = 2;
    bool firstBlockPending = true;
    int32_t rebuildState = kIdle;
    float fadeGain = 1.0f;
    float fadeStep = kFadeRate / 44100.0f;
    float predelaySeconds = 0.0f;
    int32_t predelaySync = 0;
    float predelayBeats = 1.0f;
    float tempo = 120.0f;  // beats per minute
    float wetLevel = 1.0f;
    float dryLevel = 1.0f;
    float balance = 0.0f;      // mode 1: Wet position
    float outputLevel = 1.0f;  // mode 1: Dry position
    float mixOffset = 0.0f;
    dsp::SmoothedGain wetSmoothed;
    dsp::SmoothedGain drySmoothed;

private:
    void updateMix();
};
