#include "EffectEngines.h"

#include "DummyEngine.h"
#include "EngineFactory.h"

namespace {

// For engines whose constructor takes no argument.
template <class Engine>
EffectEngine* create(int32_t)
{
    return new Engine;
}

// One line per engine, in id order: {effect id, creator}. A family that
// tells its members apart by id takes the id as its creator's argument.
constexpr EngineCreator kEngineCreators[] = {
    {94, &create<DummyEngine>},  // TA_DUMMY
};

}  // namespace

void registerEffectEngines()
{
    registerEngineCreators(kEngineCreators);
}
