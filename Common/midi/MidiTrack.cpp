// MIDI file tracks: reading the chunk and its leading meta events, decoding
// into list loops, encoding list loops, velocity changes in place.
#include "midi/MidiTrack.h"

#include <algorithm>
#include <cmath>

#include "foundation/BufferedFile.h"
#include "foundation/Log.h"
#include "midi/MidiLoop.h"
#include "midi/MidiLoopL.h"
#include "midi/TrackBytes.h"

using midi::TrackBytes;

// Gives the number of data bytes that follow a status byte, whatever its channel: 0xC5 is masked
// to 0xC0 and gives 1. The decoders use -3 as the sign to scan a system exclusive message up to
// its 0xF7. Any other status, also the 0 that stands for no status yet, gives -1 and a log line.
int MidiLen(int status)
{
    switch (status & 0xF0) {
    case 0x80:
    case 0x90:
    case 0xA0:
    case 0xB0:
    case 0xE0:
        return 2;
    case 0xC0:
    case 0xD0:
        return 1;
    default:
        break;
    }
    if (status == 0xF0)
        return -3;
    logDebug("MidiLen:: Strange midi status %d\n", status);
    return -1;
}

MidiTrack::MidiTrack(int number_) : number(number_) {}

namespace {

constexpr size_t kReadBlockBytes = 64 * 1024;

const char* textKindName(int type)
{
    switch (type) {
    case 1: return "Text";
    case 2: return "Copyright";
    case 3: return "Track Name";
    case 4: return "Instrument";
    case 5: return "Lyric";
    case 6: return "Marker";
    case 7: return "Cue";
    case 8: return "Programme";
    case 9: return "Device(Port)";
    default: return "";
    }
}

// A time signature's denominator power and numerator as a file gives them;
// false (with a log line) for bytes no time signature can hold.
bool usableTimeSignature(int numerator, int power)
{
    // A numerator of 0 must not get through, because setFromMidiLoopL takes it as no time
    // signature to write. The power is limited because the callers shift 1 by it.
    if (numerator > 0 && power <= MidiTrack::kMaxDenominatorPower)
        return true;
    logDebug("Ignoring time signature %d/2^%d\n", numerator, power);
    return false;
}

// Turns a denominator into the power a time signature event stores: 8 gives 3. A value between two
// powers is rounded down, so 6 gives 2, and values of 1 or less give 0.
int floorLog2(int value)
{
    int power = 0;
    while (value > 1) {
        value >>= 1;
        ++power;
    }
    return power;
}

// Ticks of a time at the division, rounded half away from zero and kept to
// what a track can hold.
int32_t ticksOf(double beats, int division)
{
    const double ticks = beats * division;
    // Written as a negated comparison so that a time that is not a number also ends up at tick 0.
    // With the upper limit below, lround only sees values that fit: 1.5 beats at 480 ticks give
    // 720.
    if (!(ticks > 0.0))
        return 0;
    if (ticks >= static_cast<double>(midi::kMaxVarLen))
        return static_cast<int32_t>(midi::kMaxVarLen);
    return static_cast<int32_t>(std::lround(ticks));
}

}  // namespace

