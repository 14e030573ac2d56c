// Song block: the powerhand and the other kit-piece transforms, and carrying
// the block's settings over a kit change.
#include <algorithm>
#include <cctype>
#include <optional>

#include "midi/MidiDrumContainer.h"
#include "midi/MidiDrumContainerListener.h"
#include "midi/MidiLoop.h"
#include "kit/PieceLookup.h"
#include "kit/PieceMapping.h"

namespace {

// Takes its argument by value, so the caller's string stays as it was. The lambda goes through
// unsigned char because std::tolower is undefined for negative values, which a plain char can hold
// for bytes above 127.
std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Expects text already passed through lowerCase; "Crash" with a capital would not match. Ride and
// hi-hat names are left out, so "crash 1" gives true and "ride" gives false.
bool namesCymbal(const std::string& lowerName)
{
    for (const char* word : {"cymbals", "crash", "china", "splash"})
        if (lowerName.find(word) != std::string::npos)
            return true;
    return false;
}

// Compares with case, unlike namesCymbal, so it needs the label in the spelling the kit displays.
bool namesHiHat(const std::string& label)
{
    return label.find("Hi-Hat") != std::string::npos || label.find("Hats") != std::string::npos;
}

// Kits name some instruments apart; these names are one instrument.
std::string canonicalName(const std::string& name)
{
    // Names outside this short list come back unchanged. "Kick 1" from one kit and "Kick" from
    // another both become "Kick", which lets remapInstrumentSettings match them by plain equality.
    if (name == "Hats")
        return "Hi-Hat";
    if (name == "Kick 1")
        return "Kick";
    if (name == "Floortom 1")
        return "Floortom";
    if (name == "Racktom 1")
        return "Racktom";
    return name;
}

}  // namespace

int MidiDrumContainer::dominantPieceOf(const MidiLoop& loop) const
{
    // Without a mapping the answer is -1, the same value callers test for when there is no
    // dominant piece.
    return pieceMapping ? pieceMapping->dominantPiece(loop) : -1;
}

// Finds the piece that leads the chosen loop and writes it into transforms[0] as both groove and
// replacement, so the block starts out with nothing replaced. Settings are reset before the
// checks, so they are reset even when no piece is found.
void MidiDrumContainer::detectLeadingInstrument(bool fromGroove)
{
    resetInstrumentSettings(false);
    MidiLoop* source = fromGroove ? originalLoop : loop;
    if (!pieceMapping || !source || source->events.empty())
        return;
    int b = pieceMapping->dominantPieceIn(*source, true, StartTime, EndTime, PieceMapping::kDominanceMinVelocity);
    if (b < 0)
        return;
    const PieceParser* piece = pieceMapping->getPiece(b);
    if (piece->name() == "Shaker Pad" || piece->name() == "Tambourine Pad")
        trimHeldTail(*source);
    // For this block type a leading piece with a nonzero prio is only a first guess. The window's
    // end moves back by 1.0 at a time until a prio 0 piece leads: with StartTime 0 and EndTime 4
    // it tries ends 3, 2 and 1. If none turns up, the first guess stands.
    if (type == 6 && piece->prio() != 0) {
        for (double end = EndTime - 1.0; end > StartTime; end -= 1.0) {
            const int shorter = pieceMapping->dominantPieceIn(*source, true, StartTime, end,
                                                             PieceMapping::kDominanceMinVelocity);
            // An empty result ends the search, since a still shorter window holds no more hits
            // than this one.
            if (shorter < 0)
                break;
            if (pieceMapping->getPiece(shorter)->prio() == 0) {
                b = shorter;
                piece = pieceMapping->getPiece(b);
                break;
            }
        }
    }
    // Prefers the note played most within the piece; the piece's main key stands in when the
    // window yields none.
    int d = piece->dominantNote(*source, StartTime, EndTime);
    if (d < 0)
        d = piece->mainKey();
    if (listener) {
        const std::string label = listener->noteDisplayName(d, false, true);
        if (transforms.empty()) {
            KitPieceTransform t;
            t.grooveLabel = t.replacementLabel = label;
            t.grooveNote = t.replacementNote = d;
            t.grooveInstrument = listener->instrumentOfNote(d);
            t.byArticulation = true;
            transforms.push_back(t);
        } else {
            // Overwrites the first entry in place, so later transforms survive and byArticulation,
            // pending and previousReplacement keep their values. revalidatePowerhand relies on
            // this and sets those fields itself after the call.
            KitPieceTransform& t = transforms[0];
            t.grooveLabel = t.replacementLabel = label;
            t.grooveNote = t.replacementNote = d;
            t.grooveInstrument = listener->instrumentOfNote(d);
        }
    }
    accentFromOpeningCrash(b, d);
}

