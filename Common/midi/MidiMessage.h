// One groove event (time in beats, status, two data bytes), its list form with
// a meta record, and the order in which events of one instant are played.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// One MIDI event of a groove loop. A beat is a quarter note.
struct MidiMessage
{
    double time = 0.0;   // beats from the loop start
    uint8_t data1 = 0;   // note, controller, program, pressure or meta type
    uint8_t status = 0;  // 0x8n..0xEn channel events, 0xFF meta events
    uint8_t data2 = 0;   // velocity, value or pressure

    uint8_t kind() const { return status & 0xF0; }
    int channel() const { return status & 0x0F; }
    // Note events are 0x8n and 0x9n; a 0x9n of velocity 0 ends a note like a 0x8n.
    bool isNoteEvent() const { return kind() == 0x80 || kind() == 0x90; }
    bool isNoteOn() const { return kind() == 0x90 && data2 > 0; }
    bool isNoteOff() const { return kind() == 0x80 || (kind() == 0x90 && data2 == 0); }
    bool isController() const { return kind() == 0xB0; }
};

// An event of a song text packed as status | data1 << 8 | data2 << 16: its
// status is one, and a channel message's data bytes are MIDI's (below 0x80).
// Anything else is damage, never played.
inline bool isSoundPackedEvent(uint32_t packed)
{
    const uint32_t status = packed & 0xFF;
    return status >= 0x80 && (status >= 0xF0 || (((packed >> 8) & 0xFF) < 0x80 && ((packed >> 16) & 0xFF) < 0x80));
}

// Controller numbers (data1 of a 0xBn event) the players send and read.
inline constexpr uint8_t kSustainPedal = 64;
inline constexpr uint8_t kAllNotesOff = 123;

// The meta record a list-form event can carry (text, tempo, time signature).
struct MidiMetaEvent
{
    static constexpr int kText = 1;
    static constexpr int kTrackName = 3;
    static constexpr int kMarker = 6;
    static constexpr int kCuePoint = 7;
    static constexpr int kTempo = 0x51;
    static constexpr int kTimeSignature = 0x58;

    // A record of the type; its text is the whole text when byteCount is
    // negative, else that many bytes of it (a text need not end in a zero).
    MidiMetaEvent(int type, std::string_view text, int byteCount);

    int32_t type = 0;
    std::string text;
    uint8_t numerator = 0;
    uint8_t denominator = 0;   // the note value (4, 8, 16), not its power of two
    uint8_t midiClocksPerClick = 0;
    uint8_t thirtySecondsPerQuarter = 0;
    double value = 0.0;        // tempo in beats per minute
};

// A MidiMessage as a node value of the list form: meta events (status 0xFF,
// type in data1) own their record. Copies copy the record.
struct MidiMessageL : MidiMessage
{
    MidiMessageL() = default;
    explicit MidiMessageL(const MidiMessage& message) : MidiMessage(message) {}
    MidiMessageL(const MidiMessageL& other);
    MidiMessageL& operator=(const MidiMessageL& other);
    MidiMessageL(MidiMessageL&&) noexcept = default;
    MidiMessageL& operator=(MidiMessageL&&) noexcept = default;
    ~MidiMessageL() = default;

    // Frees the record held so far and takes the new one.
    void setMeta(std::unique_ptr<MidiMetaEvent> record) { meta = std::move(record); }
    void freeMeta() { meta.reset(); }

    std::unique_ptr<MidiMetaEvent> meta;
};

// The order of events in a loop: earlier times first; at one instant lower
// notes first, and a note-off before a note-on of the same note and channel,
// so a note that ends where it restarts is not cut by its own end. It ranks
// only those pairs; every other pair answers false both ways.
bool eventBefore(const MidiMessage& a, const MidiMessage& b);

// A strict total order that extends eventBefore, for std::sort. At one
// instant: non-note events (controllers, pressure, meta) before note events
// so a pedal or controller is set before the notes it affects; note events by
// note, note-offs before note-ons (on any channel), then by channel; the
// remaining bytes break every other tie.
struct EventOrder
{
    bool operator()(const MidiMessage& a, const MidiMessage& b) const;
};
