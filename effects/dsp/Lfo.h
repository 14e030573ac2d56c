// Low-frequency oscillators: a 32-bit phase read through one of six
// waveforms, free-running in Hz or locked to the host tempo as a note length.
#pragma once

#include <cstdint>

namespace dsp {

// One cycle of the phase accumulator as the increments are computed: the
// float 0x4F7FFF00, 2^32 − 65536 rather than 2^32, so an oscillator set to
// f Hz really runs at f·(1 − 2^−16).
inline constexpr float kLfoCycle = 4294901760.0f;
// kLfoCycle / 240: a cycle of n whole notes at `tempo` beats (quarter notes)
// per minute lasts 240·n/tempo seconds.
inline constexpr float kLfoSyncScale = 17895424.0f;

// Float to int32 toward zero, saturating at the ends of the range (NaN gives
// 0): an increment from a zero note length or a huge rate stays defined.
int32_t lfoTruncate(float value);

// A plain value object that its owner embeds (the effect rack's global LFOs,
// the modulated filter, the modulation and delay engines). Engines that
// modulate per sample tick it once per sample; owners that modulate per
// 16-sample block set `sampleRate` to the block rate and tick once per block.
//
// No constructor logic: every field starts at zero; the owner writes
// sampleRate, period and tempo, then calls configure.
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

    float sampleRate = 0.0f;    // Hz at which tick is called
    float period = 0.0f;        // seconds, 1 / sampleRate
    int32_t waveform = kTriangle;
    float rate = 0.0f;          // Hz, free-running
    float noteLength = 0.0f;    // whole notes per cycle when tempo-synced (0.25 = a quarter)
    // Cycles of position added before setPhaseFromSongPosition divides by the
    // note length.
    float phaseOffset = 0.0f;
    float tempo = 0.0f;         // beats per minute, written by the owner
    uint8_t tempoSync = 0;      // nonzero: the increment follows tempo and note length
    int32_t increment = 0;      // phase step per tick
    int32_t skewThreshold = 0;  // phase at which waveform 5 turns from rising to falling
    // Cycles added after setPhaseFromSongPosition divided by the note length.
    float startPhase = 0.0f;
    float heldValue = 0.0f;      // the current step of waveform 4
    float a0 = 0.0f, b0 = 0.0f;  // rising part of waveform 5: x·a0 + b0
    float a1 = 0.0f, b1 = 0.0f;  // falling part: x·a1 + b1
    int32_t phase = 0;           // wraps modulo 2^32, read as signed

    // Stores the waveform and the free rate; the increment is the free-running
    // one here whatever the sync flag. `shape` (0 < shape < 1, 0.5 symmetric)
    // places the peak of waveform 5; callers pass 0.5 for the others.
    void configure(int32_t waveformNumber, float rateHz, float shape);
    // Stores the free rate; the increment follows it unless tempo-synced.
    void setRate(float rateHz);
    // Stores the note length in whole notes; the increment follows it when
    // tempo-synced (a quarter note at 120 BPM is 2 Hz).
    void setNoteLength(float wholeNotes);
    // Switches tempo sync and recomputes the increment.
    void setSync(bool on);
    // For an oscillator ticked once per 16-sample block of `rate` Hz: the
    // block rate and period, and the increment for the stored rate or, when
    // tempo-synced, note length and tempo (16·kLfoCycle/rate per Hz, so one
    // tick advances as far as 16 ticks at the sample rate would).
    void setSampleRate(float rate);
    // The increment that the stored rate, note length, tempo, period and sync
    // flag give, in single precision in the order of the formulas:
    // trunc(kLfoSyncScale / noteLength · tempo · period) synced,
    // trunc(period · kLfoCycle · rate) free.
    int32_t computeIncrement() const;

    // The value (−1..1) at the current phase, then one step.
    float tick();
    // As tick, but waveforms other than 4 read the phase displaced by
    // (offset − 0.5) cycles; the stored phase advances as in tick.
    float tickWithOffset(float offset);

    // Sets the phase from a position counted in the note length's unit (whole
    // notes; a bar of 4/4): x = (position + phaseOffset)/noteLength +
    // startPhase, phase = (x − trunc(x) − 0.5)·kLfoCycle. Callers that count
    // in beats divide by 4 first. A non-finite x leaves the phase.
    void setPhaseFromSongPosition(double position);

private:
    float valueAt(int32_t p) const;
};

// A smaller oscillator with the same phase arithmetic (waveforms 0 to 3)
// whose output rises by 40 dB over a fade while its counter runs. The owner
// loads fadeCounter and fadeGain to start a fade.
struct FadingLfo
{
    float sampleRate = 0.0f;  // Hz at which tick is called
    float period = 0.0f;      // seconds, 1 / sampleRate
    int32_t waveform = Lfo::kTriangle;
    float rate = 0.0f;        // Hz
    int32_t fadeLength = 0;   // ticks
    int32_t fadeCounter = 0;  // ticks of fade still to run
    float fadeFactor = 0.0f;  // per tick: 10^(2/fadeLength)
    float fadeGain = 0.0f;
    int32_t increment = 0;
    int32_t phase = 0;

    // Waveform 0–3, rate in Hz, fade time in seconds.
    void configure(int32_t waveformNumber, float rateHz, float fadeSeconds);
    float tick();
};

}  // namespace dsp
