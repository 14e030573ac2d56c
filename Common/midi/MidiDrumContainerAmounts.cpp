// Song block: amounts from hit counts, accents, percussion loops, removing
// hits, and the loop measures of the amount changer.
#include <algorithm>
#include <array>
#include <cmath>

#include "midi/MidiDrumContainer.h"
#include "midi/MidiDrumContainerListener.h"
#include "midi/MidiLoop.h"
#include "kit/PieceMapping.h"

namespace {

// An accent found in the More/Less loop lies this close to the accent (beats).
constexpr double kAccentSearch = 0.06;
// The velocity a new accent is made with, until its note gives it the
// groove's own.
constexpr int kNewAccentVelocity = 100;

// Grid lengths of the quantize codes 1..6 (beats).
double gridOfCode(int code)
{
    // Codes 1 to 3 are straight grids, 4 to 6 triplet ones (code 4 puts three steps in two beats).
    // 0.0 for another code tells applyInstrumentQuantize to leave the instrument alone.
    switch (code) {
    case 1: return 1.0;
    case 2: return 0.5;
    case 3: return 0.25;
    case 4: return 2.0 / 3.0;
    case 5: return 1.0 / 3.0;
    case 6: return 1.0 / 6.0;
    default: return 0.0;
    }
}

// Notes per whole note of an estimated grid to a quantize code; 0 for none.
int codeOfEstimate(int estimate)
{
    // Must stay the inverse of gridOfCode: a step of 0.25 beats is estimated as 4 / 0.25 = 16,
    // which becomes code 3, and gridOfCode(3) gives 0.25 again.
    switch (estimate) {
    case 4: return 1;
    case 6: return 4;
    case 8: return 2;
    case 12: return 5;
    case 16: return 3;
    case 24: return 6;
    default: return 0;
    }
}

}  // namespace

double DrumBlockAmounts::roundToThousandth(double x)
{
    // Adding half a step before truncating rounds positive values to the nearest: 0.5004 becomes
    // 500.9 steps, cut to 500, so 0.5. Truncation goes toward zero, so negative values do not
    // round the same way.
    return std::trunc((x + 0.0005) / 0.001) * 0.001;
}

double MidiDrumContainer::dragAmountOf(int index) const
{
    // The list may be shorter than the number of instruments; -1.0 stands for an instrument
    // without a drag amount.
    if (index < 0 || static_cast<size_t>(index) >= dragAmounts.size())
        return -1.0;
    return dragAmounts[static_cast<size_t>(index)];
}

void MidiDrumContainer::setAmountFromHitCounts(int instrument)
{
    // Derives the amount from the hits that are there: 0.5 when the More/Less loop has as many as
    // the groove, and 0.001 up or down for each hit per bar of difference.
    if (!listener || !originalLoop || instrument < 0 || static_cast<size_t>(instrument) >= instIntensity.size())
        return;
    auto hits = [&](const MidiLoop& l) {
        // Counts note-ons in the visible part only; a hit exactly at EndTime is outside it.
        return static_cast<int>(std::count_if(l.events.begin(), l.events.end(), [&](const MidiMessage& e) {
            return e.isNoteOn() && e.time >= StartTime && e.time < EndTime &&
                   listener->instrumentOfNote(e.data1) == instrument;
        }));
    };
    const int k = hits(*originalLoop);
    const int n = hits(*moreLessLoop);
    const MidiLoop& timing = loop ? *loop : *originalLoop;
    // A bar is numerator * 4 / denominator beats, so 4 in 4/4 and 3 in 6/8; 8 beats of 4/4 make 2
    // bars.
    const float bars = static_cast<float>(getLength() / (timing.numerator * 4.0 / timing.denominator));
    double a;
    if (k < n) {
        // With 10 groove hits, 14 in the More/Less loop and 2 bars, this gives 0.502. One extra
        // hit over 4 bars gives 0.50025, which rounds back to 0.5, so the step below lifts it to
        // 0.501 and the difference stays visible in the amount.
        a = roundToThousandth(0.5 + 0.001 * (n - k) / bars);
        if (!(a > 0.5))
            a += 0.001;
    } else {
        // Equal counts also come here and stay at 0.5, because the correction below asks for fewer
        // hits than the groove has.
        a = roundToThousandth(0.5 - 0.001 * (k - n) / bars);
        if (n < k && !(a < 0.5))
            a -= 0.001;
    }
    instIntensity[static_cast<size_t>(instrument)] = a;
}

