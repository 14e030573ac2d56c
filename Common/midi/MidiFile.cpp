// Standard MIDI files: chunk search, reading, conversion to loops, writing.
#include "midi/MidiFile.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/BufferedFile.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "midi/MidiLoop.h"
#include "midi/MidiLoopL.h"

namespace {

// A chunk id as it can be printed: damaged files put any byte there.
std::string printableId(const unsigned char* id, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += id[i] >= 0x20 && id[i] < 0x7F ? static_cast<char>(id[i]) : '?';
    return text;
}

// Returns false when the file ends within the two bytes and leaves value untouched. Bytes 0x01 and
// 0xE0 give 480.
bool readBigEndian16(BufferedFile* file, int32_t& value)
{
    const int high = fileGetc(file);
    const int low = fileGetc(file);
    if (high < 0 || low < 0)
        return false;
    value = (high << 8) | low;
    return true;
}

// Writes the lowest bytes of value, highest first. For 480 in two bytes the shifts are 8 and 0,
// giving 0x01 and 0xE0. Stops at the first byte that cannot be written.
bool putBigEndian(BufferedFile* file, uint32_t value, int bytes)
{
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) {
        if (filePutc(static_cast<int>((value >> shift) & 0xFF), file) < 0)
            return false;
    }
    return true;
}

}  // namespace

// Reads chunk after chunk until the id matches and returns its length, with the file standing at
// its first data byte. 0 means no usable chunk: end of file, an empty chunk or a foreign one too
// long to skip.
uint32_t findMidiChunk(BufferedFile* file, const char* chunkName)
{
    for (;;) {
        unsigned char header[8];
        int got = 0;
        for (; got < 8; ++got) {
            const int c = fileGetc(file);
            if (c < 0)
                break;
            header[got] = static_cast<unsigned char>(c);
        }
        // Only bytes actually read may be shown; after a short read the rest of header is
        // uninitialised.
        const std::string id = printableId(header, std::min(got, 4));
        if (got < 8) {
            logDebug("Got chunk %s %d\n", id.c_str(), 0);
            return 0;
        }
        const uint32_t length = (uint32_t{header[4]} << 24) | (uint32_t{header[5]} << 16)
            | (uint32_t{header[6]} << 8) | header[7];
        logDebug("Got chunk %s %d\n", id.c_str(), static_cast<int>(length));
        // Tested before the id, so an empty chunk ends the search even if it is not the one
        // wanted.
        if (length == 0)
            return 0;
        if (std::memcmp(header, chunkName, 4) == 0)
            return length;
        logDebug("Skipping chunk %s %d\n", id.c_str(), static_cast<int>(length));
        // Bounds the skipping: a damaged length could otherwise run through the rest of the file.
        // The wanted chunk has returned above, so its own length is not limited here.
        if (length > 1000)
            return 0;
        // If the file ends here, the next header read comes up short and the search returns 0.
        for (uint32_t i = 0; i < length; ++i) {
            if (fileGetc(file) < 0)
                break;
        }
    }
}

// A new file starts with a single track, which keeps trackCount equal to the number held, as Write
// requires.
MidiFile::MidiFile(int division_) : trackCount(1), division(division_)
{
    add(new MidiTrack(0));
    build();
}

MidiFile::MidiFile(const MidiFile& other)
    : format(other.format), trackCount(other.trackCount), division(other.division)
{
    const auto tracks = other.items();
    // Each track is copied, since both files delete their own. They are added back to front so
    // that, once built, they stand in the same order as in the source.
    for (auto it = tracks.rbegin(); it != tracks.rend(); ++it)
        add(new MidiTrack(**it));
    build();
}

MidiFile::~MidiFile()
{
    // Named with its class because a destructor does not dispatch to overrides in derived classes.
    MidiFile::clear();
}

void MidiFile::clear()
{
    // The file owns its tracks through raw pointers, so they are deleted before the base class
    // forgets them. Both the built items and the list walked by the second loop are covered.
    for (MidiTrack* track : items())
        delete track;
    for (MidiTrack* track : *this)
        delete track;
    VectorBuild<MidiTrack*>::clear();
    trackCount = 0;
}

int MidiFile::Read(const char* path)
{
    logDebug("Trying to open midi file '%s'\n", path);
    BufferedFile* file = fileOpen(path, "rb");
    if (file == nullptr) {
        logDebug("No such file '%s'\n", path);
        clear();
        return 0;
    }
    const bool ok = parse(file);
    fileClose(file);
    return ok ? 1 : 0;
}

