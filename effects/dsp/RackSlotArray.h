// The effect rack's engines in processing order: a growable array of slot
// rows.
#pragma once

#include <cstdint>

class EffectEngine;

namespace dsp {

// One row. The rack gives the fields their meaning while it runs; the array
// only stores them.
struct RackSlot
{
    EffectEngine* engine = nullptr;  // neither created nor deleted by the array
    float heldPeak = 0.0f;           // peak of the slot's output since the meter last read it
    bool metering = false;           // the rack measures heldPeak while set
    int32_t engineId = 0;            // the id by which the engine was created
    bool sideChain = false;          // the slot receives the rack's side-chain channels
    float sideChainLevel = 0.0f;     // side-chain level mixed into the slot's output (0 = off)
    int32_t latency = 0;             // samples, from the engine's EngineInfo
    int32_t delayPosition = 0;       // position 0–31 in the bypass delay memory
    float delayMemory[64] = {};      // two channels of 32 samples for the bypass path
};

// Rows 0 .. count − 1 in processing order, contiguous. Every row that is
// written or moved gets a cleared delay memory. The allocation grows by 32
// rows at a time and never shrinks. No lock: the rack decides when the array
// may be edited (never on the audio thread while it runs the rows).
class RackSlotArray
{
public:
    static constexpr int32_t kGrowRows = 32;

    RackSlotArray() = default;
    ~RackSlotArray();
    RackSlotArray(const RackSlotArray&) = delete;
    RackSlotArray& operator=(const RackSlotArray&) = delete;

    // Inserts a copy of the slot's fields (its delay memory cleared) at
    // index 0 .. count; the rows from index on move one place up. False, with
    // a log line and nothing changed, for an index outside 0 .. count or when
    // the heap refuses a larger array.
    bool insertAt(int32_t index, const RackSlot& slot);
    // Removes the row at index 0 .. count − 1; the rows after it move one
    // place down. The row's engine is not deleted. False, with nothing
    // changed, for an empty array or an index outside the rows.
    bool removeAt(int32_t index);

    int32_t size() const { return count; }
    int32_t allocatedRows() const { return capacity; }
    RackSlot& operator[](int32_t index) { return rows[index]; }
    const RackSlot& operator[](int32_t index) const { return rows[index]; }

private:
    RackSlot* rows = nullptr;  // C heap, grown with realloc
    int32_t count = 0;
    int32_t capacity = 0;
};

}  // namespace dsp
