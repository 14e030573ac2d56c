// Playable song track: row operations that touch playback, note edits of the
// current block, loop replacement, the track loop for export, chunk text.
#include "midi/SongMidiTrack.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "midi/ChunkText.h"
#include "foundation/Log.h"
#include "midi/MidiContainer.h"
#include "midi/MidiLoop.h"
#include "midi/MidiLoopL.h"
#include "foundation/ReaderContext.h"
#include "midi/SongLimits.h"
#include "foundation/TextStream.h"

namespace {

MidiLoop* newHeldLoop()
{
    auto* loop = new MidiLoop(4, 4);
    loop->addHolder();
    return loop;
}

// A hit whose note-off never comes (grooves that carry note-ons only) ends
// where the next hit of its note starts, so that a written song holds one
// sounding note per key at a time instead of every such hit held together to
// the block's end. The events are in time order and stay so.
void closeNotesAtNextHit(MidiLoop& loop)
{
    // A note-off at the time of the next hit ends the earlier note, whatever
    // order the two came in.
    std::stable_sort(loop.events.begin(), loop.events.end(), [](const MidiMessage& a, const MidiMessage& b) {
        if (a.time != b.time)
            return a.time < b.time;
        return a.isNoteOff() && !b.isNoteOff();
    });
    std::array<int, 128> sounding {};
    std::vector<MidiMessage> out;
    out.reserve(loop.events.size());
    for (const MidiMessage& e : loop.events) {
        int& count = sounding[e.data1 & 0x7F];
        if (e.isNoteOn()) {
            for (; count > 0; --count)
                out.push_back(MidiMessage {e.time, e.data1, static_cast<uint8_t>(0x80 | (e.status & 0x0F)), 0});
            ++count;
        } else if (e.isNoteOff()) {
            if (count <= 0)
                continue;   // its note was closed at a later hit already
            --count;
        }
        out.push_back(e);
    }
    loop.events = std::move(out);
}

}  // namespace

SongMidiTrack::SongMidiTrack(SequencerPlug* plug_)
    : SongTrack(plug_), spareBlock(std::make_unique<MidiContainer>(new MidiLoop(4, 4))),
      takeLoopA(newHeldLoop()), takeLoopB(newHeldLoop()),
      takeBlockA(std::make_unique<MidiContainer>(takeLoopA)), takeBlockB(std::make_unique<MidiContainer>(takeLoopB))
{
    takeBlockA->rewind();
    takeBlockB->rewind();
}

SongMidiTrack::~SongMidiTrack()
{
    takeBlockA.reset();
    takeBlockB.reset();
    delete previewBlock.load(std::memory_order_acquire);
    MidiLoopBase::releaseHolder(takeLoopA);
    MidiLoopBase::releaseHolder(takeLoopB);
}

bool SongMidiTrack::soundsAtLastPosition(const MidiContainer& block) const
{
    const double last = getLastPlayedPosition();
    return last >= 0.0 && block.getStartPosition() < last + blockLength && last <= block.getEndPosition();
}

void SongMidiTrack::refreshContainers()
{
    SongTrack::refreshContainers();
    if (MidiContainer* preview = getPreviewContainer())
        preview->rewind();
    nextBlockCursor = 0;
}

bool SongMidiTrack::addContainer(MidiContainer* block, int mode)
{
    if (!block)
        return false;
    if (isPlaying() && block->getStartPosition() <= getLastPlayedPosition())
        changed.store(1, std::memory_order_relaxed);
    const bool added = insertContainer(block, mode);
    nextBlockCursor = 0;
    return added;
}

void SongMidiTrack::addLoopAt(MidiLoop* loop, double position)
{
    auto* block = new MidiContainer(loop);
    block->setOffset(position);
    addContainer(block, 0);
}

