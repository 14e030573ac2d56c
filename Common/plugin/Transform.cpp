/*
 * Reads rules that rewrite MIDI messages and applies them to events in place. A rule line is
 * parsed once, then handed to every note or controller number in its range, either merged into
 * that number's unconditional rule or added to its conditional ones. At play time transformEvent
 * sets the overall channel, lets the rule filed under the event's incoming number act, and
 * finishes with the aftertouch steps; it answers 1 when the event is to be dropped. Controller
 * values that pass through are remembered in a table shared with the rules, so later events can
 * depend on them.
 */
#include "Transform.h"

#include "Parse.h"
#include "ReaderContext.h"

#include <algorithm>

namespace {

constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kPolyPressure = 0xA0;
constexpr uint8_t kControlChange = 0xB0;
constexpr uint8_t kChannelPressure = 0xD0;

// Channel 10 in the text becomes 9 in the status byte. The mask keeps the result within 0 to 15,
// so it can never be -1, the mark for no channel set.
int8_t channelOf(int32_t oneBased)
{
    return int8_t((oneBased - 1) & 15);
}

bool isNoteOn(const MidiMessage& event)
{
    return (event.status & 0xF0) == kNoteOn && event.data2 > 0;
}

bool isNoteOff(const MidiMessage& event)
{
    // MIDI lets a note-on with velocity 0 stand for a note-off, so both forms end a note here.
    const uint8_t kind = event.status & 0xF0;
    return kind == kNoteOff || (kind == kNoteOn && event.data2 == 0);
}

}  // namespace

// An empty word leaves low and high as the caller set them. Callers that start with 0 and -1 thus
// get a range that contains nothing.
bool parseTransformRange(std::string_view word, int32_t& low, int32_t& high)
{
    if (word.empty())
        return false;
    if (word == "all") {
        low = 0;
        high = 127;
        return true;
    }
    // A dash at either end leaves that side open: "40-" gives 40 to 127 and "-40" gives 0 to 40,
    // so a leading dash is never a minus sign.
    const size_t dash = word.find('-');
    if (dash == std::string_view::npos) {
        low = high = parseInt(word);
    } else if (dash == 0) {
        low = 0;
        high = parseInt(word.substr(1));
    } else if (dash + 1 == word.size()) {
        low = parseInt(word.substr(0, dash));
        high = 127;
    } else {
        low = parseInt(word.substr(0, dash));
        high = parseInt(word.substr(dash + 1));
    }
    return true;
}

// --- MessageTransformCore ------------------------------------------------------------

int MessageTransformCore::readEntry(ReaderContext& ctx)
{
    while (!ctx.atLineEnd()) {
        const std::string word = ctx.nextText();
        if (word == "kill" || word == "erase" || word == "delete") {
            flags |= kKill;
        } else if (word == "velocities" || word == "aftertouch") {
            if (word == "aftertouch")
                flags |= kAftertouch;
            parseTransformRange(ctx.nextText(), velocityLow, velocityHigh);
        } else if (word == "cc") {
            const int32_t controller = ctx.nextInt();
            int32_t low = 0;
            int32_t high = -1;
            parseTransformRange(ctx.nextText(), low, high);
            if (!controllerValues) {
                reportError(ctx, "No CC conditions available for this MIDI message\n");
                return 1;
            }
            conditionController = int8_t(controller);
            controllerLow = low;
            controllerHigh = high;
        } else if (word == "onchannel") {
            onchannel = channelOf(ctx.nextInt());
        } else if (word == "transpose") {
            transpose = int8_t(ctx.nextInt());
        } else if (word == "shift") {
            flags |= kShift;
            shift = int16_t(ctx.nextInt());
        } else if (word == "channel") {
            channel = channelOf(ctx.nextInt());
        } else if (word == "scale") {
            flags |= kScale;
            scale = float(ctx.nextFloat());
        } else {
            reportError(ctx, "No such note transform available: %s\n", word.c_str());
            return 1;
        }
    }
    return 1;
}

