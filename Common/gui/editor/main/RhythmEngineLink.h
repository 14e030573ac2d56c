// The editor's rhythm engine for the More/Less amount of song blocks: the
// amount changer's engine (BlockRhythmEngine) on the rhythm network of the
// blocks' meter, and the kit's instruments as the engine asks for them. One
// link serves one thread: the amount thread has its own, the GUI's room test
// another, so no engine grid is shared across threads.
#pragma once

#include <functional>

#include "songtrack/BlockAmountChanger.h"
#include "rhythmsearch/MidiNow.h"
#include "rhythmsearch/MidiNowListener.h"

class DrumBlockQuery;
class MidiDrumContainer;
class MidiDrumContainerListener;

class RhythmEngineLink : public BlockRhythmEngine, public MidiNowListener
{
public:
    explicit RhythmEngineLink(MidiDrumContainerListener& kit) : kit(kit) {}

    // The network of the block's meter (the Latin set for a Latin layout);
    // false when there is none.
    bool loadFor(const DrumBlockQuery& block);
    bool isReady() const { return engine.network.isLoaded(); }
    // Room for another hit of the instrument in the block's window.
    bool isFull(MidiDrumContainer& block, int32_t instrument);

    // BlockRhythmEngine: the instrument's hits rewritten in the block's
    // More/Less loop; the overshoot is the engine's shortfall in hits (one
    // hit a step), -1 when a bar reached its target.
    void changeInstrument(MidiDrumContainer& block, int32_t instrument, int32_t seedNote, double amount) override;
    int32_t overshoot() const override { return overshootSteps; }
    void setOvershoot(int32_t steps) override { overshootSteps = steps; }
    int32_t countGridOnsets(int32_t instrument, const MidiLoop& loop, int32_t minVelocity, double from,
                            double to) override;

    // MidiNowListener.
    bool stopRequested() override { return aborted && aborted(); }
    void markBusy(bool) override {}
    int instrumentOfNote(int note) override;
    int mainNoteOfInstrument(int instrument) override;

    // The running change's stop request (the amount thread's).
    std::function<bool()> aborted;
    MidiNow engine;

private:
    MidiDrumContainerListener& kit;
    int32_t overshootSteps = 0;
};
