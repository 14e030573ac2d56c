/*
 * Builds engines by effect id and brings them to the state a test needs. configuredEngine runs the
 * whole path: it creates the engine, prepares it, sets the positions that a temporary preset gives
 * the effect, then sends the catalog's raw data. Positions and data go in after prepare because
 * that is where the engine gets its parameter store. Two engine kinds finish work on their own
 * threads, so the helpers wait for them before returning.
 */
#include "tests/effects/engines/EngineTestSupport.h"

#include "effects/runtime/Effect.h"
#include "effects/engines/EffectEngines.h"
#include "effects/core/EffectRack.h"
#include "effects/core/EffectTypeTable.h"
#include "effects/core/EngineFactory.h"
#include "effects/engines/ImpulseResponseFile.h"
#include "effects/runtime/Parameter.h"
#include "effects/runtime/PluginCatalog.h"
#include "effects/chain/Preset.h"
#include "effects/chain/SharedRes.h"
#include "tests/support/TestSupport.h"
#include "effects/engines/amp/CabinetIrEngine.h"
#include "effects/engines/eq/MatchingEqEngine.h"
#include "effects/engines/reverb/ImpulseReverbEngine.h"

namespace enginetest {

std::unique_ptr<EffectEngine> makeEngine(int32_t effectId)
{
    // Registered on every call: another test may have cleared the creators.
    registerEffectEngines();
    // For an id without an engine createEngine can hand back a DummyEngine, so the id is checked
    // first and the caller gets null.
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

std::vector<float> slotPositions(int32_t effectId, int32_t count)
{
    std::vector<float> positions;
    const char* key = effectKeyForId(effectId);
    Preset preset;
    // An unknown id, or an effect the preset refuses, gives an empty list, and configuredEngine
    // then sets no positions.
    if (key == nullptr || !preset.replaceEffect(0, 0, key))
        return positions;
    for (int32_t i = 0; i < count; ++i)
        positions.push_back(preset.getRack()->getNormalized(0, 0, i));
    return positions;
}

std::unique_ptr<EffectEngine> configuredEngine(int32_t effectId, float rate, int32_t channels)
{
    // Unlike makeEngine this registers nothing, so the creators must be registered before the
    // call.
    auto engine = std::unique_ptr<EffectEngine>(createEngine(effectId));
    if (!engine)
        return nullptr;
    prepare(*engine, rate, channels);
    const std::vector<float> positions = slotPositions(effectId, engine->paramCount);
    // A negative position is skipped and leaves the engine's own value in place.
    for (size_t i = 0; i < positions.size(); ++i)
        if (positions[i] >= 0.0f)
            engine->setParameterNormalized(int32_t(i), positions[i], 0);
    const char* key = effectKeyForId(effectId);
    const auto effect = key != nullptr ? SharedRes::getInstance()->getCatalog().createEffect(key) : nullptr;
    for (int p = 0; effect != nullptr && p < effect->getNumParameters(); ++p) {
        const qz::Parameter& parameter = *effect->getParameter(p);
        if (parameter.getKind() != qz::kParameterEngineRaw)
            continue;
        const juce::MemoryBlock data = parameter.getRawData();
        if (data.getSize() == 0 || !Preset::isAcceptableRawData(key, parameter.getName(), data))
            continue;
        // setData counts 32-bit words, not bytes. Sample loops are counted in pairs of words: 64
        // bytes are 16 words, passed as 8.
        const int32_t words = int32_t(data.getSize() / 4);
        engine->setData(parameter.getEngineIndex(), data.getData(), parameter.getName() == "sample_loops" ? words / 2 : words);
    }
    // The matching equaliser designs its filter on a thread of its own: the
    // engine is ready once the design for these settings is in, as after a
    // host's first blocks, not while a busy machine still computes it.
    if (effectId == MatchingEqEngine::kEffectId)
        static_cast<MatchingEqEngine&>(*engine).waitForDesign();
    return engine;
}

bool loadTestImpulse(EffectEngine& engine, int32_t effectId)
{
    if (!takesImpulseResponses(effectId))
        return false;
    // The cabinet gets its own file, and the other ids that pass the check above share the room.
    const std::string file = effectId == CabinetIrEngine::kEffectId ? "cabinet_ir.wav" : "room_ir.wav";
    std::vector<uint8_t> data;
    std::string error;
    if (!impulseResponseFromWav(effectId, testsupport::sourceDir() + "/tests/effects/engines/data/" + file, data, error))
        return false;
    engine.setData(0, data.data(), int32_t(data.size() / 4));
    if (effectId == ImpulseReverbEngine::kEffectId)
        static_cast<ImpulseReverbEngine&>(engine).waitForLoad();   // it loads on a thread of its own
    return true;
}

}  // namespace enginetest
