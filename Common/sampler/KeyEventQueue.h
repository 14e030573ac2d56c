// The sampler's timed key events for the coming blocks: (time, event) entries
// in time order, times in host frames. Events are appended as they come and
// put in order once before they are read (a stable merge sort), so a host
// that sends thousands of events out of order costs n log n, not n². The
// storage is fixed at construction (chunks of 4096 entries and as much
// scratch for the sort), so queueing on the audio thread never allocates; an
// event that finds every chunk full is counted and dropped.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

// key (16 bits), value (8 bits, signed: 1-127 note-on velocity, 0 release,
// -2 choke), MIDI channel (8 bits).
struct KeyEvent
{
    static constexpr int8_t kRelease = 0;
    static constexpr int8_t kChoke = -2;

    static uint32_t pack(int key, int value, int channel)
    {
        return (uint32_t(key) & 0xFFFFu) | ((uint32_t(value) & 0xFFu) << 16) | ((uint32_t(channel) & 0xFFu) << 24);
    }
    static int key(uint32_t event) { return int(event & 0xFFFFu); }
    static int value(uint32_t event) { return int(int8_t(uint8_t(event >> 16))); }
    static int channel(uint32_t event) { return int(event >> 24); }
};

class KeyEventQueue
{
public:
    static constexpr int kChunkEntries = 4096;
    static constexpr int kChunks = 4;

    struct Entry
    {
        uint32_t time;   // host frames (wraps; compared as signed differences)
        uint32_t event;  // KeyEvent::pack
    };

    KeyEventQueue();
    KeyEventQueue(const KeyEventQueue&) = delete;
    KeyEventQueue& operator=(const KeyEventQueue&) = delete;

    // Appends an entry; it takes its place behind every entry whose time is
    // not later at the next sortPending(). False when the queue is full (the
    // event is counted as dropped).
    bool push(uint32_t time, uint32_t event);
    // Puts appended entries in time order (stable); nothing to do when they
    // came in order. Call before front().
    void sortPending();
    bool empty() const { return count_ == 0; }
    int size() const { return count_; }
    const Entry& front() const { return entries_[head_]; }
    void pop();
    // Back to one empty chunk.
    void clear();
    int capacity() const { return kCapacity; }
    uint32_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

private:
    static constexpr int kCapacity = kChunkEntries * kChunks;
    // Left unfilled: an entry is written before it is read, so the memory of
    // entries a session never holds is never touched.
    std::unique_ptr<Entry[]> entries_;
    std::unique_ptr<Entry[]> scratch_;   // the sort's second buffer
    int head_ = 0;
    int count_ = 0;
    bool unordered_ = false;       // an entry was appended before a later one
    std::atomic<uint32_t> dropped_{0};
};