void SongMidiTrack::removeContainer(int index)
{
    if (index < 0 || index >= containerCount())
        return;
    EditLevel edit(*this);
    if (isPlaying() && soundsAtLastPosition(*containers[static_cast<size_t>(index)]))
        changed.store(1, std::memory_order_relaxed);
    deleteAt(index);
    updateTrackEnd();
    refreshContainers();
}

void SongMidiTrack::moveContainer(int index, double position, int mode)
{
    if (index < 0 || index >= containerCount())
        return;
    if (isPlaying() && soundsAtLastPosition(*containers[static_cast<size_t>(index)]))
        changed.store(1, std::memory_order_relaxed);
    SongTrack::moveContainer(index, position, mode);
}

void SongMidiTrack::setContainerEnd(int index, float position)
{
    MidiContainer* block = containerAt(index);
    if (!block || !block->getLoop())
        return;
    EditLevel edit(*this);
    MidiLoop& loop = *block->getLoop();
    const double bar = loop.barLength();
    double length = position - block->getStartPosition();
    length = bar > 0.0 ? std::max(1.0, std::ceil(length / bar - 1e-9)) * bar : length;
    loop.length = length;
    loop.lengthFinal = 1;
    block->resizeEnd(block->getStartPosition() + length);
    block->rewind();
    updateTrackEnd();
}

void SongMidiTrack::setPlaying(bool on)
{
    if (on) {
        // A start takes back a stop the audio thread has not played out yet.
        rewindPending.exchange(0, std::memory_order_acq_rel);
        lastPlayedPosition.store(-1.0, std::memory_order_relaxed);
        playing.store(1, std::memory_order_relaxed);
    } else if (isPlaying()) {
        // The audio thread plays out the stop: controller 123, then playing clears.
        relocated.store(0, std::memory_order_relaxed);
        rewindPending.store(1, std::memory_order_release);
    }
    stopPosition.store(-1.0, std::memory_order_relaxed);
}

void SongMidiTrack::renameLoop(int index, const std::string& newName)
{
    const MidiContainer* indexed = containerAt(index);
    if (!indexed)
        return;
    const MidiLoop* shared = indexed->getLoop();
    for (MidiContainer* block : containers) {
        if (block->getLoop() == shared)
            block->setName(newName);
    }
    if (view)
        view->renameRects();
}

void SongMidiTrack::clear()
{
    if (isPlaying())
        changed.store(1, std::memory_order_relaxed);
    SongTrack::clear();
    nextBlockCursor = 0;
}

void SongMidiTrack::setControllerRecorded(bool flag)
{
    controllerRecorded = flag ? 1 : 0;
    for (MidiContainer* block : containers)
        block->controllerRecorded = flag;
}

void SongMidiTrack::setLoopVelocity(int index, int value)
{
    const MidiContainer* indexed = containerAt(index);
    if (!indexed)
        return;
    const MidiLoop* shared = indexed->getLoop();
    for (MidiContainer* block : containers) {
        if (block->getLoop() == shared)
            block->Velocity = value;
    }
}

int SongMidiTrack::getContainerVelocity(int index) const
{
    const MidiContainer* block = containerAt(index);
    return block ? block->Velocity : 0;
}

double SongMidiTrack::roundLoopLengthToBars(MidiLoop& loop)
{
    const double bar = loop.barLength();
    const double rounded = loop.getRoundedLength();
    loop.lengthFinal = 1;
    const double bars = bar > 0.0 ? std::max(1.0, std::ceil(rounded / bar - 1e-9)) : 1.0;
    loop.length = bars * bar;
    return loop.length;
}

