// Song block: the playing loop rebuilt from the groove loop and the block's edits.
#include <algorithm>
#include <cmath>

#include "midi/MidiDrumContainer.h"
#include "midi/MidiDrumContainerListener.h"
#include "midi/MidiLoop.h"
#include "kit/PieceMapping.h"

namespace {

// Lies above the 7-bit note range, so as the starting value of lastNote it equals no real note and
// the first note-on cannot be taken for a repeat.
constexpr int kNoNote = 255;

void stableSortByTime(std::vector<MidiMessage>& events)
{
    // Events at the same time keep the order they were added in, so a controller value emitted
    // just ahead of a note still precedes it after sorting.
    std::stable_sort(events.begin(), events.end(),
                     [](const MidiMessage& a, const MidiMessage& b) { return a.time < b.time; });
}

// A note of a loop: the positions of its note-on and of the note-off that
// ends it (npos when it has none).
struct NotePair
{
    std::size_t on = 0;
    std::size_t off = std::string::npos;
};

// Pairs come out in note-on order. A note-off closes the oldest open note of the same key and
// channel: note-ons at 0 and 2 with note-offs at 3 and 5 give 0-3 and 2-5. A note-off that matches
// no open note is ignored.
std::vector<NotePair> pairNotes(const std::vector<MidiMessage>& events)
{
    std::vector<NotePair> notes;
    std::vector<std::size_t> open;   // indices into notes
    for (std::size_t i = 0; i < events.size(); ++i) {
        const MidiMessage& e = events[i];
        if (e.isNoteOn()) {
            notes.push_back({i});
            open.push_back(notes.size() - 1);
        } else if (e.isNoteOff()) {
            for (auto it = open.begin(); it != open.end(); ++it) {
                const MidiMessage& on = events[notes[*it].on];
                if (on.data1 == e.data1 && on.channel() == e.channel()) {
                    notes[*it].off = i;
                    open.erase(it);
                    break;
                }
            }
        }
    }
    return notes;
}

}  // namespace

// An index outside the list gets the factor 1.0, which changes nothing.
double MidiDrumContainer::velocityFactor(int instrument) const
{
    return instrument >= 0 && static_cast<size_t>(instrument) < instrumentVelocity.size()
               ? instrumentVelocity[static_cast<size_t>(instrument)]
               : 1.0;
}

// The percussion pads are the last instruments of the kit and leave the arithmetic to the
// listener; kit pieces are shifted here, within the range that measureHitVelocities found. An
// instrument without a factor returns v unchanged.
int MidiDrumContainer::applyInstrumentVelocity(int v, int instrument) const
{
    const int count = instrumentCount();
    const int pads = percussionCount();
    if (instrument < 0 || static_cast<size_t>(instrument) >= instrumentVelocity.size())
        return v;
    const double factor = instrumentVelocity[static_cast<size_t>(instrument)];
    if (instrument >= count - pads && instrument < count) {
        // The cast drops the fraction, so a factor of 1.1 gives 12.7 and a delta of 12, while
        // factors very close to 1 give 0 and leave the velocity alone.
        const int delta = static_cast<int>(factor * 127.0 - 127.0);
        if (delta == 0 || !listener)
            return v;
        const int pad = instrument - (count - pads);
        // The second and third pads hold velocity codes rather than plain loudness, so the
        // listener has to move them in steps.
        return listener->adjustVelocity(delta, v, pad == 1 || pad == 2);
    }
    // The factor shifts every hit of the piece by the same amount, but never
    // past the loudest or softest velocity: the hits keep their distances
    // (an accent stays that far above its ghost notes) instead of piling up
    // at 127 or 1.
    double shift = factor * 127.0 - 127.0;
    if (static_cast<size_t>(instrument) < hitVelocities.size()) {
        const auto [softest, loudest] = hitVelocities[static_cast<size_t>(instrument)];
        // A loudest of 0 means no hit was measured and the shift stays unlimited. With hits from
        // 40 to 120, a factor of 1.2 asks for 25.4 but is held to 7, giving 47 to 127.
        if (loudest > 0)
            shift = std::clamp(shift, 1.0 - softest, 127.0 - loudest);
    }
    // Still needed for velocities that were not measured, such as an accent's. It also lifts 0 to
    // 1, so callers must not pass the velocity of an event that is meant to stay silent.
    return std::clamp(static_cast<int>(shift + v), 1, 127);
}

