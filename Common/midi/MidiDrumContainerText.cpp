// Song block text: the writer by part, the line reader and the section reader.
#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/Log.h"
#include "midi/DrumBlockCopies.h"
#include "midi/MidiDrumContainer.h"
#include "midi/MidiDrumContainerListener.h"
#include "midi/MidiMessage.h"
#include "midi/MidiSequenceReader.h"
#include "foundation/Parse.h"
#include "foundation/ReaderContext.h"
#include "midi/SongLimits.h"
#include "midi/MidiLoop.h"
#include "foundation/StringUtil.h"
#include "foundation/TextStream.h"

namespace {

// Events of one list line: 29 on the first, 30 on every further one.
constexpr std::size_t kEventsPerLine = 30;
// Loops read from text hold at most this many events each; a damaged or
// hostile text cannot grow a block without end.
constexpr std::size_t kMaxEventsRead = 1u << 20;

// Part -1 stands for the whole text and therefore matches any list.
bool partIn(int part, std::initializer_list<int> parts)
{
    if (part == -1)
        return true;
    for (const int p : parts)
        if (p == part)
            return true;
    return false;
}

void writeNumber(TextStream& out, double value)
{
    out.writeExact(value);
}

// Each continuation line repeats the key, so the reader can take it as an entry of its own that
// appends to the same loop. An empty loop still writes the key.
void writeEventList(TextStream& out, const char* key, const MidiLoop& loop)
{
    out << key << ' ';
    std::size_t n = 0;
    for (const MidiMessage& e : loop.events) {
        ++n;
        if (n % kEventsPerLine == 0) {
            out.newline();
            out << key << ' ';
        }
        out << packEvent(e) << ' ';
        writeNumber(out, e.time);
        out << ' ';
    }
    out.newline();
}

void writeQuotedLine(TextStream& out, const char* key, const std::string& text)
{
    out << key << " \"" << escapeQuotes(text) << '"';
    out.newline();
}

}  // namespace

uint32_t packEvent(const MidiMessage& e)
{
    // Status in the lowest byte, then the two data bytes: a note-on 144 for note 36 at velocity
    // 100 becomes 144 + 9216 + 6553600 = 6562960. readEventPairs takes it apart the same way.
    return uint32_t{e.status} + 256u * e.data1 + 65536u * e.data2;
}

// Reads pairs of packed event and time to the end of the line and appends each to both targets,
// either of which may be null. Returns false if anything was dropped, but keeps reading, so one
// bad pair does not cost the rest of the line.
bool readEventPairs(ReaderContext& ctx, MidiLoop* first, MidiLoop* second)
{
    bool complete = true;
    while (!ctx.atLineEnd()) {
        const uint32_t packed = static_cast<uint32_t>(parseInt(ctx.nextText()));
        // Read before the event is judged, so that a rejected event uses up its time as well and
        // the next pair stays aligned.
        const double time = ctx.nextFloat();
        const auto status = static_cast<uint8_t>(packed & 0xFF);
        if (!isSoundPackedEvent(packed) || !std::isfinite(time) || std::fabs(time) > songlimits::kMaxSongBeats) {
            complete = false;   // a data byte cannot stand alone, and no event lies beyond the song
            continue;
        }
        const MidiMessage e{time, static_cast<uint8_t>((packed >> 8) & 0xFF), status,
                            static_cast<uint8_t>((packed >> 16) & 0xFF)};
        for (MidiLoop* target : {first, second}) {
            if (!target)
                continue;
            // The limit counts what the loop already holds, so it also covers a list spread over
            // many lines.
            if (target->events.size() >= kMaxEventsRead) {
                complete = false;
                continue;
            }
            target->events.push_back(e);
        }
    }
    return complete;
}

std::string blockText(MidiDrumContainer& block)
{
    std::string text;
    {
        // The stream lives in its own scope and is finished before text is returned.
        TextStream out(text);
        block.writeText(out, -1);
    }
    return text;
}

