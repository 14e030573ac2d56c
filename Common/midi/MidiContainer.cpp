// Groove block with its loop: playback, edits, copies and chunk text.
#include "midi/MidiContainer.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "midi/BlockEvent.h"
#include "midi/ChunkText.h"
#include "midi/MidiMessage.h"
#include "midi/LoopGUIBox.h"
#include "foundation/Log.h"
#include "midi/LoopFile.h"
#include "foundation/Parse.h"
#include "kit/PieceParser.h"
#include "foundation/ReaderContext.h"
#include "midi/SequencerPlug.h"
#include "midi/SongLimits.h"
#include "midi/MidiLoop.h"
#include "foundation/StringUtil.h"
#include "foundation/TextStream.h"
#include "foundation/TryLockOrSkip.h"

namespace {

// Blocks in which a song part played nothing because a control thread held
// its lock (an edit of the part).
SkippedBlocks songPartSkips("song part blocks skipped (the part was being edited)");
// Blocks in which a song part's loop was passed because another thread held
// its busy flag.
SkippedBlocks songLoopSkips("song part blocks without their loop (the loop was being changed)");

// Controller lines with more points than this are refused: a step of almost
// nothing would otherwise insert events without end.
constexpr double kMaxLinePoints = 100000.0;

// Note-off, note-on and key pressure carry a key number in data1, so these are the events that
// Transpose moves.
bool isKeyEvent(const MidiMessage& e)
{
    return e.kind() == 0x80 || e.kind() == 0x90 || e.kind() == 0xA0;
}

// A stable sort: events at the same time keep their order, so a note-off written ahead of a
// note-on for the same key still comes first.
void sortByTimeKeepingTies(std::vector<MidiMessage>& events)
{
    std::stable_sort(events.begin(), events.end(),
                     [](const MidiMessage& a, const MidiMessage& b) { return a.time < b.time; });
}

}  // namespace

// Holds the block for an edit of its events. The lock turns new renderEvents calls away, and
// raising readers from 0 to 1 waits for a reader that is already at work. Meant for threads that
// may wait, as both steps can block.
MidiContainer::EditGuard::EditGuard(MidiContainer& container) : container_(container)
{
    container_.lock.enter();
    int expected = 0;
    while (!container_.readers.compare_exchange_weak(expected, 1, std::memory_order_acquire)) {
        // A failed exchange writes the value it found into expected; without the reset the next
        // try could succeed on a count that is not 0.
        expected = 0;
        std::this_thread::yield();
    }
}

MidiContainer::EditGuard::~EditGuard()
{
    container_.readers.fetch_sub(1, std::memory_order_release);
    container_.lock.leave();
}

MidiContainer::MidiContainer(MidiLoop* newLoop) : loop(newLoop)
{
    if (loop) {
        // The container counts as one holder of the loop and gives that hold back in its
        // destructor.
        loop->addHolder();
        RealEndTime = EndTime = loop->getRoundedLength();
    }
}

MidiContainer::~MidiContainer()
{
    MidiLoopBase::releaseHolder(loop);
}

void MidiContainer::updateGui(bool animate)
{
    if (box)
        box->update(animate);
}

void MidiContainer::setGuiBox(LoopGUIBox* newBox)
{
    box = newBox;
    if (newBox)
        newBox->attachContainer(this);
}

LoopRect* MidiContainer::getDrumRect()
{
    return box ? box->getView() : nullptr;
}

void MidiContainer::setMidiLoop(MidiLoop* newLoop)
{
    // The new loop is held before the old one is released, so setting the present loop again does
    // not drop its last hold.
    if (newLoop)
        newLoop->addHolder();
    MidiLoopBase::releaseHolder(loop);
    loop = newLoop;
    cursor = 0;
    // Both ends go back to the full rounded length, so an earlier trim of the end is lost.
    // StartTime and Offset stay as they were.
    if (loop)
        RealEndTime = EndTime = loop->getRoundedLength();
    else
        RealEndTime = EndTime = 0.0;
}

void MidiContainer::rewind()
{
    cursor = 0;
}