// Hits are counted under the instrument they are mapped to, not the one the groove wrote, so the
// map must be complete before this runs. More/Less hits count too, because they receive the same
// shift.
void MidiDrumContainer::measureHitVelocities(const MidiLoop& groove, const uint8_t map[128])
{
    // The pair starts inverted so that the first hit replaces both ends; a loudest still at 0
    // marks an instrument without hits.
    hitVelocities.assign(instrumentVelocity.size(), {128, 0});
    auto measure = [&](const MidiLoop& source) {
        for (const MidiMessage& e : source.events) {
            if (!e.isNoteOn())
                continue;
            const int i = listener->instrumentOfNote(map[e.data1 & 0x7F]);
            if (i < 0 || static_cast<size_t>(i) >= hitVelocities.size())
                continue;
            auto& [softest, loudest] = hitVelocities[static_cast<size_t>(i)];
            softest = std::min<int>(softest, e.data2);
            loudest = std::max<int>(loudest, e.data2);
        }
    };
    measure(groove);
    if (moreLessLoop)
        measure(*moreLessLoop);
}

// Starts from the identity and redirects the notes of each transformed groove instrument, a later
// transform overwriting an earlier one on the same note. It also sets applied on the transforms,
// which rebuildLoop reads for the first one. The caller must have checked listener and
// pieceMapping.
void MidiDrumContainer::buildNoteMap(uint8_t map[128])
{
    for (int n = 0; n < 128; ++n)
        map[n] = static_cast<uint8_t>(n);
    std::vector<int> notes;
    for (KitPieceTransform& t : transforms) {
        if (!t.inForce())
            continue;
        const int d = listener->noteOfPad(t.grooveInstrument, 0);
        if (d <= 0)
            break;
        notes.clear();
        listener->notesOfInstrument(t.grooveInstrument, notes, true);
        const PieceParser* groovePiece = pieceMapping->findPieceByNote(d);
        const PieceParser* replacementPiece = pieceMapping->findPieceByNote(t.replacementNote);
        // Without a replacement piece the groove's notes keep whatever mapping they already have.
        if (!replacementPiece || t.replacementLabel == KitPieceTransform::kNoPiece) {
            t.applied = false;
            continue;
        }
        const PieceParser* pedal = nullptr;
        // When the groove piece is the pedal itself, its own notes are skipped in the loop below
        // and stay unmapped by this transform.
        if (groovePiece && groovePiece->name() == "Hi-Hat Pedal")
            pedal = pieceMapping->findPieceByName("Hi-Hat Pedal");
        bool shifted = false;
        int shift = 0;
        // Replacing a piece by itself means another articulation was chosen. The difference in
        // level is then carried over to the piece's other articulations, so they move along with
        // the chosen one.
        if (replacementPiece == groovePiece && !groovePiece->groups().empty()) {
            const std::string from = listener->articulationOfNote(t.grooveNote);
            const std::string to = listener->articulationOfNote(t.replacementNote);
            if (from != to) {
                shifted = true;
                const int a = groovePiece->levelOf(from);
                const int b = groovePiece->levelOf(to);
                // Going from level 1 to level 3 gives a shift of 2, so an articulation at level 0
                // of its group will look for level 2. If either level is unknown nothing is
                // shifted.
                shift = a >= 0 && b >= 0 ? b - a : 0;
            }
        }
        // The fallback for every note below: the chosen note if the replacement piece has it,
        // otherwise the piece's main key.
        const int m = replacementPiece->containsNote(t.replacementNote, false) ? t.replacementNote
                                                                                : replacementPiece->mainKey();
        const bool otherInstrument = listener->instrumentOfNote(t.replacementNote) != t.grooveInstrument;
        for (const int o : notes) {
            if (o < 0 || o > 127 || (pedal && pedal->containsNote(o, false)))
                continue;
            int target = m;
            // Matching by articulation name makes sense just between two instruments; within one
            // instrument the level shift below does the work.
            if (t.byArticulation && otherInstrument) {
                const int match = listener->matchingNoteInInstrument(o, m);
                target = match == -1 ? m : match;
            } else if (shifted && o != t.grooveNote && groovePiece) {
                const std::string name = listener->articulationOfNote(o);
                int group = groovePiece->groupIndexOf(name);
                if (group >= 0) {
                    const int level = groovePiece->levelOf(name) + shift;
                    std::string chosen = groovePiece->articulationAtLevel(group, level);
                    // The note's own group has nothing at that level, so the same level is tried
                    // in the group of the fallback note.
                    if (chosen.empty()) {
                        group = groovePiece->groupIndexOf(listener->articulationOfNote(m));
                        chosen = groovePiece->articulationAtLevel(group, level);
                    }
                    const int note = listener->noteOfArticulation(t.grooveInstrument, chosen);
                    target = note > 0 ? note : m;
                }
            }
            // The map holds bytes that are later used as note numbers, so a target outside 0..127
            // leaves the earlier entry in place.
            if (target >= 0 && target <= 127)
                map[o] = static_cast<uint8_t>(target);
        }
        t.applied = true;
    }
}

