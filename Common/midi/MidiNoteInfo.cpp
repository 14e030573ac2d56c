// Loops to note records and back; range operations on note lists.
#include "midi/MidiNoteInfo.h"

#include <algorithm>
#include <cmath>

#include "midi/MidiLoop.h"
#include "midi/MidiMessage.h"

namespace {

// Turns a loop's event stream into note records and merges records back into events. Reading is
// one pass that keeps started notes in a pending list until a note-off, a restart of the same
// note, a pedal lift or the end of the scan closes them; controllers and pressure go to the
// model's side lists. Writing repeatedly picks the earliest of four time-ordered sources and
// derives note-offs from the ends of notes already written. The range operations work on lists
// sorted by start, and those that disturb the order sort again.
constexpr uint8_t kRecordStatus = 0x90;
// Margins of the range operations, kept in single precision as the editors
// compute them.
const double kCutGap = static_cast<double>(0.06f);
const double kShortTail = static_cast<double>(0.15f);
const double kShortNote = static_cast<double>(0.21f);
const double kLongTail = 0.30000001192092896;
const double kJoinGap = static_cast<double>(0.12f);
const double kShortestTail = 0.11999999731779099;
constexpr double kRepedalGap = 0.05;   // beats around a re-pedal time

void sortByStart(NoteInfoList& notes)
{
    std::stable_sort(notes.begin(), notes.end(), compareNoteStart);
}

// A velocity lowered by the time a tail lies behind its note's start.
int fadedVelocity(int velocity, double behind)
{
    // The logarithm of zero has no finite value, so an undelayed note leaves early. Two beats
    // behind take off 20 * log10(4), about 12, so velocity 100 becomes 87. Below half a beat the
    // term would raise the velocity, and the clamp holds it at the original.
    if (behind == 0.0)
        return velocity;
    const double faded = velocity - 20.0 * std::log10(2.0 * behind);
    return std::clamp(static_cast<int>(faded), 0, velocity);
}

MidiMessageInfo finished(const MidiMessageInfo& pending, double end, double release)
{
    MidiMessageInfo record = pending;
    record.end = end;
    record.release = release;
    record.pedalHeld = false;
    record.offSeen = false;
    record.factor = 1.0;
    return record;
}

}  // namespace

MidiMessageInfo::MidiMessageInfo(int data1_, int data2_, double start_, double end_, double release_,
                                 uint8_t status_)
    : data1(data1_), data2(data2_), start(start_), end(end_), release(release_), status(status_)
{
}

bool compareNoteStart(const MidiMessageInfo& a, const MidiMessageInfo& b)
{
    return a.start < b.start;
}

void midiLoopToNoteInfos(MidiNoteModel& model, NoteInfoList& notes, const MidiLoop& loop, bool holdByPedal,
                         bool keepPedal, float maxLength, bool keepZeroLength)
{
    model.pedalInfos.clear();
    model.controllerInfos.clear();
    model.pressureInfos.clear();
    notes.clear();
    notes.reserve(loop.events.size() / 2);
    model.numerator = loop.numerator;
    model.denominator = loop.denominator;
    model.lengthLimit = loop.length;
    if (maxLength != -1.0f && maxLength < loop.length)
        model.lengthLimit = maxLength;

    // Holds at most one record per note and channel, because a new note-on removes the one before
    // it.
    NoteInfoList pending;
    bool pedalDown = false;
    for (const MidiMessage& e : loop.events) {
        const double t = e.time;
        const uint8_t recordStatus = static_cast<uint8_t>(kRecordStatus | e.channel());
        if (e.isController()) {
            if (e.data1 == kSustainPedal) {
                if (keepPedal)
                    model.pedalInfos.emplace_back(kSustainPedal, e.data2, t, t, 0.0, recordStatus);
                if (e.data2 == 127) {
                    if (!pedalDown && holdByPedal) {
                        for (MidiMessageInfo& p : pending)
                            p.pedalHeld = true;
                        pedalDown = true;
                    }
                } else if (pedalDown) {
                    for (auto it = pending.begin(); it != pending.end();) {
                        it->pedalHeld = false;
                        it->release = t;
                        // A note whose key is already up was waiting only for this lift; it keeps
                        // its own end and gets the pedal's time as release. One whose key is still
                        // down stays pending.
                        if (it->offSeen) {
                            notes.push_back(finished(*it, it->end, t));
                            it = pending.erase(it);
                        } else {
                            ++it;
                        }
                    }
                    pedalDown = false;
                }
            } else {
                model.controllerInfos.emplace_back(e.data1, e.data2, t, t, 0.0, recordStatus);
            }
        }
        // An event exactly at the limit is still read, so a note-off on the loop's end closes its
        // note.
        if (t > model.lengthLimit)
            break;
        if (e.isNoteOn()) {
            for (auto it = pending.begin(); it != pending.end(); ++it) {
                if (it->data1 != e.data1 || it->channel() != e.channel())
                    continue;
                // A restart closes the earlier note: with the pedal down, a note from 0 to 1
                // struck again at 2 becomes start 0, end 1, release 2; if its note-off never came,
                // end and release are both 2. A second note-on at the same time replaces the first
                // without a record.
                if (it->start != t) {
                    if (it->offSeen || it->end >= 0.0)
                        notes.push_back(finished(*it, it->end, t));
                    else
                        notes.push_back(finished(*it, t, t));
                }
                pending.erase(it);
                break;
            }
            MidiMessageInfo note(e.data1, e.data2, t, -1.0, -1.0, recordStatus);
            note.pedalHeld = pedalDown && holdByPedal;
            pending.push_back(note);
        } else if (e.isNoteOff()) {
            for (auto it = pending.begin(); it != pending.end();) {
                if (it->data1 != e.data1 || it->channel() != e.channel()) {
                    ++it;
                    continue;
                }
                it->offSeen = true;
                it->end = t;
                if (it->start == t && !keepZeroLength) {
                    it = pending.erase(it);
                    continue;
                }
                if (!it->pedalHeld) {
                    notes.push_back(finished(*it, t, it->release >= 0.0 ? it->release : t));
                    pending.erase(it);
                    break;
                }
                ++it;
            }
        } else if (e.kind() == 0xA0 || e.kind() == 0xD0) {
            model.pressureInfos.emplace_back(e.data1, e.data2, t, t, 0.0, e.status);
        }
    }
    for (const MidiMessageInfo& p : pending) {
        const double end = p.offSeen ? p.end : model.lengthLimit;
        notes.push_back(finished(p, end, p.release >= 0.0 ? p.release : end));
    }
    sortByStart(notes);
}

