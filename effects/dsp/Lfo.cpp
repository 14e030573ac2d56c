/*
 * Generates modulation values from a phase accumulator whose wrap-around is the end of a cycle.
 * The setters convert a rate, or a note length and tempo, into an integer step; a tick reads the
 * waveform at the current phase and then adds that step. The steps are computed from period or the
 * sample rate, so those fields have to be written before a configure call.
 */
#include "effects/dsp/Lfo.h"

#include <cmath>

#include "effects/dsp/SharedRandom.h"

namespace dsp {

namespace {

// 3.1415/2^31 (π taken as 3.1415): the sine reads the signed phase directly.
constexpr float kPhaseToRadians = 1.4628749e-9f;
constexpr float kPhaseToUnit = 0x1p-31f;
// Half a cycle, kLfoCycle/2: the skew threshold of a shape of 1.
constexpr float kHalfCycle = 2147450880.0f;
// 16 · kLfoCycle: one oscillator cycle per block-rate tick, per Hz of sample rate.
constexpr float kLfoBlockCycle = 68718428160.0f;
constexpr float kOneOver240 = 0.004166667f;

// Adds as unsigned because signed overflow is undefined; INT32_MAX plus 1 wraps to INT32_MIN, the
// start of the next signed cycle.
int32_t addPhase(int32_t phase, int32_t step)
{
    return static_cast<int32_t>(static_cast<uint32_t>(phase) + static_cast<uint32_t>(step));
}

// Waveforms 0–3 of a signed phase.
float basicWaveform(int32_t waveform, int32_t p)
{
    const float x = static_cast<float>(p) * kPhaseToUnit;
    switch (waveform) {
    case Lfo::kTriangle:
        return 2.0f * std::fabs(x) - 1.0f;
    case Lfo::kSquare:
        return p >= 0 ? 1.0f : -1.0f;
    case Lfo::kSaw:
        return x;
    case Lfo::kSine:
        return std::sin(static_cast<float>(p) * kPhaseToRadians);
    default:
        return 0.0f;
    }
}

}  // namespace

int32_t lfoTruncate(float value)
{
    if (std::isnan(value))
        return 0;
    // Converting an out-of-range float to an integer is undefined, so both ends are caught before
    // the cast. INT32_MAX has no exact float, hence the comparison with 2^31.
    if (value >= 2147483648.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

void Lfo::configure(int32_t waveformNumber, float rateHz, float shape)
{
    waveform = waveformNumber;
    rate = rateHz;
    increment = lfoTruncate(period * kLfoCycle * rateHz);
    // c is the peak's position on the −1..1 phase, and both lines reach 1 there. A shape of 0.75
    // gives c = 0.5, a0 ≈ 1.333, b0 ≈ 0.333, a1 = −4 and b1 = 3: at x = 0.5 both yield 1, and at x
    // = ±1 the value is −1.
    const float c = 2.0f * shape - 1.0f;
    skewThreshold = lfoTruncate(c * kHalfCycle);
    a0 = 2.0f / (c + 1.0f);
    b0 = a0 - 1.0f;
    a1 = -2.0f / (1.0f - c);
    b1 = 2.0f * c / (1.0f - c) + 1.0f;
}

// A tempo written directly into the field has no effect until one of the setters recomputes the
// increment.
int32_t Lfo::computeIncrement() const
{
    if (tempoSync != 0)
        return lfoTruncate(kLfoSyncScale / noteLength * tempo * period);
    return lfoTruncate(period * kLfoCycle * rate);
}

void Lfo::setRate(float rateHz)
{
    rate = rateHz;
    increment = computeIncrement();
}

void Lfo::setNoteLength(float wholeNotes)
{
    noteLength = wholeNotes;
    increment = computeIncrement();
}

void Lfo::setSync(bool on)
{
    tempoSync = on ? 1 : 0;
    increment = computeIncrement();
}

float Lfo::valueAt(int32_t p) const
{
    if (waveform == kSkewedTriangle) {
        const float x = static_cast<float>(p) * kPhaseToUnit;
        return p < skewThreshold ? x * a0 + b0 : x * a1 + b1;
    }
    return basicWaveform(waveform, p);
}

float Lfo::tick()
{
    const int32_t p = phase;
    const int32_t next = addPhase(p, increment);
    float value;
    if (waveform == kRandomSteps) {
        // A new step whenever this tick carries the phase across a change of
        // sign: twice per cycle, never at increment 0.
        if ((next ^ p) < 0)
            heldValue = lcgSample(nextSharedRandom());
        value = heldValue;
    } else {
        value = valueAt(p);
    }
    phase = next;
    return value;
}

float Lfo::tickWithOffset(float offset)
{
    if (waveform == kRandomSteps)
        return tick();
    // An offset of 0.5 reads the undisplaced phase. The displacement is not stored, so changing
    // offsets do not accumulate.
    const float value = valueAt(addPhase(phase, lfoTruncate((offset - 0.5f) * kLfoCycle)));
    phase = addPhase(phase, increment);
    return value;
}

void Lfo::setPhaseFromSongPosition(double position)
{
    const double x = (position + phaseOffset) / noteLength + startPhase;
    if (!std::isfinite(x))
        return;
    // −0.5 … 0.5 cycles for non-negative positions; a negative one wraps
    // round the accumulator like any phase.
    const double cycles = x - std::trunc(x) - 0.5;
    // A negative position can reach almost −1.5 cycles, beyond int32, so the value goes through 64
    // bits and is reduced modulo 2^32. For example, x = −0.25 gives −0.75 cycles, which wraps to
    // about +0.25.
    const auto steps = static_cast<int64_t>(cycles * static_cast<double>(kLfoCycle));
    phase = static_cast<int32_t>(static_cast<uint32_t>(steps));
}

void FadingLfo::configure(int32_t waveformNumber, float rateHz, float fadeSeconds)
{
    waveform = waveformNumber;
    rate = rateHz;
    increment = lfoTruncate(period * kLfoCycle * rateHz);
    fadeLength = lfoTruncate(fadeSeconds * sampleRate);
    // Guards the division. Over fadeLength ticks the factor multiplies the gain by 100, so a fade
    // started at 0.01 ends at 1, where the unscaled output takes over.
    if (fadeLength >= 1)
        fadeFactor = std::pow(10.0f, 2.0f / static_cast<float>(fadeLength));
}

float FadingLfo::tick()
{
    const float value = basicWaveform(waveform, phase);
    phase = addPhase(phase, increment);
    if (fadeCounter > 0) {
        --fadeCounter;
        fadeGain *= fadeFactor;
        return fadeGain * value;
    }
    return value;
}

void Lfo::setSampleRate(float rate)
{
    // The parameter hides the member of the same name: rate is the audio sample rate here,
    // this->rate the oscillator's frequency.
    sampleRate = rate * 0.0625f;
    period = 16.0f / rate;
    const float cyclePerHz = kLfoBlockCycle / rate;
    if (tempoSync != 0)
        increment = lfoTruncate(kOneOver240 / noteLength * tempo * cyclePerHz);
    else
        increment = lfoTruncate(cyclePerHz * this->rate);
}

}  // namespace dsp
