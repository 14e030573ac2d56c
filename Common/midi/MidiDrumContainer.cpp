// Song block: construction, copies, per-instrument settings and queries.
#include "midi/MidiDrumContainer.h"

#include <algorithm>
#include <cmath>

#include "midi/DrumBlockCopies.h"
#include "midi/DrumBlockMaking.h"
#include "midi/DrumBlockPtr.h"
#include "midi/MidiDrumContainerListener.h"
#include "midi/MidiLoop.h"
#include "midi/SongTrack.h"
#include "kit/PieceMapping.h"
#include "kit/PieceVendor.h"
#include "foundation/StringList.h"

std::unique_ptr<MidiLoop> MidiDrumContainer::newLoop()
{
    // 4/4, 24 MIDI clocks per click, 8 32nds per quarter.
    return std::make_unique<MidiLoop>(4, 4, 24, 8);
}

// The More/Less loop starts without events and takes the playing loop's length when there is one.
// Both loops handed in may be null; the intensity is then left unset.
MidiDrumContainer::MidiDrumContainer(MidiDrumContainerListener* listener_, MidiLoop* playingLoop,
                                     MidiLoop* grooveLoop, PieceVendor* vendor)
    : NonRealTimeMidiContainer(playingLoop, grooveLoop, nullptr, nullptr), listener(listener_)
{
    // Made before anything else because setPieceVendor at the end may rebuild the playing loop,
    // and a rebuild reads this one.
    moreLessLoop = newLoop();
    if (loop)
        moreLessLoop->length = loop->length;
    resizeEnd = EndTime - StartTime;
    type = 1;
    if (listener)
        percussionLoopNotes = listener->percussionLoopNotes();
    if (loop)
        setGrooveIntensity(static_cast<int>(loop->computeIntensity()));
    setPieceVendor(vendor, false);
}

MidiDrumContainer::~MidiDrumContainer() = default;

// The delete stands where the class is complete; deleting through a type that is only
// forward-declared would not run its destructor reliably.
void DrumBlockDelete::operator()(MidiDrumContainer* block) const
{
    delete block;
}

DrumBlockPtr makeDrumBlock(MidiLoop* playingLoop, MidiLoop* grooveLoop, const DrumBlockSetup& setup)
{
    DrumBlockPtr block(new MidiDrumContainer(setup.listener, playingLoop, grooveLoop, setup.vendor));
    // A negative type keeps the 1 the constructor has set.
    if (setup.type >= 0)
        block->type = setup.type;
    block->setName(setup.name);
    block->FileName = setup.fileName;
    block->setBrowserPathParts(setup.browserPathParts);
    block->setOffset(setup.offset);
    return block;
}

// The range is relative to StartTime, so 0 to getLength() is what the block shows. The result is
// null without a playing loop.
std::unique_ptr<MidiLoop> MidiDrumContainer::visibleSection() const
{
    return copySection(0.0, getLength());
}

// This and the accessors below only convert the block to one of its base classes. The reference is
// the block itself, so it is valid no longer than the block, and changes made through it are
// changes to the block.
const DrumBlockQuery& queryOf(const MidiDrumContainer& block)
{
    return block;
}

DrumBlockAmounts& amountsOf(MidiDrumContainer& block)
{
    return block;
}

DrumBlockMoreLess& moreLessOf(MidiDrumContainer& block)
{
    return block;
}

DrumBlockAmountChange& amountChangeOf(MidiDrumContainer& block)
{
    return block;
}

const DrumBlockAmountChange& amountChangeOf(const MidiDrumContainer& block)
{
    return block;
}

DrumBlockGroove& grooveOf(MidiDrumContainer& block)
{
    return block;
}

DrumBlockPercussion& percussionOf(MidiDrumContainer& block)
{
    return block;
}

const DrumBlockPercussion& percussionOf(const MidiDrumContainer& block)
{
    return block;
}

DrumBlockStructureFill& structureFillOf(MidiDrumContainer& block)
{
    return block;
}

