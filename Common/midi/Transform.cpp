// MIDI transform rules: reading, event rewriting, groove rewriting, writing.
#include "midi/Transform.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include "midi/ChunkText.h"
#include "foundation/CheckedNumber.h"
#include "foundation/Log.h"
#include "midi/MidiLoopL.h"
#include "midi/SequencerPlug.h"
#include "midi/SongLimits.h"
#include "foundation/Parse.h"
#include "foundation/ReaderContext.h"
#include "foundation/TextStream.h"

namespace {

// Reads transform rules from text, applies them to MIDI events one by one or across a whole loop,
// and writes the settings and the note and controller rules back as text. Each note or controller
// line is spread over a table indexed by the first data byte; the entry found for an event picks
// one rule, which rewrites it. Controller values and held notes carry state from event to event,
// so events must arrive in playing order. A removal travels as kRemoved in the first data byte,
// which real data, ending at 127, cannot be mistaken for.
constexpr uint8_t kRemoved = 255;   // a first data byte of 255 marks a removed event
// The most a rule may multiply a velocity or controller value by.
constexpr float kMaxVelocityScale = 16.0f;
// The meta event type a standard MIDI file gives to markers. Meta events carry status 0xFF, and a
// renamed marker carries this type in its first data byte.
constexpr int kMarkerType = 6;

bool isNoteOn(const MidiMessage& e)
{
    return (e.status & 0xF0) == 0x90 && e.data2 > 0;
}

// A note-on with velocity 0 counts as a note-off, as the MIDI standard has it. isNoteOn excludes
// that case, so no event is both.
bool isNoteOff(const MidiMessage& e)
{
    return (e.status & 0xF0) == 0x80 || ((e.status & 0xF0) == 0x90 && e.data2 == 0);
}

// Text counts channels from 1, the status byte from 0: 10 becomes 9. The mask wraps other numbers
// into 0..15 (17 becomes 0, 0 becomes 15), so the result can't be -1, which stands for no channel.
int8_t channelFromText(int n)
{
    return static_cast<int8_t>((n - 1) & 15);
}

// Writes the shortest form parseTransformRange reads back, leaving out a bound of 0 or 127 at an
// open end: 0..127 gives "-", 0..64 gives "-64", 20..127 gives "20-" and 64..64 gives "64".
void writeRange(TextStream& out, int low, int high)
{
    std::string text;
    if (low != 0)
        text += std::to_string(low);
    if (high != low) {
        text += '-';
        if (high < 127)
            text += std::to_string(high);
    }
    // A range of 0 alone would leave no token.
    out << (text.empty() ? std::string("0") : text);
}

}  // namespace

// Turns a range token into inclusive bounds: "36" gives 36..36, "36-40" gives 36..40, "-40" gives
// 0..40 and "36-" gives 36..127. The bounds are neither ordered nor limited here; a caller that
// indexes a table with them has to clamp them.
bool parseTransformRange(const std::string& token, int& low, int& high)
{
    if (token == "all" || token == "-") {
        low = 0;
        high = 127;
        return true;
    }
    // The search starts at the second character, so a leading hyphen isn't taken for the
    // separator; that form is handled on its own just below.
    const size_t hyphen = token.find('-', 1);
    if (token.size() > 1 && token[0] == '-') {
        low = 0;
        high = parseInt(std::string_view(token).substr(1));
        return true;
    }
    if (hyphen == std::string::npos) {
        low = high = parseInt(token);
        return true;
    }
    low = parseInt(std::string_view(token).substr(0, hyphen));
    const std::string_view rest = std::string_view(token).substr(hyphen + 1);
    high = rest.empty() ? 127 : parseInt(rest);
    return true;
}

// --- MessageTransformCore ------------------------------------------------------------------

MessageTransformCore::MessageTransformCore(int8_t* valueTable) : controllerValues(valueTable)
{
}

// The base reader starts fresh and only the rule's own fields are copied, through the assignment
// operator. A field added to the rule has to be added there, or copies made by push_front lose it.
MessageTransformCore::MessageTransformCore(const MessageTransformCore& other) : ConfigFileReader()
{
    *this = other;
}

