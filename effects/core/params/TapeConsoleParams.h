// The rows of the console (402) and the tape machine (403), engines without
// an effect key that the console and tape strip embeds.
#pragma once

#include "effects/core/EngineParamRow.h"

inline constexpr int32_t kConsoleParamCount = 10;
extern const EngineParamSpec kConsoleParams[kConsoleParamCount];
inline constexpr int32_t kTapeMachineParamCount = 11;
extern const EngineParamSpec kTapeMachineParams[kTapeMachineParamCount];

// The tape simulation engine (189).
inline constexpr int32_t kTapeSimulationParamCount = 6;
extern const EngineParamSpec kTapeSimulationParams[kTapeSimulationParamCount];

// The console-and-tape strip (no effect id).
inline constexpr int32_t kConsoleTapeStripParamCount = 20;
extern const EngineParamSpec kConsoleTapeStripParams[kConsoleTapeStripParamCount];
