// The drum exchange: a drum of another library (or another drum of the kit's
// own) put into a kit position's slot, an extra percussion slot or the
// preview slot; the relay links that make the position's keys play it;
// mirroring; the position's drum choice, the preview and the humanize level.
#include "sampledata/SampleLibrary.h"
#include "plugin/Zod2Idiz.h"

#include "plugin/AuditionRequests.h"
#include "foundation/ConfigFile.h"
#include "kit/Drum.h"
#include "kit/InstrumentSetup.h"
#include "plugin/KitPieceMatching.h"
#include "plugin/KitSettingPresets.h"
#include "foundation/Log.h"
#include "sampler/Pad.h"
#include "plugin/ProgramList.h"
#include "sampler/PadHolder.h"
#include "sampler/PadSettingsGroup.h"
#include "kit/Position.h"
#include "foundation/ReaderContext.h"
#include "foundation/TextStream.h"

#include <algorithm>

namespace {

// Swaps drums through the extra slots while the kit's own pads stay where they are. The selecting,
// restoring and preview-loading methods all pass through exchangeDrum, which detaches the slot's
// old pads, loads the new drum and then applies preset, humanize, side and microphones. For a kit
// position the own pads finally get relay links to the borrowed ones. Pads are replaced under the
// front lock, with the loader stopped and the audio thread held off. The working presets applied
// to a borrowed drum come from an earlier captureWorkingPositionPresets.
constexpr const char* kCymbalWords[] = {"Crash", "Cymbal", "China", "Splash", "Spock", "Ride"};
constexpr const char* kTomWords[] = {"Tom", "Racktom", "Floortom"};

// The match is a case-sensitive prefix test: "Ride Bell" matches "Ride", but "Left Crash" matches
// nothing. "Racktom" needs its own entry because it doesn't begin with "Tom".
template <size_t N>
bool beginsWithOneOf(const std::string& name, const char* const (&words)[N])
{
    for (const char* word : words)
        if (name.starts_with(word))
            return true;
    return false;
}

// Returns a reference to one of the arguments, so both must outlive the result. A description that
// is present but empty still wins over the name.
const std::string& nameOrDescription(const std::optional<std::string>& description, const std::string& name)
{
    return description ? *description : name;
}

}  // namespace

// Gives one flag per created microphone, set when at least one pad of the position's chosen drum
// needs it. With no position or no chosen drum all flags stay false.
std::vector<bool> Zod2Idiz::positionMicUsage(int32_t position) const
{
    std::vector<bool> used(size_t(const_cast<Zod2Idiz*>(this)->micSet().createdMicCount()), false);
    const Position* own = positionAt(position);
    const Drum* drum = own ? own->chosen() : nullptr;
    if (!drum)
        return used;
    for (const PadEntry& entry : drum->pads)
        if (const Pad* pad = entry.pad)
            for (int m = 0; m < pad->micCount() && size_t(m) < used.size(); ++m)
                if (pad->micUsed(m) || ((pad->micFlags(m) & PadBack::kUseSetting) >> 1) > 0)
                    used[size_t(m)] = true;
    return used;
}

