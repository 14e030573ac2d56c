// The periphery drives, reverbs, choruses and stereo engines allocate nothing
// on the audio thread: every row set at several positions, then blocks
// processed, while the heap is counted.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "effects/core/EngineInfo.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/engines/amp/ToneControlPreampEngine.h"
#include "effects/engines/drive/BassPreampDriveEngine.h"
#include "effects/engines/drive/BlendOverdriveEngine.h"
#include "effects/engines/drive/DualPathBassDriveEngine.h"
#include "effects/engines/modulation/AutoWahEngine.h"
#include "effects/engines/modulation/DimensionChorusEngine.h"
#include "effects/engines/modulation/StringEnsembleEngine.h"
#include "effects/engines/modulation/VibratoChorusEngines.h"
#include "effects/engines/reverb/AmbienceReverbEngine.h"
#include "effects/engines/reverb/NonlinearReverbEngine.h"
#include "effects/engines/stereo/BassWidenEngine.h"
#include "effects/engines/stereo/ExciterEngine.h"
#include "effects/engines/stereo/StereoSpacerEngine.h"

#include "tools/testhost/AllocationCounter.h"

namespace {

TEST(PeripheryRealtimeTest, ParameterChangesAndBlocksAllocateNothing)
{
    ASSERT_TRUE(testhost::AllocationCounter::available());
    std::vector<std::unique_ptr<EffectEngine>> engines;
    engines.emplace_back(new BlendOverdriveEngine);
    engines.emplace_back(new DualPathBassDriveEngine);
    engines.emplace_back(new BassPreampDriveEngine);
    engines.emplace_back(new ToneControlPreampEngine);
    engines.emplace_back(new NonlinearReverbEngine);
    engines.emplace_back(new AmbienceReverbEngine);
    engines.emplace_back(new BassChorusEngine);
    engines.emplace_back(new ScannerChorusEngine(1));
    engines.emplace_back(new AutoWahEngine);
    engines.emplace_back(new StringEnsembleEngine);
    engines.emplace_back(new DimensionChorusEngine);
    engines.emplace_back(new BassWidenEngine);
    engines.emplace_back(new ExciterEngine);
    engines.emplace_back(new StereoSpacerEngine);
    dsp::SignalBuffer in[2], out[2];
    for (int n = 0; n < dsp::kBlockSize; ++n)
        in[0][n] = in[1][n] = 0.3f * float(n % 5) - 0.6f;
    for (auto& engine : engines) {
        engine->reset();
        engine->setSampleRate(48000.0f, 2, 2);
        EngineInfo info;
        engine->getParamInfo(info);
        testhost::AllocationScope scope;
        for (float position : {0.0f, 0.37f, 1.0f, 0.5f}) {
            for (int32_t row = 0; row < info.paramCount; ++row)
                engine->setParameterNormalized(row, position, 0);
            engine->setTempo(97.0f);
            engine->setSongPosition(13.25);
            for (int b = 0; b < 8; ++b)
                engine->process(out, in, 0);
            engine->getParamInfo(info);
        }
        engine->reset();
        engine->process(out, in, 0);
        EXPECT_EQ(scope.stop().allocations, 0u) << info.paramCount;
    }
}

}  // namespace