MessageTransformCore& MessageTransformCore::operator=(const MessageTransformCore& other)
{
    // Copies the pointer, not the table: the copy reads its cc conditions from the same controller
    // values as the rule it came from. The table belongs to the Transform and has to outlive both.
    controllerValues = other.controllerValues;
    velocityLow = other.velocityLow;
    velocityHigh = other.velocityHigh;
    controllerLow = other.controllerLow;
    controllerHigh = other.controllerHigh;
    transpose = other.transpose;
    channel = other.channel;
    onchannel = other.onchannel;
    conditionController = other.conditionController;
    flags = other.flags;
    shift = other.shift;
    scale = other.scale;
    return *this;
}

// Reads the words after the number range until the line ends, conditions and actions in any order.
// It returns 1 on success and 0 after reporting an unknown word or a cc condition that has no
// value table to look at.
int MessageTransformCore::readEntry(ReaderContext& ctx)
{
    while (!ctx.atLineEnd()) {
        const std::string word = ctx.nextText();
        if (word == "kill" || word == "erase" || word == "delete") {
            // Actions whose value has no spare "unset" number are marked by a flag, so "shift 0"
            // and "scale 1" still count as given. transpose and channel use -1 for unset instead.
            flags |= kKill;
        } else if (word == "velocities" || word == "aftertouch") {
            // Both words fill the same pair of bounds, so a rule holds one such range and the
            // later word on a line replaces the earlier one. aftertouch also limits the rule to
            // aftertouch messages.
            int low = 0, high = 0;
            parseTransformRange(ctx.nextText(), low, high);
            velocityLow = low;
            velocityHigh = high;
            if (word == "aftertouch")
                flags |= kAftertouch;
        } else if (word == "cc") {
            if (!controllerValues) {
                reportError(ctx, "No CC conditions available for this MIDI message\n");
                return 0;
            }
            // The mask keeps the number inside the 128 controller values and away from -1, which
            // means no cc condition.
            conditionController = static_cast<int8_t>(ctx.nextInt() & 127);
            int low = 0, high = 0;
            parseTransformRange(ctx.nextText(), low, high);
            controllerLow = low;
            controllerHigh = high;
        } else if (word == "onchannel") {
            onchannel = channelFromText(ctx.nextInt());
        } else if (word == "transpose") {
            transpose = static_cast<int8_t>(ctx.nextInt() & 127);
        } else if (word == "shift") {
            flags |= kShift;
            // Added to a value after its scale (pedal curves reach -168): what
            // the 16 bits hold, never wrapped.
            shift = static_cast<int16_t>(ctx.nextIntWithin(INT16_MIN, INT16_MAX, "shift"));
        } else if (word == "channel") {
            channel = channelFromText(ctx.nextInt());
        } else if (word == "scale") {
            flags |= kScale;
            scale = ctx.nextFloatWithin(0.0f, kMaxVelocityScale, 1.0f, "scale");
        } else {
            reportError(ctx, "No such note transform available: %s\n", word.c_str());
            return 0;
        }
    }
    return 1;
}

// Decides where a line is stored: with a condition it becomes a rule of its own, without one it is
// merged into the table entry. A velocity range whose low bound lies above its high one counts as
// not set.
bool MessageTransformCore::hasCondition() const
{
    return velocityLow <= velocityHigh || (flags & kAftertouch) != 0 || onchannel != -1 || conditionController != -1;
}

bool MessageTransformCore::hasWords() const
{
    return hasCondition() || transpose != -1 || channel != -1 || flags != 0;
}

// All conditions given must hold; those not set are passed over, so a rule without any matches
// every event. The velocity range is held against the second data byte, which is the value when
// the event is a controller.
bool MessageTransformCore::matches(const MidiMessage& event) const
{
    if (velocityLow <= velocityHigh && !(velocityLow <= event.data2 && event.data2 <= velocityHigh))
        return false;
    const int kind = event.status & 0xF0;
    if ((flags & kAftertouch) && kind != 0xA0 && kind != 0xD0)
        return false;
    if (onchannel != -1 && (event.status & 0x0F) != onchannel)
        return false;
    if (conditionController != -1) {
        if (!controllerValues)
            return false;
        // Looks at the value last stored for the controller, not at the event itself. With "cc 4
        // 64-" a stored 70 matches and a stored 50 doesn't.
        const int value = controllerValues[conditionController & 127];
        if (value < controllerLow || value > controllerHigh)
            return false;
    }
    return true;
}

