// Conversions of one engine parameter between its value and its normalized
// position (0..1), by engine id, through the engine's parameter rows.
#pragma once

#include <cstdint>

namespace qz {

// The answer of both conversions for an engine id that has no parameter
// table, and for an index outside the table.
inline constexpr float kNoEngineTable = -1000.0f;

// The row at `index` of the engine's table clamps `value` into its range and
// maps it to 0..1 by its curve.
float normalizeEngineValue(int32_t engineId, int32_t index, float value);

// The value as the engine applies it: clamped by the row as above (NaN the
// row's minimum); the value itself when there is no row.
float engineValueWithin(int32_t engineId, int32_t index, float value);

// The value of a 0..1 position by the row's curve.
float denormalizeEngineValue(int32_t engineId, int32_t index, float normalized);

}  // namespace qz