// Gives each of the position's own pads at most one link into the slot's drum. The candidates are
// tried in falling order: the pad on the same key (kind 1 or 3), a pad from the equivalent note
// set (2), the same pad or articulation name (5), and last the drum's first pad (6).
void Zod2Idiz::buildRelayLinks(int32_t position, XPad& slot)
{
    const Position* own = positionAt(position);
    Drum* drum = slot.firstDrum();
    PadHolder* holder = slot.holder();
    if (!own || !drum || !holder)
        return;
    const Drum* ownDrum = own->chosen();
    Pad* firstPad = firstPadOf(*drum);

    bool groupLooked = false;
    bool noGroup = false;
    const EquivalentNoteGroup* group = nullptr;
    std::vector<Pad*> setPads;
    // Runs at most once per call, and not before a key finds no direct partner. Both drums must
    // lead to the very same group, compared by pointer; otherwise noGroup sends the search to the
    // names.
    auto lookUpGroup = [&] {
        groupLooked = true;
        group = equivalentNoteGroup(own->name);
        if (!group)
            group = equivalentNoteGroup(nameOrDescription(own->description, own->name));
        if (!group) {
            noGroup = true;
            return;
        }
        const EquivalentNoteGroup* theirs = equivalentNoteGroup(drum->name);
        if (theirs != group)
            theirs = equivalentNoteGroup(nameOrDescription(drum->description, drum->name));
        if (theirs != group) {
            noGroup = true;
            return;
        }
        // setPads runs parallel to noteSets. The first pad whose key lies in a set stands for that
        // set, and a set without a pad stays null. Keys outside 1 to 127 are passed over.
        setPads.assign(group->noteSets.size(), nullptr);
        for (const PadEntry& entry : drum->pads) {
            Pad* pad = entry.pad;
            if (!pad || pad->publishedKey <= 0 || pad->publishedKey > 127)
                continue;
            for (size_t j = 0; j < group->noteSets.size(); ++j)
                if (group->noteSets[j].test(size_t(pad->publishedKey))) {
                    if (!setPads[j])
                        setPads[j] = pad;
                    break;
                }
        }
    };

    for (int32_t key = 1; key < PadHolder::kKeys; ++key) {
        MidiTarget* target = pads().publishedTarget(key);
        Pad* mine = target ? target->pad() : nullptr;
        // Each own pad is linked once, at its own key.
        if (!mine || mine->position != position || mine->key_ != key)
            continue;
        Pad* to = nullptr;
        int32_t kind = 0;
        MidiTarget* theirs = holder->publishedTarget(key);
        if (Pad* other = theirs ? theirs->pad() : nullptr) {
            to = other;
            // Kind 1 means the partner's published key leads back to this same own pad in the
            // kit's map; otherwise the kind is 3.
            kind = other->publishedKey != 0 && pads().keyTarget(other->publishedKey) == mine ? 1 : 3;
        } else {
            bool fallback = false;
            if (!noGroup) {
                if (!groupLooked)
                    lookUpGroup();
                if (!noGroup) {
                    // The fallback stays on unless the key's note set has a pad. If key 40 is in
                    // set 2 and setPads[2] is null, the search stops there and key 40 goes to the
                    // first pad.
                    fallback = true;
                    if (key <= 127)
                        for (size_t j = 0; j < group->noteSets.size(); ++j)
                            if (group->noteSets[j].test(size_t(key))) {
                                if (setPads[j]) {
                                    to = setPads[j];
                                    kind = 2;
                                    fallback = false;
                                }
                                break;
                            }
                }
            }
            // This is a separate test, not an else, because lookUpGroup may have set noGroup just
            // above for this same key.
            if (noGroup) {
                // The same pad name, else the same articulation name.
                const std::string ownName = mine->padName;
                for (const PadEntry& entry : drum->pads)
                    if (entry.pad && entry.padName == ownName) {
                        to = entry.pad;
                        kind = 5;
                        break;
                    }
                // Articulations are stored in the drum's entries, not in the pad, so the own pad's
                // entry has to be found first.
                if (!to && ownDrum) {
                    const PadEntry* ownEntry = nullptr;
                    for (const PadEntry& entry : ownDrum->pads)
                        if (entry.pad == mine) {
                            ownEntry = &entry;
                            break;
                        }
                    if (ownEntry)
                        for (const PadEntry& entry : drum->pads)
                            if (entry.pad && entry.articulation == ownEntry->articulation) {
                                to = entry.pad;
                                kind = 5;
                                break;
                            }
                }
                fallback = !to;
            }
            // Keys above 127 get no fallback: without a match by key or name, such a pad gets no
            // link.
            if (fallback && key <= 127 && firstPad) {
                to = firstPad;
                kind = 6;
            }
        }
        // The new link goes in front of the links the pad already has.
        if (to)
            mine->relayLinks.insert(mine->relayLinks.begin(), Pad::RelayLink{to, 0, kind});
    }
}

// Flips the borrowed drum when both sides are known and differ. A side of 0 means undecided, so 1
// against 0 changes nothing. The flag is toggled, not set, so a second call on the same loaded
// drum would turn it back.
void Zod2Idiz::mirrorIfOtherSide(int32_t position, XPad& slot, int32_t library)
{
    const Position* own = positionAt(position);
    Drum* drum = slot.firstDrum();
    if (!own || !drum)
        return;
    const InstrumentSetup* theirs = libraryAt(library) ? libraryAt(library)->loadedSetup() : nullptr;
    int a = 0, b = 0;
    if (beginsWithOneOf(own->name, kCymbalWords)) {
        a = cymbalSide(own->name, own->id.value_or(""));
        b = cymbalSide(drum->name, drum->id.value_or(""));
    } else if (beginsWithOneOf(own->name, kTomWords)) {
        a = tomSide(own->name, &kitSetup());
        b = tomSide(drum->name, theirs);
    } else {
        return;
    }
    if (a != 0 && b != 0 && a != b)
        drum->mirror = !drum->mirror;
}

