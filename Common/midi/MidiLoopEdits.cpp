// Groove loop note and controller edits, note-pair repairs and measures.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "midi/LoopMath.h"
#include "midi/MidiLoop.h"

using midi::truncToInt;

namespace {

// Edits notes, controllers and pressure in place in a loop's event array, repairs notes without a
// partner and measures loudness and density. Range edits walk from the front and stop at the first
// event beyond the range, so they need ascending times, and insertions pick positions that keep
// them. Only cutNoteRange adjusts the player cursor; after the other edits an old cursor may stand
// at another event. tidyRecordedEvents chains three of the repairs in a fixed order. The busy flag
// is not taken here, so the caller holds it for a shared loop.
constexpr double kSameTime = 0.001;   // beats: note times this close match

bool inRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

// Matches both the start and the end of a note; callers add isNoteOn or isNoteOff where the
// difference matters.
bool sameNote(const MidiMessage& e, int note, int channel)
{
    return e.isNoteEvent() && e.data1 == note && e.channel() == channel;
}

// Weight of a General MIDI drum note in the intensity measure: kicks, snares
// and crashes dominate, ghost-note percussion barely counts.
const std::array<uint8_t, 128>& noteWeights()
{
    // Filled once, on the first call, and read-only afterwards. A note named in none of the lists
    // keeps the weight 5.
    static const std::array<uint8_t, 128> weights = [] {
        std::array<uint8_t, 128> w{};
        w.fill(5);
        for (int n : {4, 10, 21, 23, 44})
            w[n] = 1;
        for (int n : {22, 42, 61, 62, 63, 65})
            w[n] = 2;
        for (int n : {24, 37, 71})
            w[n] = 3;
        for (int n : {25, 46})
            w[n] = 4;
        for (int n : {38, 60})
            w[n] = 6;
        for (int n : {16, 17, 28, 29, 30, 31, 32, 43, 47, 49, 50, 55, 57})
            w[n] = 7;
        for (int n : {27, 34, 35, 36, 52})
            w[n] = 9;
        return w;
    }();
    return weights;
}

}  // namespace

MidiLoop::Cursor MidiLoop::insertAfterTime(const MidiMessage& message)
{
    // Finds the first event later than the message, so a new event goes behind those at its own
    // time: with events at 1, 2, 2 and 3, one at 2 lands at index 3.
    const auto at = std::upper_bound(events.begin(), events.end(), message.time,
                                     [](double t, const MidiMessage& e) { return t < e.time; });
    return static_cast<Cursor>(events.insert(at, message) - events.begin());
}

void MidiLoop::transpose(int delta, int lowNote, int highNote)
{
    if (delta == 0)
        return;
    // A negative lowNote selects the whole keyboard. Bounds of 36 to 40 also confine the result:
    // with delta 2, note 36 becomes 38, while 39 would become 41 and is erased. When both bounds
    // are equal, only the selection applies, so a single note can be moved out of its own range.
    const bool rangeInForce = lowNote >= 0 && lowNote < highNote;
    std::erase_if(events, [&](MidiMessage& e) {
        if (!e.isNoteEvent() || (lowNote >= 0 && !inRange(e.data1, lowNote, highNote)))
            return false;
        const int moved = e.data1 + delta;
        if (rangeInForce && !inRange(moved, lowNote, highNote))
            return true;
        // Without a range a note pushed off the keyboard goes with its events.
        if (!inRange(moved, 0, 127))
            return true;
        e.data1 = static_cast<uint8_t>(moved);
        return false;
    });
}

void MidiLoop::offsetVelocities(int delta, int lowNote, int highNote)
{
    for (MidiMessage& e : events) {
        // Velocity 0 is left alone, and results stop at 1, because a note-on with velocity 0 means
        // note-off in MIDI. A hit of 5 lowered by 10 becomes 1, and one of 100 raised by 40
        // becomes 127.
        if (e.isNoteEvent() && e.data2 > 0 && inRange(e.data1, lowNote, highNote))
            e.data2 = static_cast<uint8_t>(std::clamp(e.data2 + delta, 1, 127));
    }
}

int MidiLoop::insertEvent(double time, int status, int data1, int data2)
{
    const MidiMessage e{time, static_cast<uint8_t>(data1 & 0x7F), static_cast<uint8_t>(status),
                        static_cast<uint8_t>(data2 & 0x7F)};
    const Cursor at = insertAfterTime(e);
    // Only an event that ends up last can lie beyond the loop's end and lengthen it.
    if (at + 1 == events.size() && time > length)
        length = time;
    return 1;
}

