// One track of a standard MIDI file, kept as the raw bytes of its chunk and
// decoded into (or encoded from) a groove loop on demand.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct BufferedFile;
class MidiLoop;
class MidiLoopL;

// Data bytes that follow a status byte: 2 or 1 for channel events, -3 for
// system exclusive (its data runs to 0xF7), -1 for anything else (logged).
int MidiLen(int status);

class MidiTrack
{
public:
    explicit MidiTrack(int number = 0);
    // Copies every field; name and data are copied, not shared.
    MidiTrack(const MidiTrack& other) = default;
    MidiTrack& operator=(const MidiTrack&) = delete;

    void setName(std::string_view text) { name = std::string(text); }

    // Reads byteCount bytes of track data and its leading meta events (name,
    // tempo, time and key signature, number). A chunk announced longer than
    // the file is cut to the bytes present, with a log line; false then.
    bool readData(BufferedFile* file, uint32_t byteCount);

    // Decodes the events (from headerEnd; with withMeta from the start, with
    // marker, cue, tempo and time-signature records) at `division` ticks per
    // quarter note.
    std::unique_ptr<MidiLoopL> GetLoop(int division, bool withMeta);
    std::unique_ptr<MidiLoop> toMidiLoop(int division, bool withMeta);

    // Replaces data with the loop encoded at `division` ticks per quarter,
    // headed by the name, tempo, time and key signature of this track.
    void setFromMidiLoopL(const MidiLoopL& loop, int division);
    void setFromMidiLoop(const MidiLoop& loop, int division);

    // Adds delta to every non-zero note-on velocity inside data, clamped to 1..127.
    void offsetVelocities(int delta);

    int32_t numerator = 4;
    int32_t denominator = 4;   // note value, 4 = quarter
    int32_t midiClocksPerClick = 24;
    int32_t thirtySecondsPerQuarter = 8;
    std::optional<std::string> name;
    int32_t number = 0;          // index in the file, or its sequence number
    int32_t size = 0;            // bytes in data
    std::vector<uint8_t> data;   // the track chunk's contents
    double tempo = 120.0;        // beats per minute
    double loopLength = 0.0;     // beats: length of the loop last encoded
    int32_t keySharpsFlats = -10;   // -10: no key signature
    int32_t keyMinor = 0;
    int32_t position = 0;        // read position while decoding; last tick while encoding
    int32_t headerEnd = 0;       // position in data after the leading meta events
    int32_t encodeDivision = 1;  // ticks per quarter of the last encoding
    int32_t endTick = 0;         // the last tick an encoded event may get

    // Denominators beyond 2^kMaxDenominatorPower (64th notes) are not time
    // signatures but damaged or hostile bytes.
    static constexpr int kMaxDenominatorPower = 6;
};
