// The base of an engine whose parameters are one constant table of rows: it
// answers the table, maps positions through the rows and clamps plain
// values, so that the engine itself only applies what it was given.
#pragma once

#include <cstdint>

#include "effects/core/EffectEngine.h"
#include "effects/core/EngineInfo.h"
#include "effects/core/EngineParamRow.h"

// Rows and RowCount name the engine's table (effects/core/params/), Group
// the engine group it reports. An engine whose description carries more
// (latency, stereo widening, memory) overrides getParamInfo and still calls
// describeEngine with the same table.
template <const EngineParamSpec* Rows, int32_t RowCount, int32_t Group = EffectEngine::kDynamicsEngineGroup>
class TableEngine : public EffectEngine
{
public:
    const EngineParamSpec* getParamInfo(EngineInfo& info) override
    {
        return describeEngine(info, Rows, RowCount, Group);
    }

    // The row's value for the position, applied through setParameter.
    float setParameterNormalized(int32_t index, float normalized, int32_t convertOnly) override
    {
        return applyNormalized(Rows, RowCount, index, normalized, convertOnly);
    }

    // The value clamped through its row; applyParameter gets it with its
    // position unless convertOnly. Answers the position, −1 for an index
    // outside the table (nothing applied).
    float setParameter(int32_t index, float value, int32_t convertOnly) override
    {
        const float position = clampToRow(Rows, RowCount, index, value);
        if (position < 0.0f || convertOnly != 0)
            return position;
        applyParameter(index, value, position);
        return position;
    }

protected:
    // Applies a parameter of the table: value is clamped into its row, and
    // position (0..1) is where it lies. Same threads as setParameter.
    virtual void applyParameter(int32_t index, float value, float position) = 0;
};

// The same for engines whose normalized call is the one that applies (the
// bass amplifiers: their knobs are positions on a potentiometer): the
// normalized call gives applyParameter the row's plain value for the
// position and the position clamped into the row, and the plain call clamps
// its value and applies it through the normalized call.
template <const EngineParamSpec* Rows, int32_t RowCount, int32_t Group = EffectEngine::kDynamicsEngineGroup>
class PositionTableEngine : public EffectEngine
{
public:
    const EngineParamSpec* getParamInfo(EngineInfo& info) override
    {
        return describeEngine(info, Rows, RowCount, Group);
    }

    // Answers the plain value, kNoParameterValue for an index outside the
    // table (nothing applied).
    float setParameterNormalized(int32_t index, float normalized, int32_t convertOnly) override
    {
        const EngineParamSpec* row = paramRowAt(Rows, RowCount, index);
        if (row == nullptr)
            return kNoParameterValue;
        const float value = row->denormalize(normalized);
        float clamped = value;
        const float position = row->normalize(clamped);
        if (convertOnly == 0)
            applyParameter(index, value, position);
        return value;
    }

    // The clamped position, applied through the normalized call unless
    // convertOnly; −1 outside the table.
    float setParameter(int32_t index, float value, int32_t convertOnly) override
    {
        const EngineParamSpec* row = paramRowAt(Rows, RowCount, index);
        if (row == nullptr)
            return kNoParameterPosition;
        const float position = row->normalize(value);
        if (convertOnly == 0)
            setParameterNormalized(index, position, 0);
        return position;
    }

protected:
    // value is the row's plain value for the position given (not clamped),
    // position the position clamped into the row.
    virtual void applyParameter(int32_t index, float value, float position) = 0;
};
