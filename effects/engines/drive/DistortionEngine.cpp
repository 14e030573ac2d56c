#include "effects/engines/drive/DistortionEngine.h"

#include <cmath>

#include "effects/core/params/DriveParams.h"

DistortionEngine::DistortionEngine() : PedalDriveEngine(kOverdrive)
{
    applyKnobs();
    measureLatency();
}

const EngineParamSpec* DistortionEngine::getParamInfo(EngineInfo& info)
{
    describeEngine(info, kDistortionParams, kDistortionParamCount, 1);
    info.latency = latency();
    return kDistortionParams;
}

float DistortionEngine::setParameterNormalized(int32_t index, float normalized, int32_t convertOnly)
{
    return applyNormalized(kDistortionParams, kDistortionParamCount, index, normalized, convertOnly);
}

float DistortionEngine::setParameter(int32_t index, float value, int32_t convertOnly)
{
    const float n = clampToRow(kDistortionParams, kDistortionParamCount, index, value);
    if (n < 0.0f || convertOnly != 0)
        return n;
    knobs_[size_t(index)] = n;
    switch (index) {
    case kDrive:
        applyDrive();
        break;
    case kTone:
        setOverdriveTone(n);
        break;
    case kLevel:
        applyLevel();
        break;
    default:
        // The switch re-applies drive, tone and level at once.
        applyKnobs();
        break;
    }
    return n;
}

void DistortionEngine::applyKnobs()
{
    applyDrive();
    setOverdriveTone(knobs_[kTone]);
    applyLevel();
}

void DistortionEngine::applyDrive()
{
    const float n = knobs_[kDrive];
    // The A3 low-pass always follows the mode-1 law at the stored Drive, so a
    // preset sounds the same whatever the switch went through before.
    setOverdriveDrive(n);
    if (mode() == 0)
        drive_.setValue(0.8335f * std::pow(100.0f, n) + 7.5015f);
}

void DistortionEngine::applyLevel()
{
    const float n = knobs_[kLevel];
    level_.setValue(std::pow(10.0f, 1.5f * (n - 1.0f)) * (mode() == 0 ? 1.2f : 1.0f));
}
