// Groove block rebuilt from an unedited original.
#include "midi/NonRealTimeMidiContainer.h"

#include <charconv>
#include <thread>

#include "midi/ChunkText.h"
#include "foundation/Log.h"
#include "midi/MidiFile.h"
#include "midi/SongLimits.h"
#include "midi/MidiLoop.h"
#include "foundation/ReaderContext.h"
#include "foundation/StringUtil.h"
#include "foundation/TextStream.h"

namespace {

int channelOf(int value)
{
    return ((value % 16) + 16) % 16;
}

void waitForNoReaders(std::atomic<int32_t>& readers)
{
    int expected = 0;
    while (!readers.compare_exchange_weak(expected, 1, std::memory_order_acquire)) {
        expected = 0;
        std::this_thread::yield();
    }
}

}  // namespace

NonRealTimeMidiContainer::RebuildGuard::RebuildGuard(NonRealTimeMidiContainer& container)
    : container_(container)
{
    container_.lock.enter();
    waitForNoReaders(container_.readers);
    if (container_.loop)
        container_.loop->acquireBusy();
}

NonRealTimeMidiContainer::RebuildGuard::~RebuildGuard()
{
    if (container_.loop)
        container_.loop->releaseBusy();
    container_.readers.fetch_sub(1, std::memory_order_release);
    container_.lock.leave();
}

NonRealTimeMidiContainer::NonRealTimeMidiContainer(MidiLoop* playingLoop, MidiLoop* original,
                                                   MidiFileSource* source, LoopPostProcessor* processor)
    : MidiContainer(playingLoop), originalLoop(original), fileSource(source), postProcessor(processor)
{
    if (originalLoop)
        originalLoop->addHolder();
}

NonRealTimeMidiContainer::~NonRealTimeMidiContainer()
{
    MidiLoopBase::releaseHolder(originalLoop);
}

void NonRealTimeMidiContainer::setOriginalLoop(MidiLoop* newLoop)
{
    if (newLoop)
        newLoop->addHolder();
    MidiLoopBase::releaseHolder(originalLoop);
    originalLoop = newLoop;
}

void NonRealTimeMidiContainer::rebuild()
{
    RebuildGuard edit(*this);
    if (loop) {
        if (originalLoop)
            loop->copyFrom(*originalLoop);
        loop->applySwing(-1.0, Swing, 0, 127, -1);
        if (postProcessor)
            postProcessor->process(*loop);
    }
    rewind();
}

void NonRealTimeMidiContainer::setFlam(float amount, float value, bool doRebuild)
{
    if (amount == Flam)
        return;
    Flam = amount;
    flamValue = value;
    if (doRebuild)
        rebuild();
}

void NonRealTimeMidiContainer::setSwing(float amount, bool doRebuild)
{
    if (amount == Swing)
        return;
    Swing = amount;
    if (doRebuild)
        rebuild();
}

void NonRealTimeMidiContainer::setMoreLess(float amount, bool doRebuild)
{
    if (amount == MoreLess)
        return;
    MoreLess = amount;
    if (doRebuild)
        rebuild();
}

void NonRealTimeMidiContainer::commitEdits()
{
    lock.enter();
    waitForNoReaders(readers);
    if (originalLoop)
        originalLoop->acquireBusy();
    if (originalLoop && loop)
        originalLoop->copyFrom(*loop);
    MoreLess = 0.5f;
    Flam = 0.0f;
    if (originalLoop)
        originalLoop->releaseBusy();
    readers.fetch_sub(1, std::memory_order_release);
    lock.leave();
}

void NonRealTimeMidiContainer::copyEditsFrom(NonRealTimeMidiContainer& other)
{
    if (originalLoop && other.originalLoop)
        originalLoop->copyFrom(*other.originalLoop);
    Flam = other.Flam;
    Swing = other.Swing;
    Velocity = other.Velocity;
    MoreLess = other.MoreLess;
    FileName = other.FileName;
    setName(other.Name);
    EndTime = StartTime + other.getLength();
    rebuild();
}

