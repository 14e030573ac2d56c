// Low-frequency oscillators: a 32-bit phase read through one of six
// waveforms, free-running in Hz or locked to the host tempo as a note length.
#pragma once

#include <cstdint>

namespace dsp {

// One cycle of the phase accumulator: the float 0x4F7FFF00, 2^32 − 65536 (not
// 2^32), so an oscillator set to f Hz really runs at f·(1 − 2^−16).
inline constexpr float kLfoCycle = 4294901760.0f;
// kLfoCycle / 240: the synced increment is this / note length · tempo ·
// period (a note length in whole notes at `tempo` quarter notes a minute).
inline constexpr float kLfoSyncScale = 17895424.0f;

// Float to int32 toward zero, saturating at the ends of the range (NaN gives
// 0), so that an increment from a zero note length or rate stays defined.
int32_t lfoTruncate(float value);

// A plain value object that its owner embeds. Engines that modulate per
// sample tick it once per sample; owners that modulate per 16-sample block set
// `sampleRate` to the block rate and tick once per block.
//
// There is no constructor logic: every field starts at zero and the owner
// writes sampleRate, period and tempo, then calls configure.
struct Lfo
{
    enum Waveform : int32_t {
        kTriangle = 0,        // −1 at phase 0, +1 half a cycle later
        kSquare = 1,          // +1 for the first half of the signed phase
        kSaw = 2,             // rises from −1 to 1 over the signed phase
        kSine = 3,
        kRandomSteps = 4,     // a new shared-noise value at each change of sign
        kSkewedTriangle = 5,  // rises to +1 at the skew point, falls after it
    };

    float sampleRate = 0.0f;  // Hz at which tick is called
    float period = 0.0f;      // seconds, 1 / sampleRate
    int32_t waveform = kTriangle;
    float rate = 0.0f;        // Hz, free-running
    float noteLength = 0.0f;  // whole notes per cycle when tempo-synced
    // Whole notes added to the song position before the phase is derived
    // from it (setPhaseFromSongPosition).
    float phaseOffset = 0.0f;
    float tempo = 0.0f;       // beats per minute, written by the owner
    uint8_t tempoSync = 0;    // nonzero: the increment follows tempo and note length
    int32_t increment = 0;    // phase step per tick
    int32_t skewThreshold = 0;  // phase where waveform 5 turns from rising to falling
    // Cycles added after the song position was divided by the note length.
    float startPhase = 0.0f;
    float heldValue = 0.0f;     // the current step of waveform 4
    float a0 = 0.0f, b0 = 0.0f;  // rising half of waveform 5: x·a0 + b0
    float a1 = 0.0f, b1 = 0.0f;  // falling half: x·a1 + b1
    int32_t phase = 0;           // wraps modulo 2^32, read as signed

    // Stores the waveform and the free rate; the increment is always the
    // free-running one here, whatever the sync flag. `shape` (0 < shape < 1,
    // 0.5 symmetric) places the peak of waveform 5; callers pass 0.5 for the
    // others.
    void configure(int32_t waveformNumber, float rateHz, float shape);
    // Stores the free rate; the increment follows it unless tempo-synced.
    void setRate(float rateHz);
    // Stores the note length in whole notes (0.25 = a quarter note); the
    // increment follows it when tempo-synced.
    void setNoteLength(float wholeNotes);
    // Switches tempo sync and recomputes the increment from the stored rate,
    // note length and tempo.
    void setSync(bool on);
    // The increment that the stored rate, note length, tempo and sync flag
    // give; setRate, setNoteLength and setSync store it.
    int32_t computeIncrement() const;

    // The value (−1..1) at the current phase, then one step.
    float tick();
    // As tick, but waveforms other than 4 read the phase displaced by
    // `offset` cycles (0.5 = no displacement).
    float tickWithOffset(float offset);

    // Sets the phase from a song position in beats (quarter notes): x =
    // (beats/4 + phaseOffset) / noteLength + startPhase cycles, phase = (x −
    // ⌊x⌋ − 0.5)·kLfoCycle, with ⌊x⌋ the integer part. A cycle spans
    // 4·noteLength beats, as the synced increment runs it.
    void setPhaseFromSongPosition(double beats);

private:
    float valueAt(int32_t p) const;
};

// A smaller oscillator with the same phase arithmetic (waveforms 0 to 3)
// whose output rises by 40 dB over a fade length while its counter runs.
struct FadingLfo
{
    float sampleRate = 0.0f;
    float period = 0.0f;
    int32_t waveform = Lfo::kTriangle;
    float rate = 0.0f;
    int32_t fadeLength = 0;   // samples
    int32_t fadeCounter = 0;  // ticks of fade still to run; loaded by the owner
    float fadeFactor = 0.0f;  // per tick: 10^(2 / fadeLength)
    float fadeGain = 0.0f;    // loaded by the owner with the counter
    int32_t increment = 0;
    int32_t phase = 0;

    // Waveform, rate in Hz, fade time in seconds.
    void configure(int32_t waveformNumber, float rateHz, float fadeSeconds);
    float tick();
};

}  // namespace dsp
