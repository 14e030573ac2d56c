// Writes a WAV file frame block by frame block: PCM 8/16/24 or float 32, mono
// or stereo, with an optional sampler chunk, of declared or open length.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BufferedFile;

class WaveFileWriter
{
public:
    // Opens a new file beside the path and writes the header; close renames
    // it over the path once every byte is written, so a write that fails
    // (a full disk) leaves an existing file at the path whole. On failure (or
    // bits other than 8, 16, 24, 32) file is null and nothing else is done.
    // Declared frames 0 means open length: the sizes are patched at close.
    WaveFileWriter(const char* path, int bits, uint32_t frames, bool stereo, uint32_t rate, int32_t loopStart,
                   int32_t loopEnd, int rootNote);
    ~WaveFileWriter();
    WaveFileWriter(const WaveFileWriter&) = delete;
    WaveFileWriter& operator=(const WaveFileWriter&) = delete;

    // Writes at most the frames still expected (all of them in open-length
    // mode), interleaving right when stereo (a null right writes left twice).
    // Answers the frames written.
    uint32_t writeFrames(uint32_t frames, const float* left, const float* right);
    // Writes silence for the frames still expected.
    void padToLength();
    // Makes the RIFF and data sizes those of the bytes written, closes the
    // file and puts it at the path. False when anything failed to be written
    // (the path then keeps what it held before).
    bool close();

    // Fields the callers read.
    BufferedFile* file = nullptr;
    uint32_t framesExpected = 0;   // still to come; 0 in open-length mode
    float peak = 0.0f;             // largest absolute value written

private:
    int bits_;
    int channels_;
    bool openLength_;
    bool failed_ = false;
    uint64_t framesWritten_ = 0;
    std::vector<uint8_t> header_;
    std::string path_;
    std::string temporary_;   // the file being written, renamed to path_ by close
};