void MidiDrumContainer::addAccent(const Accent& accent)
{
    // Inserting before the first later accent keeps a sorted list sorted; an accent with the same
    // time as others goes after them.
    const auto later = std::find_if(accents.begin(), accents.end(), [&](const Accent& a) { return a.time > accent.time; });
    accents.insert(later, accent);
}

int MidiDrumContainer::averageAround(double time, bool withFallback) const
{
    if (!originalLoop)
        return 10;
    // An accent is 10 louder than the groove's average within one beat on either side, capped at
    // 127: an average of 95 gives 105. If that average is 0, the fallback takes the average of the
    // whole visible part.
    int velocity = 10 + originalLoop->averageVelocity(static_cast<float>(time - 1.0), static_cast<float>(time + 1.0));
    if (withFallback && velocity <= 10)
        velocity = 10 + originalLoop->averageVelocity(static_cast<float>(StartTime),
                                                      static_cast<float>(StartTime + getLength()));
    return std::min(velocity, 127);
}

void MidiDrumContainer::playAccent(int note)
{
    // The time of -1 marks the accent as not yet placed; setAccentNote sees it, moves the accent
    // to 0 and replaces the velocity. When the block already has accents, the note passed in is
    // not used.
    if (accents.empty()) {
        addAccent(Accent(-1.0, -1, -1, kNewAccentVelocity));
        setAccentNote(0, note);
    }
    if (!accentsOn) {
        // setAccentsOn changes the flag and the More/Less loop but does not rebuild, so the
        // rebuild has to follow it.
        setAccentsOn(true);
        rebuildLoop();
    }
}

void MidiDrumContainer::accentOpening(int note)
{
    clearAccents();
    detectLeadingInstrument(false);
    playAccent(note);
}

void MidiDrumContainer::setAccentNote(int index, int note)
{
    if (index < 0 || static_cast<size_t>(index) >= accents.size())
        return;
    Accent& accent = accents[static_cast<size_t>(index)];
    accent.note = note;
    // Only an unplaced accent gets a time and velocity here; one already placed keeps both and
    // changes just its note.
    if (accent.time < 0.0) {
        accent.time = 0.0;
        accent.velocity = averageAround(accent.time, true);
    }
    rebuildLoop();
}

void MidiDrumContainer::setAccentTime(int index, double time)
{
    if (index < 0 || static_cast<size_t>(index) >= accents.size())
        return;
    Accent& accent = accents[static_cast<size_t>(index)];
    accent.time = time;
    // Without the fallback, an accent moved to where the groove's average is 0 gets velocity 10.
    accent.velocity = averageAround(time, false);
    rebuildLoop();
}

void MidiDrumContainer::setAccentsOn(bool on)
{
    // The flag is set before the early returns, so the switch takes effect even when the More/Less
    // loop needs no change.
    accentsOn = on;
    if (transforms.empty() || accents.empty() || !listener)
        return;
    const int i = listener->instrumentOfNote(transforms[0].replacementNote);
    if (i < 0 || isNeutral(getIntensity(i)))
        return;
    Accent& accent = accents[0];
    std::vector<MidiMessage>& moreLess = moreLessLoop->events;
    auto found = std::find_if(moreLess.begin(), moreLess.end(), [&](const MidiMessage& e) {
        return e.isNoteOn() && std::abs(e.time - accent.time) <= kAccentSearch && listener->instrumentOfNote(e.data1) == i;
    });
    // The accent takes the exact time of the hit it stands for: an accent at 0.0 with a hit at
    // 0.03 moves to 0.03. Switching off later looks in the groove for an event at exactly the
    // accent's time.
    if (found != moreLess.end())
        accent.time = found->time;
    if (!on) {
        if (found == moreLess.end() && originalLoop) {
            for (const MidiMessage& e : originalLoop->events) {
                if (e.isNoteEvent() && e.time == accent.time && listener->instrumentOfNote(e.data1) == i) {
                    moreLess.insert(moreLess.begin(), e);
                    // The event was put at the front, so the stable sort places it ahead of others
                    // at the same time.
                    std::stable_sort(moreLess.begin(), moreLess.end(),
                                     [](const MidiMessage& a, const MidiMessage& b) { return a.time < b.time; });
                    break;
                }
            }
        }
    } else if (found != moreLess.end()) {
        // The accent replaces this hit, so the hit leaves the More/Less loop together with its
        // next note-off. The pitch is copied first because erasing invalidates the iterator.
        const uint8_t note = found->data1;
        auto next = moreLess.erase(found);
        for (; next != moreLess.end(); ++next) {
            if (next->isNoteOff() && next->data1 == note) {
                moreLess.erase(next);
                break;
            }
        }
    }
}

