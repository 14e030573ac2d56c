// The events of one audio block as the song sequencer collects them: a MIDI
// event with its frame inside the block, the fixed buffer the players write
// into, and the carry-over of events that found no room in it.
#pragma once

#include <cstdint>

#include "midi/MidiMessage.h"

// One event of the block: the message (its time is not used) and its frame.
struct BlockEvent
{
    MidiMessage message;
    int32_t frame = 0;   // frames from the start of the audio block
};

// The order in which a block's events are handed over: earlier frames first;
// at one frame a note-off comes before anything that is not a note-off, so a
// note restarted on the frame where it ends is not cut by its own end. Every
// other pair at one frame is equivalent.
bool compareBlockEvents(const BlockEvent& a, const BlockEvent& b);

// The block buffer. Writers append through add(); at most kCapacity events
// are handed over per block. An event that finds the block full is carried:
// it is played at frame 0 of the next block instead of being lost, so a
// crowded block can delay a note-off but never leave a note hanging. When
// even the carry is full, a note-off displaces a carried event that is not
// one; a note-off that cannot be kept marks its channel, and the next block
// begins with all-notes-off (controller 123) on that channel.
// Nothing here allocates; one thread (the audio thread) uses it.
class BlockEventBuffer
{
public:
    static constexpr int32_t kCapacity = 100;        // events handed over per block
    static constexpr int32_t kCarryCapacity = 256;   // events waiting for a later block

    // Starts a block: empties the block part, then moves carried events in at
    // frame 0 (oldest first, as far as there is room) and adds all-notes-off
    // for channels whose note-offs were lost.
    void beginBlock();
    // Appends an event at a frame; false only when the event had to be dropped
    // (block and carry full, and it is no note-off).
    bool add(const MidiMessage& message, int32_t frame);
    bool add(uint8_t status, uint8_t data1, uint8_t data2, int32_t frame);
    // The block part still has a free record.
    bool hasRoom() const { return count < kCapacity; }
    // Sorts the block part with compareBlockEvents; events of one frame that
    // the order does not rank keep the order in which they were written.
    void sort();
    // Forgets everything, the carry included (the sequencer is reset).
    void clear();

    int32_t carriedCount() const { return carryCount_; }
    uint32_t droppedCount() const { return dropped_; }

    BlockEvent events[kCapacity];
    int32_t count = 0;

private:
    // Keeps an event for a later block; false when it had to be dropped.
    bool carry(const BlockEvent& event);

    BlockEvent carry_[kCarryCapacity];
    int32_t carryCount_ = 0;
    uint16_t lostNoteOffChannels_ = 0;   // bit n: a note-off of channel n was lost
    uint32_t dropped_ = 0;
};