// Builds a second block with loops of its own, so edits to the copy leave the block's events
// alone. The loops take their meter from the groove loop, or 4/4 without one, and get their events
// in assignFrom.
DrumBlockPtr workCopyOf(MidiDrumContainer& block)
{
    const MidiLoop* groove = block.getGrooveLoop();
    auto* playing = new MidiLoop(groove ? groove->numerator : 4, groove ? groove->denominator : 4);
    auto* edited = new MidiLoop(playing->numerator, playing->denominator);
    DrumBlockPtr copy(new MidiDrumContainer(block.getListener(), playing, edited, block.getPieceVendor()));
    // assignFrom appends percussion slots instead of replacing them, so whatever the constructor
    // may have put there has to go first.
    copy->percussionLoops.clear();
    copy->assignFrom(block);
    copy->Name = block.Name;
    copy->type = block.type;
    copy->selected = block.selected;
    copy->dragAmounts = block.dragAmounts;
    copy->notifyGui = false;
    return copy;
}

// The list is cleared first because assignFrom appends: a block with 3 percussion slots taking 3
// from the copy would otherwise end with 6.
void takeFromCopy(MidiDrumContainer& block, MidiDrumContainer& copy)
{
    block.percussionLoops.clear();
    block.assignFrom(copy);
    block.rebuildLoop();
}

bool isOnTrack(const MidiDrumContainer& block, const SongTrack& track)
{
    return track.indexOf(&block) >= 0;
}

// The caller gets the previous loop back in the same pointer, so a second call with it restores
// the former state. The pointer must not be null: emptyMoreLess and assignFrom use the loop
// without a check.
void MidiDrumContainer::swapMoreLessLoop(std::unique_ptr<MidiLoop>& other)
{
    // The rebuild reads the More/Less loop under this lock.
    LockGuard rebuilding(rebuildLock);
    moreLessLoop.swap(other);
}

int MidiDrumContainer::instrumentCount() const
{
    return listener ? listener->instrumentCount() : 0;
}

int MidiDrumContainer::instrumentOfNote(int note) const
{
    return listener ? listener->instrumentOfNote(note) : -1;
}

// Without a listener the count falls back to 3, which then is the number of slots
// ensurePercussionSlots makes.
int MidiDrumContainer::percussionCount() const
{
    return listener ? listener->percussionLoopCount() : 3;
}

const PieceLookup* MidiDrumContainer::getPieceLookup() const
{
    return pieceMapping;
}

// The same vendor again without force only refreshes the display. A new or forced one must be
// stored before the remapping steps run, and it switches every instrument on again, dropping an
// earlier selection. Null drops the mapping but leaves the per-instrument settings as they are.
void MidiDrumContainer::setPieceVendor(PieceVendor* vendor, bool force)
{
    if (!vendor) {
        pieceVendor = nullptr;
        pieceMapping = nullptr;
    } else if (vendor != pieceVendor || force) {
        pieceVendor = vendor;
        pieceMapping = vendor;
        revalidatePowerhand();
        remapInstrumentSettings();
        enabledInstruments.assign(static_cast<size_t>(std::max(instrumentCount(), 0)), true);
        if (listener)
            rebuildLoop();
    }
    refreshGui();
}

void MidiDrumContainer::emptyMoreLess()
{
    moreLessLoop->events.clear();
}

// The lists get one entry per instrument of the listener. Without a listener they stay empty, and
// the getters then return 0.0 for an instrument. The values for the whole block, such as
// blockAmount and blockVelocity, are not touched, and no rebuild happens here.
void MidiDrumContainer::resetInstrumentSettings(bool keepMoreLess)
{
    instIntensity.clear();
    instQuantize.clear();
    instQuantizeType.clear();
    instrumentVelocity.clear();
    if (!keepMoreLess)
        emptyMoreLess();
    MoreLess = 0.5f;
    if (!listener)
        return;
    const int count = instrumentCount();
    for (int i = 0; i < count; ++i) {
        instIntensity.push_back(0.5);
        instQuantize.push_back(0.0);
        instQuantizeType.push_back(0.0);
        instrumentVelocity.push_back(1.0);
    }
}

