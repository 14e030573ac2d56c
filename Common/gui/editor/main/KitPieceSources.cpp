// The instrument's side of the properties panel: the libraries and their
// drums, the piece's slot and the preview slot through which the drum list
// auditions other drums, the choice applied to the piece, the articulation
// rows of the mapping panel and the e-drum mapping of an incoming note.
#include "gui/editor/main/KitPieces.h"

#include <algorithm>

#include "gui/editor/kit/CDrumPad.h"
#include "kit/Drum.h"
#include "plugin/EDrumTrafos.h"
#include "kit/InstrumentSetup.h"
#include "midi/MidiMessage.h"
#include "gui/editor/main/EditorTransport.h"
#include "gui/editor/main/KitPieceViews.h"
#include "gui/editor/main/SongAreaViews.h"
#include "gui/song/SongViewContainer.h"
#include "sampler/MidiTarget.h"
#include "sampler/PadHolder.h"
#include "sampler/PadView.h"
#include "kit/Position.h"
#include "plugin/XPad.h"
#include "plugin/Zod2Idiz.h"

namespace {

// An empty slot gives the default choice, and a slot without a drum gives variant -1, so callers
// can tell it from variant 0.
PiecePropertyHost::SlotChoice choiceOf(const XPad* slot)
{
    PiecePropertyHost::SlotChoice choice;
    if (!slot)
        return choice;
    choice.library = slot->libraryIndex();
    choice.drum = slot->drumIndex();
    choice.variant = slot->firstDrum() ? slot->firstDrum()->variant() : -1;
    return choice;
}

// Null entries are skipped but still counted, so the result indexes the list as passed in. The
// first match wins, and -1 means the name isn't there.
int32_t indexByLookupName(const std::vector<const PadEntry*>& entries, const std::string& name)
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i] && entries[i]->lookupName() == name)
            return int32_t(i);
    return -1;
}

}  // namespace

// The names stand in the order of the instrument's libraries, so a place in this list is also the
// library index the other methods take. Without an instrument the list is empty.
std::vector<std::string> KitPieces::libraryNames()
{
    std::vector<std::string> names;
    if (Zod2Idiz* instrument = window.instrument)
        for (int32_t i = 0; i < instrument->libraryCount(); ++i)
            names.push_back(instrument->libraryDisplayName(i));
    return names;
}

int32_t KitPieces::percussionLibrary()
{
    return window.instrument ? window.instrument->percussionLibraryIndex() : -1;
}

int32_t KitPieces::selectedLibrary()
{
    return window.instrument ? window.instrument->currentLibrary : -1;
}

std::string KitPieces::libraryLocation()
{
    return window.soundLibraryFolder();
}

// No value means that the library has no setup at hand, which differs from an empty list, a setup
// without drums.
std::optional<std::vector<DrumOffer>> KitPieces::libraryDrums(int32_t library)
{
    Zod2Idiz* instrument = window.instrument;
    InstrumentSetup* setup = instrument ? instrument->librarySetup(library) : nullptr;
    if (!setup)
        return std::nullopt;
    std::vector<DrumOffer> offers;
    for (const Drum* drum : setup->drums()) {
        DrumOffer offer;
        offer.name = drum->name;
        offer.displayName = drum->displayName;
        offer.group = drum->groupText();
        // A variant without a display name is offered under its plain name, so the list has one
        // text per variant and its places match the variants' order.
        for (const DrumVariant& variant : drum->variants)
            offer.variants.push_back(variant.displayName ? *variant.displayName : variant.name);
        offers.push_back(std::move(offer));
    }
    return offers;
}

PiecePropertyHost::SlotChoice KitPieces::pieceSlot(int32_t piece)
{
    Zod2Idiz* instrument = window.instrument;
    // The last xpad is the preview slot and doesn't count as a piece. With 13 xpads, pieces 0 to
    // 11 are answered and 12 gets the default choice.
    if (!instrument || piece < 0 || piece >= instrument->xpadCount() - 1)
        return {};
    return choiceOf(instrument->xpadAt(piece));
}

PiecePropertyHost::SlotChoice KitPieces::previewSlot()
{
    Zod2Idiz* instrument = window.instrument;
    return instrument && instrument->xpadCount() > 0 ? choiceOf(instrument->xpadAt(instrument->xpadCount() - 1))
                                                      : SlotChoice {};
}

// Without an instrument or a position the answer is 0, the first variant, and not the -1 that an
// empty slot reports.
int32_t KitPieces::positionVariant(int32_t piece)
{
    const Position* position = window.instrument ? window.instrument->positionAt(piece) : nullptr;
    return position ? position->chosenVariant : 0;
}

std::string KitPieces::playingDrumText(int32_t piece)
{
    const Record record = currentRecord(piece);
    return record.drum ? record.drum->shownText() : std::string();
}

