/*
 * Keeps one atomic function pointer per pitch type and sends each shift through it, with the
 * sample's own resample as the fallback.
 */
#include "sampledata/PitchShift.h"

#include <atomic>

#include "sampledata/Farray.h"

namespace {

std::atomic<PitchShiftFunction> gSlots[kPitchShiftSlots];

}  // namespace

void registerPitchShift(int pitchType, PitchShiftFunction function)
{
    if (pitchType >= 0 && pitchType < kPitchShiftSlots)
        gSlots[pitchType].store(function, std::memory_order_release);
}

PitchShiftFunction pitchShiftFunction(int pitchType)
{
    if (pitchType < 0 || pitchType >= kPitchShiftSlots)
        return nullptr;
    // Pairs with the release store in registerPitchShift: a caller that sees a function also sees
    // what was written before it was registered.
    return gSlots[pitchType].load(std::memory_order_acquire);
}

Farray* pitchShiftSample(const Farray* sample, int pitchType, double ratio)
{
    if (sample == nullptr)
        return nullptr;
    if (PitchShiftFunction f = pitchShiftFunction(pitchType))
        if (Farray* shifted = f(sample, ratio))
            return shifted;
    return sample->resample(ratio);
}
