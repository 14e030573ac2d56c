// The per-instrument amounts of a groove block as the play-style panel edits
// them: how much of an instrument the block plays, its velocity factor, and
// the amount change under way. MidiDrumContainer implements it; code that
// holds a block without its header reaches it through amountsOf.
//
// Instrument -1 is the whole block. Threads: the GUI thread, or a changer
// thread on its private copies of blocks.
#pragma once

#include <vector>

class MidiDrumContainer;

class DrumBlockAmounts
{
public:
    virtual ~DrumBlockAmounts() = default;

    // Amounts from kNeutralLow to kNeutralHigh play the groove's own hits.
    static constexpr double kNeutralLow = 0.4995;
    static constexpr double kNeutralHigh = 0.5005;
    static bool isNeutral(double amount) { return amount >= kNeutralLow && amount <= kNeutralHigh; }
    // The amount rounded to a multiple of 0.001, as amounts are compared and
    // stored.
    static double roundToThousandth(double x);

    // 0.5 plays the groove's own hits of the instrument.
    virtual double getIntensity(int index) const = 0;
    virtual double getInstrumentVelocity(int index) const = 0;
    // Every one of the instruments plays at the velocity factor, and the
    // block rebuilds what it plays.
    virtual void setVelocityFactor(double factor, const std::vector<int>& instruments) = 0;
    // The amount edits move to the instrument: a change still pending on
    // another instrument is made on that one, and the instrument starts with
    // none pending.
    virtual void moveAmountTarget(int index) = 0;
};

// The block's amounts; defined with the block.
DrumBlockAmounts& amountsOf(MidiDrumContainer& block);