// Fills or empties one slot. A negative slotIndex picks the position's own slot and, for a kit
// position, makes this a kit exchange with relay links; a negative library empties the slot.
// Returns 0 if the slot doesn't exist or the library gives no setup.
int32_t Zod2Idiz::exchangeDrum(int32_t position, int32_t library, int32_t drum, int32_t slotIndex)
{
    const int32_t positions = positionCount();
    bool kitExchange = false;
    if (slotIndex < 0) {
        slotIndex = position;
        kitExchange = position < positions;
    }
    XPad* slot = xpadAt(slotIndex);
    if (!slot) {
        logError("Drum exchange: no slot %d\n", int(slotIndex));
        return 0;
    }
    if (slotIndex == xpadCount() - 1)
        drumPreview.position = position;

    int32_t answer = 1;
    InstrumentSetup* setup = nullptr;
    if (library >= 0) {
        setup = librarySetup(library);
        if (setup) {
            setup->flaggedForLoading = true;
        } else {
            // A library without a setup doesn't end the call: the slot is still emptied below if
            // it held a drum, and the answer is 0.
            library = -1;
            answer = 0;
        }
    }
    if (!setup && slot->libraryIndex() < 0)
        return answer;

    // From here to unlockFront there is no return; one added in between would have to release the
    // lock and undo the mute, the hold and the stopped loader.
    lockFront();
    // The links into this slot are removed while its pads still exist, since the search reads each
    // target's position.
    if (kitExchange)
        for (Pad* pad : ownPadsOf(position)) {
            auto link = std::find_if(pad->relayLinks.begin(), pad->relayLinks.end(), [&](const Pad::RelayLink& l) {
                return l.target && l.target->position == slot->identity();
            });
            if (link != pad->relayLinks.end())
                pad->relayLinks.erase(link);
        }
    const bool loaderWasRunning = Loader::running();
    if (loaderWasRunning)
        stopLoader();
    // The slot's pads are replaced while the audio thread is kept away from
    // them: the output is muted for one block, then processing is held for
    // the swap (the slot's voices are cut).
    const bool swapping = isActive() && slot->holder() != nullptr;
    Mixer& desk = getMixer();
    const float savedGain = desk.outputGain;
    if (swapping) {
        desk.outputGain = 0.0f;
        waitForRampedBlock();
        suspendProcessing();
    }
    ++drumExchangeDepth;
    // The depth is raised before the wait, and just the outermost exchange waits; a nested one
    // would see a depth of 2 and go straight on.
    if (isActive() && drumExchangeDepth == 1)
        waitForAudioBlock();
    // The slot's old pads go: nothing of the kit may name them any more,
    // nor an audition the editor queued for one of them.
    unlinkSlot(*slot);
    // The exchange clears a request if it still names the pad just read, so one queued by the
    // editor in the meantime survives. This must come before setLibrary, because the old pad is
    // read here.
    for (std::atomic<Pad*>* queued : {&auditions->pendingHit, &auditions->pendingRelease, &auditions->lastAuditioned}) {
        Pad* pad = queued->load(std::memory_order_acquire);
        if (pad && pad->position == slot->identity())
            queued->compare_exchange_strong(pad, nullptr, std::memory_order_acq_rel);
    }
    slot->setLibrary(library, setup);
    if (setup)
        slot->loadDrum(drum);
    if (drumExchangeDepth > 0)
        --drumExchangeDepth;

    if (setup && slot->firstDrum()) {
        Drum& theirs = *slot->firstDrum();
        PadHolder& holder = *slot->holder();
        if (position < positions) {
            if (size_t(position) < settingPresets->workingPositionPresets.size())
                settingPresets->workingPositionPresets[size_t(position)].applyTo(theirs);
            std::string humanize;
            TextStream out(humanize);
            holder.writePadSettings(out, false, PadSettingsGroup::kDefaultHumanize);
            settingPresets->setDefaultHumanizeText(position, humanize);
            // Level 2 leaves the drum's humanize as it is, 0 switches it off and other values
            // switch it on. The default text above is written first, so it holds the state before
            // this switch.
            if (programs->humanizeLevel != 2)
                setDrumHumanize(theirs, programs->humanizeLevel != 0);
            mirrorIfOtherSide(position, *slot, library);
            // The kit's own drum at its own position keeps its microphones; another drum is mapped
            // to those the position's own drum uses.
            if (!(library == currentLibrary && drum == position))
                slot->mapMicrophones(positionMicUsage(position));
            holder.clearKeyMap();
            if (kitExchange) {
                buildRelayLinks(position, *slot);
            } else {
                slot->resetForPreview();
                holder.lastRowHold = 1;
                if (library == currentLibrary)
                    if (const std::vector<PadEntry>* own = positionArticulations(position))
                        slot->copyPadSettings(*own);
            }
        } else {
            // Positions past the kit's are numbered as keys from 1: with 12 kit positions,
            // position 14 gets key 3.
            const int32_t key = position - positions + 1;
            Pad* first = firstPadOf(theirs);
            // An extra slot is no kit position with microphones of its own:
            // its drum is heard through the kit microphones of its kind
            // (the percussion microphones for a percussion piece), as the
            // percussion pieces are when a kit is built.
            slot->mapMicrophones(std::vector<bool>(size_t(micSet().createdMicCount()), true));
            holder.clearKeyMap();
            if (slotIndex == xpadCount() - 1) {
                slot->resetForPreview();
                if (first) {
                    first->futureVelTempoBlock = 1;
                    first->soundSource = nullptr;
                }
            } else if (key >= 1 && key < PadHolder::kKeys) {
                // The key goes into the kit's own map, so an extra slot plays directly and needs
                // no relay links.
                assignKey(key, first, slot->identity());
                pads().publishKeyMap();
            }
            if (key >= 1 && key < PadHolder::kKeys) {
                // Every pad of the slot carries the key, but the slot's key map names just the
                // first pad.
                for (auto* n = holder.padList().head(); n != nullptr; n = n->next)
                    n->value->key_ = key;
                holder.keyMap[size_t(key)] = first;
            }
            holder.publishKeyMap();
        }
        if (const PositionProperties* row = positionRow(position)) {
            const VolSetter volume(row->volumeFactor);
            const PitchSetter pitch(row->pitchFactor);
            const VelSetter velocity(row->velocityOffset);
            for (const PadEntry& entry : theirs.pads)
                if (Pad* pad = entry.pad) {
                    volume.applyTo(*pad);
                    pitch.applyTo(*pad);
                    velocity.applyTo(*pad);
                }
        }
        // Each knob is set to the value it already has, after the new pads are in place.
        if (position < positions)
            for (int k = 0; k < 18; ++k)
                presets_.knobs.setKnob(k, presets_.knobs.knobValue(k), 1);
    }
    if (swapping) {
        // Processing resumes before the gain returns, the reverse of the order in which they were
        // taken away.
        resumeProcessing();
        desk.outputGain = savedGain;
    }
    // The new drum's samples are marked and loaded (unless loading is held):
    // this loader's thread lives only while a pass runs, so an idle loader
    // would otherwise leave the new pads silent.
    if (loaderWasRunning || slot->hasDrums())
        initLoadAll();
    unlockFront();
    return answer;
}