int MidiLoop::addNote(double time, int note, int velocity, double duration, int channel)
{
    note &= 0x7F;
    channel &= 0x0F;
    bool sounding = false;
    size_t i = 0;
    for (; i < events.size() && events[i].time <= time; ++i) {
        // The latest event of this note at or before the time decides. A note-off exactly at the
        // time therefore frees the note for a new hit, while a note still held makes the call
        // answer 0 and change nothing.
        if (sameNote(events[i], note, channel))
            sounding = events[i].isNoteOn();
    }
    if (sounding)
        return 0;

    const auto status = static_cast<uint8_t>(0x90 + channel);
    events.insert(events.begin() + static_cast<std::ptrdiff_t>(i),
                  MidiMessage{time, static_cast<uint8_t>(note), status,
                              static_cast<uint8_t>(velocity & 0x7F)});
    const double end = time + duration;
    // A note at 1.0 lasting 1.0 would end at 2.0; if the same note has an event at 1.5, the new
    // end goes to 1.5, directly in front of that event. Events of other notes are passed over.
    size_t j = i + 1;
    double offTime = end;
    for (; j < events.size() && events[j].time < end; ++j) {
        if (sameNote(events[j], note, channel)) {
            // The next event of this note comes first: the new note ends there,
            // so the array stays in time order.
            offTime = events[j].time;
            break;
        }
    }
    // The end is stored as a note-on with velocity 0, which MIDI reads as a note-off.
    events.insert(events.begin() + static_cast<std::ptrdiff_t>(j),
                  MidiMessage{offTime, static_cast<uint8_t>(note), status, 0});
    if (end > length)
        length = end;
    return 1;
}

void MidiLoop::addHitAt(double time, int note, int velocity)
{
    const double snapped = std::floor(time * 8.0 + 0.5) / 8.0;   // nearest 1/8 beat
    const double rounded = getRoundedLength();
    // Wraps the hit into the loop. With a rounded length of 4, a hit at 3.95 snaps to 4.0 and
    // wraps to 0; one at -0.25 becomes 3.75, since floor also carries negative times upward.
    const double position = rounded > 0.0 ? snapped - std::floor(snapped / rounded) * rounded
                                          : snapped;
    addNote(position, note, velocity, 1.0 / 16.0, 0);
}

// The two times are matched separately, each within kSameTime. The search for the note-off goes on
// from where the note-on stood, so an earlier note-off is never taken. The answer is 1 only when
// both were found; without a matching note-off it is 0 with the note-on already removed.
int MidiLoop::removeNote(double noteOnTime, double noteOffTime, int note, int channel)
{
    size_t i = 0;
    for (; i < events.size(); ++i) {
        const MidiMessage& e = events[i];
        if (e.isNoteOn() && sameNote(e, note, channel)
            && std::fabs(e.time - noteOnTime) <= kSameTime)
            break;
    }
    if (i == events.size())
        return 0;
    events.erase(events.begin() + static_cast<std::ptrdiff_t>(i));
    for (; i < events.size(); ++i) {
        const MidiMessage& e = events[i];
        if (e.isNoteOff() && sameNote(e, note, channel)
            && std::fabs(e.time - noteOffTime) <= kSameTime) {
            events.erase(events.begin() + static_cast<std::ptrdiff_t>(i));
            return 1;
        }
    }
    return 0;
}

MidiLoop::Cursor MidiLoop::cutNoteRange(double from, double to, int note)
{
    // Counts starts minus ends of the note before the range, on all channels together. If it still
    // sounds at from, a note-off goes in there, because its real one may be erased below: a note
    // from 1 to 3, cut from 2 to 4, then ends at 2.
    int sounding = 0;
    size_t pos = 0;
    for (; pos < events.size() && events[pos].time < from; ++pos) {
        const MidiMessage& e = events[pos];
        if (e.isNoteEvent() && e.data1 == note)
            sounding += e.isNoteOn() ? 1 : -1;
    }
    // pos is now the first event at or after from.
    if (sounding > 0) {
        events.insert(events.begin() + static_cast<std::ptrdiff_t>(pos),
                      MidiMessage{from, static_cast<uint8_t>(note & 0x7F), 0x80, 0});
        // A player standing at pos plays the new note-off next; one further on
        // keeps its event.
        if (cursor != noCursor && cursor > pos && cursor < events.size())
            ++cursor;
        ++pos;
    }
    while (pos < events.size() && events[pos].time < to) {
        const MidiMessage& e = events[pos];
        const bool carriesNote = e.isNoteEvent() || e.kind() == 0xA0;
        if (carriesNote && e.data1 == note) {
            events.erase(events.begin() + static_cast<std::ptrdiff_t>(pos));
            // The erased event stood ahead of the cursor, so the index drops by one to stay on the
            // same event. A cursor at pos itself stays and now meets the following event.
            if (cursor != noCursor && cursor > pos && cursor <= events.size())
                --cursor;
        } else {
            ++pos;
        }
    }
    return pos;
}

