/*
 * Turns MIDI assignments into text and back, tests incoming messages against them, and works one
 * out from messages the user has played. One table of mode names serves both directions of the
 * text form, so a trigger with a number of 0-127 and a known mode survives the round trip.
 * Matching reduces a message to a press, a release or a mapped value, as the trigger's kind and
 * mode decide. For learning, start() comes before capture(), which ignores messages until then,
 * and finish() picks the trigger and asks guessControllerMode for a controller's mode.
 */
#include "effects/plugin/MidiTrigger.h"

#include "foundation/Log.h"

#include <array>
#include <set>

namespace qz {

namespace {

// The position of a name is its ControllerMode value, so the order must follow the enum:
// "button0r" at index 3 is kModeButton0r. A renamed entry makes texts holding the old name fail to
// parse.
constexpr std::array<const char*, 6> kModeNames = {"expr",       "foot",       "button127r",
                                                   "button0r",   "button127o", "button0o"};

// The whole token as an integer in 0-127.
std::optional<int> midiNumber(const juce::String& token)
{
    const juce::String trimmed = token.trim();
    // The digit test refuses signs, and the length limit keeps getIntValue far from overflow.
    // "007" passes as 7, "0007" is refused.
    if (trimmed.isEmpty() || ! trimmed.containsOnly("0123456789") || trimmed.length() > 3)
        return std::nullopt;
    const int value = trimmed.getIntValue();
    if (value > 127)
        return std::nullopt;
    return value;
}

}  // namespace

juce::String controllerModeName(int mode)
{
    return mode >= 0 && mode < static_cast<int>(kModeNames.size()) ? juce::String(kModeNames[static_cast<size_t>(mode)])
                                                                   : juce::String();
}

std::optional<int> controllerModeFromName(const juce::String& name)
{
    for (size_t i = 0; i < kModeNames.size(); ++i)
        if (name == kModeNames[i])
            return static_cast<int>(i);
    return std::nullopt;
}

juce::String MidiTrigger::toString() const
{
    switch (kind)
    {
        case kTriggerNote: return "note;" + juce::String(number);
        case kTriggerProgram: return "program;" + juce::String(number);
        case kTriggerController: return "cc;" + juce::String(number) + ";" + controllerModeName(mode);
        default: return "none";
    }
}

bool parseMidiTrigger(MidiTrigger& trigger, const juce::String& text)
{
    // A StringArray answers an empty string for an index past its end, so "note" alone fails in
    // midiNumber and "cc;7" fails at the mode. Surplus tokens are ignored: "note;60;x" is note 60.
    const juce::StringArray tokens = juce::StringArray::fromTokens(text, ";", "");
    const juce::String kind = tokens[0];
    // Filled locally and copied only on success, which keeps the caller's trigger intact on an
    // error. Notes and programs keep the default mode, as finish() also gives them, so equal
    // assignments compare equal.
    MidiTrigger parsed;
    if (kind == "none")
    {
        trigger = parsed;
        return true;
    }
    if (kind != "note" && kind != "program" && kind != "cc")
    {
        logError("MIDI assignment \"%s\": unknown kind\n", text.toRawUTF8());
        return false;
    }
    const auto number = midiNumber(tokens[1]);
    if (! number)
    {
        logError("MIDI assignment \"%s\": the number must be 0-127\n", text.toRawUTF8());
        return false;
    }
    parsed.number = *number;
    parsed.kind = kind == "note" ? kTriggerNote : kind == "program" ? kTriggerProgram : kTriggerController;
    if (parsed.kind == kTriggerController)
    {
        const auto mode = controllerModeFromName(tokens[2]);
        if (! mode)
        {
            logError("MIDI assignment \"%s\": unknown controller mode\n", text.toRawUTF8());
            return false;
        }
        parsed.mode = *mode;
    }
    trigger = parsed;
    return true;
}

bool matchMidiTrigger(const MidiTrigger& trigger, const juce::MidiMessage& message, MidiAction* action,
                      float minimum, float maximum)
{
    // Starts with no value and no flags; the caller's action is written only on a match.
    MidiAction result;
    switch (trigger.kind)
    {
        case kTriggerNote:
            if (! (message.isNoteOnOrOff() && message.getNoteNumber() == trigger.number))
                return false;
            result.press = message.isNoteOn();  // a velocity of 0 is no note on for JUCE
            result.release = ! result.press;
            break;
        case kTriggerProgram:
            if (! (message.isProgramChange() && message.getProgramChangeNumber() == trigger.number))
                return false;
            result.press = true;
            break;
        case kTriggerController: {
            if (! (message.isController() && message.getControllerNumber() == trigger.number))
                return false;
            const int v = message.getControllerValue();
            switch (trigger.mode)
            {
                case kModeExpr:
                    result.value127 = v;
                    // The end points are assigned directly, so rounding cannot miss them. In
                    // between, 64 with a range of 0 to 1 gives 64/127, about 0.504.
                    result.value = v == 0     ? minimum
                                   : v == 127 ? maximum
                                              : minimum + (maximum - minimum) * static_cast<float>(v) / 127.0f;
                    break;
                case kModeFoot:
                    result.value127 = v;
                    result.value = v != 0 ? maximum : minimum;
                    // Both positions of the switch count as a press, 0 included; the value tells
                    // them apart.
                    result.press = true;
                    break;
                // Any non-zero value counts as 127 here. In the "o" modes the opposite value still
                // matches, but with neither press nor release set.
                case kModeButton127r: result.press = v != 0; result.release = v == 0; break;
                case kModeButton0r: result.press = v == 0; result.release = v != 0; break;
                case kModeButton127o: result.press = v != 0; break;
                case kModeButton0o: result.press = v == 0; break;
                default: return false;
            }
            break;
        }
        default:
            return false;
    }
    if (action != nullptr)
        *action = result;
    return true;
}

int guessControllerMode(int controllerNumber, const juce::Array<juce::MidiMessage>& messages)
{
    std::set<int> distinct;
    juce::Array<int> values;
    for (const auto& message : messages)
    {
        if (! message.isController() || message.getControllerNumber() != controllerNumber)
            continue;
        values.add(message.getControllerValue());
        distinct.insert(message.getControllerValue());
        // A third distinct value can only come from a continuous control, so the rest need not be
        // read.
        if (distinct.size() > 2)
            return kModeExpr;
    }
    if (distinct.size() == 1)
        return values[0] != 0 ? kModeButton127o : kModeButton0o;
    // Two distinct values, or none, are left here. Four or more messages show a rhythm: 127, 0,
    // 127, 0 gives button127r, while 127, 127, 0, 0 gives button127o. Shorter runs such as 127, 0
    // end as a foot switch.
    if (values.size() > 3)
    {
        if (values[0] == 0 && values[1] != 0)
            return kModeButton0r;
        if (values[0] != 0 && values[1] == 0)
            return kModeButton127r;
        return values[0] != 0 ? kModeButton127o : kModeButton0o;
    }
    return kModeFoot;
}

void MidiTriggerLearner::start()
{
    captured.clear();
    capturing = true;
}

void MidiTriggerLearner::capture(const juce::MidiMessage& message)
{
    if (capturing)
        captured.add(message);
}

MidiTrigger MidiTriggerLearner::finish()
{
    // The captured messages stay until the next start(). Note offs and other kinds are skipped, so
    // the earliest usable message wins: controller 7 followed by a note gives controller 7.
    capturing = false;
    MidiTrigger trigger;
    for (const auto& message : captured)
    {
        if (message.isNoteOn())
            return {kTriggerNote, message.getNoteNumber(), kModeExpr};
        if (message.isProgramChange())
            return {kTriggerProgram, message.getProgramChangeNumber(), kModeExpr};
        if (message.isController())
            return {kTriggerController, message.getControllerNumber(),
                    guessControllerMode(message.getControllerNumber(), captured)};
    }
    return trigger;
}

}  // namespace qz
