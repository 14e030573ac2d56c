/*
 * Turns host parameters into settings of a modulated-delay core, one core per engine, for a
 * flanger, a chorus and a vibrato. The base class forwards reset, sample rate, tempo and audio
 * blocks to the core and passes its row table to the shared range helpers. Each derived
 * constructor picks the waveform and the filter settings; each setParameter first asks clamp for
 * the row's position, then scales the value and writes it into the core, where later process calls
 * use it.
 */
#include "effects/engines/modulation/ModulatedDelayEngines.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/Lfo.h"
#include "effects/core/RelaxedAccess.h"
#include "effects/core/params/ModulationParams.h"

// Only the pointer to the rows is kept, so the table must outlive the engine.
ModulatedDelayEngine::ModulatedDelayEngine(const EngineParamSpec* rows, int32_t rowCount)
    : rows_(rows), rowCount_(rowCount)
{
    // Zero feedback holds until a Resonance row sets it; the chorus and the vibrato have no such
    // row and stay at zero.
    core_.setFeedback(0.0f);
    core_.setSampleRate(44100.0f, 2, 2);
}

int32_t ModulatedDelayEngine::reset()
{
    core_.reset();
    return 0;
}

void ModulatedDelayEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels)
{
    core_.setSampleRate(sampleRate, engineChannels(inputChannels), engineChannels(outputChannels));
}

const EngineParamSpec* ModulatedDelayEngine::getParamInfo(EngineInfo& info)
{
    info.widensToStereo = true;
    info.latency = 0;
    return describeEngine(info, rows_, rowCount_, kModulationGroup);
}

float ModulatedDelayEngine::setParameterNormalized(int32_t index, float normalized, int32_t convertOnly)
{
    return applyNormalized(rows_, rowCount_, index, normalized, convertOnly);
}

void ModulatedDelayEngine::setTempo(float beatsPerMinute)
{
    core_.setTempo(beatsPerMinute);
}

void ModulatedDelayEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    // The mono switch is read once per block, so a change takes hold at a block boundary and both
    // voices see the same setting.
    core_.process(out, in, relaxedLoad(mono));
}

float ModulatedDelayEngine::clamp(int32_t index, float value) const
{
    return clampToRow(rows_, rowCount_, index, value);
}

float ModulatedDelayEngine::syncNote(const float* table, int32_t count, float value)
{
    // The cast drops the fraction before the clamp: with 19 entries, 4.9 reads entry 4, −1 reads
    // entry 0 and 40 reads entry 18.
    return table[std::clamp(static_cast<int32_t>(value), 0, count - 1)];
}

FlangerEngine::FlangerEngine() : ModulatedDelayEngine(kFlangerParams, kFlangerParamCount)
{
    core_.setWaveform(dsp::Lfo::kTriangle);
    core_.filterBase = 6000.0f;
    core_.filterSweepOctaves = 0.15f;
    core_.filterDamping = 2.4f;
    // The catalog's flanger has no Mix: the delayed voice starts at half the
    // dry signal's level (Mix 50 %), so that a slot flanges as it comes.
    core_.wet.settle(kDefaultMix * 0.01f);
}

