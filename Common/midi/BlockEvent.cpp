// Block events: order, block buffer and carry-over.
#include "midi/BlockEvent.h"

bool compareBlockEvents(const BlockEvent& a, const BlockEvent& b)
{
    if (a.frame != b.frame)
        return a.frame < b.frame;
    // False when both or neither are note-offs, which keeps the order strict and lets sort() leave
    // such pairs as written.
    return a.message.isNoteOff() && !b.message.isNoteOff();
}

void BlockEventBuffer::beginBlock()
{
    count = 0;
    // Lost channels go in before the carried events, so the stable sort keeps all-notes-off ahead
    // of carried note-ons at frame 0, which it would otherwise silence. At most 16 are added to an
    // empty block, so no room check is needed.
    for (int channel = 0; channel < 16 && lostNoteOffChannels_ != 0; ++channel) {
        if ((lostNoteOffChannels_ & (1u << channel)) == 0)
            continue;
        // MidiMessage takes data1 before the status byte; channel 9 gives status 0xB9.
        events[count++] = BlockEvent{MidiMessage{0.0, 123, static_cast<uint8_t>(0xB0 | channel), 0}, 0};
        lostNoteOffChannels_ = static_cast<uint16_t>(lostNoteOffChannels_ & ~(1u << channel));
    }
    int32_t moved = 0;
    while (moved < carryCount_ && count < kCapacity) {
        events[count] = carry_[moved++];
        events[count++].frame = 0;
    }
    // Events still waiting slide to the front in order: of 150 carried into an otherwise empty
    // block, 100 move in and 50 stay.
    for (int32_t i = moved; i < carryCount_; ++i)
        carry_[i - moved] = carry_[i];
    carryCount_ -= moved;
}

bool BlockEventBuffer::add(const MidiMessage& message, int32_t frame)
{
    if (count < kCapacity) {
        events[count++] = BlockEvent{message, frame};
        return true;
    }
    return carry(BlockEvent{message, frame});
}

bool BlockEventBuffer::add(uint8_t status, uint8_t data1, uint8_t data2, int32_t frame)
{
    return add(MidiMessage{0.0, data1, status, data2}, frame);
}

bool BlockEventBuffer::carry(const BlockEvent& event)
{
    if (carryCount_ < kCarryCapacity) {
        carry_[carryCount_++] = event;
        return true;
    }
    // Counted once per arrival at a full carry, whether the newcomer, a displaced event or a
    // note-off reduced to its channel bit is lost.
    ++dropped_;
    if (!event.message.isNoteOff())
        return false;
    // A note-off outranks anything else waiting: the newest carried event that
    // is not a note-off makes room.
    for (int32_t i = carryCount_ - 1; i >= 0; --i) {
        if (!carry_[i].message.isNoteOff()) {
            // Closing the gap and appending at the end keeps the carry oldest first.
            for (int32_t j = i; j + 1 < carryCount_; ++j)
                carry_[j] = carry_[j + 1];
            carry_[carryCount_ - 1] = event;
            return true;
        }
    }
    // Reached only when every carried event is a note-off; the channel bit then stands in for this
    // one.
    lostNoteOffChannels_ = static_cast<uint16_t>(lostNoteOffChannels_ | (1u << event.message.channel()));
    return true;
}

void BlockEventBuffer::sort()
{
    // Insertion sort: at most kCapacity records, stable, in place.
    for (int32_t i = 1; i < count; ++i) {
        const BlockEvent item = events[i];
        int32_t j = i;
        // Stops at an equivalent event, so equals are never swapped.
        while (j > 0 && compareBlockEvents(item, events[j - 1])) {
            events[j] = events[j - 1];
            --j;
        }
        events[j] = item;
    }
}

void BlockEventBuffer::clear()
{
    count = 0;
    carryCount_ = 0;
    // dropped_ is not reset here, so droppedCount() keeps running across clears.
    lostNoteOffChannels_ = 0;
}