// Turns a crash-like hit at the very start of the groove into an accent and gives its place in the
// groove to the powerhand note. Does nothing if the block already has accents or they are switched
// on, so repeated detection adds no second one.
void MidiDrumContainer::accentFromOpeningCrash(int piece, int note)
{
    if (!pieceMapping || accentsOn || !accents.empty() || !originalLoop)
        return;
    const PieceParser* powerhand = pieceMapping->getPiece(piece);
    // When the powerhand is itself such a cymbal, an opening hit on it is part of the pattern and
    // must not be taken out.
    if (powerhand && namesCymbal(lowerCase(powerhand->name())))
        return;
    std::vector<MidiMessage>& events = originalLoop->events;
    // Stops at the first event at or after 0.25, which relies on the events being sorted by time.
    for (size_t i = 0; i < events.size() && events[i].time < 0.25; ++i) {
        MidiMessage& e = events[i];
        if (!e.isNoteOn() || e.time < StartTime)
            continue;
        const PieceParser* hit = pieceMapping->findPieceByNote(e.data1);
        if (!hit || !namesCymbal(lowerCase(hit->name())))
            continue;
        Accent accent(e.time, 0, e.data1, e.data2);
        addAccent(accent);
        accentsOn = true;
        const uint8_t crash = e.data1;
        // The accent was built from the old note and velocity above, so the event may be rewritten
        // only now. The mask keeps the value within MIDI's 0 to 127.
        e.data1 = static_cast<uint8_t>(note & 0x7F);
        // The matching note-off has to move too, or the new note would never be ended. With crash
        // 49 and powerhand 42, the note-on and the next note-off of 49 both become 42; later hits
        // on 49 stay.
        for (size_t k = i + 1; k < events.size(); ++k) {
            if (events[k].isNoteOff() && events[k].data1 == crash) {
                events[k].data1 = static_cast<uint8_t>(note & 0x7F);
                break;
            }
        }
        return;
    }
}

// Brings the transforms back in line with the current kit and groove. The powerhand is detected
// anew if it is pending, unknown to the kit or no longer played; then labels and instruments are
// looked up again from the stored notes.
void MidiDrumContainer::revalidatePowerhand()
{
    if (!pieceMapping || !listener)
        return;
    if (transforms.empty()) {
        detectLeadingInstrument(true);
        return;
    }
    const std::vector<bool> played =
        listener->instrumentsPlayedIn(*originalLoop, static_cast<float>(-Offset), static_cast<float>(RealEndTime));
    KitPieceTransform* t = &transforms[0];
    // The label is tried first and the note second, so an instrument that sits on other notes in
    // this kit is still found by name.
    int i = listener->instrumentIndexByName(t->grooveLabel);
    if (i == -1)
        i = listener->instrumentOfNote(t->grooveNote);
    // Read before any detection below, because detectLeadingInstrument overwrites replacementNote
    // with the groove's own note.
    const int heldReplacement = t->replacementNote;
    if (t->pending) {
        // A pending powerhand carries its replacement in previousReplacement. Detection supplies a
        // fresh groove side, then the carried note is put back: if 51 was stored, replacementNote
        // is 51 again whatever was detected.
        const int previous = t->previousReplacement;
        detectLeadingInstrument(true);
        t = &transforms[0];
        t->replacementNote = previous;
        t->pending = false;
    } else if (i == -1) {
        detectLeadingInstrument(true);
    } else if (static_cast<size_t>(i) >= played.size() || !played[static_cast<size_t>(i)]) {
        // The playing loop is baked before detection, while the old transform is still in place;
        // detection then replaces that transform.
        bakePlayingLoop();
        detectLeadingInstrument(true);
    }
    if (transforms.empty())
        return;
    t = &transforms[0];
    t->grooveLabel = listener->noteDisplayName(t->grooveNote, false, true);
    // The kit has no piece for the groove note. The entry is marked pending and the replacement
    // held on entry is stored, so that a later call can take the pending branch above.
    if (t->grooveLabel == KitPieceTransform::kNoPiece) {
        t->pending = true;
        detectLeadingInstrument(true);
        t = &transforms[0];
        t->previousReplacement = heldReplacement;
        t->grooveLabel = listener->noteDisplayName(t->grooveNote, false, true);
    }
    t->replacementLabel = listener->noteDisplayName(t->replacementNote, false, true);
    // Note 0 counts as no replacement here, so the groove note replaces itself.
    if (t->replacementNote == 0) {
        t->replacementLabel = listener->noteDisplayName(t->grooveNote, false, true);
        t->replacementNote = t->grooveNote;
    }
    t->grooveInstrument = listener->instrumentOfNote(t->grooveNote);
    // The later entries are per-instrument articulations; only their labels and instruments are
    // refreshed, never their notes.
    for (size_t k = 1; k < transforms.size(); ++k) {
        transforms[k].replacementLabel = listener->noteDisplayName(transforms[k].replacementNote, true, true);
        transforms[k].grooveInstrument = listener->instrumentOfNote(transforms[k].grooveNote);
    }
}

