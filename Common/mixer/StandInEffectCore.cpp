/*
 * Delays audio in place by a whole number of samples, scales it and can mix in a side chain.
 * loadPreset sets latency, gain and macros and sizes the delay lines, dispatch reads or changes
 * single values by opcode, and process applies them to each block. Nothing here locks, so a load
 * must not overlap process, which indexes the lines by latency_.
 */
#include "mixer/StandInEffectCore.h"

#include <algorithm>
#include <cstring>

#include "foundation/FloatText.h"
#include "foundation/Log.h"
#include "foundation/Parse.h"
#include "foundation/XMLDocument.h"

std::atomic<int> StandInEffectCore::live_ {0};

StandInEffectCore::StandInEffectCore(float sampleRate) : sampleRate_(sampleRate)
{
    // fetch_add returns the count before the addition, so 0 marks the first live core; in the
    // destructor a returned 1 marks the last.
    if (live_.fetch_add(1, std::memory_order_acq_rel) == 0)
        logDebug("Effect tables created\n");
    // The other parameters start at 0, which leaves bypass and the side chain off.
    parameters_[kCoreOutVolume] = 1.0f;
    parameters_[kCoreOutPan] = 0.5f;
    parameters_[kCoreInLevel] = 1.0f;
}

StandInEffectCore::~StandInEffectCore()
{
    if (live_.fetch_sub(1, std::memory_order_acq_rel) == 1)
        logDebug("Effect tables freed\n");
}

int StandInEffectCore::liveCount()
{
    return live_.load(std::memory_order_acquire);
}

void StandInEffectCore::clearDelays()
{
    // Overwrites the samples but keeps each line's size, so a reset allocates nothing and the
    // latency stays.
    for (auto& line : delay_)
        std::fill(line.begin(), line.end(), 0.0f);
    writePos_ = 0;
}

bool StandInEffectCore::loadPreset(const char* text)
{
    if (text == nullptr)
        return false;
    XML::Document document;
    // Every rejection comes before the first change to a member, so a failed load leaves the
    // previous preset in force.
    if (!document.parse(text) || document.root() == nullptr || document.root()->name() != "preset")
        return false;
    const XML::Node& preset = *document.root();
    const int latency = std::clamp(parseInt(preset.attributeOr("latency")), 0, kMaxLatency);
    std::string gain;
    // A preset without a gain keeps the current output volume; it does not go back to 1. A macro
    // without a value likewise keeps its parameter.
    if (preset.attribute("gain", gain))
        parameters_[kCoreOutVolume] = parseFloat(gain);

    macroCount_ = 0;
    macroNames_.fill(std::string());
    macroAssignments_.fill(0);
    for (size_t i = 0; i < preset.childCount(); ++i)
    {
        const XML::Node* macro = preset.child(i);
        if (macro->name() != "macro")
            continue;
        const int index = parseInt(macro->attributeOr("index"));
        if (index < 0 || index >= kCoreMacroCount)
            continue;
        macroNames_[index] = macro->attributeOr("name");
        std::string assignments;
        // A macro that names no assignments counts as having one. If an index occurs twice, the
        // later name and assignments win.
        macroAssignments_[index] = macro->attribute("assignments", assignments) ? parseInt(assignments) : 1;
        std::string value;
        if (macro->attribute("value", value))
            parameters_[kCoreFirstMacro + index] = parseFloat(value);
        // The highest index plus one, not the number of macros: indices 0 and 3 give 4, and 1 and
        // 2 stay as gaps with empty names and 0 assignments.
        macroCount_ = std::max(macroCount_, index + 1);
    }

    // Loading a preset happens while processing is held off, so the delay
    // lines may be sized here.
    latency_ = latency;
    // Both lines get exactly latency_ silent samples, since process wraps at latency_. With 0 they
    // are empty and process skips them.
    for (auto& line : delay_)
        line.assign(static_cast<size_t>(latency_), 0.0f);
    writePos_ = 0;
    return true;
}

