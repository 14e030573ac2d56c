// Standard MIDI files of format 0 and 1: header and track chunks read into
// raw tracks, tracks converted to groove loops, files written back.
#pragma once

#include <cstdint>
#include <memory>

#include "midi/MidiTrack.h"
#include "foundation/VectorBuild.h"

struct BufferedFile;
class MidiLoop;

// Finds the chunk with the 4-character id, skipping foreign chunks of at most
// 1000 bytes; answers its length with the file at its data, or 0.
uint32_t findMidiChunk(BufferedFile* file, const char* chunkName);

// The tracks are held in the reverse of their order in the file (the file's
// last track first); a copy reverses them again, so a copy of a read file
// holds and writes them in file order.
class MidiFile : public VectorBuild<MidiTrack*>
{
public:
    // Ticks per quarter note of the files the program makes.
    static constexpr int kNewFileDivision = 960;

    // An empty file of format 0 with one new track.
    explicit MidiFile(int division = kNewFileDivision);
    MidiFile(const MidiFile& other);
    MidiFile& operator=(const MidiFile&) = delete;
    ~MidiFile() override;

    // Frees every track; trackCount 0.
    void clear() override;

    // 1 when the file was read whole, 0 otherwise (tracks read before a
    // failure are kept).
    int Read(const char* path);
    // True when the header and every track were read. Rejects time-code
    // divisions and a division of 0, which give no beat length.
    bool parse(BufferedFile* file);
    // 1 when the file was written; 0 when it could not be created or written,
    // or when trackCount announces more tracks than are held. The file is
    // written beside the target and renamed over it, so a failed write never
    // leaves a damaged file.
    int Write(const char* path) const;

    // The first held track as a loop, or for format 1 every track merged (ties
    // in file track order); none without tracks.
    std::unique_ptr<MidiLoop> toMidiLoop(bool withMeta) const;

    // The file's first track, which a read file holds last: the file's tempo
    // map and meter live there. None without tracks.
    const MidiTrack* firstTrack() const;
    // Its tempo (beats per minute); 120 without tracks.
    double firstTrackTempo() const;

    int32_t format = 0;
    int32_t trackCount = 0;
    int32_t division = kNewFileDivision;   // ticks per quarter note
};