// Replaces the note of one transform and moves the sound settings along: the new instrument d
// takes over the velocity, quantize and amount of c, the instrument the powerhand played so far,
// and c then gets values of its own back. The order matters, since c's settings must be read
// before they are reset.
void MidiDrumContainer::setPowerhandNote(int note, int index, bool exactNote, const std::string& articulationName)
{
    if (!pieceMapping || !listener || index < 0 || static_cast<size_t>(index) >= transforms.size())
        return;
    KitPieceTransform& t = transforms[static_cast<size_t>(index)];
    const int c = listener->instrumentOfNote(transforms[0].replacementNote);
    const int d = listener->instrumentOfNote(note);
    // Kept from before setIntensity overwrites it; the end of the method may store it in
    // lastAmount.
    const double e = getIntensity(d);
    // d is about to inherit an amount that is not neutral while its own is. Its hits are first
    // copied from the groove into the More/Less loop, and duplicates removed in case they were
    // there already.
    if (d != t.grooveInstrument && d != c && isNeutral(getIntensity(d)) && !isNeutral(getIntensity(c)) && d >= 0) {
        moreLessLoop->copyPieceEvents(*originalLoop, StartTime, EndTime, d, *listener);
        moreLessLoop->removeDuplicateEvents();
    }
    const auto size = [](const std::vector<double>& list) { return static_cast<int>(list.size()); };
    if (d >= 0) {
        // Without an old instrument the block-wide velocity is passed on; an index past the end of
        // the list gives 1.0.
        if (d < size(instrumentVelocity))
            instrumentVelocity[static_cast<size_t>(d)] =
                c < 0 ? blockVelocity : (c < size(instrumentVelocity) ? instrumentVelocity[static_cast<size_t>(c)] : 1.0);
        if (d < size(instQuantizeType))
            instQuantizeType[static_cast<size_t>(d)] = getInstQuantizeType(c);
        setInstQuantize(getInstQuantize(c), d);
        setIntensity(getIntensity(c), d);
    } else {
        // The new note belongs to no instrument, so the settings go to the block as a whole, which
        // index -1 stands for in the calls below.
        blockVelocity = static_cast<float>(getInstrumentVelocity(c));
        setInstQuantizeType(getInstQuantizeType(c), -1);
        setInstQuantize(getInstQuantize(c), -1);
        setIntensity(getIntensity(c), -1);
    }
    if (pieceMapping->findPieceByNote(note)) {
        if (!articulationName.empty())
            t.articulation = articulationName;
        t.replacementLabel = listener->noteDisplayName(note, false, true);
        // Must come before the next assignment, or the old replacement would be lost.
        t.previousReplacement = t.replacementNote;
        t.replacementNote = note;
        t.byArticulation = !exactNote;
        t.pending = false;
        if (t.grooveNote == t.replacementNote)
            t.applied = false;
        rebuildLoop();
        refreshGui();
    }
    if (c < 0)
        return;   // the old replacement had no instrument: nothing to hand back
    // Both loops are examined after the rebuild, to decide what amount the old instrument c gets
    // back.
    const std::vector<bool> p =
        listener->instrumentsPlayedIn(*originalLoop, static_cast<float>(StartTime), static_cast<float>(EndTime));
    const std::vector<bool> q =
        listener->instrumentsPlayedIn(*moreLessLoop, static_cast<float>(StartTime), static_cast<float>(EndTime));
    auto in = [](const std::vector<bool>& bits, int i) {
        return i >= 0 && static_cast<size_t>(i) < bits.size() && bits[static_cast<size_t>(i)];
    };
    if (c != d) {
        // An instrument heard in neither loop goes to the neutral 0.5. One with hits in the
        // More/Less loop has its amount worked out from the hit counts, and one only in the groove
        // gets lastAmount, or 0.5 if that is -1.0, meaning none stored.
        if (!in(p, c) && !in(q, c)) {
            setIntensity(0.5, c);
        } else {
            if (in(q, c))
                setAmountFromHitCounts(c);
            else
                setIntensity(lastAmount == -1.0 ? 0.5 : lastAmount, c);
        }
        setInstrumentVelocity(1.0, c);
        rebuildLoop();
    }
    // Remembers the amount d had before the powerhand took it over. If d stood at 0.8, lastAmount
    // becomes 0.8, and the next move away from d can hand it back through the branch above. It is
    // written last because that branch still needs the older value.
    if (in(p, d) && !in(q, d) && e != 0.5)
        lastAmount = e;
    else if (c != d)
        lastAmount = -1.0;
}

