// Engines by numeric effect id, and the conversions of their parameter values
// by id.
#pragma once

#include <cstdint>
#include <span>

class EffectEngine;
struct EngineParamSpec;

// Builds one engine with its construction defaults; null when no memory can
// be had. The id is passed on so that one function can serve a family (the
// drive pedals of ids 0, 4, 6 and 9 take it as their model number).
using EngineCreateFunction = EffectEngine* (*)(int32_t effectId);

struct EngineCreator
{
    int32_t effectId;
    EngineCreateFunction create;
};

// The engine library registers its creators at start-up (see
// effects/engines/EffectEngines.h), before any rack asks for an engine:
// effects_core knows only the interface and the creators it is handed, so the
// engines depend on it and never the other way round. A later registration of
// an id replaces the earlier one; an id that is not creatable (not in the
// type table) is refused with a log line. TA_DUMMY and TA_SAMPLE_PICKER are
// built in and need no registration. Answers how many creators were taken.
int32_t registerEngineCreators(std::span<const EngineCreator> creators);

// Forgets every registered creator (tests that register their own engines).
void clearEngineCreators();

// True when createEngine builds the id's own engine (built in or registered),
// false for a stand-in or an id outside the table.
bool hasEngine(int32_t effectId);

// A new engine for the id, owned by the caller and deleted through its
// virtual destructor; it comes with its construction defaults (the owner then
// makes its parameter store, resets it and sets its state and format). An id
// of the table whose engine is not part of this build gets a pass-through
// TA_DUMMY engine and a log line; an id outside the table (10000 included)
// gets null and no message. Null as well when the heap refuses the memory.
// Never on the audio thread.
EffectEngine* createEngine(int32_t effectId);

// The 0..1 position of `value` for parameter `index` of the id's engine,
// clamped into the row's range as the row's curve allows. −1000 when the id
// has no parameter table or the table has no row `index`. For the drive
// family (0, 4, 6, 9) and the amplifier morph (280), whose engines report
// tables of their own that differ from the looked-up one, the engine's own
// table answers once the engine is registered.
float normalizeEngineValue(int32_t effectId, int32_t index, float value);

// The value of a 0..1 position of parameter `index` of the id's engine; −1000
// as above. Id 10000 converts through the rack's global table.
float denormalizeEngineValue(int32_t effectId, int32_t index, float position);