// Rewrites the event in place: channel, first data byte, then the value of note-ons and
// controllers. Note-offs and aftertouch keep their second data byte, as scale and shift don't
// reach them.
void MessageTransformCore::applyTo(MidiMessage& event) const
{
    // Status 0xFF is a meta event whose low four bits are part of the status, not a channel, so it
    // is left whole.
    if (channel != -1 && event.status != 0xFF)
        event.status = static_cast<uint8_t>((event.status & 0xF0) | channel);
    // The number replaces the note or controller number, it isn't added to it: "transpose 38"
    // turns 36 into 38 and 40 into 38.
    if (transpose != -1)
        event.data1 = static_cast<uint8_t>(transpose);
    // Comes after transpose, which would otherwise overwrite the removal mark.
    if (flags & kKill)
        event.data1 = kRemoved;
    const bool noteOn = isNoteOn(event);
    const bool controller = (event.status & 0xF0) == 0xB0;
    if (!noteOn && !controller)
        return;
    int value = event.data2;
    // Adding 0.5 before cutting off the fraction rounds to the nearest whole number: 101 scaled by
    // 0.5 is 50.5, plus 0.5 is 51. The scale limit keeps the result small, at most 127 x 16 =
    // 2032, ahead of the shift and the clamp.
    if (flags & kScale)
        value = static_cast<int>(std::trunc(static_cast<double>(static_cast<float>(value) * scale) + 0.5));
    if (flags & kShift)
        value += shift;
    // A note-on with velocity 0 would turn into a note-off and leave its real note-off without a
    // partner. Velocity 10 with scale 0.5 and shift -20 gives -15, which becomes 1; a controller
    // with the same numbers ends at 0.
    if (noteOn)
        value = value < 1 ? 1 : std::min(value, 127);   // a velocity never becomes 0
    else
        value = value < 0 ? 0 : std::min(value, 127);
    event.data2 = static_cast<uint8_t>(value);
}

// Writes only what is set, each word with a leading space, so the text can follow the key and
// number directly: "note 36" continues as " velocities 100- transpose 38". Channels go out counted
// from 1 again, as readEntry expects them.
void MessageTransformCore::writeWords(TextStream& out) const
{
    if (velocityLow <= velocityHigh || (flags & kAftertouch)) {
        out << ((flags & kAftertouch) ? " aftertouch " : " velocities ");
        writeRange(out, velocityLow, velocityHigh);
    }
    if (conditionController != -1) {
        out << " cc " << int{conditionController} << ' ';
        writeRange(out, controllerLow, controllerHigh);
    }
    if (onchannel != -1)
        out << " onchannel " << (onchannel + 1);
    if (flags & kKill)
        out << " kill";
    if (channel != -1)
        out << " channel " << (channel + 1);
    if (transpose != -1)
        out << " transpose " << int{transpose};
    if (flags & kScale)
        out << " scale " << chunktext::floatText(scale);
    if (flags & kShift)
        out << " shift " << int{shift};
}

// --- MessageTransform ------------------------------------------------------------------------

void MessageTransform::mergeActions(const MessageTransformCore& rule)
{
    // Several unconditional lines for one number add up field by field: "transpose 38" followed by
    // "scale 0.5" leaves both in force. The same word given twice replaces the earlier value; two
    // scales aren't multiplied.
    if (rule.transpose != -1)
        transpose = rule.transpose;
    if (rule.channel != -1)
        channel = rule.channel;
    if (rule.flags & kScale)
        scale = rule.scale;
    if (rule.flags & kShift)
        shift = rule.shift;
    // Flags only accumulate, so a kill set by one line stays set whatever later lines say.
    flags |= rule.flags;
}