void NonRealTimeMidiContainer::replaceControllerLane(NonRealTimeMidiContainer& other, int controller)
{
    // A copy first: the other block may be this one.
    std::vector<MidiMessage> lane;
    if (other.loop) {
        for (const MidiMessage& e : other.loop->events) {
            if (e.isController() && e.data1 == controller)
                lane.push_back(e);
        }
    }
    lock.enter();
    waitForNoReaders(readers);
    if (loop) {
        const double span = loop->length;
        loop->removeControllerRange(0.0, span, controller, false);
        if (originalLoop)
            originalLoop->removeControllerRange(0.0, span, controller, false);
        for (const MidiMessage& e : lane) {
            loop->events.push_back(e);
            if (e.time > loop->length)
                loop->length = e.time;
            if (originalLoop)
                originalLoop->events.push_back(e);
        }
        loop->sortEvents();
        if (originalLoop)
            originalLoop->sortEvents();
    }
    rewind();
    readers.fetch_sub(1, std::memory_order_release);
    lock.leave();
}

NonRealTimeMidiContainer* NonRealTimeMidiContainer::clone()
{
    // The copy owns copies of both loops: a later rebuild of either block
    // leaves the other's loops alone.
    MidiLoop* playing = nullptr;
    if (loop) {
        playing = new MidiLoop(loop->numerator, loop->denominator, loop->midiClocksPerClick,
                               loop->thirtySecondsPerQuarter);
        playing->copyFrom(*loop);
    }
    MidiLoop* original = nullptr;
    if (originalLoop) {
        original = new MidiLoop(originalLoop->numerator, originalLoop->denominator,
                                originalLoop->midiClocksPerClick, originalLoop->thirtySecondsPerQuarter);
        original->copyFrom(*originalLoop);
    }
    auto* copy = new NonRealTimeMidiContainer(playing, original, fileSource, nullptr);
    copy->RealEndTime = RealEndTime;
    copy->EndTime = EndTime;
    copy->StartTime = StartTime;
    copy->Name = Name;
    copy->FileName = FileName;
    copy->Offset = Offset;
    copy->browserPathParts = browserPathParts;
    copy->Transpose = Transpose;
    copy->Velocity = Velocity;
    copy->inputWrapper[0] = inputWrapper[0];
    copy->inputWrapper[1] = inputWrapper[1];
    copy->Stretch = Stretch;
    copy->row = row;
    copy->Id = Id;
    // Swing before the flam step, so its rebuild swings like the source.
    copy->Swing = Swing;
    copy->MoreLess = MoreLess;
    if (Flam != 0.0f)
        copy->setFlam(Flam, 0.0f, true);
    copy->onCloned();
    return copy;
}

void NonRealTimeMidiContainer::writeLoopText(TextStream& out)
{
    out << "MidiLoop \"" << escapeQuotes(Name) << "\" {";
    out.newline();
    if (!FileName.empty()) {
        out << "FileName \"" << escapeQuotes(FileName) << '"';
        out.newline();
    } else if (originalLoop) {
        for (const MidiMessage& e : originalLoop->events) {
            const int channel = e.channel();
            switch (e.kind()) {
            case 0x80:
            case 0x90:
                out << "Note " << int{e.data1} << ' ' << channel << ' ' << (e.isNoteOn() ? int{e.data2} : 0)
                    << ' ';
                break;
            case 0xA0:
                out << "Aftertouch " << int{e.data1} << ' ' << channel << ' ' << int{e.data2} << ' ';
                break;
            case 0xB0:
                out << "Control " << int{e.data1} << ' ' << int{e.data2} << ' ';
                break;
            case 0xD0:
                out << "Pressure " << channel << ' ' << int{e.data1} << ' ';
                break;
            case 0xE0:
                out << "PitchBend " << channel << ' ' << int{e.data1} << ' ' << int{e.data2} << ' ';
                break;
            default:
                continue;   // program changes, system and meta events are not kept
            }
            out.writeExact(e.time);
            // The channel of a controller follows its time, so older readers
            // that know three values still read the line.
            if (e.kind() == 0xB0)
                out << ' ' << channel;
            out.newline();
        }
    }
    out << "Velocity " << Velocity;
    out.newline();
    chunktext::writeFloat(out, "Swing", Swing);
    chunktext::writeFloat(out, "Flam", Flam);
    chunktext::writeFloat(out, "MoreLess", MoreLess);
    chunktext::writeDouble(out, "Length", getEndPosition() - getStartPosition());
    out << "Id " << Id;
    out.newline();
    out << "}";
    out.newline();
}

