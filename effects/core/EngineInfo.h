// What an effect engine reports about itself through EffectEngine::getParamInfo.
#pragma once

#include <cstdint>

struct EngineParamSpec;

// The defaults are the values that callers preset before the call; engines
// write the other fields and may leave these three as they are.
struct EngineInfo
{
    const EngineParamSpec* params = nullptr;  // the first row of the engine's table
    int32_t paramCount = 0;                   // rows that belong to the engine
    // Class number 0–6 that each engine reports (0 amplifiers and cabinets,
    // 2 chorus, flanger and phaser, 3 tremolo, 4 reverbs, 6 dynamics and most
    // others); the rack does not read it.
    int32_t group = 0;
    bool widensToStereo = false;  // the engine can turn one input channel into two outputs
    int32_t latency = 0;          // samples of delay the engine adds; the rack sums it
    // Memory figure: preset to 16384; engines with long delay memory may add
    // their own amount; nothing reads it.
    int32_t reserved = 16384;
};