// Applies exactly one rule: the held one for a note-off, else the first conditional rule that
// matches, else this entry's own actions. The own actions are not added to those of a conditional
// rule.
void MessageTransform::apply(MidiMessage& event)
{
    // By the time of the note-off its velocity and the controllers may match another rule. If the
    // note-on was moved to 38 by a velocity rule, the note-off has to go to 38 as well, or note 38
    // would hang.
    if (isNoteOff(event) && heldRule) {
        // A note-off goes where the note-on it ends went.
        heldRule->applyTo(event);
        heldRule = nullptr;
        return;
    }
    // Conditional rules are kept newest first, so where two match, the one read later wins.
    const MessageTransformCore* chosen = this;
    for (const MessageTransformCore& rule : conditionalRules) {
        if (rule.matches(event)) {
            chosen = &rule;
            break;
        }
    }
    chosen->applyTo(event);
    // Tested after the rewrite, which works since a note-on keeps a velocity of at least 1. A
    // killed note-on still passes the test, so its killing rule is held and removes the note-off
    // too. The pointer leads into this entry or its rule list, so rules must stay in place while a
    // note is held.
    if (isNoteOn(event))
        heldRule = chosen;
}

// --- Transform ---------------------------------------------------------------------------------

Transform::Transform()
{
    // Every table entry looks at the one value table of this Transform, which transformEvent and
    // applyToLoop fill as controllers pass. Rules read later get the same table in readEntry.
    for (MessageTransform& rule : noteRules)
        rule.controllerValues = controllerValues;
    for (MessageTransform& rule : controllerRules)
        rule.controllerValues = controllerValues;
}

int Transform::readMarker(ReaderContext& ctx)
{
    const std::string text = ctx.nextText();
    if (text.empty()) {
        reportError(ctx, "'marker' needs to be followed by a text to be used for matching\n");
        return 0;
    }
    // A text named on several marker lines shares one action entry, so the actions of those lines
    // add up.
    MarkerAction& action = markers.findOrAdd(text);
    while (!ctx.atLineEnd()) {
        const std::string word = ctx.nextText();
        if (word == "kill" || word == "erase" || word == "delete") {
            action.kill = 1;
        } else if (word == "rename") {
            action.rename = ctx.nextText();
        } else {
            reportError(ctx, "No such action available for markers: %s\n", word.c_str());
            return 0;
        }
    }
    return 1;
}

