// MIDI control assignments: text form, matching, mode guessing, learning.
#include "effects/plugin/MidiTrigger.h"

#include "tests/effects/runtime/RuntimeLog.h"

#include <gtest/gtest.h>

namespace {

using juce::MidiMessage;

// Runs trigger text, MIDI messages and captured runs through the MIDI assignment code and compares
// the outcome with fixed tables. A token goes through parseMidiTrigger and back through toString,
// so an accepted form has to survive the round trip unchanged. Matching turns a message into a
// MidiAction holding a scaled value or a press and release pair. The learner joins these steps:
// messages are captured between start and finish, and finish answers a trigger whose text form the
// last test reads.
TEST(MidiTrigger, TextFormParsesAndRefusesBadTokens)
{
    struct Case { const char* text; bool ok; qz::MidiTrigger expected; };
    const std::vector<Case> cases = {
        {"cc;7;expr", true, {qz::kTriggerController, 7, qz::kModeExpr}},
        {"cc;64;button0o", true, {qz::kTriggerController, 64, qz::kModeButton0o}},
        {"program;12", true, {qz::kTriggerProgram, 12, 0}},
        {"note;60", true, {qz::kTriggerNote, 60, 0}},
        {"none", true, {}},
        {"cc;7;pedal", false, {}},
        {"note;200", false, {}},
        {"cc;128;expr", false, {}},
        {"program;-1", false, {}},
        {"note;x", false, {}},
        {"note", false, {}},
        {"pitch;3", false, {}},
    };
    for (const Case& c : cases)
    {
        // Starts as note 99, which no case yields, so a refused token can be seen to leave the
        // trigger alone: "note;200" must answer false and still read note 99.
        qz::MidiTrigger trigger{qz::kTriggerNote, 99, 0};
        EXPECT_EQ(qz::parseMidiTrigger(trigger, c.text), c.ok) << c.text;
        if (c.ok)
        {
            EXPECT_EQ(trigger, c.expected) << c.text;
            EXPECT_EQ(trigger.toString(), c.text);
        }
        else
            EXPECT_EQ(trigger, (qz::MidiTrigger{qz::kTriggerNote, 99, 0})) << c.text << ": unchanged";
    }
    // The loop above has already parsed "note;200", so without clearing the log its entry could
    // satisfy the search below.
    clearErrorLog();
    qz::MidiTrigger trigger;
    qz::parseMidiTrigger(trigger, "note;200");
    EXPECT_NE(errorLogText().find("note;200"), std::string::npos);
}

// Surrounds the wanted values with a note and a neighbouring controller at 99. For controller 11
// the stray message is controller 12; if it were counted, a lone {127} would become two different
// values.
juce::Array<MidiMessage> controllerValues(int number, const std::vector<int>& values)
{
    juce::Array<MidiMessage> messages;
    messages.add(MidiMessage::noteOn(1, 40, 1.0f));  // other messages are ignored
    for (int v : values)
        messages.add(MidiMessage::controllerEvent(1, number, v));
    messages.add(MidiMessage::controllerEvent(1, number + 1, 99));
    return messages;
}

TEST(MidiTrigger, ControllerModeGuessedFromCapturedValues)
{
    struct Case { std::vector<int> values; int mode; };
    // The run matters, not just the set of values: 0, 127 means a foot controller, 0, 127, 0, 127,
    // 0 a button0r, and 127, 127, 0, 0 a button127o.
    const std::vector<Case> cases = {
        {{127, 0, 127, 0, 127}, qz::kModeButton127r},
        {{0, 127, 0, 127, 0}, qz::kModeButton0r},
        {{10, 20, 30}, qz::kModeExpr},
        {{127}, qz::kModeButton127o},
        {{0, 0}, qz::kModeButton0o},
        {{0, 127}, qz::kModeFoot},
        {{127, 127, 0, 0}, qz::kModeButton127o},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qz::controllerModeName(qz::guessControllerMode(11, controllerValues(11, c.values))),
                  qz::controllerModeName(c.mode))
            << ::testing::PrintToString(c.values);
}

TEST(MidiTrigger, MatchingMapsExpressionAndButtons)
{
    const qz::MidiTrigger expr{qz::kTriggerController, 7, qz::kModeExpr};
    // The range 10 to 20 is spread linearly over 0 to 127, so 64 gives 10 + 10 * 64 / 127, about
    // 15.04.
    for (const auto& [v, expected] : std::vector<std::pair<int, float>>{{0, 10.0f}, {64, 10.0f + 10.0f * 64 / 127}, {127, 20.0f}})
    {
        qz::MidiAction action;
        ASSERT_TRUE(qz::matchMidiTrigger(expr, MidiMessage::controllerEvent(1, 7, v), &action, 10.0f, 20.0f));
        EXPECT_FLOAT_EQ(action.value, expected) << v;
        EXPECT_EQ(action.value127, v);
        EXPECT_FALSE(action.press || action.release);
    }
    EXPECT_FALSE(qz::matchMidiTrigger(expr, MidiMessage::controllerEvent(1, 8, 5), nullptr, 0, 1));

    struct Case { int mode; int v; bool press; bool release; };
    // A message may match and still be neither press nor release: button0o at 5 and button127o at
    // 0 return true with both flags off.
    for (const Case& c : {Case{qz::kModeButton127r, 127, true, false}, Case{qz::kModeButton127r, 0, false, true},
                          Case{qz::kModeButton0r, 0, true, false}, Case{qz::kModeButton0o, 5, false, false},
                          Case{qz::kModeButton127o, 0, false, false}, Case{qz::kModeFoot, 0, true, false}})
    {
        qz::MidiAction action;
        ASSERT_TRUE(qz::matchMidiTrigger({qz::kTriggerController, 7, c.mode}, MidiMessage::controllerEvent(1, 7, c.v),
                                         &action, 0.0f, 1.0f));
        EXPECT_EQ(action.press, c.press) << c.mode << "/" << c.v;
        EXPECT_EQ(action.release, c.release) << c.mode << "/" << c.v;
    }

    const qz::MidiTrigger note{qz::kTriggerNote, 60, 0};
    qz::MidiAction action;
    ASSERT_TRUE(qz::matchMidiTrigger(note, MidiMessage::noteOn(1, 60, 0.5f), &action, 0, 1));
    EXPECT_EQ(action, (qz::MidiAction{-1, -1.0f, true, false}));
    // The cast picks the integer velocity overload of noteOn; a plain 0 would be ambiguous between
    // it and the float one. The action is reused from the press above, so the match also has to
    // reset the press flag.
    ASSERT_TRUE(qz::matchMidiTrigger(note, MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(0)), &action, 0, 1));
    EXPECT_EQ(action, (qz::MidiAction{-1, -1.0f, false, true})) << "velocity 0 releases";
    ASSERT_TRUE(qz::matchMidiTrigger({qz::kTriggerProgram, 12, 0}, MidiMessage::programChange(1, 12), &action, 0, 1));
    EXPECT_TRUE(action.press);
    EXPECT_FALSE(qz::matchMidiTrigger({}, MidiMessage::noteOn(1, 60, 0.5f), &action, 0, 1));
}

