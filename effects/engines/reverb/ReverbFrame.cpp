/*
 * Keeps the state around a reverb's network: output levels, predelay length and the fade that
 * hides a change of delay lengths. Setters store values and derive the smoothed targets from them.
 * The rebuild runs as a cycle of idle, fading out, due and fading in, started by
 * deferDelayChange() and stepped once per block by beginBlock().
 */
#include "effects/engines/reverb/ReverbFrame.h"

#include "effects/dsp/BlockMath.h"

#include <algorithm>
#include <cmath>

namespace {

// Predelay BPM: note lengths in beats, 1/32 to 1/2 with the dotted ones.
constexpr float kPredelayNotes[9] = {0.125f, 0.1875f, 0.25f, 0.375f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f};

}  // namespace

bool ReverbFrame::setSampleRate(float rate, int32_t inputs, int32_t outputs)
{
    inputChannels = inputs;
    outputChannels = outputs;
    // Written as a negation so that a rate that is not a number also keeps the old one. The
    // channel counts are stored either way.
    if (!(std::fabs(rate - sampleRate) > 1.0f))
        return false;
    sampleRate = rate;
    fadeStep = kFadeRate / rate;
    return true;
}

void ReverbFrame::setWet(float position)
{
    if (mixMode == 0) {
        wetLevel = position;
        wetSmoothed.setValue(wetLevel);
        return;
    }
    balance = position;
    updateMix();
}

void ReverbFrame::setDry(float position)
{
    if (mixMode == 0) {
        dryLevel = position;
        drySmoothed.setValue(dryLevel);
        return;
    }
    outputLevel = position;
    updateMix();
}

void ReverbFrame::setMixOffset(float offset)
{
    mixOffset = offset;
    if (mixMode == 1)
        updateMix();
}

void ReverbFrame::updateMix()
{
    // Balance 0.5 with offset 0.2 gives m = 0.7; at output level 0.8, wet is 0.56 and dry 0.24.
    // The two always add up to the output level.
    const float m = std::clamp(balance + mixOffset, 0.0f, 1.0f);
    wetLevel = m * outputLevel;
    dryLevel = (1.0f - m) * outputLevel;
    wetSmoothed.setValue(wetLevel);
    drySmoothed.setValue(dryLevel);
}

void ReverbFrame::setPredelayNote(float value)
{
    const int32_t index = static_cast<int32_t>(value);
    if (index >= 0 && index <= 8)
        predelayBeats = kPredelayNotes[index];
}

int32_t ReverbFrame::applySharedRow(const SharedRows& rows, int32_t index, float value, float position)
{
    if (index == rows.wet) {
        setWet(position);
    } else if (index == rows.dry) {
        setDry(position);
    } else if (index == rows.mixOffset) {
        setMixOffset(value);
    } else if (index == rows.predelay) {
        predelaySeconds = value;
        return 1;
    } else if (index == rows.predelaySync) {
        predelaySync = value != 0.0f ? 1 : 0;
        return 1;
    } else if (index == rows.predelayBpm) {
        setPredelayNote(value);
        return 1;
    } else {
        return -1;
    }
    return 0;
}

void ReverbFrame::takeInputs(const dsp::SignalBuffer* in, dsp::SignalBuffer* inputs) const
{
    inputs[0].copyFrom(in[0]);
    inputs[1].copyFrom(inputChannels >= 2 ? in[1] : in[0]);
    dsp::blockReplaceNonFinite(inputs[0].samples());
    dsp::blockReplaceNonFinite(inputs[1].samples());
}

bool ReverbFrame::setTempo(float beatsPerMinute)
{
    // The explicit test is needed because a NaN equals nothing and would otherwise be stored as a
    // new tempo.
    if (std::isnan(beatsPerMinute) || beatsPerMinute == tempo)
        return false;
    tempo = beatsPerMinute;
    return true;
}

int32_t ReverbFrame::predelaySamples() const
{
    // Half a beat at 120 lasts 0.25 s, or 11025 samples at 44100 Hz.
    float seconds = predelaySync != 0 ? predelayBeats * 60.0f / tempo : predelaySeconds;
    if (!(seconds >= 0.0f))
        seconds = 0.0f;
    // A tempo near 0 asks for hours: start from a length that fits an int.
    const double wanted = std::min(double(seconds) * double(sampleRate), 1e9);
    int32_t n = static_cast<int32_t>(wanted);
    // 4 s at 44100 Hz is 176400 samples and becomes 88200; halving a synced note keeps it on the
    // beat grid.
    while (n >= kPredelayCapacity)
        n /= 2;
    return std::max(n, kShortestPredelay);
}

bool ReverbFrame::deferDelayChange(bool changed)
{
    if (firstBlockPending)
        return true;
    // A change during the fade-in turns it round from the current gain, without a jump.
    if (changed)
        rebuildState = kFadingOut;
    return false;
}

bool ReverbFrame::beginBlock()
{
    firstBlockPending = false;
    switch (rebuildState) {
    case kFadingOut:
        fadeGain -= fadeStep;
        // With a threshold of 0 the gain must step below 0, and is then set to exactly 0.
        if (fadeGain < fadeThreshold) {
            fadeGain = 0.0f;
            rebuildState = kRebuildDue;
        }
        return false;
    case kRebuildDue:
        // The gain stays 0 for this block; it rises from the next one.
        rebuildState = kFadingIn;
        return true;
    case kFadingIn:
        fadeGain += fadeStep;
        if (fadeGain > 1.0f) {
            fadeGain = 1.0f;
            rebuildState = kIdle;
        }
        return false;
    default:
        return false;
    }
}

bool ReverbFrame::takeDueRebuild()
{
    if (rebuildState != kRebuildDue)
        return false;
    rebuildState = kFadingIn;
    return true;
}

void ReverbFrame::mixGains(float wetScale, float* wet, float* dry)
{
    wetSmoothed.ramp(wet);
    drySmoothed.ramp(dry);
    // Only the wet gain carries the fade, so the dry signal plays on through a rebuild.
    const float scale = fadeGain * wetScale;
    for (int n = 0; n < 16; ++n)
        wet[n] *= scale;
}
