#include "tests/Common/mixer/EffectCores.h"

#include "mixer/StandInEffectCore.h"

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