void MidiDrumContainer::preparePercussionSlots()
{
    // Index -1 makes setPercussionLoop create the slots and then return at its range check, with
    // none filled.
    if (percussionLoops.empty())
        setPercussionLoop(-1, nullptr, "");
}

void MidiDrumContainer::setPercussionLoop(int index, const MidiLoop* source, const std::string& name)
{
    percussionLoopName = name;
    if (percussionLoops.empty()) {
        ensurePercussionSlots();
        percussionLoopName.clear();
    }
    if (index < 0 || static_cast<size_t>(index) >= percussionLoops.size())
        return;
    auto& slot = percussionLoops[static_cast<size_t>(index)];
    // The old loop is destroyed before the copy, so the source must not be the loop this slot
    // holds.
    slot.reset();
    if (!source) {
        percussionLoopName.clear();
        return;
    }
    slot = newLoop();
    slot->copyFrom(*source);
    // The slot is cut or repeated to the length of the block's material, so a 2-beat loop in an
    // 8-beat block plays four times. trimHeldTail comes afterwards because it measures against the
    // final length.
    if (RealEndTime < slot->length)
        slot->setLength(RealEndTime);
    else if (RealEndTime > slot->length)
        slot->repeatToLength(RealEndTime, slot->length);
    trimHeldTail(*slot);
}

void MidiDrumContainer::trimHeldTail(MidiLoop& target)
{
    std::vector<MidiMessage>& events = target.events;
    for (size_t k = 0; k + 1 < events.size(); ++k) {
        const MidiMessage& p = events[k];
        const MidiMessage& q = events[k + 1];
        // Looks for a note whose end plus its own length reaches the loop end: in an 8-beat loop,
        // one from 5 to 6.5 does, as 6.5 + 1.5 = 8. If the listener reports several articulation
        // velocities for it, everything from that note on goes.
        if (p.isNoteOn() && q.isNoteOff() && (q.time - p.time) + q.time >= target.length - 0.0001 && listener &&
            listener->hasMultipleArticulationVelocities(p.data1, p.data2)) {
            events.erase(events.begin() + static_cast<long>(k), events.end());
            break;
        }
    }
    // A note-on in last place has no note-off after it and would never end.
    if (!events.empty() && events.back().isNoteOn())
        events.pop_back();
}

void MidiDrumContainer::removeEventsInRange(int piece, double from, double to)
{
    if (!pieceMapping)
        return;
    std::vector<MidiLoop*> slots;
    for (auto& slot : percussionLoops)
        if (slot)
            slots.push_back(slot.get());
    // Piece -1 means controllers and -2 pressure events; other values are piece indexes. An index
    // without a piece removes nothing, but the rebuild at the end still runs.
    if (piece == -1) {
        for (MidiLoop* target : {originalLoop, moreLessLoop.get()})
            if (target)
                target->removeControllers(from, to);
        for (MidiLoop* slot : slots)
            slot->removeControllers(from, to);
    } else if (piece == -2) {
        for (MidiLoop* target : {originalLoop, moreLessLoop.get()})
            if (target)
                target->removePressureEvents(from, to);
        for (MidiLoop* slot : slots)
            slot->removePressureEvents(from, to);
    } else if (const PieceParser* parser = pieceMapping->getPiece(piece)) {
        for (MidiLoop* target : {originalLoop, moreLessLoop.get()})
            if (target)
                parser->removeFromLoop(*target, from, to);
        // Goes through the owning pointers, not the plain list above, because a slot left without
        // events is freed here.
        for (auto& slot : percussionLoops) {
            if (!slot)
                continue;
            parser->removeFromLoop(*slot, from, to);
            if (slot->events.empty())
                slot.reset();
        }
        // An accent on the removed piece would put a hit back at the next rebuild. The first
        // accent decides for the whole list.
        if (accentsOn && !accents.empty() && pieceMapping->indexOfPieceByNote(accents[0].note) == piece) {
            accentsOn = false;
            accents.clear();
        }
        if (!transforms.empty()) {
            const KitPieceTransform& powerhand = transforms[0];
            // The groove keeps grooveNote even while the powerhand sounds as replacementNote. If
            // 42 is played as 51, removing the piece with 51 finds none of the 42s, so the piece
            // that holds 42 is cleared over the same range too.
            const int sounding = powerhand.applied ? powerhand.replacementNote : powerhand.grooveNote;
            if (parser->containsNote(sounding, false)) {
                const PieceParser* groovePiece = pieceMapping->findPieceByNote(powerhand.grooveNote);
                if (groovePiece && groovePiece != parser) {
                    for (MidiLoop* target : {originalLoop, moreLessLoop.get()})
                        if (target)
                            groovePiece->removeFromLoop(*target, from, to);
                }
                // The rebuild comes before the bake so that the baked loop no longer has the
                // removed hits; the powerhand is then detected afresh.
                rebuildLoop();
                bakePlayingLoop();
                detectLeadingInstrument(true);
            }
        }
    }
    rebuildLoop();
}

