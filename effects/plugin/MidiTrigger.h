// MIDI control assignments: a trigger (note, program change or controller
// with a mode), its text form, matching incoming messages and learning a
// trigger from played messages.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

namespace qz {

enum MidiTriggerKind : int { kTriggerNone = 0, kTriggerNote = 1, kTriggerProgram = 2, kTriggerController = 3 };

// How a controller's values act: a continuous expression, a foot switch, or
// buttons sending 127 (or 0) on press with (r) or without (o) a release value.
enum ControllerMode : int {
    kModeExpr = 0,
    kModeFoot = 1,
    kModeButton127r = 2,
    kModeButton0r = 3,
    kModeButton127o = 4,
    kModeButton0o = 5,
};

// "expr", "foot", "button127r", ...; empty outside the modes.
juce::String controllerModeName(int mode);
// The mode of a name; nothing for an unknown name.
std::optional<int> controllerModeFromName(const juce::String& name);

struct MidiTrigger
{
    int kind = kTriggerNone;
    int number = 0;  // note, program or controller number, 0-127
    int mode = kModeExpr;

    // "none", "note;60", "program;12", "cc;7;expr".
    juce::String toString() const;
    bool operator==(const MidiTrigger&) const = default;
};

// False, with the trigger unchanged, for an unknown kind or mode, a missing
// or non-numeric number, or a number outside 0-127.
bool parseMidiTrigger(MidiTrigger& trigger, const juce::String& text);

struct MidiAction
{
    int value127 = -1;   // the message's value 0-127, -1 without one
    float value = -1.0f; // mapped between the minimum and maximum, -1 without one
    bool press = false;
    bool release = false;
    bool operator==(const MidiAction&) const = default;
};

// Whether the message is the trigger's; fills `action` when given.
bool matchMidiTrigger(const MidiTrigger& trigger, const juce::MidiMessage& message, MidiAction* action,
                      float minimum, float maximum);

int guessControllerMode(int controllerNumber, const juce::Array<juce::MidiMessage>& messages);

// Captures played messages while the user assigns a control; message thread.
class MidiTriggerLearner
{
public:
    // Clears what was captured and starts capturing.
    void start();
    void capture(const juce::MidiMessage& message);
    // Stops capturing and answers the trigger: the first note on, program
    // change or controller captured decides; none when nothing fits.
    MidiTrigger finish();
    bool isCapturing() const { return capturing; }
    const juce::Array<juce::MidiMessage>& getCaptured() const { return captured; }

private:
    bool capturing = false;
    juce::Array<juce::MidiMessage> captured;
};

}  // namespace qz