// Song position minus Offset is loop time: with Offset 8, position 10 finds the first event at 2
// or later. The binary search needs the events in time order, and a position past the last event
// puts the cursor at the end.
void MidiContainer::seek(double position)
{
    cursor = 0;
    if (!loop)
        return;
    const auto& events = loop->events;
    const auto at = std::lower_bound(events.begin(), events.end(), position - Offset,
                                     [](const MidiMessage& e, double t) { return e.time < t; });
    cursor = static_cast<std::size_t>(at - events.begin());
}

void MidiContainer::slide(double beats)
{
    logDebug("slide: %f\n", beats);
    // Moves later only; zero, negative and NaN distances change nothing.
    if (beats > 0.0) {
        Offset += beats;
        refreshGui();
    }
}

void MidiContainer::stretch(double factor)
{
    if (!loop)
        return;
    // Written so that NaN fails too. A refused factor leaves the loop, the times and Stretch
    // alone.
    if (!(factor > 0.0) || !std::isfinite(factor)) {
        logDebug("MidiContainer::stretch: factor %f refused\n", factor);
        return;
    }
    loop->scaleTime(factor);
    RealEndTime = loop->getRoundedLength();
    Stretch *= factor;
    // The end is scaled rather than read from the loop, so a trimmed block stays trimmed in
    // proportion: 6 of 8 beats become 12 of 16 at factor 2.
    EndTime *= factor;
    cursor = 0;
}

// Adds the events of one audio block to the buffer. It tries the part's lock and then the loop's
// busy flag, and gives the block up rather than wait for either. The cursor is kept between calls,
// so consecutive blocks go on where the last one stopped; playing an earlier position takes a
// rewind or seek first.
void MidiContainer::renderEvents(double position, int32_t frames, double tempo, int channel,
                                 int velocityOffset, float sampleRate, BlockEventBuffer& buffer,
                                 int32_t frameOffset, bool emit)
{
    if (!loop || frames <= 0)
        return;
    TryLockOrSkip held(lock, songPartSkips);
    if (!held)
        return;
    if (readers.load(std::memory_order_acquire) != 0 || mute)
        return;
    if (!loop->tryAcquireBusy()) {
        songLoopSkips.add();
        return;
    }
    // While this is raised, EditGuard and LoopPlayer::rewindWhenIdle wait. It has to be lowered
    // again at the end even if nothing was played.
    readers.fetch_add(1, std::memory_order_acq_rel);

    if (isUsableTempo(tempo) && sampleRate > 0.0f && std::isfinite(sampleRate) && std::isfinite(position)) {
        const std::vector<MidiMessage>& events = loop->events;
        // At tempo 120 and 44100 frames per second a beat is 22050 frames.
        const double framesPerBeat = 60.0 / tempo * sampleRate;
        const double blockEnd = position + frames * tempo / (sampleRate * 60.0);
        const double start = getStartPosition();
        const double end = getEndPosition();
        // A block that starts exactly on the visible end still gets in, so that note-offs lying
        // there are sent.
        if (!(start > blockEnd) && !(position > end)) {
            while (cursor < events.size()) {
                const MidiMessage& e = events[cursor];
                const double t = Offset + e.time;
                const double exact = framesPerBeat * (t - position);
                // Rounds to the nearest frame. An event up to half a frame before the block comes
                // out as 0 and is played on the first frame instead of being lost.
                const double frame = exact >= 0.0 ? std::trunc(exact + 0.5) : std::trunc(exact - 0.5);
                // Not due yet: the cursor stays on this event for a later block.
                if (frame > frames)
                    break;
                // Behind the block, or before the visible start: passed. Past
                // the visible end only note-offs still go out, so notes that
                // sound at the end are released; whatever else lies there is
                // passed, so a note-on there cannot hold back a note-off.
                if (frame < 0.0 || t < start || (t >= end && !e.isNoteOff())) {
                    ++cursor;
                    continue;
                }
                int32_t at = static_cast<int32_t>(frame);
                // Rounding can reach one past the last frame: 511.6 in a block of 512 gives 512. A
                // note-on waits, and the next block sees it at -0.4, which rounds to its frame 0.
                // Other events go out now on frame 511, so a note-off keeps ahead of it.
                if (at == frames) {
                    if (e.isNoteOn())
                        break;   // it starts the next block
                    at = frames - 1;
                }
                // An event that is held back here is still passed below, so it does not come out
                // late once the condition ends.
                if (emit && !(controllerRecorded && e.isController())) {
                    uint8_t status = e.status;
                    // A channel of 0 or more replaces the low four bits of the status; a negative
                    // one keeps the channel of the event. System messages from 0xF0 up have no
                    // channel there and stay whole.
                    if (channel >= 0 && status < 0xF0)
                        status = static_cast<uint8_t>((status & 0xF0) | (channel & 0x0F));
                    int data1 = e.data1;
                    bool playable = true;
                    if (isKeyEvent(e)) {
                        // A key pushed off the keyboard is not played at all.
                        data1 += Transpose;
                        playable = data1 >= 0 && data1 <= 127;
                    }
                    int data2 = e.data2;
                    // The lower limit is 1 because a note-on with velocity 0 means note-off:
                    // velocity 80 with an offset of -100 is sent as 1.
                    if (e.isNoteOn())
                        data2 = std::clamp(Velocity + data2 + velocityOffset, 1, 127);
                    if (playable)
                        buffer.add(status, static_cast<uint8_t>(data1), static_cast<uint8_t>(data2),
                                   at + frameOffset);
                }
                ++cursor;
            }
        }
    }

    readers.fetch_sub(1, std::memory_order_acq_rel);
    loop->releaseBusy();
}