namespace {

// Adds a short lift around re-pedal times at which the pedal is down. The pedal list must not be
// empty and must be in time order, since back() is taken as the last event and the search stops at
// the first later one. The pairs go to repedalInfos, so the list being searched does not change
// and the pointers into it hold.
void addRepedalPairs(MidiNoteModel& model, const std::vector<double>& repedalTimes)
{
    const NoteInfoList& pedals = model.pedalInfos;
    const MidiMessageInfo& last = pedals.back();
    for (double u : repedalTimes) {
        const MidiMessageInfo* previous = nullptr;
        const MidiMessageInfo* next = nullptr;
        for (const MidiMessageInfo& p : pedals) {
            if (p.start <= u) {
                previous = &p;
            } else {
                next = &p;
                break;
            }
        }
        const bool down = previous && previous->data2 == 127;
        const bool clear = (!next || next->start > u + kRepedalGap) && previous && previous->start < u;
        const bool neighbourDown = (previous && previous->data2 == 127) || (next && next->data2 == 127);
        const bool heldAtEnd = last.data2 == 127 && u >= last.start;
        if ((down && clear && neighbourDown) || heldAtEnd) {
            // For a time of 4 the pedal lifts at 3.95 and goes down again at 4.05.
            model.repedalInfos.emplace_back(kSustainPedal, 0, u - kRepedalGap, u - kRepedalGap, 0.0, 0xB0);
            model.repedalInfos.emplace_back(kSustainPedal, 127, u + kRepedalGap, u + kRepedalGap, 0.0, 0xB0);
        }
    }
}

}  // namespace