// Sets, replaces or removes the articulation of one instrument. A note the mapping knows sets it,
// a negative note removes it, and another note leaves the transforms alone; the loop is rebuilt in
// each case.
void MidiDrumContainer::setInstrumentArticulation(int note, int instrument)
{
    if (!pieceMapping || !listener)
        return;
    if (pieceMapping->findPieceByNote(note)) {
        int chosen = -1;
        // The condition tests k before lowering it, so with three entries the body sees 2 and then
        // 1, never the powerhand at 0.
        for (size_t k = transforms.size(); k-- > 1;) {
            if (transforms[k].grooveInstrument == instrument) {
                chosen = static_cast<int>(k);
                break;
            }
        }
        // The powerhand currently turns this instrument into another one. That replacement is
        // first written into the loops, so the new articulation does not compete with it for the
        // same notes.
        if (!transforms.empty() && transforms[0].grooveInstrument == instrument &&
            listener->instrumentOfNote(transforms[0].replacementNote) != instrument) {
            // A copy, because the label is passed by reference and applyPowerhandPermanently may
            // overwrite or erase entries while it still runs.
            const KitPieceTransform powerhand = transforms[0];
            applyPowerhandPermanently(powerhand.replacementLabel, powerhand.replacementNote,
                                      listener->instrumentOfNote(powerhand.replacementNote), true);
            // The call above can erase an entry and shift the others, so an index found earlier no
            // longer counts and a new entry is added.
            chosen = -1;
        }
        if (chosen < 0) {
            transforms.emplace_back();
            chosen = static_cast<int>(transforms.size()) - 1;
        }
        KitPieceTransform& t = transforms[static_cast<size_t>(chosen)];
        t.replacementLabel = listener->noteDisplayName(note, true, true);
        t.previousReplacement = t.replacementNote;
        t.replacementNote = t.grooveNote = note;
        t.grooveInstrument = instrument;
        t.grooveLabel = "Original";
        t.byArticulation = false;
        t.pending = false;
    } else if (note < 0) {
        // The powerhand stays: a block keeps its first transform while it lives.
        for (size_t k = transforms.size(); k-- > 1;) {
            // Going from the back keeps the indices still to be visited valid after an erase.
            if (transforms[k].grooveInstrument == instrument)
                transforms.erase(transforms.begin() + static_cast<long>(k));
        }
    }
    rebuildLoop();
    refreshGui();
}