// Does nothing unless mapping, listener and both loops are present. The groove is only read: its
// events are copied, remapped, scaled and filtered into the emptied playing loop, where accents
// are worked in. More/Less and percussion notes follow, then sorting, the clean-up at pedal and
// block edges, and finally repetition if the block is longer than its source span.
void MidiDrumContainer::rebuildLoop()
{
    if (!pieceMapping || !listener || !loop || !originalLoop)
        return;
    // The three guards last until the method returns, because the playing loop is empty or half
    // built through most of it.
    LockGuard rebuilding(rebuildLock);
    EditGuard edit(*this);
    LoopBusyGuard busy(*loop);

    const MidiLoop& groove = *originalLoop;
    MidiLoop& out = *loop;
    uint8_t map[128];
    // The map comes first because the measurement sorts hits by mapped instrument, and
    // applyInstrumentVelocity depends on that measurement from here on.
    buildNoteMap(map);
    measureHitVelocities(groove, map);

    out.events.clear();
    out.events.reserve(groove.events.size() + moreLessLoop->events.size() + 8);
    out.length = RealEndTime;
    out.lengthFinal = 0;

    // The accent in use.
    size_t accentIndex = 0;
    const Accent* accent = accentsOn && !accents.empty() ? &accents[0] : nullptr;
    double d = accent ? accent->time : 0.0;
    // An accent earlier than the block's start is moved to the start, and one closer to the end
    // than kAccentAfter is dropped, since its search window would reach past the block.
    if (accent) {
        if (d < StartTime)
            d = StartTime;
        if (d > EndTime - kAccentAfter)
            accent = nullptr;
    }
    bool placed = false;
    int replacedNote = 0;
    bool accentNoteMet = false;
    // The first transform is the powerhand's. This is the instrument it moves to, or -1 without
    // transforms, and not the one the groove played.
    const int powerhandInstrument = transforms.empty() ? -1 : listener->instrumentOfNote(transforms[0].replacementNote);

    if (StartTime > 0.0) {
        // A block cut from the middle of a groove would otherwise begin without the last value of
        // controller 1, so that value is placed at time 0. A negative result means there was none.
        const int value = groove.lastControllerValueBefore(StartTime, 1);
        if (value >= 0)
            out.events.push_back(MidiMessage{0.0, 1, 0xB0, static_cast<uint8_t>(value)});
    }

    // Describes the groove before remapping, over its full length, so isPlayed must be asked with
    // instrument numbers of the groove.
    const std::vector<bool> played = listener->instrumentsPlayedIn(groove, 0.0f, static_cast<float>(RealEndTime));
    const int count = instrumentCount();
    std::vector<bool> pending(static_cast<size_t>(std::max(count, 0)), false);
    for (int i = 0; i < count; ++i)
        pending[static_cast<size_t>(i)] = listener->pieceSettingUnused(i, getStartPosition());
    auto isPlayed = [&](int i) { return i >= 0 && static_cast<size_t>(i) < played.size() && played[static_cast<size_t>(i)]; };
    auto validEnabled = [&](int i) {
        return i >= 0 && static_cast<size_t>(i) < instIntensity.size() && isInstrumentEnabled(i);
    };

    int controllerMemory[128];
    std::fill(std::begin(controllerMemory), std::end(controllerMemory), -1);
    bool memoryHeld = false;
    // Controller changes before StartTime are reduced to the last value of each: 10, 60, 90 on one
    // controller leaves just 90. They are written once, at the time of the first note or
    // controller event from StartTime on, and the memory is then cleared.
    auto emitMemory = [&](double time) {
        if (!memoryHeld)
            return;
        for (int c = 0; c < 128; ++c) {
            if (controllerMemory[c] >= 0)
                out.events.push_back(MidiMessage{time, static_cast<uint8_t>(c), 0xB0,
                                                 static_cast<uint8_t>(controllerMemory[c])});
            controllerMemory[c] = -1;
        }
        memoryHeld = false;
    };

    int lastNote = kNoNote;
    double lastTime = -1.0;
    // The accent is captured by reference, so the result follows whichever accent is in use. It
    // must not be null when this is called.
    auto accentFactorVelocity = [&](int velocity) {
        return applyInstrumentVelocity(velocity, listener->instrumentOfNote(accent->note));
    };
    // The hit can be added after later events and its note-off lies ahead of what follows, so the
    // list is out of order until the final sort.
    auto addAccentHit = [&](double at, int velocity) {
        const auto note = static_cast<uint8_t>(accent->note & 0x7F);
        out.events.push_back(MidiMessage{at, note, 0x90, static_cast<uint8_t>(std::clamp(velocity, 1, 127))});
        out.events.push_back(MidiMessage{at + kAccentLength, note, 0x80, 0});
    };

    for (const MidiMessage& source : groove.events) {
        MidiMessage e = source;
        const double m = e.time;
        const int kind = e.kind();
        if (kind == 0x80 || kind == 0x90) {
            // Held controller values go out before the note, so that the note already sounds with
            // them.
            if (m >= StartTime)
                emitMemory(m);
            const int n = e.data1 & 0x7F;
            const int o = map[n];
            e.data1 = static_cast<uint8_t>(o);
            const int u = listener->instrumentOfNote(o);
            const int M = listener->instrumentOfNote(n);
            // Leaves out the groove's own hits on the powerhand's new instrument while the song
            // view still holds an amount for the instrument they land on.
            if (!transforms.empty() && transforms[0].applied && M == powerhandInstrument && u >= 0 &&
                static_cast<size_t>(u) < pending.size() && pending[static_cast<size_t>(u)])
                continue;
            // Velocity 0 is skipped because scaling a kit piece would raise it to at least 1.
            if (e.data2 > 0 && u >= 0)
                e.data2 = static_cast<uint8_t>(applyInstrumentVelocity(e.data2, u));

            bool accentHit = false;
            if (accent && accent->note > 0 && !placed && pieceMapping->findPieceByNote(o)) {
                // Inside the window around the accent's time there are two ways to place it: a hit
                // already on the accent's note counts as the accent, or a powerhand hit is turned
                // into it. If the window passes without either, the last branch adds an extra hit
                // at d.
                if (e.isNoteOn() && replacedNote == 0 && m > d - kAccentBefore && m < d + kAccentAfter) {
                    if (o == accent->note) {
                        placed = true;
                        accentNoteMet = true;
                        accentHit = true;
                    } else if (!transforms.empty() && u == powerhandInstrument) {
                        const PieceParser* piece = pieceMapping->findPieceByNote(o);
                        // A hi-hat pedal stroke is not given up for an accent unless the groove's
                        // powerhand piece is the pedal itself.
                        const bool pedalHit = piece && piece->name() == "Hi-Hat Pedal" &&
                                              transforms[0].grooveLabel != "Hi-Hat Pedal";
                        if (!pedalHit) {
                            // Remembered so that the note-off of the converted hit can be found.
                            // The accent counts as placed only then, which keeps the next accent
                            // from starting in between.
                            replacedNote = o;
                            e.data1 = static_cast<uint8_t>(accent->note & 0x7F);
                            e.data2 = static_cast<uint8_t>(std::clamp(accentFactorVelocity(accent->velocity), 1, 127));
                            accentHit = true;
                        }
                    }
                } else if (replacedNote != 0 && o == replacedNote && e.isNoteOff()) {
                    // The note-off must carry the accent's note as well, or the converted hit
                    // would never be ended.
                    e.data1 = static_cast<uint8_t>(accent->note & 0x7F);
                    accentHit = true;
                    placed = true;
                } else if (replacedNote == 0 && m >= d + kAccentAfter && !accentNoteMet) {
                    if (validEnabled(listener->instrumentOfNote(accent->note))) {
                        addAccentHit(d, accentFactorVelocity(accent->velocity));
                        placed = true;
                    }
                }
                // After the last accent placed stays true, which switches the accent handling off
                // for the rest of the groove.
                if (placed && accentIndex + 1 < accents.size()) {
                    accent = &accents[++accentIndex];
                    placed = false;
                    replacedNote = 0;
                    accentNoteMet = false;
                    d = accent->time;
                }
            }

            // Looked up again because an accent may have changed the note; the enabled test must
            // apply to the instrument that will sound.
            const int w = listener->instrumentOfNote(e.data1);
            if (!validEnabled(w))
                continue;
            double amount = instIntensity[static_cast<size_t>(w)];
            if (w == amountOffsetInstrument && amountOffset != 0.0)
                amount -= amountOffset;
            // Accents pass whatever the amount. Other groove hits pass at a neutral amount, if
            // their own instrument is played in the groove or the powerhand was moved to one the
            // groove does not play. At another amount they are left out here, while More/Less
            // notes are added below without an amount test.
            bool goes = accentHit || M == -1;
            if (!goes && isNeutral(amount)) {
                goes = (!transforms.empty() && w != M && w == powerhandInstrument && !isPlayed(w)) ||
                       (M >= 0 && isPlayed(M));
            }
            if (!goes)
                continue;
            // Two groove notes can be mapped to one, which would strike it twice. The second is
            // folded into the first and the louder velocity wins: 60 and 90 become a single hit of
            // 90. lastNote is set only after an event was added, so back() has something to
            // return.
            if (e.isNoteOn() && e.data1 == lastNote && m - lastTime < kSameHit) {
                MidiMessage& last = out.events.back();
                if (e.data2 > last.data2 && last.isNoteOn())
                    last.data2 = e.data2;
                continue;
            }
            out.events.push_back(e);
            if (e.isNoteOn()) {
                lastNote = e.data1;
                lastTime = m;
            }
        } else if (kind == 0xB0) {
            // In MIDI this controller is All Sound Off. It is dropped before the StartTime test,
            // so it is not remembered for later either.
            if (e.data1 == 120)
                continue;
            if (m < StartTime) {
                controllerMemory[e.data1 & 0x7F] = e.data2;
                memoryHeld = true;
                continue;
            }
            emitMemory(m);
            out.events.push_back(e);
        } else if (kind == 0xA0 || kind == 0xD0) {
            // Aftertouch is copied as it stands; kinds without a branch here, such as program
            // change and pitch bend, do not reach the playing loop.
            out.events.push_back(e);
        }
    }

    // No groove hit could trigger the accent, so it stands alone, with 110 as the velocity before
    // scaling.
    if (accent && accent->note > 0 && (groove.events.empty() || out.events.empty()) &&
        validEnabled(listener->instrumentOfNote(accent->note)))
        addAccentHit(d, accentFactorVelocity(110));

    for (MidiMessage e : moreLessLoop->events) {
        if (!(e.kind() == 0x80 || e.kind() == 0x90 || e.kind() == 0xA0))
            continue;
        // The same map is used as for the groove, so extra hits follow a replaced piece.
        e.data1 = map[e.data1 & 0x7F];
        const int i = listener->instrumentOfNote(e.data1);
        if (!validEnabled(i))
            continue;
        if (e.data2 > 0)
            e.data2 = static_cast<uint8_t>(std::clamp(applyInstrumentVelocity(e.data2, i), 1, 127));
        out.events.push_back(e);
    }

    addPercussionLoops(played);
    // Accents, More/Less and percussion notes were added out of order. Both steps below pair notes
    // by position and the pedal scan stops by time, so they need the sorted list.
    stableSortByTime(out.events);
    removePedalUnderPowerhand();
    snapEdgeNotes();

    const float span = static_cast<float>(resizeEnd - StartTime);
    // A length of 16 beats over a span of 4 gives 4, so the span must be repeated; at 1 or below
    // the loop stays as built. A zero span is kept out of the division.
    const float ratio = span != 0.0f ? static_cast<float>(getLength() / span) : 0.0f;
    if (span != 0.0f && ratio > 1.0f) {
        // A section starting inside the groove is copied out, repeated on its own and appended.
        // From time 0 the loop can simply be cut at resizeEnd and repeated in place.
        if (StartTime > 0.0) {
            auto part = out.copyRange(StartTime, resizeEnd);
            part->repeatToLength(getLength(), std::ceil(part->length));
            if (!part->events.empty()) {
                out.appendLoop(*part);
                out.lengthFinal = 1;
            }
        } else {
            out.setLength(resizeEnd);
            out.lengthFinal = 1;
            out.repeatToLength(getLength());
        }
    }
    rewind();
}

