// The distortion (TA_DIST, 16): the overdrive circuit of the pedal family
// with a two-position "Mode" switch that changes the drive law, the level
// and how the clean signal meets the clipper.
#pragma once

#include <cstdint>

#include "effects/engines/drive/PedalDriveEngine.h"

class DistortionEngine : public PedalDriveEngine
{
public:
    static constexpr int32_t kEffectId = 16;
    enum : int32_t { kMode = 3 };

    DistortionEngine();

    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    float setParameterNormalized(int32_t index, float normalized, int32_t convertOnly) override;
    float setParameter(int32_t index, float value, int32_t convertOnly) override;

    // Mode 1 from a stored position of 0.5 on.
    int32_t mode() const { return knobs_[kMode] < 0.5f ? 0 : 1; }

protected:
    void applyKnobs() override;
    ClipScheme clipScheme() const override { return mode() == 0 ? kClipPrescaled : kClipScaled; }

private:
    void applyDrive();
    void applyLevel();
};
