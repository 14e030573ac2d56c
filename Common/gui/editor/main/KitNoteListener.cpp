/*
 * Translates between MIDI notes, instrument indices and names by querying the kit afresh on each
 * call, with no cached tables. Two lookups carry most of it: the kit's drumOfKey turns a note into
 * a pad and a position, and piece() turns an index into a name and a pad list. Indices run through
 * the kit positions first, then through the extra percussion pieces when the kit plays them. With
 * a null kit the lookups fail softly, giving -1, an empty string, an empty list or the
 * no-instrument text. Velocity shifting and name composing are static and need no kit.
 */
#include "gui/editor/main/KitNoteListener.h"

#include <algorithm>

#include "kit/Drum.h"
#include "midi/MidiLoop.h"
#include "sampler/PadView.h"
#include "kit/PadEntry.h"
#include "kit/Position.h"
#include "plugin/ArticulationPads.h"
#include "plugin/KitPositionQueries.h"

namespace {

constexpr int kArticulationSteps = 21;   // the pad velocity code: articulation x 21 + step

// An empty start counts as a prefix of any text; composeNoteName relies on this when a pad has no
// name.
bool startsWith(const std::string& text, const std::string& start)
{
    return text.find(start) == 0;
}

bool neutralPadName(const std::string& name)
{
    return name == "Right" || name == "Hit" || name == "Stroke" || name == "MuteGroup";
}

// Gives -1 for a missing entry or one without a view, so callers can receive -1 even for a pad
// that exists.
int noteOf(const PadEntry* entry)
{
    return entry && entry->view ? entry->view->key() : -1;
}

}  // namespace

// Avoids saying a word twice. With several pads, "Snare" and "Rim" give "Snare Rim", "Snare" and
// "Snare Rim" give "Snare Rim", and "Crash 1" and "Crash" give "Crash 1". With a single pad or a
// neutral pad name, "Snare" and "Hit" give just "Snare".
std::string KitNoteListener::composeNoteName(const std::string& p, const std::string& n, int padCount)
{
    if (padCount > 1 && !neutralPadName(n)) {
        if (!p.empty() && startsWith(p, n))
            return p;
        if (p.empty() || startsWith(n, p))
            return n;
        return p + " " + n;
    }
    return p.empty() || startsWith(n, p) ? n : p;
}

int KitNoteListener::adjustedVelocity(int delta, int v, bool encoded)
{
    if (v == 0)
        return 0;   // a note-off stays a note-off
    if (!encoded)
        return std::clamp(v + delta, 1, 127);
    const int a = v / kArticulationSteps, s = v % kArticulationSteps;
    // Each step stands for the middle of a band 6.35 wide, so small deltas can vanish: code 31 is
    // articulation 1, step 10, plain 60. Adding 3 gives 63, still step 10; adding 10 gives 70,
    // step 12, code 33.
    const int plain = s == 0 ? 0 : s == 20 ? 127 : int((s - 0.5) * 6.35 + 0.5);
    const int r = std::clamp(plain + delta, 1, 127);
    // 127 needs its own case: 127 / 6.35 is 20, and the + 1 would make 21, which is step 0 of the
    // next articulation.
    return r == 127 ? a * kArticulationSteps + 20 : a * kArticulationSteps + int(r / 6.35) + 1;
}

std::vector<bool> KitNoteListener::playedIn(const MidiLoop& loop, float from, float to, int instruments,
                                            const std::function<int(int)>& instrumentOf)
{
    std::vector<bool> played(size_t(std::max(instruments, 0)), false);
    for (const MidiMessage& event : loop.events) {
        // Stopping here relies on the loop's events being sorted by time.
        if (event.time >= to)
            break;
        if (!event.isNoteOn() || event.time < from)
            continue;
        const int index = instrumentOf(event.data1);
        if (index >= 0 && index < instruments)
            played[size_t(index)] = true;
    }
    return played;
}

int KitNoteListener::positions() const
{
    return kit ? kit->kitPositionCount() : 0;
}

// Clears out first, so a failed call leaves it empty. The pads point at the kit's own entries
// rather than copies, so a Piece must not be kept across a kit change.
bool KitNoteListener::piece(int index, Piece& out) const
{
    out = {};
    if (!kit || index < 0)
        return false;
    if (index < positions()) {
        const Position* position = kit->kitPositionAt(index);
        if (!position)
            return false;
        out.name = position->shownText();
        for (const PadEntry& entry : position->padEntries)
            out.pads.push_back(&entry);
        return true;
    }
    if (!kit->playsExtraPercussion() || index >= positions() + kPercussionPieces)
        return false;
    // Extra percussion piece n plays on note n + 1.
    int32_t pad = -1, position = -1;
    // With 10 positions, index 11 is extra piece 1 and is looked up as key 2. The pad and position
    // written back are not used.
    const Drum* drum = kit->drumOfKey(index - positions() + 1, &pad, &position);
    if (!drum)
        return false;
    out.name = drum->shownText();
    out.pads = drum->articulations();
    return true;
}