// Carries the powerhand over from another block, but only if this block's groove piece and the
// piece dominating the other block's playing loop both have prio 0. A lookup without a result on
// either side leaves this block unchanged.
void MidiDrumContainer::followPowerhandOf(const MidiDrumContainer& previous)
{
    const PieceLookup* lookup = getPieceLookup();
    if (transforms.empty() || lookup == nullptr || previous.transforms.empty() || previous.getPlayingLoop() == nullptr)
        return;
    const std::optional<PieceFacts> own = lookup->factsByNote(transforms.front().grooveNote);
    const int dominant = dominantPieceOf(*previous.getPlayingLoop());
    const std::optional<PieceFacts> theirs = dominant >= 0 ? lookup->factsAt(dominant) : std::nullopt;
    if (own && own->prio == 0 && theirs && theirs->prio == 0)
        setPowerhandNote(previous.transforms.front().grooveNote, 0, false, std::string());
}

// Gives a block without transforms its first one, on the instrument's first pad. Groove and
// replacement are the same note, so nothing sounds different yet. Returns false if there already
// is a powerhand; the loop is not rebuilt here.
bool MidiDrumContainer::startPowerhandOn(int instrument)
{
    if (!transforms.empty() || !listener)
        return false;
    const int note = listener->noteOfPad(instrument, 0);
    KitPieceTransform powerhand;
    powerhand.grooveNote = note;
    powerhand.replacementNote = note;
    powerhand.grooveInstrument = listener->instrumentOfNote(note);
    powerhand.grooveLabel = listener->noteDisplayName(note, true, true);
    powerhand.replacementLabel = powerhand.grooveLabel;
    powerhand.byArticulation = true;
    transforms = {powerhand};
    return true;
}

// Writes the powerhand's replacement into the notes of all three loops, then makes label, note and
// instrument the new groove side of transforms[0]. Further entries are dropped unless keepOthers
// is set.
void MidiDrumContainer::applyPowerhandPermanently(const std::string& label, int note, int instrument, bool keepOthers)
{
    if (transforms.empty() || !listener)
        return;
    KitPieceTransform& powerhand = transforms[0];
    for (size_t k = 0; k < transforms.size(); ++k) {
        const KitPieceTransform& t = transforms[k];
        // Besides the powerhand, only entries whose replacement lies on the target instrument are
        // written into the notes.
        if (k > 0 && listener->instrumentOfNote(t.replacementNote) != instrument)
            continue;
        // The powerhand already has this label, so no notes need to move; the fields below are
        // still updated.
        if (label == powerhand.grooveLabel)
            continue;
        const auto moveNotes = [&](MidiLoop* target) {
            if (!target)
                return;
            for (MidiMessage& e : target->events) {
                // Note-off, note-on and key pressure must change together. A note-on moved alone
                // would leave its note-off on the old number and the new note sounding.
                if ((e.kind() == 0x80 || e.kind() == 0x90 || e.kind() == 0xA0) &&
                    listener->instrumentOfNote(e.data1) == t.grooveInstrument)
                    e.data1 = static_cast<uint8_t>(powerhand.replacementNote & 0x7F);
            }
        };
        moveNotes(originalLoop);
        // A hi-hat also has a separate pedal piece. Its notes in the groove are replaced by those
        // in the playing loop, and since they are appended at the end, the events must be sorted
        // again. This runs once, for the first entry.
        if (k == 0 && namesHiHat(label) && pieceMapping && originalLoop && loop) {
            if (const PieceParser* pedal = pieceMapping->findPieceByName("Hi-Hat Pedal")) {
                pedal->removeFromLoop(*originalLoop, 0.0, 0.0);
                for (const MidiMessage& e : loop->events)
                    if (e.isNoteEvent() && pedal->containsNote(e.data1, false))
                        originalLoop->events.push_back(e);
                originalLoop->sortEvents();
            }
        }
        {
            // The guard's scope covers only the edit of the playing loop and ends before the
            // More/Less loop is changed.
            LoopBusyGuard busy(*loop);
            moveNotes(loop);
        }
        moveNotes(moreLessLoop.get());
    }
    powerhand.applied = false;
    powerhand.grooveLabel = label;
    powerhand.grooveNote = note;
    powerhand.grooveInstrument = instrument;
    if (!keepOthers)
        transforms.resize(1);
    // An entry that only changes the articulation of the new groove instrument now concerns the
    // powerhand itself. It is folded into transforms[0] and erased, so that one instrument is not
    // covered twice; the loop must end there, as the erase invalidates t.
    for (size_t k = 1; k < transforms.size(); ++k) {
        const KitPieceTransform& t = transforms[k];
        if (t.grooveInstrument == transforms[0].grooveInstrument &&
            listener->instrumentOfNote(t.replacementNote) == instrument) {
            transforms[0].applied = true;
            transforms[0].replacementLabel = t.replacementLabel;
            transforms[0].replacementNote = t.replacementNote;
            transforms[0].byArticulation = false;
            transforms.erase(transforms.begin() + static_cast<long>(k));
            break;
        }
    }
}