bool KitPieces::setPreviewDrum(int32_t piece, int32_t library, int32_t drum)
{
    return window.instrument && window.instrument->setDrumOfLastPosition(piece, library, drum) != 0;
}

void KitPieces::setPreviewSlotVariant(int32_t variant)
{
    Zod2Idiz* instrument = window.instrument;
    XPad* slot = instrument && instrument->xpadCount() > 0 ? instrument->xpadAt(instrument->xpadCount() - 1) : nullptr;
    Drum* drum = slot ? slot->firstDrum() : nullptr;
    if (!drum)
        return;   // an empty slot keeps no variant
    // The lock is taken only while the instrument is active, and the flag remembers whether it was
    // obtained, so that the unlock below runs just for a lock taken here.
    const bool locked = instrument->isActive() && instrument->lockFront();
    drum->setVariant(variant);
    drum->applyVariant(-1);
    if (locked)
        instrument->unlockFront();
}

// Hands the variant to the instrument, lets the panel commit its choice and, on request, plays it.
// The commit happens whether or not a hit follows; the hit also needs a variant of 0 or more and a
// pad in the preview drum.
void KitPieces::applyPreviewVariant(bool, int32_t variant, bool audition)
{
    Zod2Idiz* instrument = window.instrument;
    XPad* slot = instrument && instrument->xpadCount() > 0 ? instrument->xpadAt(instrument->xpadCount() - 1) : nullptr;
    Drum* drum = slot ? slot->firstDrum() : nullptr;
    Pad* pad = nullptr;
    // Entries can lack a pad, so the first one that has it provides the sound for the audition.
    if (drum)
        for (const PadEntry& entry : drum->pads)
            if (entry.pad) {
                pad = entry.pad;
                break;
            }
    // A full hit, as a click on the piece plays: its top layer is kept loaded.
    const int32_t velocity = kFullHit;
    if (instrument)
        instrument->setPreview(variant, velocity);
    if (views.propertiesView)
        views.propertiesView->commitChoice();
    if (audition && variant >= 0 && pad) {
        queueAudition(pad, velocity);
        // Velocity 0 is how MIDI ends a note, so the hit is followed at once by its release.
        queueAudition(pad, 0);
        // The hit shows on the kit picture as a played one does.
        if (const int32_t piece = views.propertiesView ? views.propertiesView->getPieceIndex() : -1; piece >= 0)
            window.transport->showPadHit(piece, 0, velocity);
    }
    if (window.songArea.songView)
        window.songArea.songView->invalid();
}

void KitPieces::assignPieceSource(int32_t piece, int32_t library, int32_t drum, int32_t variant)
{
    if (window.instrument)
        window.instrument->selectPositionDrum(piece, library, drum, variant);
}

// Refreshes the piece the properties panel shows; without a panel, or with none chosen in it,
// nothing happens.
void KitPieces::refreshPieceView(bool)
{
    const int32_t piece = views.propertiesView ? views.propertiesView->getPieceIndex() : -1;
    if (piece < 0)
        return;
    // A piece beyond the kit's positions has its pad view set up before its images are refreshed.
    if (piece >= positionCount())
        setupPadView(piece);
    refreshPadImages(piece);
}

// The counterpart of takePreviewSlot. The flag makes a second call do nothing, so the slot is
// changed once for each time it was taken.
void KitPieces::clearPreviewSlot()
{
    Zod2Idiz* instrument = window.instrument;
    if (!previewSlotTaken || !instrument)
        return;
    previewSlotTaken = false;
    if (instrument->xpadCount() > 0) {
        // The audition queue is served first and the drum exchanged after it, so that a waiting
        // hit doesn't outlast the drum it was meant for. The index passed to the exchange is that
        // of the last xpad, the slot previewSlot reads.
        instrument->queuePadAudition(nullptr, 127);   // a pending preview hit is dropped
        instrument->exchangeDrum(0, -1, 0, instrument->xpadCount() - 1);
    }
}

void KitPieces::takePreviewSlot()
{
    // Stays false when the instrument has no slots, and clearPreviewSlot then has nothing to undo.
    previewSlotTaken = window.instrument && window.instrument->xpadCount() > 0;
}

