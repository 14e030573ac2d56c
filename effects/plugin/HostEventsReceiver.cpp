/*
 * Passes host events between threads as small integer entries that name a slot in a pool. A
 * posting thread claims a slot, fills it, marks it queued and pushes its entry; the update handler
 * pops entries, claims the slot for dispatching, calls the delegate and frees the slot. The slot's
 * state flag decides who may touch its content, so the queue itself carries no data. State slots
 * also have a generation, which tells a current entry from one whose slot was rewritten after it
 * was queued.
 */
#include "effects/plugin/HostEventsReceiver.h"

namespace qz {

namespace {

constexpr uint64_t kMidiKind = 0;
constexpr uint64_t kStateKind = 1;

// Packs the generation into the upper 32 bits, the kind into bits 16 to 31 and the index below.
// Kind 1, index 3, generation 2 gives 0x0000000200010003. The index must be non-negative and below
// 65536, or it would spill into the kind.
uint64_t makeEntry(uint64_t kind, int index, uint32_t generation)
{
    return (static_cast<uint64_t>(generation) << 32) | (kind << 16) | static_cast<uint64_t>(index);
}

}  // namespace

void HostEventsReceiver::HostMidiMessages::dispatch(Delegate& d)
{
    for (const auto metadata : buffer)
        d.handleHostMidiMessage(metadata.getMessage());
}

void HostEventsReceiver::HostSetStateInformation::dispatch(Delegate& d) { d.handleHostState(data); }

// A cell whose sequence equals a position is free for the push at that position, so the first lap
// starts with each cell's own index.
HostEventsReceiver::EventQueue::EventQueue() : cells(new Cell[kCapacity])
{
    for (size_t i = 0; i < kCapacity; ++i)
        cells[i].sequence.store(i, std::memory_order_relaxed);
}

// Position 0 finds sequence 0, takes the cell by advancing enqueuePosition, writes the entry and
// publishes it as sequence 1. At position 4096 the same cell still holding 1 gives a negative
// difference: the queue is full. A positive difference means another producer took the position,
// so it is read again.
bool HostEventsReceiver::EventQueue::push(uint64_t entry) noexcept
{
    size_t position = enqueuePosition.load(std::memory_order_relaxed);
    for (;;)
    {
        Cell& cell = cells[position & (kCapacity - 1)];
        const size_t sequence = cell.sequence.load(std::memory_order_acquire);
        const auto difference = static_cast<intptr_t>(sequence) - static_cast<intptr_t>(position);
        if (difference == 0)
        {
            if (enqueuePosition.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
            {
                cell.entry = entry;
                cell.sequence.store(position + 1, std::memory_order_release);
                return true;
            }
        }
        else if (difference < 0)
            return false;  // full
        else
            position = enqueuePosition.load(std::memory_order_relaxed);
    }
}

// The cell at position 0 is ready once its sequence is 1; a lower value means nothing has been
// published there yet.
bool HostEventsReceiver::EventQueue::pop(uint64_t& entry) noexcept
{
    size_t position = dequeuePosition.load(std::memory_order_relaxed);
    for (;;)
    {
        Cell& cell = cells[position & (kCapacity - 1)];
        const size_t sequence = cell.sequence.load(std::memory_order_acquire);
        const auto difference = static_cast<intptr_t>(sequence) - static_cast<intptr_t>(position + 1);
        if (difference == 0)
        {
            if (dequeuePosition.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
            {
                entry = cell.entry;
                // Hands the cell to the push one lap later: after position 0 the sequence becomes
                // 4096, the position that next maps to this cell.
                cell.sequence.store(position + kCapacity, std::memory_order_release);
                return true;
            }
        }
        else if (difference < 0)
            return false;  // empty
        else
            position = dequeuePosition.load(std::memory_order_relaxed);
    }
}

HostEventsReceiver::HostEventsReceiver()
    : midiPool(std::make_unique<std::array<MidiSlot, kMidiPoolSize>>()),
      statePool(std::make_unique<std::array<StateSlot, kStatePoolSize>>())
{
    for (MidiSlot& slot : *midiPool)
        slot.event.buffer.ensureSize(kMidiSlotBytes);
}

HostEventsReceiver::~HostEventsReceiver() = default;

template <typename Pool>
int HostEventsReceiver::claim(Pool& pool, std::atomic<int>& hint)
{
    const int n = static_cast<int>(pool.size());
    // The hint starts at -1 and is clamped to slot 0. Later searches start at the slot claimed
    // last and wrap around once before giving up.
    const int start = juce::jlimit(0, n - 1, hint.load(std::memory_order_relaxed));
    int i = start;
    do
    {
        int expected = kFree;
        if (pool[static_cast<size_t>(i)].state.compare_exchange_strong(expected, kFilling,
                                                                       std::memory_order_acquire))
        {
            hint.store(i, std::memory_order_relaxed);
            return i;
        }
        i = (i + 1) % n;
    } while (i != start);
    return -1;
}

void HostEventsReceiver::enqueue(uint64_t entry, HostEvent& event)
{
    // The pointer is loaded once, so a concurrent setDelegate cannot change it between the test
    // and the call.
    if (Delegate* d = delegate.load(std::memory_order_acquire))
        event.onQueued(*d);
    if (! queue.push(entry))
        droppedEvents.fetch_add(1, std::memory_order_relaxed);
    triggerAsapUpdate();
}

void HostEventsReceiver::postMidi(juce::MidiBuffer& midi)
{
    if (midi.isEmpty())
        return;
    const int index = claim(*midiPool, midiHint);
    if (index < 0)
    {
        droppedMidi.fetch_add(1, std::memory_order_relaxed);
        midi.clear();
        return;
    }
    MidiSlot& slot = (*midiPool)[static_cast<size_t>(index)];
    // Copied, never swapped: the host's buffer keeps its storage, and the
    // slot's was allocated with the pool.
    juce::MidiBuffer& target = slot.event.buffer;
    target.clear();
    for (const auto metadata : midi)
    {
        // A MidiBuffer keeps each event as its time, its size and its bytes.
        const int bytes = static_cast<int>(sizeof(int32_t) + sizeof(uint16_t)) + metadata.numBytes;
        // A three-byte event takes 4 + 2 + 3 = 9 bytes, so 113 of them fit into 1024. A long event
        // that does not fit is skipped rather than ending the loop, as a shorter one after it may
        // still fit.
        if (target.data.size() + bytes > kMidiSlotBytes)
        {
            droppedMidiEvents.fetch_add(1, std::memory_order_relaxed);
            continue;
        }
        target.addEvent(metadata.data, metadata.numBytes, metadata.samplePosition);
    }
    midi.clear();
    slot.state.store(kQueued, std::memory_order_release);
    enqueue(makeEntry(kMidiKind, index, 0), slot.event);
}

// Picks the queued slot with the lowest sequence and tries to take it from kQueued to kFilling.
// The exchange fails when another thread changed the slot after the scan, so the scan is repeated,
// up to kStatePoolSize times.
int HostEventsReceiver::reclaimOldestState()
{
    for (int attempt = 0; attempt < kStatePoolSize; ++attempt)
    {
        int oldest = -1;
        uint64_t oldestSequence = UINT64_MAX;
        for (int i = 0; i < kStatePoolSize; ++i)
        {
            const StateSlot& slot = (*statePool)[static_cast<size_t>(i)];
            const uint64_t sequence = slot.sequence.load(std::memory_order_relaxed);
            if (slot.state.load(std::memory_order_relaxed) == kQueued && sequence < oldestSequence)
            {
                oldest = i;
                oldestSequence = sequence;
            }
        }
        if (oldest < 0)
            return -1;
        int expected = kQueued;
        StateSlot& slot = (*statePool)[static_cast<size_t>(oldest)];
        if (slot.state.compare_exchange_strong(expected, kFilling, std::memory_order_acquire))
        {
            // Its queue entry goes stale: the slot is queued again behind the newest.
            slot.generation.fetch_add(1, std::memory_order_relaxed);
            replacedStates.fetch_add(1, std::memory_order_relaxed);
            return oldest;
        }
    }
    return -1;
}

void HostEventsReceiver::postState(const void* data, size_t size)
{
    int index = claim(*statePool, stateHint);
    if (index < 0)
        index = reclaimOldestState();
    if (index < 0)
    {
        // No slot was free and none could be taken back, so this state is counted and not posted.
        droppedEvents.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    StateSlot& slot = (*statePool)[static_cast<size_t>(index)];
    slot.event.data.replaceAll(data, size);
    slot.sequence.store(stateSequence.fetch_add(1, std::memory_order_relaxed), std::memory_order_relaxed);
    // Read while the slot is still kFilling: reclaimOldestState takes queued slots, so the
    // generation cannot move before the release store below.
    const uint32_t generation = slot.generation.load(std::memory_order_relaxed);
    slot.state.store(kQueued, std::memory_order_release);
    enqueue(makeEntry(kStateKind, index, generation), slot.event);
}

void HostEventsReceiver::handleAsapUpdate()
{
    uint64_t entry = 0;
    while (queue.pop(entry))
    {
        const int index = static_cast<int>(entry & 0xffff);
        const uint64_t kind = (entry >> 16) & 0xffff;
        const auto generation = static_cast<uint32_t>(entry >> 32);
        HostEvent* event = nullptr;
        std::atomic<int>* state = nullptr;
        if (kind == kMidiKind && index < kMidiPoolSize)
        {
            MidiSlot& slot = (*midiPool)[static_cast<size_t>(index)];
            event = &slot.event;
            state = &slot.state;
        }
        else if (kind == kStateKind && index < kStatePoolSize)
        {
            StateSlot& slot = (*statePool)[static_cast<size_t>(index)];
            if (slot.generation.load(std::memory_order_relaxed) != generation)
                continue;  // taken back by a newer state, queued again behind it
            event = &slot.event;
            state = &slot.state;
        }
        else
            continue;
        // kDispatching keeps the content still while the delegate reads it: claim needs kFree and
        // reclaimOldestState needs kQueued.
        int expected = kQueued;
        if (! state->compare_exchange_strong(expected, kDispatching, std::memory_order_acquire))
            continue;  // being rewritten; its new entry follows
        if (kind == kStateKind
            && (*statePool)[static_cast<size_t>(index)].generation.load(std::memory_order_acquire) != generation)
        {
            // Rewritten between the look and the claim: its own entry comes later.
            state->store(kQueued, std::memory_order_release);
            continue;
        }
        if (Delegate* d = delegate.load(std::memory_order_acquire))
            event->dispatch(*d);
        // Reached without a delegate too, so the event is then discarded and its slot can be used
        // again.
        state->store(kFree, std::memory_order_release);
    }
}

}  // namespace qz