// Keeps a copy of all transforms, then drops all but the powerhand and sets that back to its
// groove note. The copy must come first, as both later steps change the list.
void MidiDrumContainer::saveAndResetTransforms()
{
    savedTransforms = transforms;
    if (!transforms.empty() && instrumentCount() > 0) {
        transforms.resize(1);
        setPowerhandNote(transforms[0].grooveNote, 0, false, std::string());
    }
}

// Puts back what saveAndResetTransforms stored, by way of the normal setters so that settings and
// loops follow. It needs a powerhand in place, because setPowerhandNote ignores an index past the
// end; the saved list is not cleared.
void MidiDrumContainer::restoreTransforms()
{
    if (savedTransforms.empty() || instrumentCount() <= 0 || !listener)
        return;
    const std::vector<KitPieceTransform> saved = savedTransforms;
    setPowerhandNote(saved[0].replacementNote, 0, false, std::string());
    for (size_t k = 1; k < saved.size(); ++k)
        setInstrumentArticulation(saved[k].replacementNote, listener->instrumentOfNote(saved[k].replacementNote));
}

void MidiDrumContainer::refreshTransformLabels()
{
    if (transforms.empty() || !listener)
        return;
    transforms[0].grooveLabel = listener->noteDisplayName(transforms[0].grooveNote, false, true);
    transforms[0].replacementLabel = listener->noteDisplayName(transforms[0].replacementNote, false, true);
}

// Points a transform at a piece's main key. Unlike setPowerhandNote it moves no velocity, quantize
// or amount between instruments.
void MidiDrumContainer::setTransformPiece(int piece, int index)
{
    const PieceParser* parser = pieceMapping ? pieceMapping->getPiece(piece) : nullptr;
    if (!parser || !listener || index < 0 || static_cast<size_t>(index) >= transforms.size())
        return;
    KitPieceTransform& t = transforms[static_cast<size_t>(index)];
    const int main = parser->mainKey();
    // A piece on the groove's own instrument keeps the groove label instead of showing as a
    // replacement.
    t.replacementLabel = listener->instrumentOfNote(main) == t.grooveInstrument ? t.grooveLabel : parser->name();
    t.replacementNote = main;
    t.pending = false;
    rebuildLoop();
    refreshGui();
}

bool MidiDrumContainer::isCymbalInstrument(int instrument)
{
    if (!listener)
        return false;
    const std::string name = lowerCase(listener->instrumentName(instrument));
    // A wider list than in namesCymbal: ride and hat names count here as well.
    for (const char* word : {"hihat", "ride", "hats", "cymbals", "crash", "china", "splash"})
        if (name.find(word) != std::string::npos)
            return true;
    return false;
}