// Replaces the track's bytes, then takes name, tempo and signatures from the meta events at its
// very start. headerEnd is left behind the last of these, which is where GetLoop without meta
// events and offsetVelocities begin. The result is false when fewer bytes arrived than announced;
// those that did arrive are kept and scanned all the same.
bool MidiTrack::readData(BufferedFile* file, uint32_t byteCount)
{
    // Read in blocks: a chunk length from a damaged file must not decide how
    // much memory is taken before the bytes are actually there.
    const size_t wanted = std::min<size_t>(byteCount, INT32_MAX);
    data.clear();
    while (data.size() < wanted) {
        const size_t block = std::min(kReadBlockBytes, wanted - data.size());
        const size_t old = data.size();
        data.resize(old + block);
        const size_t got = fileRead(data.data() + old, 1, block, file);
        data.resize(old + got);
        if (got < block)
            break;
    }
    size = static_cast<int32_t>(data.size());
    const bool complete = data.size() == byteCount;
    if (!complete)
        logDebug("Track %d cut short: %d of %u bytes\n", number, size, byteCount);

    TrackBytes bytes{data.data(), data.size()};
    headerEnd = 0;
    while (!bytes.atEnd()) {
        // The scan ends at the first event that has a delta time or is not a meta event. The delta
        // bytes just read are not lost, as headerEnd still points in front of them.
        if (bytes.varLen() != 0 || bytes.remaining() < 2 || bytes.peek() != 0xFF)
            break;
        bytes.next();
        const int type = bytes.next();
        const uint32_t announced = bytes.varLen();
        // A length beyond the data is cut to what is left, so that p can be read for length bytes.
        const uint32_t length = std::min<uint32_t>(announced, static_cast<uint32_t>(bytes.remaining()));
        const uint8_t* p = data.data() + bytes.pos;
        bytes.skip(length);
        headerEnd = static_cast<int32_t>(bytes.pos);

        if (type == 0x00) {
            if (length == 2)
                number = (p[0] << 8) | p[1];
            else if (length == 0)
                logDebug("Track number defaults to %d\n", number);
        } else if ((type >= 0x01 && type <= 0x09) || type == 0x7F) {
            if (type == 0x7F)
                logDebug("Propriety event len%d", static_cast<int>(length));
            else
                logDebug("%s", textKindName(type));
            if (type == 3)
                name = std::string(reinterpret_cast<const char*>(p), length);
        } else if (type == 0x2F) {
            break;
        } else if (type == 0x51) {
            // The three bytes are microseconds per quarter note, high byte first: 07 A1 20 is
            // 500000, which makes 120 beats per minute. A wrong length counts as 0 and, like a
            // real 0, leaves the tempo alone instead of dividing by it.
            const uint32_t microseconds = length == 3 ? (p[0] << 16) | (p[1] << 8) | p[2] : 0;
            if (microseconds != 0)
                tempo = 60000000.0 / microseconds;
        } else if (type == 0x58) {
            // The bytes 6 and 3 mean 6/8. A shortened event is accepted from two bytes on, and the
            // fields it lacks keep their earlier values.
            if (length >= 2 && length <= 4 && usableTimeSignature(p[0], p[1])) {
                numerator = p[0];
                denominator = 1 << p[1];
                if (length >= 3)
                    midiClocksPerClick = p[2];
                if (length == 4)
                    thirtySecondsPerQuarter = p[3];
            }
        } else if (type == 0x59) {
            if (length == 2) {
                // The byte is signed, with flats below zero: 0xFD becomes -3, three flats.
                keySharpsFlats = static_cast<int8_t>(p[0]);
                keyMinor = p[1];
            }
        }
    }
    return complete;
}