// Replaces the current content with what the file holds. On failure inside the track list, the
// tracks read so far stay; on a failure in the header there are none.
bool MidiFile::parse(BufferedFile* file)
{
    clear();
    // The standard header holds three 16-bit values, hence exactly 6 bytes; another length is
    // refused.
    if (findMidiChunk(file, "MThd") != 6) {
        logDebug("No 'MThd 06' found\n");
        return false;
    }
    int32_t fileFormat = 0, tracks = 0, ticks = 0;
    if (!readBigEndian16(file, fileFormat)) {
        logDebug("Couldn't read format\n");
        return false;
    }
    if (!readBigEndian16(file, tracks)) {
        logDebug("Couldn't read nr_tracks\n");
        return false;
    }
    if (!readBigEndian16(file, ticks)) {
        logDebug("Couldn't read division\n");
        return false;
    }
    format = fileFormat;
    // Stays at the announced count even if reading breaks off early, and Write then refuses the
    // file because fewer tracks are held.
    trackCount = tracks;
    division = ticks;
    // Time-code divisions count frames, not beats; 0 ticks make no beat at all.
    if (ticks & 0x8000) {
        logDebug("Time-code division %d is not supported\n", ticks);
        return false;
    }
    if (ticks == 0) {
        logDebug("Division 0 is not a tick count\n");
        return false;
    }

    bool ok = true;
    const MidiTrack* previous = nullptr;
    for (int i = 0; i < trackCount; ++i) {
        const uint32_t length = findMidiChunk(file, "MTrk");
        if (length == 0) {
            logDebug("No 'MTrk' found\n");
            ok = false;
            break;
        }
        auto* track = new MidiTrack(i);
        // A tempo map in the first track reaches the tracks after it.
        if (previous != nullptr) {
            track->numerator = previous->numerator;
            track->denominator = previous->denominator;
            track->midiClocksPerClick = previous->midiClocksPerClick;
            track->thirtySecondsPerQuarter = previous->thirtySecondsPerQuarter;
            track->tempo = previous->tempo;
        }
        // Added before its data is read, so that the track already has an owner if readData fails.
        add(track);
        previous = track;
        if (!track->readData(file, length)) {
            ok = false;   // the file ended inside the track
            break;
        }
    }
    build();
    const auto held = items();
    // Tracks were added front to back here, whereas the copy constructor adds them back to front,
    // so the order is turned round. This works in place, through the view that items() returns.
    std::reverse(held.begin(), held.end());
    return ok;
}

// Writes to a temporary file and lets it take the target's place only when each step succeeded.
// Returns 1 on success and 0 otherwise.
int MidiFile::Write(const char* path) const
{
    const auto tracks = items();
    if (trackCount < 0 || static_cast<size_t>(trackCount) > tracks.size()) {
        logDebug("MidiFile::Write: %d tracks announced, %d held\n", trackCount,
                 static_cast<int>(tracks.size()));
        return 0;
    }
    // Hidden beside the target until it is whole: a write killed half-way
    // leaves no file a folder listing takes for a groove.
    const std::string temporary = createFileBeside(path);
    BufferedFile* file = temporary.empty() ? nullptr : fileOpen(temporary.c_str(), "wb");
    if (file == nullptr) {
        logDebug("Could not open/create file '%s'\n", path);
        if (!temporary.empty())
            deleteFile(temporary);
        return 0;
    }
    bool ok = filePuts("MThd", file) == 0 && putBigEndian(file, 6, 4)
        && putBigEndian(file, static_cast<uint32_t>(format), 2)
        && putBigEndian(file, static_cast<uint32_t>(trackCount), 2)
        && putBigEndian(file, static_cast<uint32_t>(division), 2);
    for (int i = 0; ok && i < trackCount; ++i) {
        logDebug("MidiFile::Write Track %d\n", i);
        const MidiTrack& track = *tracks[static_cast<size_t>(i)];
        // The length in the chunk header must equal the bytes that follow, so one value serves
        // both. It never exceeds the data held, and a negative size counts as 0.
        const size_t bytes = std::min(track.data.size(), static_cast<size_t>(std::max(0, track.size)));
        ok = filePuts("MTrk", file) == 0 && putBigEndian(file, static_cast<uint32_t>(bytes), 4)
            && (bytes == 0 || fileWrite(track.data.data(), 1, bytes, file) == bytes);
    }
    // On disk before it replaces the old file.
    ok = ok && fileFlush(file) == 0 && fsync(file->handle) == 0;
    // The close stands first so that it runs even after an earlier error; its own failure also
    // counts, since buffered data may be written only then.
    ok = fileClose(file) == 0 && ok;
    if (!finishReplacement(temporary, path, ok)) {
        logDebug("Could not write file '%s'\n", path);
        return 0;
    }
    return 1;
}

// Returns null without tracks. Division is passed on because event times in the tracks are counted
// in its ticks.
std::unique_ptr<MidiLoop> MidiFile::toMidiLoop(bool withMeta) const
{
    const auto tracks = items();
    if (tracks.empty())
        return nullptr;
    std::unique_ptr<MidiLoopL> list = tracks[0]->GetLoop(division, withMeta);
    // Format 1 tracks sound together and are merged into one list; for other formats only the
    // first item is converted.
    if (format == 1) {
        for (size_t i = 1; i < tracks.size(); ++i) {
            std::unique_ptr<MidiLoopL> other = tracks[i]->GetLoop(division, withMeta);
            list->mergeFrom(*other);
        }
    }
    return std::make_unique<MidiLoop>(*list);
}

const MidiTrack* MidiFile::firstTrack() const
{
    const auto tracks = items();
    return tracks.empty() ? nullptr : tracks.back();
}

double MidiFile::firstTrackTempo() const
{
    const MidiTrack* track = firstTrack();
    // 120 is the tempo the MIDI standard assumes when none is given.
    return track ? track->tempo : 120.0;
}
