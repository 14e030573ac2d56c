// What the engine benchmarks share: a block of test noise and an engine set
// up as a rack sets it up.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "EffectEngine.h"
#include "EngineFactory.h"
#include "SharedRandom.h"
#include "SignalBuffer.h"

namespace enginebench {

// Blocks of noise at a quarter of full scale, cycled through by the loops.
inline constexpr int kInputBlocks = 64;

inline std::vector<dsp::SignalBuffer> noise(int32_t channels)
{
    std::vector<dsp::SignalBuffer> input(size_t(kInputBlocks * channels));
    uint32_t random = 12345;
    for (dsp::SignalBuffer& block : input) {
        for (int n = 0; n < dsp::kBlockSize; ++n) {
            random = dsp::lcgStep(random);
            block[n] = 0.25f * dsp::lcgSample(random);
        }
    }
    return input;
}

// Created by id: parameter store, reset, active, then the rate.
inline std::unique_ptr<EffectEngine> prepared(int32_t id, int32_t inputs, int32_t outputs, float rate)
{
    std::unique_ptr<EffectEngine> engine(createEngine(id));
    engine->createParamValues();
    engine->reset();
    engine->setActiveState(1);
    engine->setSampleRate(rate, inputs, outputs);
    return engine;
}

}  // namespace enginebench