int Transform::readEntry(ReaderContext& ctx)
{
    const std::string& key = ctx.keyword();
    if (key == "note" || key == "controller") {
        int low = 0, high = 0;
        parseTransformRange(ctx.nextText(), low, high);
        MessageTransformCore rule(controllerValues);
        const int result = rule.readEntry(ctx);
        MessageTransform* table = key == "note" ? noteRules : controllerRules;
        // The bounds come unchecked from the text and are clamped to the 128 table entries here.
        // "note 35-37 transpose 38" puts the rule into entries 35, 36 and 37; a range wholly
        // outside 0..127 or with its bounds reversed stores nothing.
        for (int n = std::max(low, 0); n <= std::min(high, 127); ++n) {
            if (rule.hasCondition())
                table[n].conditionalRules.push_front(rule);
            else
                table[n].mergeActions(rule);
        }
        return result;
    }
    // Ticks per quarter note of a standard MIDI file (15 bits), its format,
    // beat lengths, factors and tempi within what a song can hold; 0 (or
    // below, for the tempo) is none.
    if (key == "division") {
        division = ctx.nextIntWithin(0, 0x7FFF);
    } else if (key == "midiformat") {
        midiFormat = ctx.nextIntWithin(-1, 2);
    } else if (key == "notelen") {
        noteLength = ctx.nextDoubleWithin(0.0, songlimits::kMaxSongBeats, 0.0);
    } else if (key == "preslice") {
        preslice = 1;
    } else if (key == "stretch") {
        stretch = ctx.nextDoubleWithin(0.0, songlimits::kMaxStretch, 0.0);
        // 0 means no stretch and has to stay possible, so the lower limit can't be given to the
        // read above; only a factor between 0 and the minimum is raised, with a report.
        if (stretch != 0.0 && stretch < songlimits::kMinStretch) {
            reportOutOfRange(ctx.origin(), ctx.token(1), songlimits::kMinStretch, songlimits::kMaxStretch,
                             songlimits::kMinStretch);
            stretch = songlimits::kMinStretch;
        }
    } else if (key == "tempo") {
        tempo = ctx.nextDoubleWithin(-1.0, kMaxTempo, -1.0);
    } else if (key == "channel") {
        channel = (ctx.nextInt() - 1) & 15;
    } else if (key == "removeother") {
        removeother = 1;
    } else if (key == "AutoAtOff") {
        AutoAtOff = 1;
    } else if (key == "ATThreshold") {
        ATThreshold = 1;
    } else if (key == "ToAt") {
        while (!ctx.atLineEnd()) {
            const int note = ctx.nextInt();
            if (note >= 0 && note <= 127)
                ToAt.set(static_cast<size_t>(note));
        }
    } else if (key == "keysig") {
        const std::string first = ctx.nextText();
        if (first == "erase") {
            // Two values outside the range of real key signatures (-7 to 7) serve as marks: -98 is
            // erase and -99, as writeText shows, is none given.
            keySignature = -98;
        } else {
            keySignature = parseInt(first);
            keySignatureMode = ctx.nextInt();
        }
    } else if (key == "timesig") {
        const std::string text = ctx.nextText();
        const int numerator = parseInt(text);
        const size_t slash = text.find('/');
        const std::string after = slash == std::string::npos ? std::string() : text.substr(slash + 1);
        // A numerator other than 0 needs a denominator: "4" and "4/0" are refused before either
        // field changes. With numerator 0 the denominator may be missing, and the one already held
        // then stays.
        if (numerator != 0) {
            const int denominator = parseInt(after);
            if (slash == std::string::npos || denominator == 0) {
                reportError(ctx, "Time Signature(something like 4/4) denominator invalid: '%s'\n", after.c_str());
                return 0;
            }
            timeSigDenominator = denominator;
        } else if (slash != std::string::npos && parseInt(after) != 0) {
            timeSigDenominator = parseInt(after);
        }
        timeSigNumerator = numerator;
        logDebug("New time sig %d/%d\n", timeSigNumerator, timeSigDenominator);
    } else if (key == "marker") {
        return readMarker(ctx);
    } else {
        reportError(ctx, "No such transform available: %s\n", key.c_str());
        return 0;
    }
    return 1;
}

// Picks the table entry by the first data byte, which is the note number for note-on, note-off and
// polyphonic aftertouch. Other messages, meta events among them, have no entry and give null. The
// check on 127 comes first because the byte is used as an index.
MessageTransform* Transform::rulesFor(const MidiMessage& event)
{
    if (event.data1 > 127)
        return nullptr;   // outside the rule tables: passed on unchanged
    switch (event.status & 0xF0) {
    case 0x80:
    case 0x90:
    case 0xA0:
        return &noteRules[event.data1];
    case 0xB0:
        return &controllerRules[event.data1];
    default:
        return nullptr;
    }
}

// Rewrites one event in place and returns 1 when it is to be dropped, 0 when it goes on. The rule
// works first, then the stretch, the turn into aftertouch and the threshold.
int Transform::transformEvent(MidiMessage& event)
{
    if (channel >= 0 && event.status != 0xFF)
        event.status = static_cast<uint8_t>((event.status & 0xF0) | channel);
    const int kind = event.status & 0xF0;
    // Decided on the note number as it came in, before a rule can move it: with "ToAt 36" and a
    // rule moving 36 to 38, the event still becomes aftertouch, on note 38.
    const bool toAftertouch = (kind == 0x80 || kind == 0x90) && event.data1 <= 127 && ToAt.test(event.data1);
    if (MessageTransform* rule = rulesFor(event)) {
        rule->apply(event);
        if (event.data1 == kRemoved)
            return 1;
        // Stores the value after the rule, under the number the rule gave it, so cc conditions see
        // what is sent on rather than what came in. A killed controller has returned already and
        // leaves the stored value alone.
        if ((event.status & 0xF0) == 0xB0 && event.data1 < 128)
            controllerValues[event.data1] = static_cast<int8_t>(event.data2);
    } else if (removeother && !((kind == 0x80 || kind == 0x90 || kind == 0xA0 || kind == 0xB0) && event.data1 > 127)) {
        return 1;
    }
    if (stretch != 0.0)
        event.time *= stretch;
    if (toAftertouch) {
        // The velocity is replaced before the status, since isNoteOn needs the old status to tell
        // press from release. A strike gives full pressure 127, a release 0, and the channel
        // stays: 0x92 becomes 0xA2.
        event.data2 = isNoteOn(event) ? 127 : 0;
        event.status = static_cast<uint8_t>(0xA0 | (event.status & 0x0F));
    }
    if (ATThreshold) {
        // Polyphonic aftertouch carries its pressure in the second data byte, channel aftertouch
        // in its first, hence the two cases. A pressure of 31 becomes 127 while 30 passes as it
        // is.
        if ((event.status & 0xF0) == 0xA0 && event.data2 > 30)
            event.data2 = 127;
        else if ((event.status & 0xF0) == 0xD0 && event.data1 > 30)
            event.data1 = 127;
    }
    return 0;
}

