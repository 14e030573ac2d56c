// The tap recorder: the rhythm the user taps (host MIDI, keyboard or the
// on-screen pads) goes into a looping two-bar pattern that plays while the
// user taps; after every pass with taps the pattern is handed on for
// clean-up, and when the user stops it becomes the search pattern.
//
// Threads: recordTap runs on the thread that delivers the host's MIDI (the
// processing thread) and recordScreenTap on the GUI thread; each only pushes
// (velocity, note, play position) into a fixed ring of its own, never
// allocates and never waits. Everything else runs on the GUI thread: idle
// drains both rings and makes the loop edits. The loop the player runs is
// never changed under it: the GUI thread builds the changed loop aside and
// hands it over (KnockseekListener::setTapPlayLoop), then frees the old one.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "rhythmsearch/KnockseekListener.h"
#include "foundation/SpscRing.h"
#include "midi/TapInput.h"

class MidiLoop;

class Knockseek : public TapInput
{
public:
    // Taps waiting for the next idle call, per producer thread.
    static constexpr uint32_t kTapQueueSize = 256;
    // A tap this close before the loop end (beats) belongs to the next pass,
    // or half the quantise grid when that is longer.
    static constexpr double kWrapWindow = 0.125;
    // The end marker sits this far before the loop end (beats).
    static constexpr double kEndMarkerLead = 0.125;
    // Each tap sounds this long (beats).
    static constexpr double kTapLength = 0.05;
    // The note of a tap that names none (-1).
    static constexpr int kDefaultTapNote = 44;

    explicit Knockseek(KnockseekListener& listener);
    ~Knockseek() override;
    Knockseek(const Knockseek&) = delete;
    Knockseek& operator=(const Knockseek&) = delete;

    // GUI thread. Starts a new pattern (or takes the search pattern over) and
    // plays it; answers nothing the listener does not.
    void startTapping();
    // GUI thread. The player lets go; the play loop is cleaned up and handed
    // on as the finished pattern with the record loop; playback stops.
    void stopTapping();
    // GUI thread. A new pattern: empty (in the default meter) when
    // forceEmpty is set or no search pattern has events, else copies of the
    // search pattern cut to two bars.
    void reset();
    // The editor's "restart": the next reset starts empty.
    void restart();
    // GUI thread. The play loop is built again from the record loop on the
    // listener's tap grid (none: as recorded) and handed over.
    void applyGrid();
    // GUI thread. The edit changes the record loop in place and a copy of
    // the play loop, which is then handed over (removing a piece's taps).
    void editLoops(const std::function<void(MidiLoop&)>& edit);
    // Processing thread: one tap. exact: the position is taken as it is;
    // otherwise offset (beats, the event's place in the block) is added.
    // Note -1 means 44; velocity 0 is no tap. Ignored while not tapping.
    void recordTap(int velocity, int note, bool exact, double offset) override;
    // GUI thread: a tap on an on-screen pad, through the same path.
    void recordScreenTap(int velocity, int note, bool exact, double offset) override;
    // GUI thread, from the provider's idle step: applies the queued taps,
    // then hands the loop on once the play position has wrapped after a
    // pass with taps.
    void idle();
    void setMeter(int numerator, int denominator);
    void setDefaultMeter(int numerator, int denominator);

    bool isTapping() const override { return tapping.load(std::memory_order_acquire); }
    // GUI thread: the loops (the player may be reading the play loop).
    const MidiLoop* getPlayLoop() const { return playLoop; }
    const MidiLoop* getRecordLoop() const { return recordLoop; }
    int getNumerator() const { return numerator.load(std::memory_order_relaxed); }
    int getDenominator() const { return denominator.load(std::memory_order_relaxed); }
    bool isEmptyPattern() const { return emptyPattern.load(std::memory_order_relaxed); }
    bool continuesExistingPattern() const { return continuesPattern.load(std::memory_order_relaxed); }
    float getLastPosition() const { return lastPosition.load(std::memory_order_relaxed); }
    // Taps dropped because a ring was full, since construction.
    uint32_t droppedTaps() const { return hostTaps.dropped() + screenTaps.dropped(); }

    // Settings the editor keeps here while its tap panel is open.
    std::atomic<bool> analyseEachPass {true};
    std::atomic<float> tempo {120.0f};

private:
    struct Tap
    {
        float position = 0.0f;   // beats, as the listener gave it
        int16_t note = 0;
        int16_t velocity = 0;
    };

    bool queueTap(SpscRing<Tap, kTapQueueSize>& ring, int velocity, int note, bool exact, double offset);
    // One queued tap into the loops; the changed play loop is built in
    // `pending` (a copy made on the first tap that needs one).
    void applyTap(const Tap& tap, MidiLoop*& pending);
    // The pending loop replaces the play loop, at the player too while
    // tapping; the old one is freed.
    void swapInPlayLoop(MidiLoop* pending);
    void drainTaps();
    void discardTaps();
    double twoBars() const;

    KnockseekListener& listener;
    std::atomic<bool> tapping {false};
    std::atomic<bool> tapSinceReset {false};
    std::atomic<bool> emptyPattern {false};
    std::atomic<bool> regularTapInPass {false};
    std::atomic<bool> continuesPattern {false};
    std::atomic<bool> forceEmpty {false};
    std::atomic<bool> wrappedTapPending {false};
    std::atomic<int> numerator {4};
    std::atomic<int> denominator {4};
    std::atomic<int> defaultNumerator {4};
    std::atomic<int> defaultDenominator {4};
    std::atomic<float> lastPosition {0.0f};
    MidiLoop* playLoop = nullptr;     // one holder: this recorder
    MidiLoop* recordLoop = nullptr;   // one holder: this recorder
    SpscRing<Tap, kTapQueueSize> hostTaps;
    SpscRing<Tap, kTapQueueSize> screenTaps;
};
