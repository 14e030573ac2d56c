// A MIDI message on its way from an input to the engine: status, data 1 and
// data 2 in the low three bytes (PortMidi's packing), the input's number in the
// top byte, and the MIDI clock's time when the input's poll read it.
#pragma once

#include <cstdint>

struct MidiInputMessage
{
    uint32_t message = 0;
    int32_t time = 0;   // milliseconds of the MIDI input's clock
};

constexpr uint32_t packMidiMessage(uint8_t status, uint8_t data1, uint8_t data2, uint8_t input = 0)
{
    return uint32_t(status) | uint32_t(data1) << 8 | uint32_t(data2) << 16 | uint32_t(input) << 24;
}

constexpr uint8_t midiStatusOf(uint32_t message)
{
    return uint8_t(message & 0xFF);
}
