/*
 * Encodes float frames into a WAV file that replaces the one at its path only if every write
 * succeeded. The constructor puts a header into a temporary file, writeFrames appends encoded
 * blocks, and close corrects the sizes and finishes the replacement. A failed write does not stop
 * the work: failed_ remembers it and decides the outcome in close.
 */
#include "sampledata/WaveFileWriter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include <unistd.h>

#include "foundation/BufferedFile.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "sampledata/WaveFormat.h"

WaveFileWriter::WaveFileWriter(const char* path, int bits, uint32_t frames, bool stereo, uint32_t rate,
                               int32_t loopStart, int32_t loopEnd, int rootNote)
    : bits_(bits), channels_(stereo ? 2 : 1), openLength_(frames == 0)
{
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        logError("WAV writer: %d bits are not supported\n", bits);
        return;
    }
    path_ = path != nullptr ? path : "";
    temporary_ = createFileBeside(path_);
    file = temporary_.empty() ? nullptr : fileOpen(temporary_.c_str(), "w");
    if (file == nullptr) {
        logError("WAV writer: cannot create %s: %s\n", path_.c_str(), std::strerror(errno));
        if (!temporary_.empty())
            finishReplacement(temporary_, path_, false);
        return;
    }
    framesExpected = frames;
    header_ = makeWaveHeader(bits, frames, channels_, rate, loopStart, loopEnd, rootNote);
    if (fileWrite(header_.data(), 1, header_.size(), file) != header_.size())
        failed_ = true;
}

// A writer that was not closed is finished here, so a file shorter than declared still reaches the
// path if its writes succeeded.
WaveFileWriter::~WaveFileWriter()
{
    if (file != nullptr)
        close();
}

uint32_t WaveFileWriter::writeFrames(uint32_t frames, const float* left, const float* right)
{
    if (file == nullptr)
        return 0;
    // With a declared length, surplus frames are dropped: when 100 are left, a call with 256
    // writes and answers 100.
    if (!openLength_)
        frames = std::min(frames, framesExpected);
    const int width = waveBytesPerSample(bits_);
    uint8_t chunk[4096];
    // Counts whole frames, so none is split between blocks: 24-bit stereo takes 6 bytes a frame,
    // which gives 682 frames in 4092 bytes.
    const uint32_t perChunk = uint32_t(sizeof chunk / size_t(width * channels_));
    float peak_ = peak;
    for (uint32_t done = 0; done < frames;) {
        const uint32_t n = std::min(perChunk, frames - done);
        uint8_t* p = chunk;
        for (uint32_t i = 0; i < n; ++i) {
            const float l = left[done + i];
            peak_ = std::max(peak_, std::abs(l));
            encodeWaveSample(l, bits_, p);
            p += width;
            if (channels_ == 2) {
                const float r = right != nullptr ? right[done + i] : l;
                peak_ = std::max(peak_, std::abs(r));
                encodeWaveSample(r, bits_, p);
                p += width;
            }
        }
        const size_t bytes = size_t(p - chunk);
        if (fileWrite(chunk, 1, bytes, file) != bytes)
            failed_ = true;
        done += n;
    }
    peak = peak_;
    framesWritten_ += frames;
    if (!openLength_)
        framesExpected -= frames;
    return frames;
}

void WaveFileWriter::padToLength()
{
    if (file == nullptr || openLength_)
        return;
    const float silence[256] = {};
    // Each call lowers framesExpected, which ends the loop: 600 frames go out as 256, 256 and 88.
    while (framesExpected > 0)
        writeFrames(std::min<uint32_t>(framesExpected, 256), silence, silence);
}

bool WaveFileWriter::close()
{
    if (file == nullptr)
        return false;
    const uint64_t dataBytes = framesWritten_ * uint64_t(waveBytesPerSample(bits_) * channels_);
    // RIFF data of odd length is followed by a pad byte, which dataBytes leaves out.
    if (dataBytes & 1) {
        const uint8_t pad = 0;
        if (fileWrite(&pad, 1, 1, file) != 1)
            failed_ = true;
    }
    // The sizes always follow what was written, also when fewer frames came
    // than were declared.
    const auto declared = header_;
    patchWaveSizes(header_, dataBytes);
    if (header_ != declared) {
        // The flush must come first: pwrite goes straight to the descriptor, and a header still in
        // the buffer would later overwrite the corrected one.
        if (fileFlush(file) != 0 || ::pwrite(file->handle, header_.data(), header_.size(), 0) != ssize_t(header_.size()))
            failed_ = true;
    }
    if (fileClose(file) != 0)
        failed_ = true;
    file = nullptr;
    // Comes after fileClose so that an error there also keeps the new file from replacing the old
    // one.
    if (!finishReplacement(temporary_, path_, !failed_))
        failed_ = true;
    if (failed_)
        logError("WAV writer: %s could not be written completely; an older file there is kept\n", path_.c_str());
    return !failed_;
}
