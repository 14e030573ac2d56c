// MIDI events at frames of a render: "0:90 3c 64; 22050:80 3c 00". Each item is
// an absolute frame, a colon and the message in hex bytes; a system-exclusive
// message runs from F0 to F7.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testhost {

struct ScheduledEvent
{
    int64_t frame = 0;                // from the start of the render
    std::vector<uint8_t> bytes;       // one complete message
};

// Checks every message for a status byte, data bytes below 0x80 and the length
// its status needs; the events come back in frame order (stable).
bool parseMidiScript(std::string_view text, std::vector<ScheduledEvent>& events, std::string& error);

// The number of bytes a message with this status has (0 for F0: up to F7).
int midiMessageLength(uint8_t status);

}  // namespace testhost
