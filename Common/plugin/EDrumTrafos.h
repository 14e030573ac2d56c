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
// Threads: the tables are read once before processing starts and then stay
// as they are; mapEvent runs on the audio thread; the selection is one atomic
// integer each, changed from the editor's thread or by a state text.
#pragma once

#include "ConfigFileReader.h"
#include "MidiMessage.h"
#include "NamenId.h"
#include "Transform.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class TextStream;

// One named mapping or pedal curve and its rules.
class MidiTrafoBox : public NamenId
{
public:
    MidiTrafoBox(std::string name, std::optional<std::string> id) : NamenId(std::move(name), std::move(id)) {}

    // The rest of the box's line: nothing, or "{" and the block of rules. Any
    // other word followed by a further one reports "Unexpected extra found"
    // with that further word, and the box keeps no rules.
    int readEntry(ReaderContext& ctx) override;

    // The rules on one event, its three bytes rewritten in place; true when the
    // event is dropped. Audio thread.
    bool transformEvent(int32_t& data1, int32_t& status, int32_t& data2);
    // Strong aftertouch is released at once ("AutoAtOff").
    bool chokeByAftertouch() const { return transform.autoAtOff != 0; }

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
    // and reads it; then nothing is selected. False when no text was found:
    // both tables stay empty.
    bool load();

    // The editor's names: "None" for i below 1, mapping i - 1 up to the count,
    // else nothing.
    std::optional<std::string_view> mappingName(int32_t i) const;
    // Pedal curve i, or nothing.
    std::optional<std::string_view> pedalCurveName(int32_t i) const;
    // Mapping: 1-based, 0 none. Pedal curve: 0-based, -1 none.
    void selectMapping(int32_t i) { selectedMapping_.store(i, std::memory_order_relaxed); }
    void selectPedalCurve(int32_t i) { selectedPedal_.store(i, std::memory_order_relaxed); }
    int32_t selectedMappingIndex() const { return selectedMapping_.load(std::memory_order_relaxed); }
    int32_t selectedPedalCurveIndex() const { return selectedPedal_.load(std::memory_order_relaxed); }
    // The selected box, or none (also for an index outside its table).
    MidiTrafoBox* selectedMapping() const;
    MidiTrafoBox* selectedPedalCurve() const;

    // One incoming channel event through the selected mapping and pedal curve.
    // Writes the events to pass on into out and answers how many: 0 (dropped),
    // 1, or 2 when a mapping with AutoAtOff releases strong aftertouch (the
    // event, then the same with value 0). Audio thread.
    int mapEvent(int32_t status, int32_t data1, int32_t data2, MidiMessage out[2]) const;

    // The selection in the saved state: "edrum <mapping> <pedal curve>", each
    // name in double quotes when it holds blanks, "none" for no selection.
    void writeStateLine(TextStream& out) const;
    // Reads the two names after "edrum": a name no table holds (and "none")
    // selects nothing.
    void readStateLine(ReaderContext& ctx);

    MidiTrafoVector mappings;
    MidiTrafoVector pedalCurves;

private:
    std::atomic<int32_t> selectedMapping_{0};
    std::atomic<int32_t> selectedPedal_{-1};
};
