#include "EngineTestSupport.h"

#include "EffectEngines.h"
#include "EngineFactory.h"

namespace enginetest {

std::unique_ptr<EffectEngine> makeEngine(int32_t effectId)
{
    // Registered on every call: another test may have cleared the creators.
    registerEffectEngines();
    if (!hasEngine(effectId))
        return nullptr;
    return std::unique_ptr<EffectEngine>(createEngine(effectId));
}

void prepare(EffectEngine& engine, float rate, int32_t channels)
{
    engine.createParamValues();
    engine.reset();
    engine.setActiveState(1);
    engine.setSampleRate(rate, channels, channels);
}

}  // namespace enginetest