// Decides where Transform::readEntry files the rule: with a condition it stays a separate entry,
// without one it is merged.
bool MessageTransformCore::hasCondition() const
{
    return velocityRangeSet() || (flags & kAftertouch) || onchannel != -1 || conditionController != -1;
}

bool MessageTransformCore::conditionsHold(const MidiMessage& event) const
{
    if (velocityRangeSet() && (event.data2 < velocityLow || event.data2 > velocityHigh))
        return false;
    if (flags & kAftertouch) {
        const uint8_t kind = event.status & 0xF0;
        if (kind != kPolyPressure && kind != kChannelPressure)
            return false;
    }
    // The overall channel has already been written into the status by transformEvent, so this
    // compares with the new channel, not the incoming one.
    if (onchannel != -1 && (event.status & 0x0F) != onchannel)
        return false;
    if (conditionController != -1) {
        // A controller outside the table (a number above 127) never holds.
        if (!controllerValues || conditionController < 0)
            return false;
        const int32_t value = controllerValues[size_t(conditionController)];
        if (value < controllerLow || value > controllerHigh)
            return false;
    }
    return true;
}

void MessageTransformCore::applyTo(MidiMessage& event) const
{
    if (channel != -1 && event.status != 255)
        event.status = uint8_t((event.status & 0xF0) | channel);
    // Replaces the number rather than adding to it: transpose 38 turns note 36 into 38. On a
    // controller event it changes the controller number.
    if (transpose != -1)
        event.data1 = uint8_t(transpose);
    // Comes after transpose so that the mark is not overwritten; transformEvent looks for it in
    // data1.
    if (flags & kKill)
        event.data1 = Transform::kRemoved;
    const bool noteOn = isNoteOn(event);
    const bool controller = (event.status & 0xF0) == kControlChange;
    if (!noteOn && !controller)
        return;
    int32_t value = event.data2;
    if (flags & kScale) {
        // Truncated like the rule text's other numbers; huge factors saturate.
        const double scaled = double(float(value) * scale) + 0.5;
        value = scaled >= 1e6 ? 1000000 : scaled <= -1e6 ? -1000000 : int32_t(scaled);
    }
    // Shift follows scale: velocity 100 with scale 0.5 and shift 10 gives 50, then 60.
    if (flags & kShift)
        value += shift;
    // Velocity 0 would turn the note-on into a note-off. Velocity 10 shifted by -20 therefore ends
    // at 1, while a controller value ends at 0.
    if (noteOn)
        value = value < 1 ? 1 : std::min(value, 127);   // a velocity never becomes 0
    else
        value = value < 0 ? 0 : std::min(value, 127);
    event.data2 = uint8_t(value);
}

// Copies only what this rule sets, so several lines for one number add up and a later line wins
// where both set the same field. Flags are only ever added.
void MessageTransformCore::mergeInto(MessageTransformCore& plain) const
{
    if (transpose != -1)
        plain.transpose = transpose;
    if (channel != -1)
        plain.channel = channel;
    if (flags & kScale)
        plain.scale = scale;
    if (flags & kShift)
        plain.shift = shift;
    plain.flags |= flags;
}

// --- MessageTransform ------------------------------------------------------------------

void MessageTransform::apply(MidiMessage& event)
{
    // A note-off follows the rule of the note-on it ends.
    if (isNoteOff(event) && held) {
        // The release must get the same changes as its note-on. If a rule for velocities 90-127
        // moved the note to 40, a release with velocity 0 would fail that condition and leave note
        // 40 sounding.
        const MessageTransformCore* rule = held;
        held = nullptr;
        rule->applyTo(event);
        return;
    }
    // The first conditional rule that holds is used alone; the unconditional rule acts only when
    // none does.
    const MessageTransformCore* chosen = this;
    for (const MessageTransformCore& rule : conditional) {
        if (rule.conditionsHold(event)) {
            chosen = &rule;
            break;
        }
    }
    chosen->applyTo(event);
    // A killed note-on still counts here, since only its data1 was marked, so its note-off is
    // removed by the same rule.
    if (isNoteOn(event))
        held = chosen;
}

