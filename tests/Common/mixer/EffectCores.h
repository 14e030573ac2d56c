// The mixer's tests run their effect slots on stand-in cores (a delay and a
// gain, set by a small XML preset) so that latency and routing cases have
// exact numbers; a test that wants the real effect chain core says so.
#pragma once

#include "mixer/EffectCore.h"

namespace mixertest {

EffectCore* makeStandInCore(float sampleRate);

// While it lives, new effect slots get the real effect chain core.
class RealEffectCores
{
public:
    RealEffectCores() { setEffectCoreFactory(nullptr); }
    ~RealEffectCores() { setEffectCoreFactory(&makeStandInCore); }
    RealEffectCores(const RealEffectCores&) = delete;
    RealEffectCores& operator=(const RealEffectCores&) = delete;
};

}  // namespace mixertest
