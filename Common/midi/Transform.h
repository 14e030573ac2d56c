// MIDI transform rules: a rule set that rewrites single MIDI events. It remaps
// the channel, gives every note and controller number its own rule (fixed
// target number, new channel, velocity scale and shift, removal), chooses
// among conditional rules by velocity, aftertouch, input channel or the last
// value of a controller, turns chosen notes into polyphonic aftertouch and
// can push strong aftertouch to full value. The engine of the e-drum and
// MIDI mappings; read from transform text one line at a time.
//
// transformEvent runs on the audio thread (and for display on the GUI
// thread): it changes only the controller value table and the held rules, and
// allocates nothing. The owner keeps the rules unchanged while audio runs.
#pragma once

#include <bitset>
#include <cstdint>
#include <forward_list>
#include <optional>
#include <string>

#include "foundation/ConfigFileReader.h"
#include "foundation/Mhash_map.h"

class MidiLoopL;
struct MidiMessage;
struct MidiMessageL;
class TextStream;

// One rule: conditions and actions.
class MessageTransformCore : public ConfigFileReader
{
public:
    static constexpr uint8_t kShift = 1;
    static constexpr uint8_t kScale = 2;
    static constexpr uint8_t kKill = 4;
    static constexpr uint8_t kAftertouch = 8;   // condition: the event is pressure

    // valueTable: the owning set's last controller values; none for a
    // free-standing rule (which then takes no "cc" condition).
    explicit MessageTransformCore(int8_t* valueTable = nullptr);
    MessageTransformCore(const MessageTransformCore& other);
    MessageTransformCore& operator=(const MessageTransformCore& other);
    ~MessageTransformCore() override = default;

    // The rule words of the rest of the line.
    int readEntry(ReaderContext& ctx) override;
    // The rule's actions on an event.
    void applyTo(MidiMessage& event) const;
    // Every condition of the rule holds for the event.
    bool matches(const MidiMessage& event) const;
    bool hasCondition() const;
    bool hasWords() const;
    // The rule's words in writing order.
    void writeWords(TextStream& out) const;

    int8_t* controllerValues = nullptr;
    int32_t velocityLow = 0;
    int32_t velocityHigh = -1;     // the range is set when low <= high
    int32_t controllerLow = 0;
    int32_t controllerHigh = -1;
    int8_t transpose = -1;         // fixed target number; -1 none
    int8_t channel = -1;           // output channel 0..15; -1 none
    int8_t onchannel = -1;         // condition: input channel 0..15
    int8_t conditionController = -1;
    uint8_t flags = 0;
    int16_t shift = 0;
    float scale = 1.0f;
};

// The rule of one note or controller number: the plain rule (this core)
// and conditional rules, the most recently read first.
class MessageTransform : public MessageTransformCore
{
public:
    MessageTransform() = default;

    // Chooses the rule (a note-off takes the rule of the note-on it ends) and
    // applies it.
    void apply(MidiMessage& event);
    // Merges the actions of a rule without conditions into the plain rule.
    void mergeActions(const MessageTransformCore& rule);

    std::forward_list<MessageTransformCore> conditionalRules;
    const MessageTransformCore* heldRule = nullptr;
};

struct MarkerAction
{
    int32_t kill = 0;
    std::optional<std::string> rename;
};

class Transform : public ConfigFileReader
{
public:
    Transform();
    ~Transform() override = default;
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    // One line of transform text; 0 after reporting an error.
    int readEntry(ReaderContext& ctx) override;
    // Rewrites an event in place; 1 when it is to be dropped.
    int transformEvent(MidiMessage& event);
    // The set on every event of a groove, then on the groove as a whole.
    void applyToLoop(MidiLoopL& loop, int division);
    // transformEvent, then the marker rules for an event with a meta record.
    int transformEventWithMarkers(MidiMessageL& event);
    void writeText(TextStream& out) const;

    const MessageTransform& noteRule(int note) const { return noteRules[note & 127]; }
    const MessageTransform& controllerRule(int controller) const { return controllerRules[controller & 127]; }
    int8_t controllerValue(int controller) const { return controllerValues[controller & 127]; }
    const MarkerAction* markerAction(const std::string& text) const { return markers.find(text); }

    Mhash_map<MarkerAction> markers;
    MessageTransform noteRules[128];
    MessageTransform controllerRules[128];
    int8_t controllerValues[128] = {};
    int32_t division = 0;
    int32_t midiFormat = -1;
    int32_t timeSigNumerator = -1;
    int32_t timeSigDenominator = 1;
    int32_t channel = -1;          // input channel remap 0..15; -1 none
    int32_t keySignature = -99;    // -99 none, -98 erase
    int32_t keySignatureMode = 0;
    double tempo = -1.0;
    double stretch = 0.0;          // 0: none
    double noteLength = 0.0;       // 0: none
    uint8_t preslice = 0;
    uint8_t removeother = 0;
    uint8_t AutoAtOff = 0;
    uint8_t ATThreshold = 0;
    std::bitset<128> ToAt;

private:
    // Status-class step shared by both event walks; answers the rule table
    // for the event (none for other events).
    MessageTransform* rulesFor(const MidiMessage& event);
    int readMarker(ReaderContext& ctx);
};

// A range token: "all", "N", "N-M", "-M", "N-" (and "-" alone for all).
// False when the token is not one.
bool parseTransformRange(const std::string& token, int& low, int& high);
