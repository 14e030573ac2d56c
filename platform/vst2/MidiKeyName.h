// The name of one key of a MIDI channel (effGetMidiKeyName).
#pragma once

#include <cstddef>
#include <cstdint>

struct MidiKeyName
{
    int32_t thisProgramIndex;
    int32_t thisKeyNumber;          // 0..127
    char keyName[64];               // kVstMaxNameLen
    int32_t reserved;
    int32_t flags;
};

static_assert(offsetof(MidiKeyName, keyName) == 8);
static_assert(sizeof(MidiKeyName) == 80);