// Adds notes at the end of the playing loop without sorting, which the caller must do. They do not
// pass through the note map.
void MidiDrumContainer::addPercussionLoops(const std::vector<bool>& played)
{
    const int count = instrumentCount();
    const int pads = percussionCount();
    for (size_t i = 0; i < percussionLoops.size(); ++i) {
        const MidiLoop* slot = percussionLoops[i].get();
        if (!slot)
            continue;
        // Slots belong to the last instruments in order: with 14 instruments and 3 pads, slot 0 is
        // instrument 11.
        const int b = count - pads + static_cast<int>(i);
        const double amount = getIntensity(b);
        const bool playedB = b >= 0 && static_cast<size_t>(b) < played.size() && played[static_cast<size_t>(b)];
        // At a neutral amount a pad the groove plays has already come through with the groove's
        // events, and adding its slot would double it. Amounts of 0 or less silence the slot.
        if (amount < 0.0 || (playedB && isNeutral(amount)) || amount == 0.0)
            continue;
        for (MidiMessage e : slot->events) {
            const int instrument = listener->instrumentOfNote(e.data1);
            if (instrument < 0 || static_cast<size_t>(instrument) >= instIntensity.size() ||
                !isInstrumentEnabled(instrument))
                continue;
            if (e.isNoteOn())
                e.data2 = static_cast<uint8_t>(std::clamp(applyInstrumentVelocity(e.data2, instrument), 1, 127));
            loop->events.push_back(e);
        }
    }
}

