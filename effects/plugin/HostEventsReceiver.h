// Carries the host's MIDI blocks and state data from the host's threads to
// the message thread. Events live in fixed pools, are claimed by atomic
// flags and travel through a lock-free queue: posting neither locks nor
// allocates (a state allocates only when larger than any before in its slot),
// and the host's own buffer keeps its storage for its next fill.
#pragma once

#include "effects/plugin/AsapUpdater.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace qz {

class HostEventsReceiver : public AsapUpdater
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void handleHostMidiMessage(const juce::MidiMessage&) {}
        virtual void handleHostState(const juce::MemoryBlock&) {}
    };

    class HostEvent
    {
    public:
        virtual ~HostEvent() = default;
        // Posting thread, just before the event is queued.
        virtual void onQueued(Delegate&) {}
        // Message thread.
        virtual void dispatch(Delegate&) {}
    };

    class HostMidiMessages : public HostEvent
    {
    public:
        void dispatch(Delegate& delegate) override;
        juce::MidiBuffer buffer;
    };

    class HostSetStateInformation : public HostEvent
    {
    public:
        void dispatch(Delegate& delegate) override;
        juce::MemoryBlock data;
    };

    static constexpr int kMidiPoolSize = 2048;
    static constexpr int kStatePoolSize = 16;
    // Bytes of events one MIDI slot holds, allocated with the pool: over a
    // hundred three-byte events, more than any host block carries.
    static constexpr int kMidiSlotBytes = 1024;

    HostEventsReceiver();
    ~HostEventsReceiver() override;

    void setDelegate(Delegate* d) { delegate.store(d, std::memory_order_release); }

    // Copies the buffer's events into a slot and empties the buffer, which
    // keeps its storage; an empty buffer posts nothing. With every MIDI slot
    // waiting the block is dropped and counted (the buffer emptied all the
    // same); events beyond a slot's kMidiSlotBytes are dropped and counted.
    void postMidi(juce::MidiBuffer& midi);
    // With every state slot waiting, the oldest waiting state gives way:
    // the newest state always arrives.
    void postState(const void* data, size_t size);

    // Message thread: dispatches every queued event, those posted meanwhile too.
    void handleAsapUpdate() override;

    int64_t getDroppedMidiBlocks() const { return droppedMidi.load(std::memory_order_relaxed); }
    int64_t getDroppedMidiEvents() const { return droppedMidiEvents.load(std::memory_order_relaxed); }
    int64_t getReplacedStates() const { return replacedStates.load(std::memory_order_relaxed); }
    int64_t getDroppedEvents() const { return droppedEvents.load(std::memory_order_relaxed); }

private:
    // A slot: free, being filled, queued, or being dispatched.
    enum SlotState : int { kFree = 0, kFilling = 1, kQueued = 2, kDispatching = 3 };

    struct MidiSlot
    {
        HostMidiMessages event;
        std::atomic<int> state{kFree};
    };
    struct StateSlot
    {
        HostSetStateInformation event;
        std::atomic<int> state{kFree};
        std::atomic<uint32_t> generation{0};
        std::atomic<uint64_t> sequence{0};  // posting order of its content
    };

    // Bounded multi-producer queue of slot references (kind, index, generation).
    class EventQueue
    {
    public:
        static constexpr size_t kCapacity = 4096;  // above every pool slot at once
        EventQueue();
        bool push(uint64_t entry) noexcept;
        bool pop(uint64_t& entry) noexcept;

    private:
        struct Cell
        {
            std::atomic<size_t> sequence;
            uint64_t entry;
        };
        std::unique_ptr<Cell[]> cells;
        alignas(64) std::atomic<size_t> enqueuePosition{0};
        alignas(64) std::atomic<size_t> dequeuePosition{0};
    };

    // Claims a free slot by its flag, starting at the hint; -1 when all are taken.
    template <typename Pool>
    static int claim(Pool& pool, std::atomic<int>& hint);
    // The queued state slot holding the oldest content, taken back for
    // rewriting; -1 when none could be taken.
    int reclaimOldestState();
    void enqueue(uint64_t entry, HostEvent& event);

    std::atomic<Delegate*> delegate{nullptr};
    std::unique_ptr<std::array<MidiSlot, kMidiPoolSize>> midiPool;
    std::unique_ptr<std::array<StateSlot, kStatePoolSize>> statePool;
    std::atomic<int> midiHint{-1};
    std::atomic<int> stateHint{-1};
    std::atomic<uint64_t> stateSequence{0};
    EventQueue queue;
    std::atomic<int64_t> droppedMidi{0};
    std::atomic<int64_t> droppedMidiEvents{0};
    std::atomic<int64_t> replacedStates{0};
    std::atomic<int64_t> droppedEvents{0};
};

}  // namespace qz
