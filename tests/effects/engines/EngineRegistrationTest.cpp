#include <gtest/gtest.h>

#include <memory>

#include "DummyEngine.h"
#include "EffectEngines.h"
#include "EffectTypeTable.h"
#include "EngineFactory.h"
#include "EngineParamTables.h"

namespace {

// Every engine the library registers is built by createEngine as itself, and
// reports the row count that its id's table has.
TEST(EngineRegistrationTest, RegisteredEnginesAreBuiltByTheirIds)
{
    registerEffectEngines();
    int built = 0;
    for (int32_t id : creatableEffectIds()) {
        std::unique_ptr<EffectEngine> engine(createEngine(id));
        ASSERT_NE(engine, nullptr) << id;
        const bool standIn = dynamic_cast<DummyEngine*>(engine.get()) != nullptr;
        if (id == kDummyEffectId || id == kSamplePickerEffectId || !hasEngine(id)) {
            EXPECT_EQ(standIn, id != kSamplePickerEffectId) << id;
            continue;
        }
        EXPECT_FALSE(standIn) << id;
        ++built;
        EngineInfo info;
        engine->getParamInfo(info);
        if (engineParamRowCount(id) > 0) {
            EXPECT_EQ(info.paramCount, engineParamRowCount(id)) << id;
        }
    }
    EXPECT_GE(built, 10);
    clearEngineCreators();
}

}  // namespace