// When the powerhand has moved to another instrument with a hi-hat label, pedal strokes near its
// new hits are taken out. Events must be sorted by time.
void MidiDrumContainer::removePedalUnderPowerhand()
{
    const PieceParser* pedal = pieceMapping->findPieceByName("Hi-Hat Pedal");
    if (!pedal || transforms.empty())
        return;
    std::vector<MidiMessage>& events = loop->events;
    // One pedal stroke above velocity 40 is enough to start the removal, which then applies to
    // soft strokes too.
    const bool loudPedal = std::any_of(events.begin(), events.end(), [&](const MidiMessage& e) {
        return e.isNoteOn() && e.data2 > 40 && pedal->containsNote(e.data1, false);
    });
    const KitPieceTransform& powerhand = transforms[0];
    const int r = listener->instrumentOfNote(powerhand.replacementNote);
    const bool hatLabel = powerhand.replacementLabel.find("Hi-Hat") != std::string::npos ||
                          powerhand.replacementLabel.find("Hats") != std::string::npos;
    if (!loudPedal || r == powerhand.grooveInstrument || !hatLabel)
        return;

    // A hit the groove already had at that note and time was not brought in by the move, so it
    // must not cost a pedal stroke. Times are compared as floats so that tiny differences do not
    // matter.
    auto inGroove = [&](const MidiMessage& q) {
        for (const MidiMessage& g : originalLoop->events) {
            if (g.isNoteEvent() && g.data1 == q.data1 && static_cast<float>(g.time) == static_cast<float>(q.time))
                return true;
        }
        return false;
    };
    std::vector<NotePair> notes = pairNotes(events);
    // Events are only marked during the walk, because erasing them would shift the positions
    // stored in the note pairs.
    std::vector<bool> removed(events.size(), false);
    std::size_t i = 0;
    while (i < notes.size()) {
        const MidiMessage& p = events[notes[i].on];
        if (!pedal->containsNote(p.data1, false)) {
            ++i;
            continue;
        }
        const double t = static_cast<float>(p.time);
        bool removeP = false;
        std::size_t next = notes.size();
        for (std::size_t j = 0; j < notes.size(); ++j) {
            const MidiMessage& q = events[notes[j].on];
            // The window runs from half a beat before the stroke up to, but not including, half a
            // beat after: for a stroke at 2.0, hits from 1.5 to just under 2.5 count. Past it the
            // scan stops and notes where the walk resumes.
            if (q.time >= t + 0.5) {
                next = j;
                break;
            }
            if (q.time < t - 0.5 || listener->instrumentOfNote(q.data1) != r || pedal->containsNote(q.data1, false))
                continue;
            if (inGroove(q))
                continue;
            removeP = true;
            break;
        }
        if (removeP) {
            removed[notes[i].on] = true;
            if (notes[i].off != std::string::npos)
                removed[notes[i].off] = true;
            notes.erase(notes.begin() + static_cast<long>(i));
            // The list has become one shorter, so the walk starts over; it ends because each
            // restart costs a note.
            i = 0;
            continue;
        }
        if (next >= notes.size() || next <= i)
            break;   // the scan ran out of notes
        i = next;
    }
    std::vector<MidiMessage> kept;
    kept.reserve(events.size());
    for (std::size_t k = 0; k < events.size(); ++k)
        if (!removed[k])
            kept.push_back(events[k]);
    events.swap(kept);
}

// Tidies notes that cross the block's edges. Those without a note-off are left alone.
void MidiDrumContainer::snapEdgeNotes()
{
    std::vector<MidiMessage>& events = loop->events;
    const double s = StartTime;
    const double e = EndTime;
    bool moved = false;
    for (const NotePair& note : pairNotes(events)) {
        if (note.off == std::string::npos)
            continue;
        // References into the event list, so nothing may be added, removed or sorted until the
        // loop is done.
        double& start = events[note.on].time;
        double& end = events[note.off].time;
        // A note struck just ahead of the end but sounding mostly beyond it is moved onto the end:
        // with the end at 4, 3.98 to 4.1 starts at 4, provided 0.02 is below kAccentBefore. The
        // next branch does the same at the start.
        if (start < e && e - start < kAccentBefore && end > e && end - e > e - start) {
            start = e;
            moved = true;
        } else if (start < s && s - start < kAccentBefore && end > s && s - start < end - s) {
            start = s;
            moved = true;
        } else if (start < s && end > s) {
            // Struck too early to belong to the block, so it is cut off where the block begins
            // instead of ringing into it.
            end = s;
            moved = true;
        }
    }
    if (moved)
        stableSortByTime(events);
    rewind();
}
