// Helpers of the MIDI tests: loops from event lists, readable event dumps.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "midi/MidiLoop.h"
#include "midi/MidiLoopL.h"
#include "midi/MidiMessage.h"

// Exact comparison: every value in these tests is a binary fraction or was
// computed the same way on both sides.
inline bool operator==(const MidiMessage& a, const MidiMessage& b)
{
    return a.time == b.time && a.status == b.status && a.data1 == b.data1 && a.data2 == b.data2;
}

inline void PrintTo(const MidiMessage& m, std::ostream* os)
{
    char text[64];
    std::snprintf(text, sizeof text, "{%.6g %02X %d %d}", m.time, m.status, m.data1, m.data2);
    *os << text;
}

// Shorthand event constructors: on(time, note, velocity[, channel]) and so on.
inline MidiMessage ev(double time, int status, int data1, int data2 = 0)
{
    return MidiMessage{time, static_cast<uint8_t>(data1), static_cast<uint8_t>(status),
                       static_cast<uint8_t>(data2)};
}
inline MidiMessage on(double time, int note, int velocity = 100, int channel = 0)
{
    return ev(time, 0x90 | channel, note, velocity);
}
inline MidiMessage off(double time, int note, int channel = 0)
{
    return ev(time, 0x80 | channel, note, 0);
}
inline MidiMessage zeroOn(double time, int note, int channel = 0)
{
    return ev(time, 0x90 | channel, note, 0);
}
inline MidiMessage cc(double time, int controller, int value, int channel = 0)
{
    return ev(time, 0xB0 | channel, controller, value);
}

inline std::unique_ptr<MidiLoop> makeLoop(std::initializer_list<MidiMessage> events, double length,
                                          int lengthFinal = 0, int numerator = 4,
                                          int denominator = 4)
{
    auto loop = std::make_unique<MidiLoop>(numerator, denominator, 24, 8);
    loop->events.assign(events.begin(), events.end());
    loop->length = length;
    loop->lengthFinal = lengthFinal;
    return loop;
}

inline std::vector<MidiMessage> eventsOf(std::initializer_list<MidiMessage> events)
{
    return std::vector<MidiMessage>(events);
}

// The events of a loop in list form, in list order.
inline std::vector<MidiMessage> listEvents(const MidiLoopL& list)
{
    std::vector<MidiMessage> out;
    for (const MidiMessageL& e : list)
        out.push_back(e);
    return out;
}