std::unique_ptr<MidiLoop> MidiContainer::copySection(double from, double to) const
{
    if (!loop)
        return nullptr;
    // from and to count from StartTime, and the end is cut at EndTime: with StartTime 2, the
    // section 0 to 4 covers loop times 2 to 6. Null without a loop.
    auto section = loop->copyRange(StartTime + from, std::min(EndTime, StartTime + to));
    // The block's transposition and velocity offset are written into the copied events, so the
    // section sounds like this block without its settings.
    if (Transpose != 0)
        section->transpose(Transpose, -1, -1);
    if (Velocity != 0)
        section->offsetVelocities(Velocity, 0, 127);
    return section;
}

// What both kinds of copy share. StartTime, EndTime and Offset are left to the callers, because
// that is where clone and cloneUntrimmed differ.
void MidiContainer::copyCommonInto(MidiContainer& copy) const
{
    copy.RealEndTime = RealEndTime;
    copy.Name = Name;
    copy.FileName = FileName;
    copy.browserPathParts = browserPathParts;
    copy.Transpose = Transpose;
    copy.Velocity = Velocity;
    if (pieceParser) {
        // The copy gets a parser of its own, filled from this one's notes, so neither block
        // depends on the other's.
        auto parser = std::make_unique<PieceParser>();
        parser->addNotesOf(pieceParser.get());
        copy.pieceParser = std::move(parser);
    }
}

MidiContainer* MidiContainer::clone()
{
    // The loop is copied from 0 to RealEndTime and not just its visible part, so the copy can be
    // opened up again beyond its trimmed ends.
    MidiLoop* copied = loop ? loop->copyRange(0.0, RealEndTime).release() : nullptr;
    auto* copy = new MidiContainer(copied);
    copyCommonInto(*copy);
    // The constructor has set the end to the copied loop's rounded length, so the trimmed end has
    // to be assigned after it.
    copy->EndTime = EndTime;
    copy->StartTime = StartTime;
    copy->Offset = Offset;
    copy->inputWrapper[0] = inputWrapper[0];
    copy->inputWrapper[1] = inputWrapper[1];
    copy->Stretch = Stretch;
    copy->row = row;
    copy->onCloned();
    return copy;
}

