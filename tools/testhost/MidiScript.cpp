/*
 * Turns a text script of timed MIDI messages into a list that a render can walk with one cursor.
 * The text is split at semicolons, then each item at its colon and its spaces, and the first byte
 * goes through midiMessageLength to learn how long the message has to be. The first bad item ends
 * the parse with a message that quotes it.
 */
#include "tools/testhost/MidiScript.h"

#include "tools/testsignal/ScriptText.h"

#include <algorithm>
#include <charconv>

namespace testhost {

int midiMessageLength(uint8_t status)
{
    // A data byte cannot open a message, so it has no length and gets -1.
    if (status < 0x80)
        return -1;
    // The low nibble of a channel message is its channel: 0x93 masks to 0x90 and gives 3, 0xC5
    // masks to 0xC0 and gives 2.
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
        return 2;
    case 0xF0:
        break;
    default:
        return 3;
    }
    switch (status) {
    case 0xF0:
        return 0;
    case 0xF1:
    case 0xF3:
        return 2;
    case 0xF2:
        return 3;
    default:
        return 1;
    }
}

bool parseMidiScript(std::string_view text, std::vector<ScheduledEvent>& events, std::string& error)
{
    std::vector<ScheduledEvent> parsed;
    for (std::string_view item : splitText(text, ';')) {
        const std::string quoted = "'" + std::string(item) + "'";
        size_t colon = item.find(':');
        ScheduledEvent event;
        if (colon == std::string_view::npos || !parseInteger(item.substr(0, colon), event.frame)
            || event.frame < 0) {
            error = "MIDI events: " + quoted + " does not start with a frame and ':'";
            return false;
        }
        for (std::string_view byteText : splitText(item.substr(colon + 1), ' ')) {
            unsigned value = 0;
            auto [end, result] = std::from_chars(byteText.data(), byteText.data() + byteText.size(), value, 16);
            // The end check refuses a partly read token: "0x90" stops at the x, and "100" is read
            // in full but is 256.
            if (result != std::errc() || end != byteText.data() + byteText.size() || value > 0xFF) {
                error = "MIDI events: " + quoted + " holds '" + std::string(byteText) + "', not a hex byte";
                return false;
            }
            event.bytes.push_back(static_cast<uint8_t>(value));
        }
        if (event.bytes.empty() || event.bytes[0] < 0x80) {
            error = "MIDI events: " + quoted + " does not start with a status byte";
            return false;
        }
        const int length = midiMessageLength(event.bytes[0]);
        const size_t dataEnd = length == 0 ? event.bytes.size() - 1 : event.bytes.size();
        bool dataOk = std::all_of(event.bytes.begin() + 1, event.bytes.begin() + static_cast<long>(dataEnd),
                                  [](uint8_t b) { return b < 0x80; });
        bool lengthOk = length == 0 ? event.bytes.size() >= 2 && event.bytes.back() == 0xF7
                                    : static_cast<int>(event.bytes.size()) == length;
        if (!dataOk || !lengthOk) {
            error = "MIDI events: " + quoted + " is not one complete message";
            return false;
        }
        parsed.push_back(std::move(event));
    }
    // TestHost::render takes events in list order and stops at the first one past the block, so
    // the order matters. Stability keeps two messages on the same frame as the script wrote them.
    std::stable_sort(parsed.begin(), parsed.end(),
                     [](const ScheduledEvent& a, const ScheduledEvent& b) { return a.frame < b.frame; });
    // The caller's list is replaced here only, so a failed parse leaves it as it was.
    events = std::move(parsed);
    return true;
}

}  // namespace testhost