float StandInEffectCore::dispatch(int opcode, int index, float value, char* text)
{
    switch (opcode)
    {
    case kCoreReset:
        clearDelays();
        return 0.0f;
    case kCoreGetParameter:
        if (index < 0 || index >= kCoreParameterTotal)
            return 0.0f;
        // Macros beyond the preset's count read as 0, though setting one still stores its value,
        // which shows once a later preset raises the count.
        if (index >= kCoreFirstMacro && index < kCoreFirstMacro + kCoreMacroCount &&
            index - kCoreFirstMacro >= macroCount_)
            return 0.0f;
        return parameters_[index];
    case kCoreSetParameter:
        if (index >= 0 && index < kCoreParameterTotal)
            parameters_[index] = value;
        return 0.0f;
    case kCoreLoadPresetText:
        return loadPreset(text) ? 1.0f : 0.0f;
    case kCoreSetTempo:
        // Only a real change counts, so sending the same tempo with every block leaves
        // tempoChanges_ alone.
        if (value != tempo_)
        {
            tempo_ = value;
            ++tempoChanges_;
        }
        return 0.0f;
    case kCoreLatency:
        return static_cast<float>(latency_);
    case kCoreLoadPresetFile:
    case kCoreSavePresetFile:
        return 0.0f;
    default:
        // 2-5 and 8-11 do nothing.
        return 0.0f;
    }
}

void StandInEffectCore::process(float** buffers, int inputs, int outputs, int frames, int sidechains)
{
    if (inputs != inputs_ || outputs != outputs_)
    {
        // Reconfiguring for new counts: the delay lines were sized for two
        // channels already, so nothing is allocated here.
        inputs_ = inputs;
        outputs_ = outputs;
        blockSize_ = frames;
        ++reconfigurations_;
    }
    const int channels = std::min(std::max(inputs, outputs), kMaxChannels);
    // Bypass drops the gain and the side chain but not the delay, so the signal keeps the latency
    // that kCoreLatency reports.
    const bool bypass = parameters_[kCoreOutBypass] >= 0.5f;
    const float gain = bypass ? 1.0f : parameters_[kCoreOutVolume];
    const bool sidechainOn = !bypass && sidechains > 0 && parameters_[kCoreSidechainOn] >= 0.5f;
    const float sidechainMix = parameters_[kCoreSidechainMix];
    // Side-chain buffers follow the larger of the two counts: with 1 input and 2 outputs the first
    // is buffers[2].
    const int firstSidechain = std::max(inputs, outputs);

    int end = writePos_;
    for (int c = 0; c < channels; ++c)
    {
        float* samples = buffers[c];
        // The last side-chain channel serves any main channel beyond it, so a mono side chain
        // feeds both sides.
        const float* sidechain = sidechainOn ? buffers[firstSidechain + std::min(c, sidechains - 1)] : nullptr;
        if (latency_ > 0)
        {
            float* line = delay_[c].data();
            // Each channel starts from the same position, and writePos_ moves only after the loop;
            // advancing it per channel would put the second line out of step.
            int pos = writePos_;
            for (int i = 0; i < frames; ++i)
            {
                // Reading before writing makes the delay exactly latency_: with 3, the sample
                // written at position 0 comes out three frames later, when pos is back at 0.
                const float delayed = line[pos];
                line[pos] = samples[i];
                samples[i] = delayed;
                if (++pos == latency_)
                    pos = 0;
            }
            end = pos;
        }
        for (int i = 0; i < frames; ++i)
            samples[i] *= gain;
        if (sidechain != nullptr)
            for (int i = 0; i < frames; ++i)
                samples[i] += sidechain[i] * sidechainMix;
    }
    writePos_ = end;
}

int StandInEffectCore::macroCount()
{
    return macroCount_;
}

void StandInEffectCore::macroName(int index, char* buffer)
{
    if (buffer == nullptr)
        return;
    buffer[0] = 0;
    if (index >= 0 && index < macroCount_)
    {
        const std::string& name = macroNames_[index];
        // The buffer must hold 256 bytes: up to 255 of the name, then the terminator.
        const size_t n = std::min<size_t>(name.size(), 255);
        std::memcpy(buffer, name.data(), n);
        buffer[n] = 0;
    }
}

int StandInEffectCore::macroAssignments(int index)
{
    // -1 means no such macro, as distinct from the 0 of a gap below the count.
    if (index < 0 || index >= macroCount_)
        return -1;
    return macroAssignments_[index];
}
