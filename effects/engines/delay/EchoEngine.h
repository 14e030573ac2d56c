// What the tape echo and the filter echo share: the EffectEngine face of a
// TapeEchoCore, their common controls and the note tables of tempo sync.
#pragma once

#include <cstdint>

#include "effects/core/EffectEngine.h"
#include "effects/engines/delay/TapeEchoCore.h"

class EchoEngine : public EffectEngine
{
public:
    static constexpr int32_t kEchoGroup = 4;
    static constexpr int32_t kDelayMemoryBytes = 2097152;
    static constexpr int32_t kMixOffsetRow = 9;  // where the rack's echo amount goes

    // What a row does; each engine lists its rows' controls in index order.
    enum class Control : uint8_t {
        kTime, kRegen, kSpread, kWowFlutter, kDist, kSpeed, kCenter, kDepth, kMix, kDest, kAmount,
        kOutLevel, kMixOffset, kTimeNote, kTimeSync, kWetDry, kSpreadNote, kSpreadSync, kWet, kDry,
        kStereoFlip, kReverse,
    };

    // Whole notes of "sync_speed" (0..15) and "sync_spread" (0..11).
    static const float kTimeNotes[16];
    static const float kSpreadNotes[12];

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    float setParameterNormalized(int32_t index, float normalized, int32_t convertOnly) override;
    float setParameter(int32_t index, float value, int32_t convertOnly) override;
    void setTempo(float beatsPerMinute) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;

    TapeEchoCore& core() { return core_; }
    const TapeEchoCore& core() const { return core_; }

protected:
    EchoEngine(const EngineParamSpec* rows, int32_t rowCount, const Control* controls);
    // The controls one engine has and the other has not.
    virtual void applyOwn(Control control, float value, float position) = 0;

    TapeEchoCore core_;

private:
    const EngineParamSpec* rows_;
    int32_t rowCount_;
    const Control* controls_;
};

// TA_ECHOTAPE (131): 24 Hz flutter on time and tone, emphasis into a soft
// clipper, stereo spread, tempo sync of time and spread.
class TapeEchoEngine : public EchoEngine
{
public:
    static constexpr int32_t kEffectId = 131;
    TapeEchoEngine();

protected:
    void applyOwn(Control control, float value, float position) override;
};

// TA_ECHOFILTER (133): repeats through a low-pass that an LFO sweeps (speed,
// centre, depth); fixed emphasis, no spread.
class FilterEchoEngine : public EchoEngine
{
public:
    static constexpr int32_t kEffectId = 133;
    FilterEchoEngine();

    float rememberedCentre() const { return centre_; }
    float rememberedDepth() const { return depth_; }

protected:
    void applyOwn(Control control, float value, float position) override;

private:
    float centre_ = 3500.0f;  // Hz
    float depth_ = 0.0f;      // octaves
};