int KitNoteListener::instrumentCount()
{
    const bool extras = kit && kit->playsExtraPercussion();
    return positions() + (extras ? kPercussionPieces : 0);
}

int KitNoteListener::instrumentOfNote(int note)
{
    int32_t pad = -1, position = -1;
    if (!kit || !kit->drumOfKey(note, &pad, &position))
        return -1;
    return position;
}

std::string KitNoteListener::noteDisplayName(int note, bool, bool withInstrumentName)
{
    int32_t pad = -1, position = -1;
    Piece p;
    if (!kit || !kit->drumOfKey(note, &pad, &position) || !piece(position, p))
        return kNoInstrument;
    // A pad number outside the list gives an empty pad name, and composeNoteName then falls back
    // to the instrument's name alone.
    const std::string padName =
        pad >= 0 && pad < int32_t(p.pads.size()) ? p.pads[size_t(pad)]->padName : std::string();
    if (!withInstrumentName)
        return padName;
    return composeNoteName(p.name, padName, int(p.pads.size()));
}

std::string KitNoteListener::articulationOfNote(int note)
{
    int32_t pad = -1, position = -1;
    Piece p;
    if (!kit || !kit->drumOfKey(note, &pad, &position) || !piece(position, p) || pad < 0 ||
        pad >= int32_t(p.pads.size()))
        return {};
    return p.pads[size_t(pad)]->articulation;
}

int KitNoteListener::noteOfArticulation(int index, const std::string& name)
{
    Piece p;
    if (!piece(index, p))
        return -1;
    // Entries without an articulation are skipped, so an empty name finds nothing. The first match
    // decides, even if it has no view and yields -1.
    for (const PadEntry* entry : p.pads)
        if (!entry->articulation.empty() && entry->articulation == name)
            return noteOf(entry);
    return -1;
}

// One pass over the kit positions, extra percussion excluded, finds both the pad that plays note
// and the position that owns targetNote. The first pad there sharing the pad name or the
// articulation gives the answer.
int KitNoteListener::matchingNoteInInstrument(int note, int targetNote)
{
    const std::string* padName = nullptr;
    const std::string* articulation = nullptr;
    int target = -1;
    for (int i = 0; i < positions(); ++i) {
        Piece p;
        if (!piece(i, p))
            continue;
        for (const PadEntry* entry : p.pads) {
            if (noteOf(entry) == note) {
                // These point into the kit's entries, not into p, so they stay valid after p goes
                // out of scope.
                padName = &entry->padName;
                articulation = &entry->articulation;
            }
            if (noteOf(entry) == targetNote)
                target = i;
        }
    }
    Piece p;
    if (target < 0 || !padName || !piece(target, p))
        return -1;
    for (const PadEntry* entry : p.pads)
        if (entry->padName == *padName || entry->articulation == *articulation)
            return noteOf(entry);
    return -1;
}

std::vector<bool> KitNoteListener::instrumentsPlayedIn(const MidiLoop& loop, float from, float to)
{
    return playedIn(loop, from, to, instrumentCount(), [this](int note) { return instrumentOfNote(note); });
}

// Appends to notes without clearing it. Without all, only the first pad's note is added, and that
// can be -1.
void KitNoteListener::notesOfInstrument(int index, std::vector<int>& notes, bool all)
{
    Piece p;
    if (index >= instrumentCount() || !piece(index, p) || p.pads.empty())
        return;
    if (!all) {
        notes.push_back(noteOf(p.pads.front()));
        return;
    }
    // Collecting by owner also finds keys that play this instrument without being the view key of
    // one of its pads.
    const int owner = instrumentOfNote(noteOf(p.pads.front()));
    for (int note = 0; note < 127; ++note)   // note 127 is never one of a piece's
        if (owner >= 0 && instrumentOfNote(note) == owner)
            notes.push_back(note);
}

int KitNoteListener::noteOfPad(int index, int pad)
{
    Piece p;
    if (!piece(index, p) || pad < 0 || pad >= int(p.pads.size()))
        return -1;
    return noteOf(p.pads[size_t(pad)]);
}

// When two instruments share a name, the lower index wins.
int KitNoteListener::instrumentIndexByName(const std::string& name)
{
    for (int i = 0; i < instrumentCount(); ++i)
        if (Piece p; piece(i, p) && p.name == name)
            return i;
    return -1;
}

std::string KitNoteListener::instrumentName(int index)
{
    Piece p;
    return index < instrumentCount() && piece(index, p) ? p.name : std::string();
}

int KitNoteListener::adjustVelocity(int delta, int velocity, bool stepped)
{
    return adjustedVelocity(delta, velocity, stepped);
}

bool KitNoteListener::hasMultipleArticulationVelocities(int note, int velocity)
{
    // Other notes answer false before the velocity is decoded. In piece(), 2 and 3 are the keys of
    // the second and third extra percussion pieces.
    if (note != 2 && note != 3)
        return false;
    int32_t articulation = 0;
    ArticulationPads::decodePadVelocity(velocity, true, &articulation);
    return articulation > 1;
}

bool KitNoteListener::pieceSettingUnused(int, double)
{
    return false;
}