// Decodes the bytes into a new list loop and leaves the track's data as it is. Delta times are
// summed in whole ticks and divided only for each event's time, so rounding does not build up:
// tick 720 at 480 per quarter is beat 1.5. A division of 0 or less gives a loop without events.
std::unique_ptr<MidiLoopL> MidiTrack::GetLoop(int division, bool withMeta)
{
    logDebug("GetLoop  mtrack%d data=%d\n", number, size);
    auto loop = std::make_unique<MidiLoopL>(numerator, denominator, 24, 8);
    if (division <= 0) {
        logDebug("GetLoop: no ticks per quarter note (%d)\n", division);
        return loop;
    }

    // Leaving out the header does not shift later events, since the meta events in it all have a
    // delta time of 0.
    TrackBytes bytes{data.data(), data.size(), withMeta ? 0u : static_cast<size_t>(headerEnd)};
    int64_t ticks = 0;
    int running = 0;
    int damaged = 0;
    MidiLoopList::Node* tail = nullptr;
    while (!bytes.atEnd()) {
        ticks += bytes.varLen();
        const double time = static_cast<double>(ticks) / division;
        if (bytes.atEnd())
            break;

        if (bytes.peek() == 0xFF) {
            bytes.next();
            // A meta event cut off at the end of the data is treated like an end of track, so the
            // time reached becomes the loop's length.
            const int type = bytes.atEnd() ? 0x2F : bytes.next();
            if (type == 0x2F || bytes.atEnd()) {
                loop->length = time;
                break;
            }
            const uint32_t length = bytes.varLen();
            // Requires a byte behind the event's data, which also keeps the reads through p inside
            // the track.
            if (withMeta && length < bytes.remaining()) {
                const uint8_t* p = data.data() + bytes.pos;
                std::unique_ptr<MidiMetaEvent> meta;
                if (type == MidiMetaEvent::kMarker || type == MidiMetaEvent::kCuePoint) {
                    meta = std::make_unique<MidiMetaEvent>(
                        type, std::string_view(reinterpret_cast<const char*>(p), length),
                        static_cast<int>(length));
                } else if (type == MidiMetaEvent::kTempo && length == 3) {
                    const uint32_t microseconds = (p[0] << 16) | (p[1] << 8) | p[2];
                    if (microseconds != 0) {
                        meta = std::make_unique<MidiMetaEvent>(type, std::string_view(), 0);
                        meta->value = 60000000.0 / microseconds;
                    }
                } else if (type == MidiMetaEvent::kTimeSignature && length == 4
                           && usableTimeSignature(p[0], p[1])) {
                    meta = std::make_unique<MidiMetaEvent>(type, std::string_view(), 0);
                    meta->numerator = p[0];
                    meta->denominator = static_cast<uint8_t>(1 << p[1]);
                    meta->midiClocksPerClick = p[2];
                    meta->thirtySecondsPerQuarter = p[3];
                }
                if (meta) {
                    MidiMessageL event(MidiMessage{time, static_cast<uint8_t>(type), 0xFF, 0});
                    event.setMeta(std::move(meta));
                    tail = loop->insertAfter(tail, std::move(event));
                }
            }
            // Done for unused and unknown types as well, so that the next delta time is read from
            // the right place.
            bytes.skip(length);
            // A channel prefix written without its length byte.
            if (type == 0x20 && length == 0 && !bytes.atEnd() && bytes.peek() == 0)
                bytes.skip(1);
            continue;
        }

        // Without the top bit the byte is already data and the last status still applies: after 90
        // 3C 64, a delta time and 3E 64 are a second note-on.
        if (bytes.peek() & 0x80)
            running = bytes.next();
        const int count = MidiLen(running);
        if (count == -3) {
            while (!bytes.atEnd() && bytes.next() != 0xF7) {
            }
            continue;
        }
        // Reached by a data byte before any status, which is not consumed here. The delta time
        // read at the top of the loop moves on by at least one byte, so the loop still ends.
        if (count < 0)
            continue;
        if (bytes.remaining() < static_cast<size_t>(count))
            break;   // the track ends inside the event
        const uint8_t data1 = bytes.peek(0);
        const uint8_t data2 = (running & 0xF0) == 0xD0 ? 0 : bytes.peek(1);
        bytes.skip(static_cast<size_t>(count));
        // Program changes are not kept, but their data byte has to be passed before they are
        // dropped.
        if ((running & 0xF0) == 0xC0 || (running & 0xF0) == 0xF0)
            continue;
        // A status byte where a data byte belongs: the event is damaged.
        if ((data1 | (count == 2 ? data2 : 0)) & 0x80) {
            // The event's bytes are already skipped, so reading goes on with the next delta time.
            ++damaged;
            continue;
        }
        tail = loop->insertAfter(
            tail, MidiMessageL(MidiMessage{time, data1, static_cast<uint8_t>(running), data2}));
    }
    if (damaged > 0)
        logDebug("GetLoop: %d damaged events dropped\n", damaged);
    // A byte offset here; setFromMidiLoopL stores a tick in the same field.
    position = static_cast<int32_t>(bytes.pos);
    loop->updateLengthFinal();
    return loop;
}

std::unique_ptr<MidiLoop> MidiTrack::toMidiLoop(int division, bool withMeta)
{
    const std::unique_ptr<MidiLoopL> list = GetLoop(division, withMeta);
    return std::make_unique<MidiLoop>(*list);
}