// Part -1 writes everything, 0 nothing, and other numbers a subset; some lines belong to several
// parts. The order of the sections matters, because handleEntry acts on each line as it arrives.
void MidiDrumContainer::writeText(TextStream& out, int part)
{
    if (part == 0)
        return;
    if (partIn(part, {2}))
        writeQuotedLine(out, "Name", Name);
    // In the full text the times precede the loops, since reading More/Less and percussion notes
    // takes RealEndTime as their length.
    if (partIn(part, {1, 4})) {
        const std::pair<const char*, double> times[] = {{"RealStartTime", RealStartTime}, {"RealEndTime", RealEndTime},
                                                        {"StartTime", StartTime},         {"EndTime", EndTime},
                                                        {"Offset", Offset},               {"ResizeEnd", resizeEnd}};
        for (const auto& [key, value] : times) {
            out << key << ' ';
            writeNumber(out, value);
            out.newline();
        }
    }
    if (partIn(part, {5})) {
        out << "Velocity " << Velocity;
        out.newline();
    }
    // Must come before the events, transforms and instrument lists: reading it empties all of them
    // and refills the instrument lists with defaults.
    if (partIn(part, {6})) {
        out << "ClearNotes";
        out.newline();
    }
    if (partIn(part, {4, 6}) && originalLoop) {
        out << "TimeSig " << originalLoop->numerator << ' ' << originalLoop->denominator;
        out.newline();
    }
    if (partIn(part, {6})) {
        if (originalLoop)
            writeEventList(out, "Events", *originalLoop);
        if (!moreLessLoop->events.empty())
            writeEventList(out, "MoreLess", *moreLessLoop);
        for (const auto& slot : percussionLoops) {
            // Written for an empty slot too, because the reader knows a slot by its position and
            // gives notes to the latest one.
            out << "PercussionLoop";
            out.newline();
            if (slot && !slot->events.empty())
                writeEventList(out, "PercussionNote", *slot);
        }
    }
    if (partIn(part, {4, 7})) {
        out << "Type " << type;
        out.newline();
    }
    if (partIn(part, {3})) {
        out << "Mute " << (mute ? 1 : 0);
        out.newline();
    }
    if (partIn(part, {6, 10})) {
        // Values are stored under the instrument's name rather than its index, so they find their
        // place again when the kit orders its instruments differently.
        for (size_t i = 0; i < instIntensity.size(); ++i) {
            out << "InstIntensity \"" << (listener ? listener->instrumentName(static_cast<int>(i)) : "") << "\" ";
            writeNumber(out, instIntensity[i]);
            out.newline();
        }
    }
    if (partIn(part, {5, 6})) {
        for (size_t i = 0; i < instrumentVelocity.size(); ++i) {
            out << "InstrumentVelocity \"" << (listener ? listener->instrumentName(static_cast<int>(i)) : "")
                << "\" ";
            writeNumber(out, instrumentVelocity[i]);
            out.newline();
        }
    }
    if (partIn(part, {6, 8})) {
        for (size_t i = 0; i < transforms.size(); ++i) {
            const KitPieceTransform& t = transforms[i];
            // An empty articulation is written as a single space, which the reader turns back into
            // an empty one. The index at the end tells the reader where a new list begins.
            out << "KitPieceTransform \"" << (t.articulation.empty() ? std::string(" ") : t.articulation) << "\" "
                << t.replacementNote << ' ' << t.grooveNote << " \"" << t.grooveLabel << "\" \""
                << t.replacementLabel << "\" ";
            writeNumber(out, t.labelPosition);
            out << ' ' << t.grooveInstrument << ' ' << t.applied << ' ' << t.byArticulation << ' ' << t.pending
                << ' ' << static_cast<int>(i);
            out.newline();
        }
    }
    if (partIn(part, {9})) {
        out << "AccentsOn " << (accentsOn ? 1 : 0);
        out.newline();
        for (const Accent& a : accents) {
            out << "Accent ";
            writeNumber(out, a.time);
            out << ' ' << a.note << ' ' << a.velocity;
            out.newline();
        }
    }
    // Paths, file name and selection have no part number and appear in the full text alone.
    if (part == -1) {
        out << "BrowserPathParts";
        for (const std::string& p : browserPathParts)
            out << " \"" << escapeQuotes(p) << '"';
        out.newline();
        out << "FavoritePathParts";
        for (const std::string& p : favoritePathParts)
            out << " \"" << escapeQuotes(p) << '"';
        out.newline();
        writeQuotedLine(out, "FileName", FileName);
        out << "Selected " << (selected ? 1 : 0);
        out.newline();
    }
}

