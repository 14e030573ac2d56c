// The parameter tables of the effect engines, looked up by effect id.
#pragma once

#include <cstdint>
#include <span>

#include "effects/core/EngineParamRow.h"

// The first row of the table of an effect id, or null for an id without one.
// Several ids share a table (94 and 202, 180 and 310, 185 and 316, 321 and
// 322, the drive family 0, 4, 6 and 9); 10000 is the rack's own global
// parameter table. The answer says nothing about the row count: see
// engineParamRowCount.
const EngineParamSpec* findParamSpecs(int32_t effectId);

// The number of rows that the engine created for an id reports through
// getParamInfo (48 for the rack's global table, 10000); 0 for an id that has
// no table.
int32_t engineParamRowCount(int32_t effectId);

// One registered table: the id and its rows.
struct EngineParamTable
{
    int32_t effectId;
    std::span<const EngineParamSpec> rows;
};

// Every table registered so far, in id order. A table joins by its rows in
// effects/core/params/ and one entry in EngineParamTables.cpp, so that the
// lookup never needs the engines themselves.
std::span<const EngineParamTable> registeredParamTables();