// A copy of the whole loop as a block of its own: the trim, Offset, Stretch and row of this one
// are not taken over.
MidiContainer* MidiContainer::cloneUntrimmed()
{
    MidiLoop* copied = loop ? loop->copyRange(0.0, RealEndTime).release() : nullptr;
    auto* copy = new MidiContainer(copied);
    const double ownEnd = copy->EndTime;   // the copy's rounded length
    copyCommonInto(*copy);
    copy->EndTime = ownEnd;
    return copy;
}

bool MidiContainer::insertEventAt(double position, int status, int data1, int data2)
{
    if (!loop)
        return false;
    // A position before the loop's time 0 is moved onto it: with Offset 4, position 3 becomes 0.
    const double t = std::max(position - Offset, 0.0);
    loop->insertEvent(t, status, data1, data2);
    if (t > EndTime)
        EndTime = RealEndTime = loop->length;
    refreshGui();
    // The new event may lie ahead of the cursor's index, which would then point at a different
    // event than before.
    rewind();
    return true;
}

void MidiContainer::setChannel(int channel)
{
    if (!loop || channel < 0 || channel > 15)
        return;
    for (MidiMessage& e : loop->events) {
        // Only channel messages carry a channel in the low four bits: 0x93 becomes 0x95 for
        // channel 5, while 0xF0 and above are left alone.
        if (e.status >= 0x80 && e.status < 0xF0)
            e.status = static_cast<uint8_t>((e.status & 0xF0) | channel);
    }
}

void MidiContainer::addTranspose(int delta)
{
    // The limits span the whole key range, so any key can still be shifted to any other.
    Transpose = std::clamp(Transpose + delta, -127, 127);
}

void MidiContainer::setTranspose(int value)
{
    Transpose = std::clamp(value, -127, 127);
}

void MidiContainer::addVelocity(int delta)
{
    Velocity = std::clamp(Velocity + delta, -127, 127);
}

void MidiContainer::quantize(double grid, double wrapLength)
{
    if (loop)
        loop->quantize(grid, 0, 127, -1, wrapLength);
    rewind();
    refreshGui();
}

void MidiContainer::clearNoteRange(int note, double from, double to)
{
    if (!loop || !(from < to))
        return;
    // The range is cut to the visible part and then turned into loop time: with Offset 8 and a
    // block visible from 8 to 12, 6 to 10 becomes 0 to 2. A range that misses the visible part
    // leaves nothing to cut.
    const double a = std::max(from, getStartPosition()) - Offset;
    const double b = std::min(to, getEndPosition()) - Offset;
    if (!(a < b))
        return;
    loop->cutNoteRange(a, b, note);
    rewind();
}

void MidiContainer::mergeLoop(const MidiLoop& source)
{
    if (!loop)
        return;
    loop->mergeFrom(source);
    loop->lengthFinal = 1;
    // The merged events may have made the loop longer, so both ends are read again; a trimmed end
    // opens up to the full length.
    RealEndTime = EndTime = loop->getRoundedLength();
    rewind();
    refreshGui();
}

void MidiContainer::mergeContainer(MidiContainer& other)
{
    auto section = other.copySection(0.0, other.getLength());
    if (!section || !loop)
        return;
    // Section time 0 is the other block's visible start; here it becomes loop time.
    section->shiftTime(other.getStartPosition() - Offset);
    mergeLoop(*section);
}

bool MidiContainer::loadMidiFile(const std::string& path)
{
    // The old loop goes first, so a failed read leaves the block without one;
    // readMidiFileKeepingLoop is the variant that keeps it.
    setMidiLoop(nullptr);
    std::unique_ptr<MidiLoop> read = readLoopFromMidiFile(path);
    if (!read) {
        logDebug("Could not read midi file %s\n", path.c_str());
        return false;
    }
    // setMidiLoop adds the holder that owns the loop from here on, which is why the unique_ptr
    // lets go.
    setMidiLoop(read.release());
    return true;
}

bool MidiContainer::readMidiFileKeepingLoop(const std::string& path)
{
    std::unique_ptr<MidiLoop> read = readLoopFromMidiFile(path);
    if (!read) {
        // The block keeps the loop it has, so the lines that follow still
        // have one to fill.
        logDebug("Could not read midi file %s\n", path.c_str());
        return false;
    }
    setMidiLoop(read.release());
    return true;
}

