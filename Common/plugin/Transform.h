// MIDI transform rules: a rule set that rewrites single MIDI events, read from
// transform text. Every note number and every controller number has its own
// rule (fixed target number, new channel, velocity scale and shift, removal),
// conditional rules chosen by velocity, aftertouch, input channel or the last
// value of a controller come first, chosen notes can turn into polyphonic
// aftertouch, and strong aftertouch can be pushed to full value. The e-drum
// mappings and hi-hat pedal curves are such rule sets.
//
// This holds what the e-drum mappings use: the rule words and the lines
// "note", "controller", "channel", "removeother", "AutoAtOff", "ATThreshold"
// and "ToAt", and transformEvent. The groove-file keywords (division, tempo,
// stretch, markers …) and the writer belong to the song model and are added
// there.
//
// Text: one line each, keywords compared exactly.
//   note <range> <rule words>         controller <range> <rule words>
//   channel <1-16>                    removeother
//   AutoAtOff                         ATThreshold
//   ToAt <note> <note> …
// A range is "all", N, N-M, -M (0 to M) or N- (N to 127). Rule words: kill |
// erase | delete, velocities <range>, aftertouch <range>, cc <controller>
// <range>, onchannel <1-16>, transpose <n>, shift <n>, channel <1-16>,
// scale <x>. A line with a condition (velocities, aftertouch, onchannel, cc)
// adds a conditional rule, tried before the rules of earlier lines; a line
// without one merges its actions into the number's plain rule.
#pragma once

#include "ConfigFileReader.h"
#include "MidiMessage.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <forward_list>

class MessageTransformCore : public ConfigFileReader
{
public:
    enum Flag : uint8_t
    {
        kShift = 1,
        kScale = 2,
        kKill = 4,
        kAftertouch = 8,   // condition: the event is aftertouch
    };

    // controllerValues: the owning set's table of last controller values
    // (null for a free-standing rule, which cannot test controllers).
    explicit MessageTransformCore(const int8_t* controllerValues = nullptr) : controllerValues(controllerValues) {}

    // Reads the rule words of the rest of the line. Returns 1; a word it does
    // not know is reported and ends the line (the words before it count).
    int readEntry(ReaderContext& ctx) override;

    bool velocityRangeSet() const { return velocityLow <= velocityHigh; }
    bool hasCondition() const;
    bool conditionsHold(const MidiMessage& event) const;
    // The rule's actions on one event, in order: channel, transpose, kill,
    // then scale and shift of a note-on's velocity or a controller's value.
    void applyTo(MidiMessage& event) const;
    // Merges this rule's actions into a plain rule.
    void mergeInto(MessageTransformCore& plain) const;

    const int8_t* controllerValues;
    int32_t velocityLow = 0;
    int32_t velocityHigh = -1;
    int32_t controllerLow = 0;
    int32_t controllerHigh = -1;
    int8_t transpose = -1;             // fixed target number; -1 none
    int8_t channel = -1;               // output channel 0-15; -1 none
    int8_t onchannel = -1;             // condition on the input channel; -1 none
    int8_t conditionController = -1;   // controller whose last value must lie in the controller range
    uint8_t flags = 0;
    int16_t shift = 0;
    float scale = 1.0f;
};

// The rule of one note or controller number: the plain rule (this core, whose
// conditions are never used), the conditional rules (latest read first), and
// the rule the last note-on used, which its note-off follows.
class MessageTransform : public MessageTransformCore
{
public:
    explicit MessageTransform(const int8_t* controllerValues = nullptr) : MessageTransformCore(controllerValues) {}

    void addConditional(const MessageTransformCore& rule) { conditional.push_front(rule); }
    void apply(MidiMessage& event);

    std::forward_list<MessageTransformCore> conditional;
    const MessageTransformCore* held = nullptr;
};

class Transform : public ConfigFileReader
{
public:
    Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    // One line of transform text. Errors are reported through the reader and
    // the line is dropped; reading goes on with the next line.
    int readEntry(ReaderContext& ctx) override;

    // Rewrites one event in place: 1 when it is to be dropped, 0 when it is to
    // be played as it now stands. Runs on the audio thread: no allocation.
    int transformEvent(MidiMessage& event);

    std::array<MessageTransform, 128> noteRules;
    std::array<MessageTransform, 128> controllerRules;
    std::array<int8_t, 128> controllerValues{};
    int32_t channel = -1;          // input channel remap 0-15; -1 none
    uint8_t removeOther = 0;       // events without rules are dropped
    uint8_t autoAtOff = 0;         // the instrument releases strong aftertouch at once
    uint8_t atThreshold = 0;       // aftertouch above 30 becomes 127
    std::bitset<128> toAt;         // notes that become polyphonic aftertouch

    // Removed events carry this first data byte.
    static constexpr uint8_t kRemoved = 255;
};

// A range word of transform text: "all", "N", "N-M", "-M", "N-". False for an
// empty word.
bool parseTransformRange(std::string_view word, int32_t& low, int32_t& high);