void MidiDrumContainer::hitPattern(const MidiLoop& source, int instrument, double from, double to,
                                   std::vector<bool>& bits) const
{
    if (listener)
        source.hitPattern(instrument, from, to, *listener, bits);
    else
        std::fill(bits.begin(), bits.end(), false);
}

void MidiDrumContainer::markHitPositions(const MidiLoop& source, int instrument, double from, double to,
                                         std::vector<bool>& mask) const
{
    if (listener)
        source.markHitPositions(instrument, from, to, *listener, mask);
    else
        std::fill(mask.begin(), mask.end(), false);
}

void MidiDrumContainer::applyInstrumentQuantize(MidiLoop& target)
{
    if (!listener)
        return;
    // -1 means not estimated yet. The grid is measured at most once per call, at the first
    // instrument with code 0, and shared by the later ones; instruments before it may already have
    // moved.
    int estimatedCode = -1;
    std::vector<MidiMessage>& events = target.events;
    for (size_t i = 0; i < instQuantize.size(); ++i) {
        const double strength = instQuantize[i];
        if (strength == 0.0)
            continue;
        int code = getInstQuantizeType(static_cast<int>(i));
        if (code == 0) {
            if (estimatedCode < 0) {
                std::array<bool, 128> all;
                all.fill(true);
                const double step = target.detectGrid(all, -1, 0.6);
                // No detected step, or one without a code, gives 0, and the instruments that rely
                // on the estimate stay as they are.
                estimatedCode = step > 0.0 ? codeOfEstimate(static_cast<int>(std::lround(4.0 / step))) : 0;
            }
            code = estimatedCode;
        }
        const double g = gridOfCode(code);
        if (g <= 0.0)
            continue;
        const int instrument = static_cast<int>(i);
        // Each note's start and end move by the start's distance to the grid.
        std::vector<bool> open(128, false);
        std::vector<double> shiftOf(128, 0.0);
        for (MidiMessage& e : events) {
            if (!e.isNoteEvent() || listener->instrumentOfNote(e.data1) != instrument)
                continue;
            const int note = e.data1 & 0x7F;
            if (e.isNoteOn()) {
                // Rounds the start to the nearest grid line, halves going up, and moves it by the
                // strength's share. With a 0.25 grid, strength 0.5 and a start at 1.10, the line
                // is 1.0 and the shift -0.05, so the note starts at 1.05.
                const double shift = (std::trunc((g / 2.0 + e.time) / g) * g - e.time) * strength;
                shiftOf[static_cast<size_t>(note)] = shift;
                open[static_cast<size_t>(note)] = true;
                e.time += shift;
            } else if (open[static_cast<size_t>(note)]) {
                // The end moves as far as its start did, so the note keeps its length; a note-off
                // without an open note stays put.
                e.time += shiftOf[static_cast<size_t>(note)];
                open[static_cast<size_t>(note)] = false;
            }
        }
        std::stable_sort(events.begin(), events.end(),
                         [](const MidiMessage& a, const MidiMessage& b) { return a.time < b.time; });
        // A later note of the same pitch that now starts with an earlier one goes.
        std::vector<MidiMessage> kept;
        kept.reserve(events.size());
        std::vector<double> lastStart(128, -1e300);
        std::vector<int> dropOffs(128, 0);
        for (const MidiMessage& e : events) {
            const int note = e.data1 & 0x7F;
            const bool mine = e.isNoteEvent() && listener->instrumentOfNote(e.data1) == instrument;
            if (mine && e.isNoteOn()) {
                // Notes pushed to the loop end go as well: with length 8, a 0.25 grid and full
                // strength, a start at 7.95 lands on 8.0 and is dropped.
                if (e.time == lastStart[static_cast<size_t>(note)] || e.time >= target.length) {
                    ++dropOffs[static_cast<size_t>(note)];
                    continue;
                }
                lastStart[static_cast<size_t>(note)] = e.time;
            } else if (mine && e.isNoteOff() && dropOffs[static_cast<size_t>(note)] > 0) {
                // The first note-off after a dropped note goes, whichever note it belonged to. If
                // two notes land on 1.0 and end at 1.2 and 1.4, the one kept lasts until 1.4.
                --dropOffs[static_cast<size_t>(note)];
                continue;
            }
            kept.push_back(e);
        }
        events.swap(kept);
    }
}
