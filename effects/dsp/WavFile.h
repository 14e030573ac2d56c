// Reads and writes the raw sample frames of RIFF/WAVE files: 16- or 24-bit
// integers or 32-bit floats, one or two channels, 8000 to 192000 Hz, the
// formats of the effects' own data files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

namespace dsp {

// A local object of a tool or a loader (never the audio thread). The chunk
// structure is read by the sample library's WAV parser (WaveFormat.h); the
// reader then hands out frames as stored, without conversion. The writer
// emits the sample library's header (44 bytes for integer samples; float
// files carry the format chunk's extension size and a "fact" chunk) and
// patches the sizes when it is finished.
class WavFile
{
public:
    WavFile() = default;
    ~WavFile();
    WavFile(const WavFile&) = delete;
    WavFile& operator=(const WavFile&) = delete;

    // 0 on success. −1 (logged, the object stays closed and reusable) when
    // the object is already open (the open file is left alone), the file
    // cannot be read, it is not a RIFF WAVE the parser accepts, or its
    // samples are not 16- or 24-bit integer PCM or 32-bit float (integer PCM
    // of 32 bits is refused: 4-byte samples are floats to every user), its
    // channels not 1 or 2, its rate outside 8000..192000 Hz.
    int32_t openRead(const char* path);
    // Copies frames · bytesPerSample · channels raw bytes into dst (the
    // caller provides that much room) and advances `position` by that many
    // bytes. 1 when all of them lay inside the data chunk and were read, else
    // 0; the bytes past the data chunk's end are zeros in dst.
    int32_t readFrames(void* dst, int32_t frames);
    // Moves to a frame (held to 0 .. frameCount); answers the new position
    // in bytes from the start of the file.
    int32_t seekFrame(int32_t frame);

    // Creates the file ("wb") and writes a header sized for `frames` frames.
    // −1 (logged) when already open, the format is not one the reader takes,
    // or the file cannot be created; else 0.
    int32_t openWrite(const char* path, int32_t sampleRate, int32_t channels,
                      int32_t bytesPerSample, int32_t frames);
    // Appends frames · bytesPerSample · channels raw bytes; framesWritten
    // counts the frames that reached the file.
    void writeFrames(const void* src, int32_t frames);
    // framesWritten = frames, and the header's sizes say so; the file stays
    // open. −1 when no file is open for writing.
    int32_t setFrameCount(int32_t frames);
    // A written file gets its sizes from framesWritten (and the RIFF pad byte
    // after an odd amount of data); then the file is closed. −1 when not open.
    int32_t close();

    int32_t sampleRate = 0;      // Hz
    int32_t channels = 0;        // 1 or 2
    int32_t bytesPerSample = 0;  // 2, 3 or 4
    int32_t framesWritten = 0;   // writer: frames written or declared so far
    FILE* file = nullptr;
    bool isOpen = false;
    int32_t dataOffset = 0;  // reader: bytes from the file start to the first sample
    int32_t position = 0;    // reader: current byte offset
    int32_t frameCount = 0;  // reader: frames in the data chunk; writer: frames announced

private:
    int32_t frameBytes() const { return bytesPerSample * channels; }
    bool rewriteHeader();

    bool writing_ = false;
    int64_t dataEnd_ = 0;      // reader: byte offset just past the data chunk's frames
    int64_t bytesWritten_ = 0;  // writer: data bytes that reached the file
    std::vector<uint8_t> header_;
};

// A whole file read by WavFile as floats, one vector per channel (integer
// samples scaled to ±1), and its rate in Hz. 0 on success; −1 (logged by the
// reader, or here for a file whose frames cannot all be read) otherwise,
// with `channels` empty.
int32_t readWavChannels(const char* path, std::vector<std::vector<float>>& channels, int32_t& rate);

}  // namespace dsp