// --- Transform -----------------------------------------------------------------------------

Transform::Transform()
{
    for (MessageTransform& rule : noteRules)
        rule.controllerValues = controllerValues.data();
    for (MessageTransform& rule : controllerRules)
        rule.controllerValues = controllerValues.data();
}

int Transform::readEntry(ReaderContext& ctx)
{
    const std::string& key = ctx.keyword();
    if (key == "note" || key == "controller") {
        int32_t low = 0;
        int32_t high = -1;
        parseTransformRange(ctx.nextText(), low, high);
        MessageTransformCore rule(controllerValues.data());
        rule.readEntry(ctx);
        // Numbers outside the 128-entry tables are left alone.
        low = std::max(low, 0);
        high = std::min(high, 127);
        auto& rules = key == "note" ? noteRules : controllerRules;
        // A reversed range such as 40-36, or a missing one, touches no entry.
        for (int32_t n = low; n <= high; ++n) {
            if (rule.hasCondition())
                rules[size_t(n)].addConditional(rule);
            else
                rule.mergeInto(rules[size_t(n)]);
        }
    } else if (key == "channel") {
        channel = channelOf(ctx.nextInt());
    } else if (key == "removeother") {
        removeOther = 1;
    } else if (key == "AutoAtOff") {
        autoAtOff = 1;
    } else if (key == "ATThreshold") {
        atThreshold = 1;
    } else if (key == "ToAt") {
        while (!ctx.atLineEnd()) {
            const int32_t note = ctx.nextInt();
            if (note >= 0 && note <= 127)
                toAt.set(size_t(note));
        }
    } else {
        reportError(ctx, "No such transform available: %s\n", key.c_str());
        ctx.skipBlock();
    }
    return 1;
}

int Transform::transformEvent(MidiMessage& event)
{
    // Done before the rules, so a rule's own channel overrides this one.
    if (channel != -1 && event.status != 255)
        event.status = uint8_t((event.status & 0xF0) | channel);

    const uint8_t kind = event.status & 0xF0;
    MessageTransform* rule = nullptr;
    bool toAftertouch = false;
    if (kind == kNoteOff || kind == kNoteOn) {
        // Tested on the incoming note number, before a rule can change it.
        toAftertouch = event.data1 < 128 && toAt.test(event.data1);
        rule = event.data1 < 128 ? &noteRules[event.data1] : nullptr;
    } else if (kind == kPolyPressure) {
        rule = event.data1 < 128 ? &noteRules[event.data1] : nullptr;
    } else if (kind == kControlChange) {
        rule = event.data1 < 128 ? &controllerRules[event.data1] : nullptr;
    } else if (removeOther) {
        return 1;
    }

    if (rule) {
        rule->apply(event);
        if (event.data1 == kRemoved)
            return 1;
        // Stored after the rule has run, under the resulting number and value: controller 1 at 100
        // with transpose 4 and scale 0.5 is remembered as controller 4 at 50. A cc condition
        // checked during that same event still sees the earlier value.
        if ((event.status & 0xF0) == kControlChange && event.data1 < 128)
            controllerValues[event.data1] = int8_t(event.data2);
    }

    if (toAftertouch) {
        // data2 must be set before the status changes, because isNoteOn reads both. The key's
        // velocity is lost: pressed gives 127, released 0.
        event.data2 = isNoteOn(event) ? 127 : 0;
        event.status = uint8_t(kPolyPressure | (event.status & 0x0F));
    }
    // Runs last, so converted notes pass through it too. Pressure of 31 or more becomes 127 and 30
    // or less stays; channel pressure carries its value in data1.
    if (atThreshold) {
        const uint8_t now = event.status & 0xF0;
        if (now == kPolyPressure && event.data2 > 30)
            event.data2 = 127;
        else if (now == kChannelPressure && event.data1 > 30)
            event.data1 = 127;
    }
    return 0;
}