int Transform::transformEventWithMarkers(MidiMessageL& event)
{
    // Runs before the marker lookup, so the event's time is already stretched when its marker is
    // handled.
    if (transformEvent(event) == 1)
        return 1;
    if (!event.meta)
        return 0;
    if (event.meta->type != kMarkerType)
        return 1;
    logDebug("Marker '%s'\n", event.meta->text.c_str());
    const MarkerAction* action = markers.find(event.meta->text);
    if (!action)
        return 0;
    if (action->kill)
        return 1;
    if (action->rename) {
        logDebug("Handling Marker '%s'\n", event.meta->text.c_str());
        event.status = 0xFF;
        event.data1 = static_cast<uint8_t>(kMarkerType);
        event.data2 = 0;
        event.setMeta(std::make_unique<MidiMetaEvent>(kMarkerType, *action->rename, -1));
        return 1;
    }
    return 0;
}

// Walks the singly linked events once and edits the list in place. Each branch that keeps an event
// stretches its time itself, as the removed ones need none; a positive factor leaves the order of
// events unchanged.
void Transform::applyToLoop(MidiLoopL& loop, int loopDivision)
{
    using Node = MidiLoopL::Node;
    // The last node kept, null while none is: removal works on the node after it, and null stands
    // for the head of the list.
    Node* previous = nullptr;
    Node* node = loop.head();
    while (node) {
        MidiMessageL& event = node->value;
        bool remove = false;
        if (channel >= 0 && event.status != 0xFF)
            event.status = static_cast<uint8_t>((event.status & 0xF0) | channel);
        if (MessageTransform* rule = rulesFor(event)) {
            rule->apply(event);
            if (event.data1 == kRemoved) {
                remove = true;
            } else {
                if ((event.status & 0xF0) == 0xB0 && event.data1 < 128)
                    controllerValues[event.data1] = static_cast<int8_t>(event.data2);
                if (stretch != 0.0)
                    event.time *= stretch;
            }
        } else if (event.meta) {
            if (event.meta->type == kMarkerType) {
                logDebug("Marker '%s'\n", event.meta->text.c_str());
                const MarkerAction* action = markers.find(event.meta->text);
                // kill is looked at before rename and wins when a marker has both. A marker with
                // either action is dealt with here, so removeother reaches only those without one.
                if (action && action->kill) {
                    remove = true;
                } else if (action && action->rename) {
                    logDebug("Handling Marker '%s'\n", event.meta->text.c_str());
                    MidiMessageL renamed;
                    // The walk steps over the new node, so its time is stretched here or not at
                    // all.
                    renamed.time = stretch != 0.0 ? event.time * stretch : event.time;
                    renamed.status = 0xFF;
                    renamed.data1 = static_cast<uint8_t>(kMarkerType);
                    renamed.setMeta(std::make_unique<MidiMetaEvent>(kMarkerType, *action->rename, -1));
                    // The new marker is this walk's result, not its input: read
                    // again, a marker renamed to itself (or round a chain)
                    // would never let the walk end.
                    Node* inserted = loop.insertAfter(node, std::move(renamed));
                    // The new node goes in behind the old one first, then the old one is taken out
                    // through the node before it. From there the new node is the last one kept,
                    // and the walk goes on behind it.
                    loop.removeAfter(previous);
                    previous = inserted;
                    node = inserted->next;
                    continue;
                } else if (removeother) {
                    remove = true;
                } else if (stretch != 0.0) {
                    event.time *= stretch;
                }
            } else {
                remove = true;
            }
        } else if (removeother) {
            remove = true;
        } else if (stretch != 0.0) {
            event.time *= stretch;
        }
        if (remove) {
            // Steps on before the removal, as the node's link can't be read once it is gone.
            node = node->next;
            loop.removeAfter(previous);
        } else {
            previous = node;
            node = node->next;
        }
    }
    // The loop grows with its events: at a factor of 2 a loop of 4 beats becomes 8, and an event
    // at 1.5 moves to 3.
    if (stretch != 0.0)
        loop.length *= stretch;
    // Set after the stretch, so the length given is the final one and isn't multiplied by the
    // factor.
    if (noteLength != 0.0)
        loop.setNoteLength(noteLength);
    // Comes last, on final times and lengths. The step handed over is one part of loopDivision,
    // 1/480 for 480; a division of 0 or less skips the call, which also avoids dividing by zero.
    if (preslice && loopDivision > 0)
        loop.presliceNotes(1.0 / loopDivision);
}