// The high and low bounds are set only while the high one is negative, so the first value fixes
// them: 55 gives 71 (71.5 cut) and 44. A later 90 changes the intensity and leaves both bounds.
void MidiDrumContainer::setGrooveIntensity(int value)
{
    grooveIntensity = value;
    if (grooveIntensityHigh < 0) {
        grooveIntensityHigh = static_cast<int>(1.3 * value);
        grooveIntensityLow = static_cast<int>(0.8 * value);
    }
}

// Acts only on an empty list, so existing slots are never resized or dropped. New slots are null,
// which means no loop in that slot.
void MidiDrumContainer::ensurePercussionSlots()
{
    if (percussionLoops.empty())
        percussionLoops.resize(static_cast<size_t>(percussionCount()));
}

void MidiDrumContainer::clearAccents()
{
    accents.clear();
}

// The lists are sized by this block's instrument count, not the other's. With 10 instruments here
// and 8 entries there, entries 8 and 9 get intensity 0.0 and velocity 1.0; surplus entries of the
// other block are dropped. The reset also empties this block's More/Less loop.
void MidiDrumContainer::copySettingsFrom(const MidiDrumContainer& other)
{
    resetInstrumentSettings(false);
    lastAmount = other.lastAmount;
    // Entries beyond the other block's lists take the neutral values.
    auto copyList = [](std::vector<double>& to, const std::vector<double>& from, double beyond) {
        for (size_t i = 0; i < to.size(); ++i)
            to[i] = i < from.size() ? from[i] : beyond;
    };
    copyList(instIntensity, other.instIntensity, 0.0);
    copyList(instrumentVelocity, other.instrumentVelocity, 1.0);
    copyList(instQuantize, other.instQuantize, 0.0);
    copyList(instQuantizeType, other.instQuantizeType, 0.0);
    setGrooveIntensity(other.grooveIntensity);
    Flam = other.Flam;
    Swing = other.Swing;
    MoreLess = other.MoreLess;
    Velocity = other.Velocity;
    FileName = other.FileName;
    Name = other.Name;
    browserPathParts = StringList(other.browserPathParts.join('/'), '/');
    favoritePathParts = other.favoritePathParts;
    mute = other.mute;
    type = other.type;
}

// Closes both kinds of copy and runs after loops, settings and range are in place, because it may
// rebuild from them. Transforms are stored before the rebuild so that it sees them; without any,
// the leading instrument is detected instead.
void MidiDrumContainer::finishCopyFrom(const MidiDrumContainer& other)
{
    accents.clear();
    for (const Accent& accent : other.accents)
        addAccent(accent);
    setAccentsOn(other.accentsOn);
    if (other.transforms.empty()) {
        detectLeadingInstrument(true);
    } else {
        transforms = other.transforms;
        rebuildLoop();
    }
}

// Copies contents into the loops this block already holds; a loop missing on either side is
// skipped. The other block must be a different one, since settings are reset before they are read,
// and percussion slots are appended, so callers clear the list first.
void MidiDrumContainer::assignFrom(MidiDrumContainer& other)
{
    if (other.loop && loop) {
        // The playing loop is marked busy while its events are replaced, because the audio thread
        // may be reading it.
        LoopBusyGuard busy(*loop);
        loop->copyFrom(*other.loop);
    }
    if (other.originalLoop && originalLoop)
        originalLoop->copyFrom(*other.originalLoop);
    // Has to precede the More/Less copy: it empties that loop, and the other way round the copied
    // events would be lost.
    copySettingsFrom(other);
    moreLessLoop->copyFrom(*other.moreLessLoop);
    for (const auto& slot : other.percussionLoops) {
        if (slot) {
            auto copy = newLoop();
            copy->copyFrom(*slot);
            percussionLoops.push_back(std::move(copy));
        } else {
            percussionLoops.push_back(nullptr);
        }
    }
    percussionLoopName = other.percussionLoopName;
    RealEndTime = other.RealEndTime;
    // Loop time is the track position less the offset. A block at position 16 with Offset 12 and
    // length 8 gives StartTime 4 and EndTime 12.
    StartTime = other.getStartPosition() - other.Offset;
    EndTime = StartTime + other.getLength();
    Offset = other.Offset;
    resizeEnd = static_cast<float>(other.resizeEnd);
    finishCopyFrom(other);
}

