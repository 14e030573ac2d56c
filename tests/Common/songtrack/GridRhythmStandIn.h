// A rhythm engine for tests of the amount changer: the instrument keeps
// round(amount x eighths of the block) hits in the block's More/Less loop,
// on the eighth grid from the block's start, played with the seed note;
// onsets are counted on the eighth-of-a-beat grid. Deterministic, so a
// change can be checked hit by hit. The product has no such engine: without
// a rhythm network a More/Less change changes nothing.
#pragma once

#include <atomic>
#include <cstdint>

#include "songtrack/BlockAmountChanger.h"

class GridRhythmStandIn : public BlockRhythmEngine
{
public:
    static constexpr int32_t kVelocity = 90;
    static constexpr double kHitLength = 0.1;   // beats

    void changeInstrument(MidiDrumContainer& block, int32_t instrument, int32_t seedNote, double amount) override;
    int32_t overshoot() const override { return overshootSteps.load(std::memory_order_relaxed); }
    void setOvershoot(int32_t steps) override { overshootSteps.store(steps, std::memory_order_relaxed); }
    int32_t countGridOnsets(int32_t instrument, const MidiLoop& loop, int32_t minVelocity, double from,
                            double to) override;
    // The instrument's listener for countGridOnsets (not owned).
    void setListener(class MidiDrumContainerListener* kit) { listener = kit; }

private:
    std::atomic<int32_t> overshootSteps {0};
    MidiDrumContainerListener* listener = nullptr;
};