void SongMidiTrack::replaceLoop(MidiLoop* loop, int index, const std::string& fileName, int velocity)
{
    const MidiContainer* indexed = containerAt(index);
    if (!indexed || !loop) {
        if (loop && loop->refCount.load() == 0)
            delete loop;
        return;
    }
    EditLevel edit(*this);
    loop->addHolder();   // kept while the blocks are replaced
    const double length = roundLoopLengthToBars(*loop);
    const MidiLoop* shared = indexed->getLoop();
    for (int i = 0; i < containerCount(); ++i) {
        MidiContainer* old = containers[static_cast<size_t>(i)];
        if (old->getLoop() != shared)
            continue;
        auto* block = new MidiContainer(loop);
        block->setOffset(old->getStartPosition());
        block->resizeEnd(old->getStartPosition() + length);
        block->FileName = fileName;
        block->Velocity = velocity;
        block->row = old->row;
        replaceContainer(block, i);
    }
    MidiLoopBase::releaseHolder(loop);
}

double SongMidiTrack::firstBarOffset(bool selectedOnly) const
{
    for (const MidiContainer* block : containers) {
        if (selectedOnly && !block->isSelected())
            continue;
        const double bar = barLength();
        const double start = block->getStartPosition();
        return start - std::floor(start / bar) * bar;
    }
    return 0.0;
}

std::unique_ptr<MidiLoopL> SongMidiTrack::buildTrackLoop(int index, bool selectedOnly) const
{
    auto result = std::make_unique<MidiLoopL>(4, 4);
    if (index >= 0) {
        const MidiContainer* block = containerAt(index);
        if (block && block->getLoop()) {
            const MidiLoop& loop = *block->getLoop();
            result->mergeFrom(*loop.copyRange(0.0, loop.length > 0.0 ? loop.length : loop.getRoundedLength()));
            result->length = loop.length;
        }
    } else {
        double base = 0.0;
        bool first = true;
        for (MidiContainer* block : containers) {
            if ((selectedOnly && !block->isSelected()) || block->mute || !block->getLoop())
                continue;
            if (first && selectedOnly)
                base = block->getStartPosition();
            first = false;
            // The visible part as it plays: transposed and velocity-offset.
            std::unique_ptr<MidiLoop> part = block->copySection(0.0, block->getLength());
            part->shiftTime(block->getStartPosition() - base);
            closeNotesAtNextHit(*part);
            part->balanceNoteOffs();
            result->length = std::max(result->length, part->length);
            result->mergeFrom(*part);
        }
    }
    for (auto* node = result->head(); node; node = node->next) {
        if (node->value.status != 0xFF && node->value.status < 0xF0)
            node->value.status &= 0xF0;
    }
    return result;
}

void SongMidiTrack::addNote(int note, int velocity, double position, double length, int channel)
{
    MidiContainer* block = currentBlock;
    if (!block || !block->getLoop())
        return;
    block->FileName.clear();
    MidiLoop& loop = *block->getLoop();
    {
        LoopBusyGuard busy(loop);
        LockGuard locked(block->lock);
        const double lengthBefore = loop.length;
        block->insertEventAt(position, 0x90 | (channel & 0x0F), note, velocity);
        block->insertEventAt(position + length, 0x80 | (channel & 0x0F), note, 0);
        const double offTime = position + length - block->Offset;
        const double bar = loop.barLength();
        if (!(lengthBefore > offTime) || loop.getRoundedLength() < bar) {
            loop.length = bar * (std::trunc(loop.getRoundedLength() / bar) + 1.0);
            block->resizeEnd(block->Offset + loop.length);
        }
        block->rewind();
    }
    updateTrackEnd();
}

void SongMidiTrack::eraseNote(int note, double position, double length, int channel)
{
    MidiContainer* block = currentBlock;
    if (!block || !block->getLoop())
        return;
    MidiLoop& loop = *block->getLoop();
    {
        LoopBusyGuard busy(loop);
        LockGuard locked(block->lock);
        const double lengthBefore = loop.length;
        const double from = position - block->Offset;
        loop.removeNote(from, from + length, note, channel & 0x0F);
        if (loop.length != lengthBefore) {
            const double bar = loop.barLength();
            const double rounded = loop.getRoundedLength();
            loop.length = rounded > 0.0 ? std::ceil(rounded / bar - 1e-9) * bar : 0.0;
            block->resizeEnd(block->Offset + loop.length);
        }
        block->rewind();
    }
}

