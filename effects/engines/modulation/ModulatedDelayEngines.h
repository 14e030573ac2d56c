// The flanger (TA_FLANGER, 32), the chorus (TA_BRANTWICK_CHORUS, 23) and the
// vibrato (TA_VB2, 40): one modulated-delay core each, told apart by their
// tables, by how the rows map onto the core and by the core's settings.
#pragma once

#include <cstdint>

#include "effects/core/EffectEngine.h"
#include "effects/engines/modulation/ModulatedDelayCore.h"

// What the three share: the core and the forwarding of the engine calls.
class ModulatedDelayEngine : public EffectEngine
{
public:
    static constexpr int32_t kModulationGroup = 2;

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    float setParameterNormalized(int32_t index, float normalized, int32_t convertOnly) override;
    void setTempo(float beatsPerMinute) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;

    const ModulatedDelayCore& core() const { return core_; }

protected:
    ModulatedDelayEngine(const EngineParamSpec* rows, int32_t rowCount);
    // The row's position, or the refusal of clampToRow (negative).
    float clamp(int32_t index, float value) const;
    // A note table entry for a row value (clamped into the table).
    static float syncNote(const float* table, int32_t count, float value);

    ModulatedDelayCore core_;
    const EngineParamSpec* rows_;
    int32_t rowCount_;
};

class FlangerEngine : public ModulatedDelayEngine
{
public:
    static constexpr int32_t kEffectId = 32;
    enum Row : int32_t { kSpeed, kDepth, kDelay, kResonance, kMix, kDest, kAmount, kOutLevel, kSyncNote, kSync };
    static constexpr float kDefaultMix = 50.0f;  // %, until Mix is set

    FlangerEngine();
    float setParameter(int32_t index, float value, int32_t convertOnly) override;
};

class ChorusEngine : public ModulatedDelayEngine
{
public:
    static constexpr int32_t kEffectId = 23;
    enum Row : int32_t { kSpeed, kDepth, kMix, kSyncNote, kSync, kStereo };

    ChorusEngine();
    float setParameter(int32_t index, float value, int32_t convertOnly) override;
};

class VibratoEngine : public ModulatedDelayEngine
{
public:
    static constexpr int32_t kEffectId = 40;
    enum Row : int32_t { kSpeed, kDepth, kLevel, kSyncNote, kSync };

    VibratoEngine();
    float setParameter(int32_t index, float value, int32_t convertOnly) override;
};