// Keeps only what the other block shows and starts it at loop time 0: StartTime 4 and EndTime 12
// there become 0 and 8 here, with RealEndTime 8 as well. The More/Less loop ends up empty and the
// percussion slots are not copied.
void MidiDrumContainer::copyVisiblePartFrom(MidiDrumContainer& other)
{
    const double from = other.StartTime;
    const double to = other.EndTime;
    const double length = to - from;
    if (other.loop && loop) {
        // The section is cut before the guard is taken, so the loop is busy only while its events
        // are replaced.
        auto part = other.loop->copyRange(from, to);
        LoopBusyGuard busy(*loop);
        loop->copyFrom(*part);
    }
    if (other.originalLoop && originalLoop) {
        auto part = other.originalLoop->copyRange(from, to);
        originalLoop->copyFrom(*part);
    }
    accentsOn = other.accentsOn;
    copySettingsFrom(other);
    Offset = 0.0;
    StartTime = 0.0;
    RealStartTime = 0.0;
    RealEndTime = EndTime = length;
    resizeEnd = length;
    finishCopyFrom(other);
}

// Makes the playing loop the new groove, over the full length up to RealEndTime and not just the
// visible part.
void MidiDrumContainer::bakePlayingLoop()
{
    if (loop && originalLoop) {
        auto baked = loop->copyRange(0.0, RealEndTime);
        originalLoop->copyFrom(*baked);
        RealEndTime = originalLoop->length;
    }
    // The settings are already worked into the baked notes; kept, they would be applied again at
    // the next rebuild.
    resetInstrumentSettings(false);
}

void MidiDrumContainer::setGrooveLoop(MidiLoop* newLoop)
{
    setOriginalLoop(newLoop);
    RealEndTime = newLoop ? newLoop->length : 0.0;
    resetInstrumentSettings(false);
}

void MidiDrumContainer::takePlayingLoop(MidiLoop* newLoop, const StringList& browserPathParts,
                                        const std::string& fileName, const std::string& name)
{
    setMidiLoop(newLoop);
    setBrowserPathParts(browserPathParts);
    FileName = fileName;
    setName(name);
}

void MidiDrumContainer::setEndTime(double position)
{
    // Qualified because the plain name resizeEnd is a field in this class and hides the base
    // method.
    if (!LoopContainer::resizeEnd(position))
        return;
    // The field follows only while the new end lies within RealEndTime: with RealEndTime 16 an end
    // of 12 is stored, an end of 20 is not. A negative value stays as it is.
    if (RealEndTime >= EndTime && resizeEnd >= 0.0)
        resizeEnd = static_cast<float>(EndTime);
}

void MidiDrumContainer::showLength(double beats)
{
    EndTime = StartTime + beats;
    resizeEnd = static_cast<float>(getLength());
}

void MidiDrumContainer::replaceGroove(MidiLoop* playingLoop, MidiLoop* grooveLoop, const StringList& browserPathParts,
                                      const std::string& fileName, const std::string& name, int partType)
{
    // Both positions are read before the loops change, because taking a new playing loop resets
    // the visible part to that loop's length.
    const double end = getEndPosition();
    const double start = getStartPosition();
    takePlayingLoop(playingLoop, browserPathParts, fileName, name);
    type = partType;
    // With StartTime 0 the offset alone carries the position, so the block stays where it was on
    // the track.
    Offset = start;
    StartTime = 0.0;
    setGrooveLoop(grooveLoop);
    // Comes after setGrooveLoop, which sets the RealEndTime that setEndTime compares with.
    setEndTime(end);
    detectLeadingInstrument(false);
    rebuildUnbound();
}

void MidiDrumContainer::rebuildUnbound()
{
    rebuildLoop();
    clearGuiBox();
    // The cursor is an index into the event list, and after a rebuild the old index may point to a
    // different event.
    rewind();
}