// Acts on one line at a time and returns 1 for the keys it knows, even when the value is refused,
// so a bad value does not stop the reading. Other keys go to the base class.
int MidiDrumContainer::handleEntry(ReaderContext& ctx)
{
    const std::string key = ctx.keyword();
    if (key == "Type") {
        type = ctx.nextInt();
    } else if (key == "ClearNotes") {
        if (originalLoop)
            originalLoop->events.clear();
        if (loop)
            loop->events.clear();
        emptyMoreLess();
        transforms.clear();
        accents.clear();
        instIntensity.clear();
        instQuantize.clear();
        instQuantizeType.clear();
        instrumentVelocity.clear();
        percussionLoops.clear();
        cursor = 0;
        // One entry per instrument of the current kit: a neutral amount, no quantising and a
        // velocity factor of 1. The value lines further down only fill existing entries, so these
        // must be in place first.
        for (int i = 0; i < instrumentCount(); ++i) {
            instIntensity.push_back(0.5);
            instQuantize.push_back(0.0);
            instQuantizeType.push_back(0.0);
            instrumentVelocity.push_back(1.0);
        }
    } else if (key == "TimeSig") {
        const int n = ctx.nextInt();
        const int d = ctx.nextInt();
        // Both numbers have been read by now, and 1 to 64 is accepted for each. All loops get the
        // same signature, so groove, playing loop and More/Less agree.
        if (n <= 0 || n > 64 || d <= 0 || d > 64) {
            logError("Song block: time signature %d/%d ignored\n", n, d);
            return 1;
        }
        for (MidiLoop* target : {originalLoop, loop, moreLessLoop.get()}) {
            if (target) {
                target->numerator = n;
                target->denominator = d;
            }
        }
    } else if (key == "MidiEvents") {
        if (ctx.opensBlock()) {
            MidiSequenceReader reader(originalLoop, loop);
            reader.readBlock(ctx);
            eventsRead = true;
            // The block's source span starts out as the length just read; a ResizeEnd line that
            // follows replaces it.
            if (loop)
                resizeEnd = loop->length;
        }
    } else if (key == "Events") {
        // Tells readBlock that the loops' lengths have to be set once all lines are in.
        eventsRead = true;
        if (!readEventPairs(ctx, originalLoop, loop))
            logDebug("Song block: damaged or surplus events dropped\n");
    } else if (key == "MoreLess") {
        readEventPairs(ctx, moreLessLoop.get(), nullptr);
        moreLessLoop->length = RealEndTime;
    } else if (key == "PercussionLoop") {
        // The slot is created empty and gets its loop with its first notes, so a pad without notes
        // keeps its place and the next one is not shifted down.
        if (percussionLoops.size() < static_cast<size_t>(percussionCount()))
            percussionLoops.push_back(nullptr);
        else
            logDebug("Song block: percussion slot beyond %d ignored\n", percussionCount());
    } else if (key == "PercussionNote") {
        if (percussionLoops.empty()) {
            logDebug("Song block: percussion notes without a slot ignored\n");
            return 1;
        }
        // Further note lines append to the same slot until the next PercussionLoop line opens
        // another.
        auto& slot = percussionLoops.back();
        if (!slot)
            slot = newLoop();
        readEventPairs(ctx, slot.get(), nullptr);
        slot->length = RealEndTime;
    } else if ((key == "InstIntensity" || key == "InstQuantize" || key == "InstQuantizeType" ||
                key == "InstrumentVelocity") &&
               pieceMapping) {
        const int index = listener ? listener->instrumentIndexByName(ctx.nextText()) : -1;
        // The current kit has no instrument of that name, so the value is dropped and the lists
        // stay as they are.
        if (index < 0)
            return 1;
        double value = ctx.nextFloat();
        // The editor's own ranges: a velocity factor of 0 to 2, amounts of -1
        // to 1, quantise strengths of 0 to 1, small quantise codes. A text's
        // value beyond them would overflow the integers the rebuild makes of it.
        if (!std::isfinite(value)) {
            logError("Song block: %s is not a number; ignored\n", key.c_str());
            return 1;
        }
        // A NaN would slip through the comparisons below, which is why it was refused first. An
        // amount of -3 becomes -1, a velocity factor of 5 becomes 2.
        const double lowest = key == "InstIntensity" ? -1.0 : 0.0;
        const double highest = key == "InstrumentVelocity" ? 2.0 : key == "InstQuantizeType" ? 64.0 : 1.0;
        if (value < lowest || value > highest) {
            logError("Song block: %s %g outside %g..%g; kept within\n", key.c_str(), value, lowest, highest);
            value = std::clamp(value, lowest, highest);
        }
        // The codes are whole numbers, so 2.6 is stored as 3.
        if (key == "InstQuantizeType")
            value = std::round(value);
        std::vector<double>& list = key == "InstIntensity"    ? instIntensity
                                    : key == "InstQuantize"   ? instQuantize
                                    : key == "InstQuantizeType" ? instQuantizeType
                                                              : instrumentVelocity;
        // The lists are not grown here; an index beyond them is ignored, which keeps one entry per
        // instrument.
        if (static_cast<size_t>(index) < list.size())
            list[static_cast<size_t>(index)] = value;
    } else if (key == "FileName") {
        FileName = ctx.nextText();
    } else if (key == "Mute") {
        mute = ctx.nextInt() > 0;
    } else if (key == "KitPieceTransform") {
        KitPieceTransform t;
        t.articulation = ctx.nextText();
        if (t.articulation == " ")
            t.articulation.clear();
        // MIDI keys, or -1 for none.
        t.replacementNote = ctx.nextIntWithin(-1, 127, "KitPieceTransform replacement note");
        t.grooveNote = ctx.nextIntWithin(-1, 127, "KitPieceTransform groove note");
        t.grooveLabel = ctx.nextText();
        t.replacementLabel = ctx.nextText();
        t.labelPosition = ctx.nextFloat();
        t.grooveInstrument = ctx.nextInt();
        t.applied = ctx.nextInt() != 0;
        t.byArticulation = ctx.nextInt() != 0;
        t.pending = ctx.nextInt() != 0;
        const int position = ctx.nextInt();
        // The first transform of a set replaces the earlier list and the others append, so reading
        // a text twice does not double them. Beyond this the position is not used: the order of
        // the lines decides. The list stops at 128.
        if (position == 0)
            transforms.clear();
        if (transforms.size() < 128)
            transforms.push_back(std::move(t));
    } else if (key == "Accent") {
        Accent accent(-1.0, -1, -1, 100);
        accent.time = songlimits::beatsWithinSong(ctx.nextFloat(), "an accent's time");
        accent.note = ctx.nextIntWithin(-1, 127, "Accent note");
        accent.velocity = ctx.nextIntWithin(0, 127, "Accent velocity");
        accents.clear();
        addAccent(accent);
    } else if (key == "AccentsOn") {
        setAccentsOn(ctx.nextInt() != 0);
    } else if (key == "ResizeEnd") {
        resizeEnd = songlimits::beatsWithinSong(ctx.nextFloat(), "a block's ResizeEnd");
    } else if (key == "Selected") {
        setSelected(ctx.nextInt() != 0);
    } else {
        // Name, times, Velocity, paths and the other keys of the base block.
        return MidiContainer::handleEntry(ctx);
    }
    return 1;
}

// Collects the lines first and settles lengths afterwards, since the end time may stand after the
// events in the text.
int MidiDrumContainer::readBlock(ReaderContext& ctx)
{
    eventsRead = false;
    const int result = ChunkReader::readBlock(ctx);
    // Has to run before RealEndTime is copied into the loops, so that they take over the limited
    // value.
    keepTimesWithinSong();
    // A text without event lines, such as one that just changes a mute, leaves the loops' lengths
    // alone.
    if (eventsRead) {
        for (MidiLoop* target : {originalLoop, loop}) {
            if (target) {
                target->length = RealEndTime;
                target->lengthFinal = 0;
                target->updateLengthFinal();
            }
        }
    }
    // The old position may point past the events that were just read.
    cursor = 0;
    return result;
}