// Writes one line per setting that differs from its "none" value, with the keys readEntry knows. A
// new key has to be added in both places to survive saving and loading.
void Transform::writeText(TextStream& out) const
{
    auto line = [&out](const char* key) -> TextStream& { return out << key; };
    if (channel != -1)
        line("channel ") << (channel + 1), out.newline();
    if (removeother)
        line("removeother"), out.newline();
    if (stretch != 0.0)
        chunktext::writeDouble(out, "stretch", stretch);
    if (noteLength != 0.0)
        chunktext::writeDouble(out, "notelen", noteLength);
    if (preslice)
        line("preslice"), out.newline();
    if (division != 0)
        chunktext::writeInt(out, "division", division);
    if (midiFormat != -1)
        chunktext::writeInt(out, "midiformat", midiFormat);
    if (tempo > 0.0)
        chunktext::writeDouble(out, "tempo", tempo);
    if (timeSigNumerator != -1 || timeSigDenominator != 1)
        line("timesig ") << timeSigNumerator << '/' << timeSigDenominator, out.newline();
    if (keySignature == -98)
        line("keysig erase"), out.newline();
    else if (keySignature != -99)
        line("keysig ") << keySignature << ' ' << keySignatureMode, out.newline();
    if (AutoAtOff)
        line("AutoAtOff"), out.newline();
    if (ATThreshold)
        line("ATThreshold"), out.newline();
    if (ToAt.any()) {
        out << "ToAt";
        for (size_t n = 0; n < 128; ++n) {
            if (ToAt.test(n))
                out << ' ' << static_cast<int>(n);
        }
        out.newline();
    }
    for (int table = 0; table < 2; ++table) {
        const MessageTransform* rules = table == 0 ? noteRules : controllerRules;
        const char* key = table == 0 ? "note " : "controller ";
        // Ranges aren't put together again: a rule read from "note 35-37 kill" comes out as three
        // lines, for 35, 36 and 37, which read back to the same table entries.
        for (int n = 0; n < 128; ++n) {
            const MessageTransform& rule = rules[n];
            if (rule.hasWords()) {
                out << key << n;
                rule.writeWords(out);
                out.newline();
            }
            // Conditional rules are kept newest first: written in reading order.
            std::vector<const MessageTransformCore*> ordered;
            for (const MessageTransformCore& c : rule.conditionalRules)
                ordered.push_back(&c);
            // Reading puts each conditional rule at the front, so the oldest has to be written
            // first. Rules A then B are kept as B, A; written as A, B they are read back to B, A,
            // and B still wins where both match.
            for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) {
                out << key << n;
                (*it)->writeWords(out);
                out.newline();
            }
        }
    }
}
