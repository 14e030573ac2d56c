#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "effects/core/DummyEngine.h"
#include "effects/engines/EffectEngines.h"
#include "effects/core/EffectTypeTable.h"
#include "effects/core/EngineFactory.h"
#include "effects/core/EngineParamTables.h"
#include "tests/effects/engines/EngineTestSupport.h"
#include "effects/dsp/SignalBuffer.h"

namespace engine_registration_test {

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

// Conversions only convert: an engine asked for the positions and values of
// every row, out-of-range values included, sounds bit for bit like its twin
// that was never asked; and a value above a row's maximum converts to 1.
// (Reset followed by silence giving exact zeros is checked for every engine
// by EngineContract.)
TEST(EngineRegistrationTest, ConvertingChangesNoEngineAndClampsAtTheTop)
{
    registerEffectEngines();
    for (int32_t id : creatableEffectIds()) {
        // The matching equaliser's filter is designed on a worker thread:
        // two twins differ by when the design lands, not by what they were asked.
        if (!hasEngine(id) || id == kDummyEffectId || id == 317)
            continue;
        auto asked = enginetest::makeEngine(id);
        auto twin = enginetest::makeEngine(id);
        ASSERT_NE(asked, nullptr) << id;
        enginetest::prepare(*asked, 44100.0f, 2);
        enginetest::prepare(*twin, 44100.0f, 2);
        EngineInfo info;
        const EngineParamSpec* rows = asked->getParamInfo(info);
        for (int32_t i = 0; rows != nullptr && i < info.paramCount; ++i) {
            // A row may run downwards (a threshold from 0 to −48 dB): its
            // top is its minimum, at position 0.
            const bool upwards = rows[i].maximum > rows[i].minimum;
            const float top = upwards ? rows[i].maximum : rows[i].minimum;
            const float above = top + 1.0f + std::fabs(top);
            if (std::strcmp(rows[i].name, "Dummy") != 0) {
                EXPECT_EQ(asked->setParameter(i, above, 1), upwards ? 1.0f : 0.0f) << id << " row " << i;
            }
            asked->setParameter(i, rows[i].minimum - 1.0f, 1);
            asked->setParameterNormalized(i, 0.37f, 1);
            asked->setParameterNormalized(i, 1.0f, 1);
        }
        bool same = true;
        for (int64_t block = 0; block < 64 && same; ++block) {
            dsp::SignalBuffer in[2] = {enginetest::sineBlock(440.0f, 0.5f, 44100.0f, block),
                                       enginetest::sineBlock(1234.0f, 0.3f, 44100.0f, block)};
            dsp::SignalBuffer a[2], b[2];
            asked->process(a, in, 0);
            twin->process(b, in, 0);
            same = std::memcmp(a, b, sizeof a) == 0;
        }
        EXPECT_TRUE(same) << "effect " << id << " changed while converting";
    }
    clearEngineCreators();
}

}  // namespace

}  // namespace engine_registration_test
