// E-drum note mappings and hi-hat pedal curves: two tables of named MIDI
// transforms read from the configuration text "edrumtrafos" (built in as
// "EDRUMTRAFOS"), the user's choice of at most one mapping and one pedal curve,
// and the road of an incoming event through them.
//
// Text:
//   mapping {
//     "Alesis DM-10" alesis_id {
//       note 38 transpose 38
//       controller 1 transpose 4
//     }
//   }
//   pedal {
//     "Curve 3 (Open)" moreopen1_id {
//       controller 4 velocities -34 scale 0.457
//     }
//   }
//
// The selection (at most one mapping, at most one pedal curve) is kept by the
// instrument object; the operations here take it as arguments.
//
// Threads: the tables are read once before processing starts and then stay
// as they are; mapEvent and the maps' transformEvent run on the audio thread.
#pragma once

#include "foundation/ConfigFileReader.h"
#include "foundation/NamenId.h"
#include "midi/Transform.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct MidiMessage;
class TextStream;

// One e-drum map as the instrument's MIDI entry uses it: answers true when
// the event is swallowed; it may rewrite the three bytes in place.
class EDrumMap
{
public:
    virtual ~EDrumMap() = default;
    virtual bool transformEvent(int32_t& data1, int32_t& status, int32_t& data2) = 0;
    // Strong aftertouch is released at once ("AutoAtOff" of the rules).
    uint8_t chokeByAftertouch = 0;
};

// One named mapping or pedal curve and its rules.
class MidiTrafoBox : public NamenId, public EDrumMap
{
public:
    MidiTrafoBox(std::string name, std::optional<std::string> id) : NamenId(std::move(name), std::move(id)) {}

    // The rest of the box's line: nothing, or "{" and the block of rules. Any
    // other word followed by a further one reports "Unexpected extra found"
    // with that further word, and the box keeps no rules.
    int readEntry(ReaderContext& ctx) override;

    // The rules on one event, its three bytes rewritten in place; true when the
    // event is dropped. Audio thread.
    bool transformEvent(int32_t& data1, int32_t& status, int32_t& data2) override;

    Transform transform;
};

class MidiTrafoVector : public NamenIdVector<MidiTrafoBox>
{
};

class EDrumTrafos : public ConfigFileReader
{
public:
    static constexpr const char* kConfigName = "edrumtrafos";

    // "mapping" and "pedal", each followed by a block of entries.
    int readEntry(ReaderContext& ctx) override;

    // Opens "edrumtrafos" (the built-in text unless a container supplies one)
    // and reads it. False when no text was found: both tables stay empty.
    bool load();

    // The editor's names: "None" for i below 1, mapping i - 1 up to the count,
    // else nothing.
    std::optional<std::string_view> mappingName(int32_t i) const;
    // Pedal curve i, or nothing.
    std::optional<std::string_view> pedalCurveName(int32_t i) const;
    // A mapping by its 1-based selection number, a pedal curve by its 0-based
    // index; none for "no selection" and for numbers outside the table.
    MidiTrafoBox* mapping(int32_t i) const;
    MidiTrafoBox* pedalCurve(int32_t i) const;

    // One incoming channel event through the selected mapping (1-based, 0 none)
    // and pedal curve (0-based, -1 none). Writes the events to pass on into out
    // and answers how many: 0 (dropped), 1, or 2 when a mapping with AutoAtOff
    // releases strong aftertouch (the event, then the same with value 0).
    // Audio thread.
    int mapEvent(int32_t mappingNumber, int32_t pedalCurveIndex, int32_t status, int32_t data1, int32_t data2,
                 MidiMessage out[2]) const;

    // The selection in the saved state: "edrum <mapping> <pedal curve>", each
    // name in double quotes when it holds blanks, "none" for no selection.
    void writeStateLine(TextStream& out, int32_t mappingNumber, int32_t pedalCurveIndex) const;
    // Reads the two names after "edrum": a name no table holds (and "none")
    // selects nothing.
    void readStateLine(ReaderContext& ctx, int32_t& mappingNumber, int32_t& pedalCurveIndex) const;

    MidiTrafoVector mappings;
    MidiTrafoVector pedalCurves;
};