// A pad listed in several entries is returned once, in drum order. exchangeDrum erases one link
// per returned pad, so a duplicate could cost a pad a second link.
std::vector<Pad*> Zod2Idiz::ownPadsOf(int32_t position) const
{
    std::vector<Pad*> out;
    const Position* own = positionAt(position);
    if (const Drum* drum = own ? own->chosen() : nullptr)
        for (const PadEntry& entry : drum->pads)
            if (entry.pad && std::find(out.begin(), out.end(), entry.pad) == out.end())
                out.push_back(entry.pad);
    return out;
}

// A library of -1 empties each position's slot; for a slot that is already empty exchangeDrum
// returns before taking the lock.
void Zod2Idiz::restoreOwnDrums()
{
    for (int32_t p = 0; p < positionCount(); ++p)
        exchangeDrum(p, -1, 0, -1);
}

int32_t Zod2Idiz::setDrumOfLastPosition(int32_t position, int32_t library, int32_t drum)
{
    // The audition is cleared before the exchange replaces the pads it may be playing.
    clearAudition();
    drumPreview.velocity = -1;
    return exchangeDrum(position, library, drum, xpadCount() - 1);
}

void Zod2Idiz::restartLoading()
{
    const uint8_t saved = pads().cache;
    // The cache value is 0 just while loading is set up again and is put back at the end.
    pads().cache = 0;
    if (Loader::running())
        stopLoader();
    initLoadAll();
    // Held back (a construction in progress): the marked rows load anyway.
    if (loadingHeld())
        startLoading();
    pads().cache = saved;
}

// --- positions ---------------------------------------------------------------------------------------