// --- per-instrument settings -------------------------------------------------------------

double MidiDrumContainer::getIntensity(int index) const
{
    // A negative index stands for the whole block. An index past the list reads as 0.0 here and is
    // ignored by the setters.
    if (index < 0)
        return blockAmount;
    return static_cast<size_t>(index) < instIntensity.size() ? instIntensity[static_cast<size_t>(index)] : 0.0;
}

void MidiDrumContainer::setIntensity(double value, int index)
{
    // A negative amount also drops the percussion loop's name, whichever index it is for; the
    // value is stored all the same.
    if (value < 0.0)
        percussionLoopName.clear();
    if (index < 0)
        blockAmount = static_cast<float>(value);
    else if (static_cast<size_t>(index) < instIntensity.size())
        instIntensity[static_cast<size_t>(index)] = value;
}

void MidiDrumContainer::setIntensityTarget(double value, int index)
{
    if (index >= 0 && static_cast<size_t>(index) < instIntensity.size()) {
        amountOffset = value;
        amountOffsetInstrument = index;
    }
}

void MidiDrumContainer::moveAmountTarget(int index)
{
    if (amountOffsetInstrument == index || amountOffset == 0.0)
        return;
    const int other = amountOffsetInstrument;
    setIntensity(getIntensity(other) - amountOffset, other);
    // Made now: the whole block (-1) takes no pending change of its own, so
    // the offset is cleared here rather than by the new target.
    amountOffset = 0.0;
    setIntensityTarget(0.0, index);
}

double MidiDrumContainer::getInstrumentVelocity(int index) const
{
    if (index < 0)
        return blockVelocity;
    return static_cast<size_t>(index) < instrumentVelocity.size() ? instrumentVelocity[static_cast<size_t>(index)]
                                                                  : 0.0;
}

void MidiDrumContainer::setInstrumentVelocity(double value, int index)
{
    if (index < 0)
        blockVelocity = static_cast<float>(value);
    else if (static_cast<size_t>(index) < instrumentVelocity.size())
        instrumentVelocity[static_cast<size_t>(index)] = value;
}

// Sets all factors first and rebuilds once, instead of once per instrument.
void MidiDrumContainer::setVelocityFactor(double factor, const std::vector<int>& instruments)
{
    for (const int instrument : instruments)
        setInstrumentVelocity(factor, instrument);
    rebuildLoop();
}

void MidiDrumContainer::setInstQuantize(double value, int index)
{
    // Anything below 0.01, negative values included, is stored as exactly 0.0.
    if (value < 0.01)
        value = 0.0;
    if (index < 0)
        blockQuantize = static_cast<float>(value);
    else if (static_cast<size_t>(index) < instQuantize.size())
        instQuantize[static_cast<size_t>(index)] = value;
}

double MidiDrumContainer::getInstQuantize(int index) const
{
    if (index < 0)
        return 0.5;
    return static_cast<size_t>(index) < instQuantize.size() ? instQuantize[static_cast<size_t>(index)] : 0.0;
}

int MidiDrumContainer::getInstQuantizeType(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= instQuantizeType.size())
        return 0;
    return static_cast<int>(instQuantizeType[static_cast<size_t>(index)]);
}

void MidiDrumContainer::setInstQuantizeType(int code, int index)
{
    // There is no separate value for the whole block here: a negative index overwrites the entry
    // of every instrument.
    if (index < 0)
        std::fill(instQuantizeType.begin(), instQuantizeType.end(), static_cast<double>(code));
    else if (static_cast<size_t>(index) < instQuantizeType.size())
        instQuantizeType[static_cast<size_t>(index)] = code;
}

void MidiDrumContainer::enableAllInstruments()
{
    enabledInstruments.assign(static_cast<size_t>(std::max(instrumentCount(), 0)), true);
}