TEST(MidiTrigger, LearningTakesTheFirstAssignableMessage)
{
    qz::MidiTriggerLearner learner;
    learner.start();
    learner.capture(MidiMessage::pitchWheel(1, 100));
    for (int v : {127, 0, 127, 0})
        learner.capture(MidiMessage::controllerEvent(1, 64, v));
    learner.capture(MidiMessage::noteOn(1, 36, 1.0f));
    EXPECT_EQ(learner.finish().toString(), "cc;64;button127r");
    EXPECT_FALSE(learner.isCapturing());
    learner.capture(MidiMessage::noteOn(1, 36, 1.0f));
    // Six is the pitch wheel, four controller values and the first note: unassignable messages are
    // captured too, and finish keeps the list readable.
    EXPECT_EQ(learner.getCaptured().size(), 6) << "nothing captured after finishing";

    // A new start has to forget the earlier capture, or controller 64 would win again. The
    // note-off is passed over, leaving note 38.
    learner.start();
    learner.capture(MidiMessage::noteOff(1, 40));
    learner.capture(MidiMessage::noteOn(1, 38, 1.0f));
    EXPECT_EQ(learner.finish().toString(), "note;38");
    learner.start();
    EXPECT_EQ(learner.finish().toString(), "none");
}

}  // namespace
