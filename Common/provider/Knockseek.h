// The tap recorder and the scoring engine as the provider drives them, and
// their null forms for a provider without rhythm input.
#pragma once

#include "KnockseekListener.h"

class MidiLoop;
class PieceVendor;
class SQLMidiConnection;
class MidiDrumContainerListener;

// The tap recorder: records taps into a loop and reports to its listener.
class Knockseek
{
public:
    virtual ~Knockseek() = default;
    // Follows the tap recording's play position and wraps the recording loop;
    // called from the provider's idle step with 0 and its two integers.
    virtual void idleUpdate(int zero, int first, int second) = 0;
    // Drops the take; the listener hears patternRecorded with null.
    virtual void clear() = 0;
    virtual bool isRecording() const = 0;
};

// A recorder that never records.
class NullKnockseek : public Knockseek
{
public:
    explicit NullKnockseek(KnockseekListener& listener) : listener_(listener) {}
    void idleUpdate(int, int, int) override {}
    void clear() override { listener_.patternRecorded(nullptr, nullptr, true); }
    bool isRecording() const override { return false; }

private:
    KnockseekListener& listener_;
};

// The scoring engine that cleans a tapped loop.
class TapLoopCleaner
{
public:
    virtual ~TapLoopCleaner() = default;
    // Cleans the tap loop in place; events at or after 2 x numerator beats
    // are dropped.
    virtual void cleanTapLoop(SQLMidiConnection* connection, MidiLoop& loop, bool quantize, double tempo,
                              const PieceVendor* vendor) = 0;
};

// An engine without networks: only the cut at two bars' worth of beats.
class NullTapLoopCleaner : public TapLoopCleaner
{
public:
    explicit NullTapLoopCleaner(MidiDrumContainerListener* listener) : listener_(listener) {}
    void cleanTapLoop(SQLMidiConnection* connection, MidiLoop& loop, bool quantize, double tempo,
                      const PieceVendor* vendor) override;
    MidiDrumContainerListener* listener() const { return listener_; }

private:
    MidiDrumContainerListener* listener_;
};