void noteInfosToMidiLoop(MidiNoteModel& model, NoteInfoList notes, std::vector<double> repedalTimes,
                         MidiLoop& loop, bool sortFirst, double length, bool restorePedal, bool pedalOffAtEnd)
{
    loop.events.clear();
    if (notes.empty() && model.controllerInfos.empty() && model.pressureInfos.empty())
        return;

    model.pendingNoteOffs.clear();
    model.noteIndex = 0;
    model.controllerIndex = 0;
    model.repedalInfos.clear();
    NoteInfoList savedPedal;
    // The pedal list gains re-pedal pairs and a final lift below; unless a copy is put back, they
    // stay in the model.
    if (restorePedal)
        savedPedal = model.pedalInfos;
    if (sortFirst)
        sortByStart(notes);

    if (length == -1.0) {
        length = loop.length;
        if (!notes.empty())
            length = std::max(loop.length, notes.back().end);
    }

    if (!repedalTimes.empty() && !model.pedalInfos.empty()) {
        addRepedalPairs(model, repedalTimes);
        for (const MidiMessageInfo& r : model.repedalInfos) {
            if (r.start < length)
                model.pedalInfos.push_back(r);
        }
    }
    if (pedalOffAtEnd && length > kRepedalGap)
        model.pedalInfos.emplace_back(kSustainPedal, 0, length - kRepedalGap, length - kRepedalGap, 0.0, 0xB0);

    NoteInfoList controllers = model.controllerInfos;
    controllers.insert(controllers.end(), model.pedalInfos.begin(), model.pedalInfos.end());
    sortByStart(controllers);

    const double none = MidiNoteModel::kNone;
    size_t pressureIndex = 0;
    auto& pendingOffs = model.pendingNoteOffs;
    while (true) {
        const double F = static_cast<size_t>(model.noteIndex) < notes.size() ? notes[size_t(model.noteIndex)].start
                                                                               : none;
        const double G = static_cast<size_t>(model.controllerIndex) < controllers.size()
                             ? controllers[size_t(model.controllerIndex)].start
                             : none;
        double A = none;
        model.nextOffIndex = -1;
        for (size_t i = 0; i < pendingOffs.size(); ++i) {
            if (pendingOffs[i]->end < A) {
                A = pendingOffs[i]->end;
                model.nextOffIndex = static_cast<int>(i);
            }
        }
        const double P = pressureIndex < model.pressureInfos.size() ? model.pressureInfos[pressureIndex].start
                                                                    : none;
        model.nextNoteTime = F;
        model.nextControllerTime = G;
        model.nextOffTime = A;
        if (F == none && G == none && A == none && P == none)
            break;
        // A note-on waits while a note-off is due at or before its time: with F = 2, A = 2 and
        // nothing else due, this test fails and the next one ends the old note first, so a
        // repeated note is not cut by its predecessor's end.
        if (F <= G && A > F && P >= F) {
            const MidiMessageInfo& n = notes[size_t(model.noteIndex++)];
            loop.events.push_back(MidiMessage{F, static_cast<uint8_t>(n.data1 & 0x7F),
                                              static_cast<uint8_t>(0x90 | n.channel()),
                                              static_cast<uint8_t>(n.data2 & 0x7F)});
            pendingOffs.push_back(&n);
        } else if (A < G && A <= F && P > A) {
            const MidiMessageInfo& n = *pendingOffs[size_t(model.nextOffIndex)];
            loop.events.push_back(MidiMessage{A, static_cast<uint8_t>(n.data1 & 0x7F),
                                              static_cast<uint8_t>(0x80 | n.channel()), 0});
            pendingOffs.erase(pendingOffs.begin() + model.nextOffIndex);
        } else if (P > G) {
            const MidiMessageInfo& c = controllers[size_t(model.controllerIndex++)];
            loop.events.push_back(MidiMessage{G, static_cast<uint8_t>(c.data1 & 0x7F),
                                              static_cast<uint8_t>(0xB0 | c.channel()),
                                              static_cast<uint8_t>(c.data2 & 0x7F)});
        } else {
            // Pressure keeps its stored status, which tells poly pressure from channel pressure;
            // notes and controllers rebuild theirs from the channel.
            const MidiMessageInfo& p = model.pressureInfos[pressureIndex++];
            loop.events.push_back(MidiMessage{P, static_cast<uint8_t>(p.data1 & 0x7F), p.status,
                                              static_cast<uint8_t>(p.data2 & 0x7F)});
        }
    }
    pendingOffs.clear();   // the records pointed into this call's copy
    if (restorePedal)
        model.pedalInfos = std::move(savedPedal);
}

void addControllerInfo(MidiNoteModel& model, int controller, int value, double time)
{
    model.controllerInfos.emplace_back(controller % 256, value % 256, time, time, 0.0, kRecordStatus);
}

// Appends without sorting. A time earlier than the last pedal record breaks the order that
// addRepedalPairs relies on.
void addPedalInfo(MidiNoteModel& model, int controller, int value, double time)
{
    model.pedalInfos.emplace_back(controller % 256, value % 256, time, time, 0.0, kRecordStatus);
}

