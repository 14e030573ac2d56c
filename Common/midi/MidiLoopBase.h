// What both forms of a groove loop share: time signature, length, holder count
// and the busy flag that guards a loop shared between threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

// A time signature; the denominator is the note value (4 = quarter).
struct TimingInfo
{
    int32_t numerator = 4;
    int32_t denominator = 4;
    int32_t midiClocksPerClick = 24;
    int32_t thirtySecondsPerQuarter = 8;
};

class MidiLoopBase : public TimingInfo
{
public:
    MidiLoopBase() = default;
    MidiLoopBase(const MidiLoopBase&) = delete;
    MidiLoopBase& operator=(const MidiLoopBase&) = delete;
    virtual ~MidiLoopBase() = default;

    // One grid beat: a quarter for x/4, an eighth for x/8 (beats).
    double gridBeat() const { return 4.0 / denominator; }
    // One bar: numerator grid beats (beats).
    double barLength() const { return numerator * 4.0 / denominator; }
    // The length the loop plays and repeats with: length rounded up to the
    // next grid beat, or one grid beat more when it lies on one without
    // lengthFinal (beats).
    double getRoundedLength() const;

    // Busy flag: a thread that reads events, playStart or the cursor while
    // another thread may change them, or that changes them, holds it.
    // acquireBusy spins until it is free; the audio thread uses tryAcquireBusy
    // and skips the loop for one block when it fails.
    void acquireBusy()
    {
        while (busy.exchange(1, std::memory_order_acquire) != 0)
            std::this_thread::yield();
    }
    bool tryAcquireBusy() { return busy.exchange(1, std::memory_order_acquire) == 0; }
    void releaseBusy() { busy.store(0, std::memory_order_release); }

    // Holder count: a component that keeps a shared loop adds itself; the
    // holder that brings the count below 1 deletes the loop.
    void addHolder() { refCount.fetch_add(1, std::memory_order_relaxed); }
    static void releaseHolder(MidiLoopBase* loop)
    {
        if (loop && loop->refCount.fetch_sub(1, std::memory_order_acq_rel) - 1 < 1)
            delete loop;
    }

    double length = 0.0;          // beats; may lie before the rounded length
    int32_t lengthFinal = 0;      // 1: length is the real end; 0: the end is the next grid beat
    std::atomic<int32_t> refCount{0};
    std::atomic<uint8_t> busy{0};
};

// Holds a loop's busy flag for one scope.
class LoopBusyGuard
{
public:
    explicit LoopBusyGuard(MidiLoopBase& loop) : loop_(loop) { loop_.acquireBusy(); }
    ~LoopBusyGuard() { loop_.releaseBusy(); }
    LoopBusyGuard(const LoopBusyGuard&) = delete;
    LoopBusyGuard& operator=(const LoopBusyGuard&) = delete;

private:
    MidiLoopBase& loop_;
};

// Player state both forms add: where the current pass started and the next
// event to play. Not part of a loop's content.
template <class C>
class MidiLoopCommon : public C
{
public:
    double playStart = -1.0;            // player time (beats) of the current pass
    typename C::Cursor cursor = C::noCursor;
};
