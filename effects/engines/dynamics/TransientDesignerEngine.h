// The transient designer (effect 186): a level-independent transient shaper
// with Attack (boost or cut each onset) and Sustain (boost or cut each tail),
// and two detection designs chosen by the Mode row.
#pragma once

#include <cstdint>

#include "effects/core/EffectEngine.h"
#include "effects/engines/dynamics/TransientDesignerLog.h"
#include "effects/engines/dynamics/TransientDesignerRatio.h"

// Both designs receive every Attack and Sustain value, the rate and the
// resets; only the selected one processes, so a Mode change switches at the
// next block and the idle design keeps its state. A fresh engine uses the
// logarithmic design (mode 1).
class TransientDesignerEngine : public EffectEngine
{
public:
    static constexpr int32_t kEffectId = 186;

    TransientDesignerEngine() = default;

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    float setParameterNormalized(int32_t index, float normalized, int32_t convertOnly) override;
    // Row 2 (Mode) answers 1.0 or 0.0 when applied.
    float setParameter(int32_t index, float value, int32_t convertOnly) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                 int32_t sidechainChannels) override;
    float getMeterValue(int32_t kind, const void* data, int32_t count) override;

    int32_t mode() const { return mode_; }
    const TransientDesignerRatio& ratioDesign() const { return ratio_; }
    const TransientDesignerLog& logDesign() const { return log_; }

private:
    EffectEngine& selected();

    int32_t mode_ = 1;
    TransientDesignerRatio ratio_;  // mode 0
    TransientDesignerLog log_;      // mode 1
};
