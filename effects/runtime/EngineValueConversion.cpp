#include "effects/runtime/EngineValueConversion.h"

#include "effects/core/EngineParamTables.h"
#include "foundation/Log.h"

namespace qz {
namespace {

// The row, or null when the id has no table or the index lies outside it.
// Indices come from effect definitions and presets, so they are checked
// before a row is read.
const EngineParamSpec* rowOf(int32_t engineId, int32_t index)
{
    const EngineParamSpec* rows = findParamSpecs(engineId);
    if (rows == nullptr)
        return nullptr;
    for (const EngineParamTable& table : registeredParamTables())
    {
        if (table.effectId != engineId)
            continue;
        const auto rowCount = static_cast<int32_t>(table.rows.size());
        const EngineParamSpec* row = paramRowAt(table.rows.data(), rowCount, index);
        if (row == nullptr)
            logError("Engine %d has no parameter row %d\n", static_cast<int>(engineId), static_cast<int>(index));
        return row;
    }
    return nullptr;
}

}  // namespace

float normalizeEngineValue(int32_t engineId, int32_t index, float value)
{
    const EngineParamSpec* row = rowOf(engineId, index);
    return row != nullptr ? row->normalize(value) : kNoEngineTable;
}

float engineValueWithin(int32_t engineId, int32_t index, float value)
{
    if (const EngineParamSpec* row = rowOf(engineId, index))
        row->normalize(value);
    return value;
}

float denormalizeEngineValue(int32_t engineId, int32_t index, float normalized)
{
    const EngineParamSpec* row = rowOf(engineId, index);
    return row != nullptr ? row->denormalize(normalized) : kNoEngineTable;
}

}  // namespace qz