// Expects the notes sorted by start: the scan stops at the first one that starts at or after the
// range's end, and the rest are copied unchanged.
void removeNoteTimeRange(NoteInfoList& notes, double from, double to)
{
    NoteInfoList kept;
    NoteInfoList tails;
    size_t i = 0;
    for (; i < notes.size() && notes[i].start < to; ++i) {
        MidiMessageInfo n = notes[i];
        bool keep = true;
        if (n.start < from && n.end > to) {
            // With a range of 4 to 8, a note from 2 to 10 at velocity 100 splits into 2 to 3.94
            // and a tail from 8 to 10. The tail lies 6 beats behind the start, so 20 * log10(12),
            // about 21.6, brings it to 78.
            if (n.end - to > kLongTail) {
                MidiMessageInfo tail = n;
                tail.start = to;
                tail.data2 = fadedVelocity(n.data2, to - n.start);
                tails.push_back(tail);
                if (n.start < from - kShortNote)
                    n.end = from - kCutGap;
                else
                    keep = false;
            }
        } else if (n.start < from && n.end > from) {
            // A note from 3.9 would be left too short before a range starting at 4, so it is
            // dropped instead of cut.
            if (n.start < from - kShortNote)
                n.end = from - kCutGap;
            else
                keep = false;
        } else if (n.start >= from) {
            // With a range end of 8, a note from 7 to 9 moves its start to 8; one ending at 8.1
            // would leave only a sliver and is dropped.
            if (n.end <= to + kShortTail)
                keep = false;
            else
                n.start = to;
        }
        if (keep)
            kept.push_back(n);
    }
    kept.insert(kept.end(), notes.begin() + static_cast<std::ptrdiff_t>(i), notes.end());
    kept.insert(kept.end(), tails.begin(), tails.end());
    notes.swap(kept);
    sortByStart(notes);
}

void copyNoteTails(NoteInfoList& target, const NoteInfoList& source, double from, double to)
{
    const double w = to - from;
    const double g = to - kCutGap;
    NoteInfoList copies;
    for (const MidiMessageInfo& n : source) {
        if (n.start > to)
            continue;
        const double s = std::max(from, n.start);
        const double e = std::min(g, n.end);
        if (!(n.start < g))
            continue;
        const double length = n.end - n.start;
        const double after = n.end - s;   // the part that sounds after from
        // Any one test is enough. For a range of 4 to 8, a note from 3 to 5 passes: it ends after
        // 4.3 and sounds 1 of its 2 beats there, above 30 percent. One from 0 to 4.2 fails them
        // all. A note that starts inside passes by the last test, as all of its length counts.
        const bool lastsInto = (n.release >= from + w / 2.0 && n.end > from + 0.3)
                               || (n.end > from + 0.3 && length > 0.0 && after > 0.3 * length)
                               || after >= w / 2.0 || (length > 0.0 && after > 0.7 * length);
        if (!lastsInto)
            continue;
        if (n.end > to && e - s < kShortestTail)
            continue;
        // Touching notes do not count as overlapping. Copies wait in their own list, so the test
        // sees only the notes target held before.
        const bool overlaps = std::any_of(target.begin(), target.end(), [&](const MidiMessageInfo& t) {
            return t.data1 == n.data1 && t.start < e && t.end > s;
        });
        if (overlaps)
            continue;
        MidiMessageInfo copy = n;
        copy.start = s;
        copy.end = e;
        copy.status = 0;
        copy.data2 = fadedVelocity(n.data2, s - n.start);
        copies.push_back(copy);
    }
    target.insert(target.end(), copies.begin(), copies.end());
    sortByStart(target);
}

// Undoes a cut: with a cut at 8, pieces from 6 to 7.94 and from 8 to 10 become one note from 6 to
// 10. Each other note that sounds across the cut selects the pitch to look for. The notes must be
// sorted by start, so that the first piece is met before its continuation.
void joinSplitNotes(NoteInfoList& notes, const NoteInfoList& otherNotes, double cut, double until, int interval,
                    bool transposeMatch)
{
    for (const MidiMessageInfo& o : otherNotes) {
        if (!(o.start < until) || !(o.start < cut && o.end > cut))
            continue;
        const int joined = o.data1 + interval;
        std::vector<size_t> remembered;
        for (size_t i = 0; i < notes.size() && notes[i].start <= cut;) {
            const MidiMessageInfo& n = notes[i];
            if (n.end <= cut && n.end >= cut - kJoinGap && (n.data1 == joined || n.data1 == joined - 12)) {
                remembered.push_back(i);
                ++i;
                continue;
            }
            if (n.start == cut && n.data1 == (transposeMatch ? joined : o.data1)) {
                const double end = n.end;
                notes.erase(notes.begin() + static_cast<std::ptrdiff_t>(i));
                // The remembered indices lie before the erased element and so still name the same
                // notes.
                for (size_t r : remembered)
                    notes[r].end = end;
                continue;
            }
            ++i;
        }
    }
}

void replacePedalRange(MidiNoteModel& model, const MidiNoteModel& otherModel, double from, double to)
{
    auto inWindow = [&](const MidiMessageInfo& p) { return p.start > from && p.start <= to; };
    std::erase_if(model.pedalInfos, inWindow);
    for (const MidiMessageInfo& p : otherModel.pedalInfos) {
        if (inWindow(p))
            model.pedalInfos.push_back(p);
    }
    // Sorted again because addRepedalPairs needs pedal records in time order.
    sortByStart(model.pedalInfos);
}
