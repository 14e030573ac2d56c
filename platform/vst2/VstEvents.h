// Event records the host hands to a plug-in before a block (effProcessEvents)
// and a plug-in sends back (audioMasterProcessEvents).
#pragma once

#include <cstddef>
#include <cstdint>

enum VstEventTypes : int32_t
{
    kVstMidiType = 1,
    kVstSysExType = 6,
};

enum VstMidiEventFlags : int32_t
{
    kVstMidiEventIsRealtime = 1,   // played live, not from a sequencer track
};

// The common head of every event; byteSize counts the bytes after the first eight.
struct VstEvent
{
    int32_t type;
    int32_t byteSize;
    int32_t deltaFrames;           // frames from the start of the next block
    int32_t flags;
    char data[16];
};

struct VstMidiEvent
{
    int32_t type;                  // kVstMidiType
    int32_t byteSize;              // sizeof(VstMidiEvent)
    int32_t deltaFrames;
    int32_t flags;                 // VstMidiEventFlags
    int32_t noteLength;            // frames, 0 when unknown
    int32_t noteOffset;            // frames into the note when played from its middle
    char midiData[4];              // status, data 1, data 2, unused (0)
    char detune;                   // cents, -64..63
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

struct VstMidiSysexEvent
{
    int32_t type;                  // kVstSysExType
    int32_t byteSize;              // sizeof(VstMidiSysexEvent)
    int32_t deltaFrames;
    int32_t flags;
    int32_t dumpBytes;             // length of sysexDump
    intptr_t resvd1;
    char* sysexDump;               // F0 ... F7
    intptr_t resvd2;
};

// A list of events; the record is declared with room for two, and the sender
// allocates it with room for numEvents pointers.
struct VstEvents
{
    int32_t numEvents;
    intptr_t reserved;
    VstEvent* events[2];
};

// The event pointers of a list. The record declares room for two while the
// sender allocates numEvents: indexing the declared array beyond 1 leaves its
// bounds as far as the compiler (and a bounds sanitizer) can tell, so every
// reader and writer goes through the address of the first pointer.
inline VstEvent* const* eventPointers(const VstEvents* list)
{
    return &list->events[0];
}

inline VstEvent** eventPointers(VstEvents* list)
{
    return &list->events[0];
}

static_assert(sizeof(VstEvent) == 32);
static_assert(sizeof(VstMidiEvent) == 32);
static_assert(offsetof(VstMidiEvent, deltaFrames) == 8);
static_assert(offsetof(VstMidiEvent, noteLength) == 16);
static_assert(offsetof(VstMidiEvent, noteOffset) == 20);
static_assert(offsetof(VstMidiEvent, midiData) == 24);
static_assert(offsetof(VstMidiEvent, detune) == 28);
static_assert(offsetof(VstMidiEvent, noteOffVelocity) == 29);
static_assert(offsetof(VstMidiEvent, reserved2) == 31);
static_assert(offsetof(VstMidiSysexEvent, dumpBytes) == 16);
static_assert(offsetof(VstMidiSysexEvent, resvd1) == 24);
static_assert(offsetof(VstMidiSysexEvent, sysexDump) == 32);
static_assert(offsetof(VstMidiSysexEvent, resvd2) == 40);
static_assert(sizeof(VstMidiSysexEvent) == 48);
static_assert(offsetof(VstEvents, reserved) == 8);
static_assert(offsetof(VstEvents, events) == 16);

// A VstEvents list with room for Capacity pointers, laid out like VstEvents so
// that list() can be handed to the other side. Fixed size: filling and sending
// it needs no allocation.
template <int Capacity>
struct VstEventsArray
{
    static_assert(Capacity > 0);

    int32_t numEvents = 0;
    intptr_t reserved = 0;
    VstEvent* events[Capacity] = {};

    static constexpr int capacity() { return Capacity; }
    VstEvents* list() { return reinterpret_cast<VstEvents*>(this); }
    const VstEvents* list() const { return reinterpret_cast<const VstEvents*>(this); }
};

static_assert(offsetof(VstEventsArray<1>, numEvents) == offsetof(VstEvents, numEvents));
static_assert(offsetof(VstEventsArray<1>, reserved) == offsetof(VstEvents, reserved));
static_assert(offsetof(VstEventsArray<1>, events) == offsetof(VstEvents, events));