// Rebuilds the track's bytes from the loop. The opening name, tempo and signatures come from the
// track's own fields, not from the loop, and are left out where a field is unset. The loop's
// events must be in time order, because a file can only store steps forward.
void MidiTrack::setFromMidiLoopL(const MidiLoopL& loop, int division)
{
    encodeDivision = division;
    loopLength = loop.length;
    // A length just short of a grid beat (a rounding remnant) ends one tick
    // before that beat rather than a fraction of a tick early.
    const double rounded = loop.getRoundedLength();
    // With a loop length of 3.995 rounded to 4 at 480 ticks, the end is tick 1919, where plain
    // rounding would give 1918. A length of exactly 4 has no shortfall and ends at 1920.
    const double shortBy = rounded - loop.length;
    if (shortBy > 0.000001 && shortBy < 0.01)
        endTick = std::max(0, ticksOf(rounded, division) - 1);
    else
        endTick = ticksOf(loop.length, division);

    std::vector<uint8_t> out;
    int32_t lastTick = 0;
    int lastStatus = -1;
    // Each time is rounded to an absolute tick and the difference to the last one is written, so
    // rounding errors do not add up: from tick 480, beat 1.25 at 480 per quarter is tick 600 and a
    // delta of 120. An event before the last tick gets a delta of 0, and one past the end is
    // pulled back to endTick. Since it both writes and moves lastTick, call it once for each
    // event, and only when the event will follow.
    auto putDelta = [&](double time) {
        int32_t tick = time == loop.length ? endTick : std::min(ticksOf(time, division), endTick);
        uint32_t delta = 0;
        if (tick > lastTick) {
            delta = static_cast<uint32_t>(tick - lastTick);
            lastTick = tick;
        }
        midi::putVarLen(out, delta);
    };
    // Writes no delta time; the caller must have put one first.
    auto putMeta = [&](int type, const uint8_t* bytes, size_t count) {
        count = std::min<size_t>(count, midi::kMaxVarLen);
        out.push_back(0xFF);
        out.push_back(static_cast<uint8_t>(type));
        midi::putVarLen(out, static_cast<uint32_t>(count));
        out.insert(out.end(), bytes, bytes + count);
    };
    auto tempoBytes = [](double beatsPerMinute, uint8_t* bytes) {
        // The value has to fit three bytes and must not be 0, which readers would reject. Tempos
        // below about 3.58 beats per minute are therefore written as 0xFFFFFF microseconds.
        const double micros = std::floor(60000000.0 / beatsPerMinute + 0.5);
        const uint32_t v = micros >= 0xFFFFFF ? 0xFFFFFF : micros < 1.0 ? 1 : static_cast<uint32_t>(micros);
        bytes[0] = static_cast<uint8_t>(v >> 16);
        bytes[1] = static_cast<uint8_t>(v >> 8);
        bytes[2] = static_cast<uint8_t>(v);
    };

    // The events up to the key signature get a fixed delta of 0, which is what lets readData
    // recognise them as the header again.
    if (name) {
        out.push_back(0);
        putMeta(0x03, reinterpret_cast<const uint8_t*>(name->data()), name->size());
    }
    if (tempo != 0.0) {
        uint8_t bytes[3];
        tempoBytes(tempo, bytes);
        out.push_back(0);
        putMeta(0x51, bytes, 3);
    }
    if (numerator != 0) {
        const uint8_t bytes[4] = {static_cast<uint8_t>(numerator),
                                  static_cast<uint8_t>(floorLog2(denominator)),
                                  static_cast<uint8_t>(midiClocksPerClick),
                                  static_cast<uint8_t>(thirtySecondsPerQuarter)};
        out.push_back(0);
        putMeta(0x58, bytes, 4);
    }
    // Here -10 stands for no key signature; real values run from -7 to 7.
    if (keySharpsFlats != -10) {
        const uint8_t bytes[2] = {static_cast<uint8_t>(keySharpsFlats), static_cast<uint8_t>(keyMinor)};
        out.push_back(0);
        putMeta(0x59, bytes, 2);
    }
    // Offsets into the former bytes no longer apply. From 0, GetLoop and offsetVelocities walk
    // over the new header events as ordinary meta events.
    headerEnd = 0;

    for (const MidiMessageL& e : loop) {
        if (e.status == 0xFF) {
            if (!e.meta)
                continue;
            const MidiMetaEvent& meta = *e.meta;
            // A track name (type 3) inside the loop is not written, as the name comes from the
            // track's field above. Types left out put no delta time either, so their time passes
            // into the next event's delta.
            switch (meta.type) {
            case 1:
            case 2:
            case 4:
            case 5:
            case 6:
            case 7:
                putDelta(e.time);
                putMeta(meta.type, reinterpret_cast<const uint8_t*>(meta.text.data()), meta.text.size());
                break;
            case MidiMetaEvent::kTempo:
                if (meta.value > 0.0) {
                    uint8_t bytes[3];
                    tempoBytes(meta.value, bytes);
                    putDelta(e.time);
                    putMeta(meta.type, bytes, 3);
                }
                break;
            case MidiMetaEvent::kTimeSignature: {
                const uint8_t bytes[4] = {meta.numerator, static_cast<uint8_t>(floorLog2(meta.denominator)),
                                          meta.midiClocksPerClick, meta.thirtySecondsPerQuarter};
                putDelta(e.time);
                putMeta(meta.type, bytes, 4);
                break;
            }
            default:
                break;
            }
            continue;
        }
        // The length check comes before putDelta, so a skipped event leaves no stray delta time in
        // the bytes. Program changes are written here although GetLoop drops them on reading.
        const int count = MidiLen(e.status);
        if (count < 0)
            continue;
        putDelta(e.time);
        // Running status: the status byte only when it changes.
        if (e.status != lastStatus) {
            out.push_back(e.status);
            lastStatus = e.status;
        }
        // The masks keep the top bit clear, since a data byte with it set would be read back as a
        // status.
        if (count >= 1)
            out.push_back(e.data1 & 0x7F);
        if (count == 2)
            out.push_back(e.data2 & 0x7F);
    }

    // The end of track lands on endTick, and GetLoop turns its time back into the loop's length: 4
    // beats at 480 are tick 1920 and read as 4 again.
    putDelta(loop.length);
    out.push_back(0xFF);
    out.push_back(0x2F);
    out.push_back(0x00);

    position = lastTick;
    data = std::move(out);
    size = static_cast<int32_t>(data.size());
}