float FlangerEngine::setParameter(int32_t index, float value, int32_t convertOnly)
{
    // n is the row's position and the return value, while most cases scale value, which is in the
    // row's own unit. A refused row or a convert-only call returns before the core is touched.
    const float n = clamp(index, value);
    if (n < 0.0f || convertOnly != 0)
        return n;
    switch (index) {
    case kSpeed:
        core_.speed = value;
        break;
    case kDepth:
        core_.depth.setValue(value * 0.6f * 0.01f);
        break;
    case kDelay:
        // The row is in seconds and the core wants milliseconds: 0.005 becomes 5.
        core_.baseDelay.setValue(value * 1000.0f);  // milliseconds
        break;
    // A value of 50 gives 0.45 and 100 gives 0.8, so the loop gain stays below 1 over a percent
    // range.
    case kResonance:
        // Resonance 0 still feeds back a tenth.
        core_.setFeedback(value * 0.7f * 0.01f + 0.1f);
        break;
    case kMix:
        core_.wet.setValue(value * 0.01f);
        core_.dryOff = 0.0f;
        break;
    case kDest:
        core_.dest = static_cast<int32_t>(value);
        // The routing depends on both destination and amount, so each of the two rows refreshes it
        // and they may arrive in either order.
        core_.updateEnvelopeRouting();
        break;
    case kAmount:
        core_.amount = value * 0.01f;
        core_.updateEnvelopeRouting();
        break;
    case kOutLevel:
        // Decibels to linear gain: −6 gives about 0.501, 0 gives 1.
        core_.output.setValue(std::pow(10.0f, value / 20.0f));
        break;
    case kSyncNote:
        core_.setSyncNote(syncNote(kSyncNotes19, kSyncNotes19Count, value));
        break;
    case kSync:
        core_.setSyncEnabled(value > 0.5f);
        break;
    default:
        break;
    }
    return n;
}

ChorusEngine::ChorusEngine() : ModulatedDelayEngine(kChorusParams, kChorusParamCount)
{
    core_.setWaveform(dsp::Lfo::kSine);
    core_.filterBase = 2300.0f;
    core_.filterSweepOctaves = 0.0f;
    core_.filterDamping = 2.0f;
    core_.setStereoOffset(0.25f);
}

float ChorusEngine::setParameter(int32_t index, float value, int32_t convertOnly)
{
    const float n = clamp(index, value);
    if (n < 0.0f || convertOnly != 0)
        return n;
    switch (index) {
    case kSpeed:
        core_.speed = value;
        break;
    case kDepth:
        core_.depth.setValue(value * 0.6f * 0.01f);
        break;
    case kMix:
        core_.wet.setValue(value * 0.01f);
        core_.dryOff = 0.0f;
        break;
    case kSyncNote:
        core_.setSyncNote(syncNote(kSyncNotes19, kSyncNotes19Count, value));
        break;
    case kSync:
        core_.setSyncEnabled(value > 0.5f);
        break;
    case kStereo:
        // Uses the position, not the value: the full position puts the second LFO half a cycle
        // ahead, the middle a quarter, which is also the constructor's setting.
        core_.setStereoOffset(n * 0.5f);
        break;
    default:
        break;
    }
    return n;
}

VibratoEngine::VibratoEngine() : ModulatedDelayEngine(kVibratoParams, kVibratoParamCount)
{
    core_.setWaveform(dsp::Lfo::kSine);
    core_.filterBase = 10000.0f;
    core_.filterSweepOctaves = 0.0f;
    core_.filterDamping = 2.0f;
    core_.wet.setValue(1.0f);
    // Setting the current gain along with the target makes the vibrato start at full level instead
    // of gliding up to it.
    core_.wet.current = 1.0f;
    core_.dryOff = 1.0f;
}

float VibratoEngine::setParameter(int32_t index, float value, int32_t convertOnly)
{
    const float n = clamp(index, value);
    if (n < 0.0f || convertOnly != 0)
        return n;
    switch (index) {
    case kSpeed:
        core_.speed = value;
        break;
    case kDepth:
        core_.depth.setValue(value * 0.5f * 0.01f);
        break;
    // The exponent is linear in the value, so equal steps are equal decibels: 50 gives 10 to the
    // power −0.8, about 0.158 or −16 dB.
    case kLevel:
        // 0.0251 (−32 dB) at 0 to unity at 100.
        core_.wet.setValue(std::pow(10.0f, (value * 0.01f - 1.0f) * 1.6f));
        core_.dryOff = 1.0f;
        break;
    case kSyncNote:
        // This table starts three entries into the 19-entry one, so the same row value means a
        // shorter note here than in the flanger or the chorus.
        core_.setSyncNote(syncNote(kSyncNotes16, kSyncNotes16Count, value));
        break;
    case kSync:
        core_.setSyncEnabled(value > 0.5f);
        break;
    default:
        break;
    }
    return n;
}