// Carries velocities and amounts over a kit change, where instrument indices may mean something
// else. Velocities are matched by canonical name, percussion pads by their distance from the end
// of the list, and other amounts are worked out again from the notes.
void MidiDrumContainer::remapInstrumentSettings()
{
    if (!listener)
        return;
    std::vector<std::string> previousNames = std::move(instrumentNames);
    // A moved-from vector is valid but its content is unspecified, so it is emptied before being
    // filled again.
    instrumentNames.clear();
    const int count = instrumentCount();
    for (int i = 0; i < count; ++i)
        instrumentNames.push_back(canonicalName(listener->instrumentName(i)));
    for (std::string& name : previousNames)
        name = canonicalName(name);

    // Copied now because resetInstrumentSettings overwrites both lists.
    const std::vector<double> previousAmounts = instIntensity;
    const std::vector<double> previousVelocities = instrumentVelocity;
    resetInstrumentSettings(true);
    const int pads = percussionCount();
    // Pads sit at the end of the list, so they are matched from the back. With 3 pads, 10 old
    // entries and 12 new ones, old 9 goes to 11, 8 to 10 and 7 to 9.
    for (int k = 1; k <= pads; ++k) {
        const long from = static_cast<long>(previousAmounts.size()) - k;
        const long to = static_cast<long>(instIntensity.size()) - k;
        if (from >= 0 && to >= 0)
            instIntensity[static_cast<size_t>(to)] = previousAmounts[static_cast<size_t>(from)];
    }

    // Instruments whose hits move into the More/Less loop.
    std::vector<int> moved;
    // Drops -1, indices beyond the kit and repeats, so each instrument is handled once below.
    auto collect = [&](int instrument) {
        if (instrument >= 0 && instrument < count && std::find(moved.begin(), moved.end(), instrument) == moved.end())
            moved.push_back(instrument);
    };
    for (const MidiMessage& e : moreLessLoop->events)
        if (e.isNoteOn())
            collect(listener->instrumentOfNote(e.data1));
    if (originalLoop && loop) {
        bool inGroove[128] = {};
        bool inPlaying[128] = {};
        for (const MidiMessage& e : originalLoop->events)
            if (e.isNoteEvent())
                inGroove[e.data1 & 0x7F] = true;
        for (const MidiMessage& e : loop->events)
            if (e.isNoteEvent())
                inPlaying[e.data1 & 0x7F] = true;
        const int accentNote = accents.empty() ? -1 : accents[0].note;
        const int firstPad = listener->firstPercussionNote();
        for (int n = 0; n < 128; ++n) {
            // A note found in both loops or in neither tells of no change. The accent note is
            // judged separately, and pads already have their amounts from above.
            if (inGroove[n] == inPlaying[n] || n == accentNote || (n >= firstPad && n < firstPad + pads))
                continue;
            collect(listener->instrumentOfNote(n));
        }
        if (accentNote >= 0) {
            auto hitsOf = [&](const MidiLoop& l) {
                return std::count_if(l.events.begin(), l.events.end(),
                                     [&](const MidiMessage& e) { return e.isNoteOn() && e.data1 == accentNote; });
            };
            // An accent can itself account for one hit of difference, so 5 against 6 is ignored
            // while 5 against 7 counts as a change.
            if (std::abs(hitsOf(*originalLoop) - hitsOf(*loop)) > 1)
                collect(listener->instrumentOfNote(accentNote));
        }
    }
    // Velocities of the old kit's instruments are remembered by name, so one that is absent from
    // this kit can get its value back in a later kit.
    for (size_t i = 0; i < previousNames.size(); ++i) {
        if (std::find(rememberedNames.begin(), rememberedNames.end(), previousNames[i]) == rememberedNames.end()) {
            rememberedNames.push_back(previousNames[i]);
            rememberedVelocities.push_back(
                i < previousVelocities.size() ? static_cast<float>(previousVelocities[i]) : 1.0f);
        }
    }
    // Only after the collecting above, which reads the events this removes. The loop is then
    // filled again from the playing loop under the new kit's instruments.
    emptyMoreLess();
    for (const int instrument : moved) {
        if (loop)
            moreLessLoop->copyPieceEvents(*loop, 0.0, EndTime, instrument, *listener);
        setAmountFromHitCounts(instrument);
    }
    // The kit just left has priority over the remembered list. A "Kick 1" at 0.7 there gives 0.7
    // to "Kick" here; a name found in neither list keeps its reset value.
    for (size_t i = 0; i < instrumentNames.size() && i < instrumentVelocity.size(); ++i) {
        const auto previous = std::find(previousNames.begin(), previousNames.end(), instrumentNames[i]);
        if (previous != previousNames.end()) {
            const auto at = static_cast<size_t>(previous - previousNames.begin());
            if (at < previousVelocities.size())
                instrumentVelocity[i] = previousVelocities[at];
        } else {
            const auto remembered = std::find(rememberedNames.begin(), rememberedNames.end(), instrumentNames[i]);
            if (remembered != rememberedNames.end())
                instrumentVelocity[i] = rememberedVelocities[static_cast<size_t>(remembered - rememberedNames.begin())];
        }
    }
}
