#include "effects/dsp/RackSlotArray.h"

#include <cstdlib>
#include <cstring>

#include "foundation/Log.h"

namespace dsp {

namespace {

// Copies every field but the delay memory, which is cleared in the row
// written: a moved slot must not play another slot's old samples.
void copyRow(RackSlot& to, const RackSlot& from)
{
    to.engine = from.engine;
    to.heldPeak = from.heldPeak;
    to.metering = from.metering;
    to.engineId = from.engineId;
    to.sideChain = from.sideChain;
    to.sideChainLevel = from.sideChainLevel;
    to.latency = from.latency;
    to.delayPosition = from.delayPosition;
    std::memset(to.delayMemory, 0, sizeof to.delayMemory);
}

}  // namespace

RackSlotArray::~RackSlotArray()
{
    std::free(rows);
}

bool RackSlotArray::insertAt(int32_t index, const RackSlot& slot)
{
    if (index < 0 || index > count) {
        logError("RackSlotArray: cannot insert at row %d of %d\n", index, count);
        return false;
    }
    if (count >= capacity) {
        const int32_t grown = capacity + kGrowRows;
        void* larger = std::realloc(rows, sizeof(RackSlot) * static_cast<size_t>(grown));
        if (larger == nullptr) {
            // realloc leaves the old block as it was: rows and count stay valid.
            logError("RackSlotArray: out of memory for %d rows\n", grown);
            return false;
        }
        rows = static_cast<RackSlot*>(larger);
        capacity = grown;
    }
    for (int32_t i = count - 1; i >= index; --i)
        copyRow(rows[i + 1], rows[i]);
    copyRow(rows[index], slot);
    ++count;
    return true;
}

bool RackSlotArray::removeAt(int32_t index)
{
    if (index < 0 || index >= count)
        return false;
    --count;
    for (int32_t i = index; i < count; ++i)
        copyRow(rows[i], rows[i + 1]);
    return true;
}

}  // namespace dsp