// --- chunk text -----------------------------------------------------------------------------

void SongMidiTrack::writeChunk(TextStream& out, int index, int mode)
{
    if (index == -1) {
        out << "ClearTrackFirst";
        out.newline();
        if (mode == -1 || mode == 1 || mode == 4) {
            out << "TimeSig " << numerator << ' ' << denominator;
            out.newline();
        }
        if (mode == -1 || mode == 1) {
            out << "GridRes " << gridResolution;
            out.newline();
            out << "LoopArea " << getLoopStart() << ' ' << getLoopEnd();
            out.newline();
            out << "LoopActive " << (isLoopActive() ? 1 : 0);
            out.newline();
            out << "StartNumber " << startNumber;
            out.newline();
        }
        mode = -1;
    }
    int written = 0;
    for (int i = 0; i < containerCount(); ++i) {
        if (index >= 0 && i != index)
            continue;
        MidiContainer* block = containers[static_cast<size_t>(i)];
        if (writeSelectedOnly && !block->isSelected())
            continue;
        out << "MidiLoop " << (writeSelectedOnly ? written : i) << " {";
        out.newline();
        writeBlockText(out, *block, mode);
        out << "}";
        out.newline();
        ++written;
    }
    if (index >= containerCount()) {
        out << "MidiLoop " << index << " LoopEmpty";
        out.newline();
    }
}

void SongMidiTrack::writeBlockText(TextStream& out, MidiContainer& block, int mode)
{
    block.writeEventsText(out, mode);
    // Kept beside the events so a saved song (and an undone block) plays as
    // before.
    chunktext::writeInt(out, "Transpose", block.Transpose);
    chunktext::writeInt(out, "Velocity", block.Velocity);
}

int SongMidiTrack::handleEntry(ReaderContext& ctx)
{
    const std::string key = ctx.keyword();
    if (key == "ClearTrackFirst") {
        if (view)
            view->clearRects();
        clear();
        refreshContainers();
    } else if (key == "TimeSig") {
        const int n = ctx.nextInt();
        const int d = ctx.nextInt();
        if (n > 0 && d > 0 && n <= songlimits::kMaxMeterValue && d <= songlimits::kMaxMeterValue) {
            numerator = n;
            denominator = d;
        } else {
            logError("Song track: time signature %d/%d ignored\n", n, d);
        }
    } else if (key == "LoopArea") {
        const auto start = static_cast<float>(songlimits::beatsWithinSong(ctx.nextFloat(), "the loop area's start"));
        const auto end = static_cast<float>(songlimits::beatsWithinSong(ctx.nextFloat(), "the loop area's end"));
        setLoopArea(start, end);
    } else if (key == "LoopActive") {
        setLoopActive(ctx.nextInt() != 0);
    } else if (key == "StartNumber") {
        startNumber = ctx.nextInt() != 0 ? 1 : 0;
    } else if (key == "PlayHeadPos") {
        setPlayHeadPosition(songlimits::beatsWithinSong(ctx.nextFloat(), "the play head"));
    } else if (key == "MidiLoop") {
        const int index = ctx.nextInt();
        if (index < 0 || index >= kMaxBlocks) {
            logError("Song track: block number %d refused\n", index);
            if (ctx.opensBlock())
                ctx.skipBlock();
            return 1;
        }
        while (containerCount() <= index) {
            auto* block = new MidiContainer(new MidiLoop(4, 4));
            containers.push_back(block);
            tellViewAdded(block, containerCount() - 1);
        }
        if (ctx.opensBlock())
            containers[static_cast<size_t>(index)]->readBlock(ctx);
        updateTrackEnd();
        refreshContainers();
    } else if (ctx.opensBlock()) {
        ctx.skipBlock();
    }
    return 1;
}