int NonRealTimeMidiContainer::handleEntry(ReaderContext& ctx)
{
    const std::string key = ctx.keyword();
    if (key == "FileName") {
        const std::string value = ctx.nextText();
        if (fileSource && originalLoop) {
            MidiFile file;
            if (fileSource->readMidiFile(0, value, file)) {
                if (std::unique_ptr<MidiLoop> read = file.toMidiLoop(false))
                    originalLoop->copyFrom(*read);
            }
        }
        FileName = value;
    } else if (key == "Note") {
        const int note = ctx.nextInt();
        const int channel = channelOf(ctx.nextInt());
        const int velocity = ctx.nextInt();
        const double time = songlimits::beatsWithinSong(ctx.nextFloat(), "an event's time");
        if (originalLoop)
            originalLoop->insertEvent(time, (velocity >= 1 ? 0x90 : 0x80) | channel, note,
                                      velocity >= 1 ? velocity : 0);
    } else if (key == "Control") {
        const int controller = ctx.nextInt();
        const int value = ctx.nextInt();
        const double time = songlimits::beatsWithinSong(ctx.nextFloat(), "an event's time");
        const int channel = channelOf(ctx.nextInt());   // absent in older texts: 0
        if (originalLoop)
            originalLoop->insertEvent(time, 0xB0 | channel, controller, value);
    } else if (key == "Aftertouch") {
        const int note = ctx.nextInt();
        const int channel = channelOf(ctx.nextInt());
        const int value = ctx.nextInt();
        const double time = songlimits::beatsWithinSong(ctx.nextFloat(), "an event's time");
        if (originalLoop)
            originalLoop->insertEvent(time, 0xA0 | channel, note, value);
    } else if (key == "Pressure") {
        const int channel = channelOf(ctx.nextInt());
        const int value = ctx.nextInt();
        const double time = songlimits::beatsWithinSong(ctx.nextFloat(), "an event's time");
        if (originalLoop)
            originalLoop->insertEvent(time, 0xD0 | channel, value, 0);
    } else if (key == "PitchBend") {
        const int channel = channelOf(ctx.nextInt());
        const int low = ctx.nextInt();
        const int high = ctx.nextInt();
        const double time = songlimits::beatsWithinSong(ctx.nextFloat(), "an event's time");
        if (originalLoop)
            originalLoop->insertEvent(time, 0xE0 | channel, low, high);
    } else if (key == "Velocity") {
        Velocity = ctx.nextIntWithin(-127, 127);
    } else if (key == "Swing" || key == "Flam" || key == "MoreLess") {
        // Amounts: swing and flam either way, more/less from 0 to 1 (0.5 neutral).
        const float value = key == "MoreLess" ? ctx.nextFloatWithin(0.0f, 1.0f, 0.5f)
                                              : ctx.nextFloatWithin(-1.0f, 1.0f, 0.0f);
        float& field = key == "Swing" ? Swing : key == "Flam" ? Flam : MoreLess;
        if (value != field)
            field = value;
    } else if (key == "Length") {
        // Stored at float precision, as the files of the earlier version hold it.
        const double length = double(static_cast<float>(ctx.nextDoubleWithin(0.0, songlimits::kMaxSongBeats, 0.0)));
        if (loop)
            loop->length = length;
        if (originalLoop)
            originalLoop->length = length;
        resizeEnd(getStartPosition() + length);
    } else if (key == "Id") {
        const std::string& text = ctx.nextText();
        uint32_t value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        Id = value;
    } else {
        return MidiContainer::handleEntry(ctx);
    }
    return 1;
}