void MidiContainer::setPieceParser(std::unique_ptr<PieceParser> parser)
{
    pieceParser = std::move(parser);
}

void MidiContainer::removeControllerRange(double from, double to, int controller)
{
    if (!loop || !(from < to))
        return;
    loop->removeControllerRange(from - Offset, to - Offset, controller, false);
    rewind();
}

void MidiContainer::offsetControllerRange(double from, double to, int controller, int delta)
{
    if (!loop || !(from < to))
        return;
    const double a = from - Offset;
    const double b = to - Offset;
    for (MidiMessage& e : loop->events) {
        if (!e.isController() || e.data1 != controller)
            continue;
        // Relies on time order to stop early. The range includes from and leaves out to.
        if (e.time >= b)
            break;
        if (e.time >= a)
            e.data2 = static_cast<uint8_t>(std::clamp(e.data2 + delta, 0, 127));
    }
}

void MidiContainer::drawControllerLine(double from, int fromValue, double to, int toValue,
                                       int controller, double step)
{
    if (!loop)
        return;
    const double f = from - Offset;
    const double g = to - Offset;
    // Besides empty ranges this refuses a step of zero, below zero or NaN, with which the loop
    // below would not reach its end.
    if (!(f < g) || !(step > 0.0) || (g - f) / step > kMaxLinePoints) {
        logDebug("drawControllerLine: empty range or step %f refused\n", step);
        return;
    }
    {
        // Held until the events are sorted again, since the points are first appended behind later
        // events and renderEvents expects time order.
        EditGuard edit(*this);
        const double slope = (toValue - fromValue) / (g - f);
        for (int64_t k = 0;; ++k) {
            // Counted from the start each time instead of adding up step, so rounding errors do
            // not pile up over a long line.
            const double t = f + static_cast<double>(k) * step;
            if (!(t < g))
                break;
            // A line from 0 at beat 0 to 100 at beat 1 with step 0.25 writes 0, 25, 50 and 75. The
            // end point itself is not written.
            const int value = std::clamp(static_cast<int>(slope * (t - f) + fromValue + 0.5), 0, 127);
            loop->events.push_back(MidiMessage{t, static_cast<uint8_t>(controller & 0x7F), 0xB0,
                                               static_cast<uint8_t>(value)});
        }
        loop->sortEvents();
        rewind();
    }
}

void MidiContainer::copyControllerLane(MidiContainer* source, int controller, double from, double to,
                                       double step)
{
    if (!loop || !source || !source->loop || !(from < to))
        return;
    if (step > 0.0 && (to - from) / step > kMaxLinePoints) {
        logDebug("copyControllerLane: step %f refused\n", step);
        return;
    }
    // A copy of the source's events: the source may be this block.
    const std::vector<MidiMessage> sourceEvents = source->loop->events;
    EditGuard edit(*this);
    // from and to serve as loop times throughout this method, with no Offset taken off.
    loop->removeControllerRange(from, to, controller, false);
    bool havePrevious = false;
    MidiMessage previous;
    for (const MidiMessage& e : sourceEvents) {
        if (!e.isController() || e.data1 != controller)
            continue;
        if (e.time >= to)
            break;
        if (e.time >= from) {
            if (step > 0.0 && havePrevious) {
                // Fills the gap with the earlier value at each step: events at 1 and 2 with step
                // 0.25 add points at 1.25, 1.5 and 1.75. A step of 0 or less copies the events
                // alone.
                for (int64_t k = 1;; ++k) {
                    const double t = previous.time + static_cast<double>(k) * step;
                    if (!(t < e.time))
                        break;
                    // The earlier event may lie before the range; its value is carried in, but
                    // points ahead of from are not written.
                    if (t < from)
                        continue;
                    MidiMessage fill = previous;
                    fill.time = t;
                    loop->events.push_back(fill);
                }
            }
            loop->events.push_back(e);
            if (e.time > loop->length)
                loop->length = e.time;
        }
        previous = e;
        havePrevious = true;
    }
    loop->sortEvents();
    rewind();
}