// Builds the rows from one of two sources. A piece with an alternate in effect gets its rows from
// the pairs of slot pad and own pad; any other piece gets one row per articulation of its own
// record.
std::vector<MappingCandidate> KitPieces::mappingCandidates(int32_t piece)
{
    std::vector<MappingCandidate> candidates;
    Zod2Idiz* instrument = window.instrument;
    if (!instrument || piece < 0)
        return candidates;
    const Record own = ownRecord(piece);
    const Record effective = currentRecord(piece);
    auto anySampled = [](const Record& record) {
        return std::any_of(record.articulations.begin(), record.articulations.end(),
                           [](const PadEntry* e) { return e && padHasSampleLayers(e->view); });
    };
    // One sampled articulation in either record is enough to go on. If both have none, the list
    // stays empty.
    if (!anySampled(own) && !anySampled(effective))
        return candidates;
    // Collects the keys whose target is this very pad view, compared by address and not by name. A
    // sound on keys 38 and 35 gives 35, 38, since the keys are walked upwards.
    auto notesOf = [&](const PadView* sound) {
        std::vector<int32_t> notes;
        for (int32_t k = 0; k < 128; ++k)
            if (MidiTarget* target = instrument->pads().keyTarget(k); target && target->padView() == sound)
                notes.push_back(k);
        return notes;
    };
    auto soundOf = [](PadView* pad) -> PadView* {
        if (!pad)
            return nullptr;
        // Pads with keys from 128 up, beyond the MIDI range, and those with "Trig" in their name
        // stand for themselves. Others are followed to the view their sound comes from, which may
        // be null.
        if (pad->key() >= 128 || std::string(pad->name()).find("Trig") != std::string::npos)
            return pad;
        return pad->soundSourceView();
    };
    // Makes one row. A pad without a sound still gives a row, but its sound, name and notes keep
    // their defaults. When listed is given, the notes and the column note come from that view,
    // while the sound itself still comes from the pad.
    auto candidateOf = [&](int32_t articulation, PadView* pad, const Record& names, bool ownSounds, PadView* listed) {
        MappingCandidate c;
        c.articulation = articulation;
        c.padNote = pad ? pad->key() : 0;
        c.ownSounds = ownSounds;
        if (PadView* sound = soundOf(pad)) {
            c.sound = MappingSound {sound->name(), sound->key(), padHasSampleLayers(sound)};
            const int32_t at = indexByLookupName(names.articulations, sound->name());
            if (at >= 0)
                c.rowName = names.articulations[size_t(at)]->articulation;
            c.notes = notesOf(listed ? listed : sound);
            c.columnNote = listed ? listed->key() : sound->key();
        }
        return c;
    };
    if (effective.alternate && piece < positionCount()) {
        for (const PositionPadKey& pair : instrument->listPositionPadKeys(piece, false)) {
            // A pair whose slot pad isn't among the articulations in effect gets no row.
            if (!pair.slotView || indexByLookupName(effective.articulations, pair.slotView->name()) < 0)
                continue;
            // Finds the own articulation that the pair belongs to. It stays -1 when no entry has
            // that view, and the row is added even so.
            int32_t index = -1;
            for (size_t i = 0; i < own.articulations.size(); ++i)
                if (own.articulations[i] && own.articulations[i]->view == pair.ownView)
                    index = int32_t(i);
            candidates.push_back(candidateOf(index, pair.slotView, effective, false, pair.ownView));
        }
        return candidates;
    }
    // Null entries give no row but don't shift the others: for a list of entry, null, entry the
    // rows carry articulations 0 and 2.
    for (size_t i = 0; i < own.articulations.size(); ++i)
        if (const PadEntry* entry = own.articulations[i])
            candidates.push_back(candidateOf(int32_t(i), entry->view, own, true, nullptr));
    return candidates;
}

// Sends a trial note through the current e-drum map to see what becomes of it. No value means that
// no map is in use; a note the map swallows does return a value, marked as dropped.
std::optional<TransformedNote> KitPieces::transformNote(int32_t note)
{
    Zod2Idiz* instrument = window.instrument;
    // The index is atomic, and this reads just the one number and relies on no other data being
    // published with it, so relaxed order is enough. Index 0 means no map.
    const int32_t index = instrument ? instrument->eDrumMapIndex.load(std::memory_order_relaxed) : 0;
    EDrumMap* map = index > 0 ? instrument->eDrumMap(index) : nullptr;
    if (!map)
        return std::nullopt;
    // The trial event is a note-on on the first channel at full velocity. transformEvent changes
    // these variables in place, so they hold the result afterwards.
    int32_t status = 0x90, data1 = note, data2 = 127;
    const bool dropped = map->transformEvent(data1, status, data2) != 0;
    // The masks remove the channel and keep the note within 0 to 127: status 0x99 is returned as
    // 0x90.
    return TransformedNote {status & 0xF0, data1 & 0x7F, dropped};
}

// Takes the same path as a click on the piece, but with a given velocity, where dragging a sign
// passes -1.
void KitPieces::playArticulation(int32_t piece, int32_t articulation, int32_t velocity)
{
    onKitPieceClicked(piece, articulation, kLeftButton, views.getPieceView(piece), false, velocity);
}