// An empty list means all instruments, not none. Indices outside the kit are skipped, so a list
// holding only such indices switches everything off.
void MidiDrumContainer::setEnabledInstruments(const std::vector<int>& list)
{
    if (list.empty()) {
        enableAllInstruments();
        return;
    }
    enabledInstruments.assign(static_cast<size_t>(std::max(instrumentCount(), 0)), false);
    for (const int i : list) {
        if (i >= 0 && static_cast<size_t>(i) < enabledInstruments.size())
            enabledInstruments[static_cast<size_t>(i)] = true;
    }
}

// Returns 0 when all instruments are on, meaning no selection: of 10 instruments, 3 on gives 3 and
// 10 on gives 0. None on gives 0 too, so the result cannot tell these two cases apart.
int MidiDrumContainer::enabledInstrumentCount() const
{
    const auto on = std::count(enabledInstruments.begin(), enabledInstruments.end(), true);
    return on == static_cast<long>(enabledInstruments.size()) ? 0 : static_cast<int>(on);
}

bool MidiDrumContainer::isInstrumentEnabled(int index) const
{
    // An instrument the list does not reach yet (the kit grew) plays.
    return index >= 0 && (static_cast<size_t>(index) >= enabledInstruments.size() ||
                          enabledInstruments[static_cast<size_t>(index)]);
}

int MidiDrumContainer::countPlayingPieces() const
{
    if (!pieceMapping || !loop)
        return 0;
    int count = 0;
    for (size_t i = 0; i < pieceMapping->pieceCount(); ++i) {
        if (pieceMapping->getPiece(static_cast<int64_t>(i))->occursIn(*loop, StartTime, EndTime, false))
            ++count;
    }
    return count;
}

// Counts the groove's note-ons in [StartTime, EndTime) that belong to the instrument. Returns -1
// when there are none, or without a listener or groove loop.
int MidiDrumContainer::mostFrequentNote(int instrument) const
{
    if (!listener || !originalLoop)
        return -1;
    int counts[128] = {};
    int order[128];
    int seen = 0;
    for (const MidiMessage& e : originalLoop->events) {
        if (!e.isNoteOn() || e.time < StartTime || e.time >= EndTime)
            continue;
        if (listener->instrumentOfNote(e.data1) != instrument)
            continue;
        // A note enters the order list only at its first hit, so 128 places are enough.
        if (counts[e.data1 & 0x7F]++ == 0)
            order[seen++] = e.data1 & 0x7F;
    }
    int best = -1;
    int bestCount = 0;
    for (int i = 0; i < seen; ++i) {
        // The strict comparison gives a tie to the note heard first: hits 36, 38, 38, 36 count 2
        // each and yield 36.
        if (counts[order[i]] > bestCount) {
            bestCount = counts[order[i]];
            best = order[i];
        }
    }
    return best;
}

// Takes the whole groove loop, not just the visible part. The division cuts the fraction, so
// velocities 100 and 101 give 100; without hits the result is 0.
int MidiDrumContainer::averageVelocityOfPiece(int piece) const
{
    const PieceParser* parser = pieceMapping ? pieceMapping->getPiece(piece) : nullptr;
    if (!parser || !originalLoop)
        return 0;
    long sum = 0;
    int count = 0;
    for (const MidiMessage& e : originalLoop->events) {
        if (e.isNoteOn() && parser->containsNote(e.data1, false)) {
            sum += e.data2;
            ++count;
        }
    }
    return count > 0 ? static_cast<int>(sum / count) : 0;
}

// Changes the groove loop's events in place, over its whole length, and does not rebuild the
// playing loop. The sum is cut to 8 bits, so a velocity of 20 with a delta of -30 would turn into
// 246.
void MidiDrumContainer::offsetVelocityOfPiece(int piece, int delta)
{
    const PieceParser* parser = pieceMapping ? pieceMapping->getPiece(piece) : nullptr;
    if (!parser || !originalLoop)
        return;
    // Not clamped: the caller keeps the delta within what the hits allow.
    for (MidiMessage& e : originalLoop->events) {
        if (e.isNoteOn() && parser->containsNote(e.data1, false))
            e.data2 = static_cast<uint8_t>(e.data2 + delta);
    }
}