int32_t Zod2Idiz::selectPositionDrum(int32_t position, int32_t library, int32_t drum, int32_t variant)
{
    if (xpadCount() == 0)
        return 0;
    const int32_t positions = positionCount();
    Position* own = position < positions ? kitSetup().positions().at(position) : nullptr;
    // Changes a variant under the front lock when the instrument is active, and unlocks only if
    // the lock was obtained. A null drum or an unchanged variant does nothing.
    auto setVariantOf = [this](Drum* d, int32_t v) {
        if (!d || d->variant() == v)
            return;
        const bool locked = isActive() && lockFront();
        d->setVariant(v);
        d->applyVariant(-1);
        if (locked)
            unlockFront();
    };
    // Two cases lead back to the own drum: its own index in the current library (position 3 asking
    // for drum 3), or a negative variant at a kit position, whatever library is given.
    if ((library == currentLibrary && drum == position) || (own && variant < 0)) {
        // The position plays its own drum again.
        if (XPad* slot = xpadAt(position); slot && slot->drumIndex() >= 0)
            exchangeDrum(position, -1, 0, -1);
        if (own)
            setVariantOf(own->chosen(), variant < 0 ? 0 : variant);
    } else {
        XPad* slot = xpadAt(position);
        if (!slot)
            return 0;
        // If the slot already holds this drum the costly exchange is skipped, and at most the
        // variant changes.
        bool held = slot->libraryIndex() == library && slot->drumIndex() == drum && slot->hasDrums();
        if (!held)
            held = exchangeDrum(position, library, drum, -1) != 0 && slot->hasDrums();
        if (own) {
            // The own drum gets variant -1 while the slot's drum stands in for it, and goes back
            // to 0 if the exchange failed.
            setVariantOf(own->chosen(), held ? -1 : 0);
            if (!held)
                return 0;
        }
        if (Drum* theirs = slot->firstDrum(); theirs && theirs->variant() != variant)
            setVariantOf(theirs, variant);
    }
    if (!loadingHeld()) {
        const Drum* d = drumForIndex(position);
        if (d && requestAllLayers(d->pads) > 0)
            startLoading();
    }
    return 1;
}

// Prepares one velocity layer of the preview drum. False means the slot is empty or drumPreview
// didn't take the values; true doesn't promise a loaded layer, as a pad without rows or a velocity
// without a layer also ends in true.
bool Zod2Idiz::setPreview(int32_t variant, int32_t velocity)
{
    XPad* slot = previewSlot();
    if (!slot || !slot->firstDrum() || !slot->holder())
        return false;   // an empty preview slot has nothing to prepare
    if (!drumPreview.take(variant, velocity))
        return false;
    Drum& drum = *slot->firstDrum();
    drum.setVariant(variant);
    drum.applyVariant(-1);
    Pad* pad = firstPadOf(drum);
    // A pad with no rows of its own borrows those of its sound source, which must itself be a Pad
    // for this cast to hold.
    if (pad && pad->rowCount() == 0 && pad->soundSource)
        pad = static_cast<Pad*>(pad->soundSource);
    if (!pad || pad->rowCount() == 0)
        return true;
    const int32_t row = pad->layerForVelocity(velocity);
    if (row < 0)
        return true;
    // With the loader idle the layer is loaded right here, and then the sample containers of both
    // the kit's library and the slot's are closed.
    if (!Loader::running()) {
        pad->loadOnly(row);
        micSet().library().closeSoundContainers();
        slot->micSet().library().closeSoundContainers();
        return true;
    }
    stopLoader();
    pad->loadOnly(row);
    const int32_t savedHold = loadHold;
    // The hold is lifted while the loader is started again and then restored, so the interrupted
    // loading can go on.
    loadHold = 0;
    if (Loader::running())
        stopLoader();
    initLoadAll();
    if (loadingHeld())
        startLoading();
    loadHold = savedHold;
    return true;
}

// --- humanize --------------------------------------------------------------------------------------

// --- position presets ---------------------------------------------------------------------------------

void Zod2Idiz::captureReferencePositionPresets()
{
    // Each position below positionCount must exist, since the callback uses it without a null
    // test.
    settingPresets->captureReferencePositions(positionCount(), [this](int32_t p) { return positionAt(p)->chosen(); });
    settingPresets->kitDefaultHumanizeText.clear();
    TextStream out(settingPresets->kitDefaultHumanizeText);
    pads().writePadSettings(out, false, PadSettingsGroup::kDefaultHumanize);
}

void Zod2Idiz::captureWorkingPositionPresets()
{
    settingPresets->captureWorkingPositions(positionCount(), [this](int32_t p) { return positionAt(p)->chosen(); });
}

const std::vector<PositionPresetRecord>& Zod2Idiz::workingPresets() const
{
    // This is the live list, not a copy: a later capture changes what the caller sees.
    return settingPresets->workingPositionPresets;
}

const std::vector<std::string>& Zod2Idiz::defaultHumanizeTextList() const
{
    return settingPresets->defaultHumanizeTexts;
}