// Both bounds are inclusive, and a to of 0 or less runs to the end of the loop. After an erase the
// index stays, since the next event has moved into that place.
template <class Predicate>
void MidiLoop::removeKindInRange(double from, double to, Predicate matches)
{
    size_t i = 0;
    while (i < events.size() && events[i].time < from)
        ++i;
    while (i < events.size()) {
        if (to > 0.0 && events[i].time > to)
            break;
        if (matches(events[i]))
            events.erase(events.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

void MidiLoop::removeControllers(double from, double to)
{
    removeKindInRange(from, to, [](const MidiMessage& e) { return e.kind() == 0xB0; });
}

void MidiLoop::removePolyAftertouch(double from, double to)
{
    removeKindInRange(from, to, [](const MidiMessage& e) { return e.kind() == 0xA0; });
}

// A channel of -1 matches pressure on every channel.
void MidiLoop::removeChannelPressure(double from, double to, int channel)
{
    removeKindInRange(from, to, [channel](const MidiMessage& e) {
        return e.kind() == 0xD0 && (channel == -1 || e.channel() == channel);
    });
}

int MidiLoop::removeControllerRange(double from, double to, int controller, bool restore)
{
    // Stays -1 when nothing was removed, and then nothing is restored. Values 20 and 90 removed
    // between 1 and 2 leave one controller event of value 90 at 2. Unlike removeControllers, an
    // event exactly at to is kept.
    int lastValue = -1;
    size_t i = 0;
    while (i < events.size() && events[i].time < to) {
        const MidiMessage& e = events[i];
        if (e.isController() && e.data1 == controller && e.time >= from) {
            lastValue = e.data2;
            events.erase(events.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    // Put the controller back at its last value where the range ends.
    if (restore && lastValue >= 0 && to < length)
        insertAfterTime(MidiMessage{to, static_cast<uint8_t>(controller & 0x7F), 0xB0,
                                    static_cast<uint8_t>(lastValue)});
    return 1;
}

// Reduces pressure to presses of 127 and releases of 0, split at 64, where 64 itself is a release,
// and drops repeats. Channel pressure needs a release before its first press: 100, 30, 20, 80, 90,
// 10 becomes 0, 127, 0. Poly aftertouch keeps one state per note and accepts a press at once: 80,
// 90, 10 becomes 127, 0.
void MidiLoop::binarizeAftertouch()
{
    enum class Press : uint8_t { neutral, on, off };
    Press channelState = Press::neutral;
    std::array<Press, 128> noteState;
    noteState.fill(Press::neutral);

    std::erase_if(events, [&](MidiMessage& e) {
        if (e.kind() == 0xD0) {
            const bool high = e.data1 > 64;
            if (channelState != Press::off) {
                if (high)
                    return true;
                e.data1 = 0;
                channelState = Press::off;
            } else {
                if (!high)
                    return true;
                e.data1 = 127;
                channelState = Press::on;
            }
        } else if (e.kind() == 0xA0) {
            Press& state = noteState[e.data1 & 0x7F];
            const bool high = e.data2 > 64;
            if ((state == Press::on && high) || (state == Press::off && !high))
                return true;
            e.data2 = high ? 127 : 0;
            state = high ? Press::on : Press::off;
        }
        return false;
    });

    // Nothing may stay choked after the loop ends.
    const double lastTime = events.empty() ? 0.0 : events.back().time;
    // The added releases take the time of the last event, so appending them keeps the array in
    // time order.
    if (channelState == Press::on)
        events.push_back(MidiMessage{lastTime, 0, 0xD0, 0});
    for (int note = 0; note < 128; ++note) {
        if (noteState[note] == Press::on)
            events.push_back(MidiMessage{lastTime, static_cast<uint8_t>(note), 0xA0, 0});
    }
}

// Pairs events by note number alone, ignoring the channel. Each note-on is checked against the
// next event of its note, each note-off against the previous one.
void MidiLoop::fixOverlappingNotes()
{
    bool resort = false;
    size_t i = 0;
    auto nextNoteEvent = [this](size_t from, int note) {
        for (size_t j = from; j < events.size(); ++j) {
            if (events[j].isNoteEvent() && events[j].data1 == note)
                return j;
        }
        return events.size();
    };
    auto eraseAt = [this](size_t j) { events.erase(events.begin() + static_cast<std::ptrdiff_t>(j)); };

    while (i < events.size()) {
        // Copied, not referenced, because the erases and inserts below move the array's elements.
        const MidiMessage p = events[i];
        if (p.isNoteOn()) {
            const int note = p.data1;
            const size_t q = nextNoteEvent(i + 1, note);
            if (q < events.size() && events[q].isNoteOff()) {
                if (events[q].time <= p.time) {
                    events[q].time = p.time + 0.125;   // a zero-length note gets a 32nd
                    resort = true;
                }
            } else if (q < events.size()) {
                // Two note-ons in a row: the first note-off after them is used to end the first
                // note. On at 1, on at 1.5, off at 2 and off at 3 become on at 1, off at 1.499, on
                // at 1.5 and off at 3.
                size_t r = q + 1;
                while (r < events.size() && !(events[r].isNoteOff() && events[r].data1 == note))
                    ++r;
                if (r < events.size()) {
                    const double qTime = events[q].time;
                    if (p.time <= qTime - kSameTime) {
                        // The first note ends just before the second starts; the
                        // note-off moves in front of the second note-on so the
                        // array stays in time order.
                        MidiMessage off = events[r];
                        off.time = qTime - kSameTime;
                        // r lies behind q, so erasing it first leaves q valid as the place to
                        // insert.
                        eraseAt(r);
                        events.insert(events.begin() + static_cast<std::ptrdiff_t>(q), off);
                    } else {
                        // A doubled note: keep the second note-on with the later note-off.
                        eraseAt(r);
                        // Erased after r, since removing the earlier element first would shift r.
                        // The index is not advanced, so the event that moved into place i is
                        // looked at next.
                        eraseAt(i);
                        continue;
                    }
                }
            }
            ++i;
        } else if (p.isNoteOff()) {
            const int note = p.data1;
            size_t k = i;
            bool matched = false;
            while (k > 0) {
                --k;
                if (events[k].isNoteEvent() && events[k].data1 == note) {
                    matched = events[k].isNoteOn();
                    break;
                }
            }
            if (matched) {
                ++i;
                continue;
            }
            // An orphaned note-off, and a note-on restarting with it at once.
            eraseAt(i);
            for (size_t j = i; j < events.size() && events[j].time == p.time; ++j) {
                if (events[j].isNoteOn() && events[j].data1 == note) {
                    eraseAt(j);
                    break;
                }
            }
        } else {
            ++i;
        }
    }

    if (resort) {
        MidiLoop* sorted = sortByTime(this, false);
        // sortByTime answers this very loop when it has fewer than 2 events, and deleting that
        // would destroy the object in use. Otherwise only the events are taken over; the time
        // signature stays.
        if (sorted != this) {
            events.swap(sorted->events);
            delete sorted;
        }
        if (!events.empty())
            length = events.back().time;
    }
}

void MidiLoop::balanceNoteOffs()
{
    // Counts open notes per note number across channels. A note-off with nothing open is erased;
    // what is still open at the end gets one note-off each at length. Two note-ons followed by one
    // note-off thus gain one more.
    std::array<int, 128> pending{};
    std::erase_if(events, [&](const MidiMessage& e) {
        int& count = pending[e.data1 & 0x7F];
        if (e.isNoteOn()) {
            ++count;
        } else if (e.isNoteOff()) {
            if (count <= 0)
                return true;
            --count;
        }
        return false;
    });
    for (int note = 0; note < 128; ++note) {
        for (int k = 0; k < pending[note]; ++k)
            events.push_back(MidiMessage{length, static_cast<uint8_t>(note), 0x80, 0});
    }
}

void MidiLoop::removeDuplicateEvents()
{
    size_t i = 0;
    while (i < events.size()) {
        const MidiMessage e = events[i];
        for (size_t j = i + 1; j < events.size() && events[j].time <= e.time;) {
            const MidiMessage& later = events[j];
            // data2 is not compared: of two hits on one note at the same time with velocities 80
            // and 100, the one standing first survives, whatever its velocity.
            if (later.time == e.time && later.data1 == e.data1 && later.status == e.status)
                events.erase(events.begin() + static_cast<std::ptrdiff_t>(j));
            else
                ++j;
        }
        // An event at the length itself already counts as outside, so a loop of length 0 loses
        // everything from time 0 on.
        if (e.time >= length)
            events.erase(events.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

void MidiLoop::tidyRecordedEvents()
{
    // Must run first: it erases whatever lies at or after length, which would include the
    // note-offs balanceNoteOffs puts there. It also leaves only earlier events, so those note-offs
    // can be appended in order.
    removeDuplicateEvents();
    binarizeAftertouch();
    balanceNoteOffs();
    // The closing note-offs stand at the length, where copies of the loop's
    // range [0, length) would lose them again: they end just inside it.
    if (length <= kSameTime)
        return;
    bool moved = false;
    for (MidiMessage& e : events) {
        if (e.isNoteOff() && e.time >= length) {
            e.time = length - kSameTime;
            moved = true;
        }
    }
    // Only by time, keeping the order within an instant (a choke and its
    // release at one time must stay in order).
    if (moved)
        std::stable_sort(events.begin(), events.end(),
                         [](const MidiMessage& a, const MidiMessage& b) { return a.time < b.time; });
}

double MidiLoop::computeIntensity() const
{
    // -1 marks a loop without events, apart from the 0 of a loop whose events include no note-on.
    if (events.empty())
        return -1.0;
    const auto& weights = noteWeights();
    float sum = 0.0f;
    for (const MidiMessage& e : events) {
        if (!e.isNoteOn())
            continue;
        const float level = static_cast<float>(std::min<int>(e.data2, 105)) / 105.0f;
        sum += static_cast<float>(weights[e.data1 & 0x7F]) * std::pow(level, 1.7f);
    }
    // A loop shorter than a bar is measured over a whole bar, which also keeps a length of 0 out
    // of the division. Four hits of note 36 at velocity 105 or more in a 4-beat bar give 4 x 9 / 4
    // = 9.
    double c = sum / std::max(length, barLength());
    // Very dense grooves are compressed so they stay on one scale with the rest.
    if (c >= 21.5)
        c = 10.0 * std::pow(c, 0.25);
    return c < 0.0 ? 0.0 : c;
}

int MidiLoop::averageVelocity(float from, float to) const
{
    size_t i = 0;
    while (i < events.size() && events[i].time < from)
        ++i;
    int sum = 0, count = 0;
    for (; i < events.size() && events[i].time < to; ++i) {
        const MidiMessage& e = events[i];
        if (e.kind() != 0x90)
            continue;
        sum += e.data2;
        // Velocity 0 ends a note, so it adds nothing and is not counted as a hit. The mean is cut
        // to an integer: 100 and 101 give 100.
        if (e.data2 > 0)
            ++count;
    }
    return count > 0 ? sum / count : 0;
}

int MidiLoop::topVelocityAverage() const
{
    std::vector<int> velocities;
    for (const MidiMessage& e : events) {
        if (e.isNoteOn())
            velocities.push_back(e.data2);
    }
    if (velocities.empty())
        return 0;
    // The loudest 30 % (and at least one) of the hits. Keeping the first k and
    // letting every louder later hit replace the softest kept one ends with
    // the k largest velocities, whichever equal one is replaced.
    const size_t keep = std::min(velocities.size(),
                                 static_cast<size_t>(truncToInt(velocities.size() * 0.3 + 1.0)));
    // Brings the largest velocities to the front without sorting the rest. Five hits give 5 x 0.3
    // + 1 = 2.5, so 2 are kept: 120, 100, 80, 60 and 40 average to 110. keep is at least 1, as the
    // empty case has returned.
    std::nth_element(velocities.begin(), velocities.begin() + static_cast<std::ptrdiff_t>(keep - 1),
                     velocities.end(), std::greater<int>());
    int sum = 0;
    for (size_t i = 0; i < keep; ++i)
        sum += velocities[i];
    return sum / static_cast<int>(keep);
}

bool MidiLoop::hasNotesInRange(int lowNote, int highNote, int channel) const
{
    return std::any_of(events.begin(), events.end(), [&](const MidiMessage& e) {
        return inRange(e.data1, lowNote, highNote) && (channel == -1 || e.channel() == channel);
    });
}

bool MidiLoop::hasControllers() const
{
    return std::any_of(events.begin(), events.end(),
                       [](const MidiMessage& e) { return e.kind() == 0xB0; });
}

// Releases count too: a loop whose pressure events are all 0 still answers true.
bool MidiLoop::hasAftertouch() const
{
    return std::any_of(events.begin(), events.end(),
                       [](const MidiMessage& e) { return e.kind() == 0xA0 || e.kind() == 0xD0; });
}