// --- chunk text -------------------------------------------------------------------------

void MidiContainer::writeLoopText(TextStream& out)
{
    out << "Loop " << row;
    out.newline();
    out << "{";
    out.newline();
    // Comes first because reading it loads the loop, which sets both end times anew. The time
    // lines after it then overwrite them, and Offset and Stretch find a loop to act on. The events
    // are not written here.
    chunktext::writeQuoted(out, "FileName", FileName);
    chunktext::writeQuoted(out, "Name", Name);
    chunktext::writeInt(out, "Transpose", Transpose);
    chunktext::writeInt(out, "Velocity", Velocity);
    chunktext::writeDouble(out, "RealStartTime", RealStartTime);
    chunktext::writeDouble(out, "RealEndTime", RealEndTime);
    chunktext::writeDouble(out, "StartTime", StartTime);
    chunktext::writeDouble(out, "EndTime", EndTime);
    chunktext::writeDouble(out, "Offset", Offset);
    chunktext::writeDouble(out, "Stretch", Stretch);
    browserPathParts.write(out, "BrowserPathParts");
    out << "}";
    out.newline();
}

void MidiContainer::writeEventsText(TextStream& out, int /*part*/)
{
    chunktext::writeQuoted(out, "Name", Name);
    chunktext::writeDouble(out, "RealStartTime", RealStartTime);
    chunktext::writeDouble(out, "RealEndTime", RealEndTime);
    chunktext::writeDouble(out, "StartTime", StartTime);
    chunktext::writeDouble(out, "EndTime", EndTime);
    chunktext::writeDouble(out, "Offset", Offset);
    // Makes the reader drop the events it has, so the lines that follow replace them instead of
    // adding to them.
    out << "ClearNotes";
    out.newline();
    out << "Events ";
    if (loop) {
        std::size_t n = 0;
        for (const MidiMessage& e : loop->events) {
            ++n;
            // The 30th, 60th, ... event opens a new line: 29 on the first
            // line, 30 on every further one.
            if (n % 30 == 0) {
                out.newline();
                out << "Events ";
            }
            // Velocity 100, key 60 and status 0x90 give 100 * 65536 + 60 * 256 + 144 = 6569104.
            // handleEntry takes the bytes apart in the same order.
            const uint32_t packed = uint32_t{e.data2} * 65536u + uint32_t{e.data1} * 256u + e.status;
            out << packed << ' ';
            out.writeExact(e.time);
            out << ' ';
        }
    }
    out.newline();
}

int MidiContainer::readBlock(ReaderContext& ctx)
{
    eventsRead = false;
    const int result = ChunkReader::readBlock(ctx);
    // Runs after all entries, when the times no longer depend on the order of their lines.
    keepTimesWithinSong();
    if (eventsRead && loop) {
        // Written texts are in time order; a hand-made one need not be.
        sortByTimeKeepingTies(loop->events);
        loop->updateLengthFinal();
    }
    // Entries may have replaced, cleared or sorted the events, so an old index means nothing.
    cursor = 0;
    return result;
}

int MidiContainer::endBlock(ReaderContext&)
{
    return loop != nullptr ? 1 : 0;
}