void MidiTrack::setFromMidiLoop(const MidiLoop& loop, int division)
{
    const MidiLoopL list(loop);
    setFromMidiLoopL(list, division);
}

// Patches the velocity bytes in place; no byte is added or removed, so size and headerEnd stay
// valid. Because results are limited, the change cannot always be undone: 120 raised by 20 stops
// at 127, and lowering that by 20 gives 107.
void MidiTrack::offsetVelocities(int delta)
{
    // A negative headerEnd would turn into a huge unsigned offset, so it counts as 0.
    TrackBytes bytes{data.data(), data.size(), static_cast<size_t>(std::max(0, headerEnd))};
    int running = 0;
    while (!bytes.atEnd()) {
        bytes.varLen();
        if (bytes.atEnd())
            break;
        if (bytes.peek() == 0xFF) {
            bytes.next();
            if (bytes.atEnd() || bytes.next() == 0x2F)
                break;
            bytes.skip(bytes.varLen());
            continue;
        }
        if (bytes.peek() & 0x80)
            running = bytes.next();
        const int count = MidiLen(running);
        if (count == -3) {
            while (!bytes.atEnd() && bytes.next() != 0xF7) {
            }
            continue;
        }
        if (count < 0)
            continue;
        // The position is at the note number here, whether or not a status byte was written, so
        // the velocity is one further. A velocity of 0 makes a note-on act as a note-off and is
        // left alone; for the same reason the lower limit is 1, which keeps a quiet note from
        // turning into a release.
        const size_t velocity = bytes.pos + 1;
        if ((running & 0xF0) == 0x90 && velocity < data.size() && data[velocity] != 0
            && data[velocity] < 0x80)
            data[velocity] = static_cast<uint8_t>(std::clamp(data[velocity] + delta, 1, 127));
        bytes.skip(static_cast<size_t>(count));
    }
}
