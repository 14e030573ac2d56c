#include "EffectCores.h"

#include "StandInEffectCore.h"

namespace mixertest {

EffectCore* makeStandInCore(float sampleRate)
{
    return new StandInEffectCore(sampleRate);
}

namespace {
// Installed before any test runs.
[[maybe_unused]] const bool gStandInInstalled = (setEffectCoreFactory(&makeStandInCore), true);
}  // namespace

}  // namespace mixertest