// Handles one keyword of the block and takes its values from the reader. Unknown keywords also
// answer 1, and a block that follows one is skipped whole, so text with further entries can still
// be read.
int MidiContainer::handleEntry(ReaderContext& ctx)
{
    const std::string key = ctx.keyword();
    if (key == "FileName") {
        const std::string value = ctx.nextText();
        if (!value.empty())
            readMidiFileKeepingLoop(value);
        // The name is kept even if the file could not be read, so writing the song again does not
        // lose it.
        FileName = value;
    } else if (key == "Name") {
        Name = ctx.nextText();
    } else if (key == "Transpose") {
        // Semitones and a velocity offset: beyond the MIDI range neither
        // means more, and the sums they enter stay ints.
        Transpose = ctx.nextIntWithin(-127, 127);
    } else if (key == "Velocity") {
        Velocity = ctx.nextIntWithin(-127, 127);
    } else if (key == "RealStartTime") {
        RealStartTime = songlimits::beatsWithinSong(ctx.nextFloat(), "a block's RealStartTime");
    } else if (key == "RealEndTime") {
        RealEndTime = songlimits::beatsWithinSong(ctx.nextFloat(), "a block's RealEndTime");
    } else if (key == "StartTime") {
        StartTime = songlimits::beatsWithinSong(ctx.nextFloat(), "a block's StartTime");
    } else if (key == "EndTime") {
        EndTime = songlimits::beatsWithinSong(ctx.nextFloat(), "a block's EndTime");
    } else if (key == "Offset") {
        // Read before the loop is looked at, so the number is consumed either way.
        const double value = songlimits::beatsWithinSong(ctx.nextFloat(), "a block's Offset");
        if (loop)
            setOffset(value);
    } else if (key == "Stretch") {
        // Only the loop is scaled by this entry: stretch has already scaled EndTime, and the time
        // lines hold the result.
        Stretch = ctx.nextFloat();
        // A factor that would take the loop beyond the song, or fold it to
        // nothing, is no stretch of it.
        if (!(Stretch >= songlimits::kMinStretch && Stretch <= songlimits::kMaxStretch)) {
            logError("Song text: stretch %g outside %g..%g; read as 1\n", Stretch, songlimits::kMinStretch,
                     songlimits::kMaxStretch);
            Stretch = 1.0;
        }
        // The saved loop file is read unstretched: the factor applies again.
        if (loop)
            loop->scaleTime(Stretch);
    } else if (key == "InputWrapper") {
        inputWrapper[0] = ctx.nextText();
        inputWrapper[1] = ctx.nextText();
    } else if (key == "BrowserPath") {
        browserPathParts.split(ctx.nextText(), '/');
    } else if (key == "BrowserPathParts") {
        browserPathParts.readTokens(ctx);
    } else if (key == "FavoritePathParts") {
        favoritePathParts.readTokens(ctx);
    } else if (key == "PieceParser") {
        if (ctx.opensBlock()) {
            auto parser = std::make_unique<PieceParser>();
            parser->readBlock(ctx);
            pieceParser = std::move(parser);
            // The parser is applied to the events present at this moment; those read by later
            // Events lines are not passed through it here.
            if (loop)
                pieceParser->filterLoop(*loop, -1);
            cursor = 0;
        }
    } else if (key == "ClearNotes") {
        if (loop)
            loop->events.clear();
        cursor = 0;
    } else if (key == "Events") {
        eventsRead = true;
        if (!loop) {
            logDebug("MidiContainer: Events without a loop ignored\n");
            return 1;
        }
        int damaged = 0;
        while (!ctx.atLineEnd()) {
            // Number and time are both taken before either is checked, so a damaged event does not
            // shift the pairs after it.
            const uint32_t packed = static_cast<uint32_t>(parseInt(ctx.nextText()));
            const double time = ctx.nextFloat();
            const auto status = static_cast<uint8_t>(packed & 0xFF);
            if (!isSoundPackedEvent(packed) || !std::isfinite(time)) {
                ++damaged;   // a data byte cannot stand alone
                continue;
            }
            // Events over the limit are counted and passed one by one, so the line is still read
            // to its end.
            if (std::fabs(time) > songlimits::kMaxSongBeats || loop->events.size() >= songlimits::kMaxLoopEvents) {
                ++damaged;
                continue;
            }
            loop->events.push_back(MidiMessage{time, static_cast<uint8_t>((packed >> 8) & 0xFF), status,
                                               static_cast<uint8_t>((packed >> 16) & 0xFF)});
        }
        if (damaged > 0)
            logDebug("MidiContainer: %d damaged events, or events beyond the song, dropped\n", damaged);
    } else if (ctx.opensBlock()) {
        ctx.skipBlock();
    }
    return 1;
}
