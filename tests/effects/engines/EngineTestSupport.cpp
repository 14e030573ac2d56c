#include "EngineTestSupport.h"

#include "dynamics/ChannelCompressorEngine.h"
#include "dynamics/ChannelLimiterEngine.h"
#include "dynamics/Dbx160CompressorEngine.h"
#include "dynamics/DeEsserEngine.h"
#include "dynamics/FrequencyGateEngine.h"
#include "dynamics/Limiter143Engine.h"
#include "dynamics/MidSideCompressorEngine.h"
#include "dynamics/MidSideLimiterEngine.h"
#include "dynamics/SlksCompressorEngine.h"
#include "dynamics/TransientDesignerEngine.h"

namespace enginetest {

std::unique_ptr<EffectEngine> makeEngine(int32_t effectId)
{
    switch (effectId) {
    case ChannelCompressorEngine::kEffectId: return std::make_unique<ChannelCompressorEngine>();
    case MidSideCompressorEngine::kEffectId: return std::make_unique<MidSideCompressorEngine>();
    case ChannelLimiterEngine::kEffectId: return std::make_unique<ChannelLimiterEngine>();
    case MidSideLimiterEngine::kEffectId: return std::make_unique<MidSideLimiterEngine>();
    case TransientDesignerEngine::kEffectId: return std::make_unique<TransientDesignerEngine>();
    case FrequencyGateEngine::kEffectId: return std::make_unique<FrequencyGateEngine>();
    case DeEsserEngine::kEffectId: return std::make_unique<DeEsserEngine>();
    case SlksCompressorEngine::kEffectId: return std::make_unique<SlksCompressorEngine>();
    case Dbx160CompressorEngine::kEffectId:
        return std::unique_ptr<EffectEngine>(createDbx160CompressorEngine());
    case Limiter143Engine::kEffectId: return std::unique_ptr<EffectEngine>(createLimiter143Engine());
    default: return nullptr;
    }
}

void prepare(EffectEngine& engine, float rate, int32_t channels)
{
    engine.createParamValues();
    engine.reset();
    engine.setActiveState(1);
    engine.setSampleRate(rate, channels, channels);
}

}  // namespace enginetest
