#include "effects/dsp/WavFile.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "sampledata/ByteOrder.h"
#include "sampledata/WaveFormat.h"

namespace dsp {

namespace {

constexpr int32_t kLowestRate = 8000;    // Hz
constexpr int32_t kHighestRate = 192000;  // Hz

bool acceptableLayout(int32_t rate, int32_t channels, int32_t bytesPerSample)
{
    return bytesPerSample >= 2 && bytesPerSample <= 4 && channels >= 1 && channels <= 2 &&
           rate >= kLowestRate && rate <= kHighestRate;
}

// The whole file, or false when it cannot be read or is too large for the
// 32-bit byte offsets of the reader.
bool readWholeFile(FILE* f, std::vector<uint8_t>& bytes)
{
    if (std::fseek(f, 0, SEEK_END) != 0)
        return false;
    const long size = std::ftell(f);
    if (size < 0 || size > std::numeric_limits<int32_t>::max())
        return false;
    std::rewind(f);
    bytes.resize(size_t(size));
    return std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

// The fixed 44-byte header: a 16-byte "fmt " chunk (tag 3 for 4-byte
// floats, else 1) and nothing between it and "data". The sample writer's
// header gives floats the format chunk's extension size and a "fact" chunk
// (bytes 36 to 49): they go. Readers take float data without them
// (libsndfile, scipy; sox with a warning).
std::vector<uint8_t> simpleWaveHeader(int32_t rate, int32_t channels, int32_t bytesPerSample, int32_t frames)
{
    constexpr size_t kPlainBytes = 44;
    constexpr size_t kExtensionAt = 36;
    std::vector<uint8_t> h = makeWaveHeader(8 * bytesPerSample, uint32_t(std::max(frames, 0)), channels,
                                            uint32_t(rate), -1, -1, -1);
    if (h.size() > kPlainBytes && std::memcmp(h.data() + kExtensionAt + 2, "fact", 4) == 0) {
        h.erase(h.begin() + long(kExtensionAt), h.end() - long(kPlainBytes - kExtensionAt));
        le::set32(h.data() + 16, 16);
        patchWaveSizes(h, uint64_t(std::max(frames, 0)) * uint64_t(bytesPerSample * channels));
    }
    return h;
}

}  // namespace

WavFile::~WavFile()
{
    if (isOpen)
        close();
}

int32_t WavFile::openRead(const char* path)
{
    if (isOpen) {
        logError("WavFile: '%s' not opened, the object already holds a file\n", path);
        return -1;
    }
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) {
        logError("WavFile: cannot open '%s'\n", path);
        return -1;
    }
    std::vector<uint8_t> bytes;
    WaveInfo info;
    if (!readWholeFile(f, bytes)) {
        logError("WavFile: cannot read '%s'\n", path);
        std::fclose(f);
        return -1;
    }
    if (!parseWave(std::span<const uint8_t>(bytes), info, path)) {
        std::fclose(f);
        return -1;
    }
    const int32_t bps = info.bits / 8;
    const bool floatSamples = info.isFloat();
    // 2- and 3-byte samples are integers, 4-byte samples floats.
    const bool matchingType = bps == 4 ? floatSamples : !floatSamples;
    if (info.bits % 8 != 0 || !matchingType ||
        !acceptableLayout(int32_t(std::min<uint32_t>(info.sampleRate, kHighestRate + 1)),
                          info.channels, bps)) {
        logError("WavFile: '%s' holds %d-bit %s samples, %d channels at %u Hz; 16- or 24-bit "
                 "integers or 32-bit floats, 1 or 2 channels, 8000 to 192000 Hz expected\n",
                 path, info.bits, floatSamples ? "float" : "integer", info.channels,
                 info.sampleRate);
        std::fclose(f);
        return -1;
    }
    sampleRate = int32_t(info.sampleRate);
    channels = info.channels;
    bytesPerSample = bps;
    frameCount = int32_t(info.frames);
    dataOffset = int32_t(info.dataOffset);
    dataEnd_ = int64_t(dataOffset) + int64_t(frameCount) * frameBytes();
    position = dataOffset;
    if (std::fseek(f, dataOffset, SEEK_SET) != 0) {
        std::fclose(f);
        return -1;
    }
    file = f;
    writing_ = false;
    isOpen = true;
    return 0;
}

int32_t WavFile::readFrames(void* dst, int32_t frames)
{
    if (!isOpen || writing_ || frames <= 0 || dst == nullptr)
        return 0;
    const int64_t wanted = int64_t(frames) * frameBytes();
    const int64_t available = std::clamp<int64_t>(dataEnd_ - position, 0, wanted);
    size_t got = 0;
    if (available > 0)
        got = std::fread(dst, 1, size_t(available), file);
    std::memset(static_cast<uint8_t*>(dst) + got, 0, size_t(wanted) - got);
    position = int32_t(std::min<int64_t>(position + wanted, std::numeric_limits<int32_t>::max()));
    return int64_t(got) == wanted ? 1 : 0;
}

int32_t WavFile::seekFrame(int32_t frame)
{
    if (!isOpen || writing_)
        return position;
    const int64_t clamped = std::clamp<int64_t>(frame, 0, frameCount);
    position = int32_t(dataOffset + clamped * frameBytes());
    std::fseek(file, position, SEEK_SET);
    return position;
}

int32_t WavFile::openWrite(const char* path, int32_t rate, int32_t channelCount,
                           int32_t sampleBytes, int32_t frames)
{
    if (isOpen) {
        logError("WavFile: '%s' not created, the object already holds a file\n", path);
        return -1;
    }
    if (!acceptableLayout(rate, channelCount, sampleBytes) || frames < 0) {
        logError("WavFile: cannot write %d-byte samples, %d channels at %d Hz to '%s'\n",
                 sampleBytes, channelCount, rate, path);
        return -1;
    }
    FILE* f = std::fopen(path, "wb");
    if (f == nullptr) {
        logError("WavFile: cannot create '%s'\n", path);
        return -1;
    }
    sampleRate = rate;
    channels = channelCount;
    bytesPerSample = sampleBytes;
    frameCount = frames;
    framesWritten = 0;
    bytesWritten_ = 0;
    header_ = simpleWaveHeader(rate, channelCount, sampleBytes, frames);
    if (std::fwrite(header_.data(), 1, header_.size(), f) != header_.size()) {
        logError("WavFile: cannot write to '%s'\n", path);
        std::fclose(f);
        return -1;
    }
    file = f;
    writing_ = true;
    isOpen = true;
    return 0;
}

void WavFile::writeFrames(const void* src, int32_t frames)
{
    if (!isOpen || !writing_ || frames <= 0 || src == nullptr)
        return;
    const size_t bytes = size_t(frames) * size_t(frameBytes());
    const size_t written = std::fwrite(src, 1, bytes, file);
    bytesWritten_ += int64_t(written);
    framesWritten += int32_t(written / size_t(frameBytes()));
    if (written != bytes)
        logError("WavFile: only %zu of %zu bytes written\n", written, bytes);
}

bool WavFile::rewriteHeader()
{
    patchWaveSizes(header_, uint64_t(std::max(framesWritten, 0)) * uint64_t(frameBytes()));
    const long end = std::ftell(file);
    const bool ok = std::fseek(file, 0, SEEK_SET) == 0 &&
                    std::fwrite(header_.data(), 1, header_.size(), file) == header_.size();
    std::fseek(file, end, SEEK_SET);
    return ok;
}

int32_t WavFile::setFrameCount(int32_t frames)
{
    if (!isOpen || !writing_)
        return -1;
    framesWritten = frames;
    if (!rewriteHeader())
        logError("WavFile: cannot rewrite the header\n");
    return 0;
}

int32_t WavFile::close()
{
    if (!isOpen)
        return -1;
    if (writing_) {
        // A RIFF chunk of odd size is followed by a pad byte.
        if (bytesWritten_ % 2 != 0)
            std::fputc(0, file);
        if (!rewriteHeader())
            logError("WavFile: cannot rewrite the header\n");
    }
    std::fclose(file);
    file = nullptr;
    isOpen = false;
    writing_ = false;
    return 0;
}

int32_t readWavChannels(const char* path, std::vector<std::vector<float>>& channels, int32_t& rate)
{
    channels.clear();
    WavFile file;
    if (file.openRead(path) != 0)
        return -1;
    const int32_t frames = file.frameCount;
    const int32_t width = file.bytesPerSample;
    const int32_t count = file.channels;
    std::vector<uint8_t> raw(size_t(frames) * size_t(width) * size_t(count));
    if (file.readFrames(raw.data(), frames) != 1) {
        logError("WavFile: '%s' holds fewer frames than it announces\n", path);
        return -1;
    }
    channels.assign(size_t(count), std::vector<float>(size_t(frames)));
    for (int32_t f = 0; f < frames; ++f) {
        for (int32_t c = 0; c < count; ++c) {
            const uint8_t* p = raw.data() + (size_t(f) * size_t(count) + size_t(c)) * size_t(width);
            float v = 0.0f;
            if (width == 2) {
                v = float(int16_t(uint16_t(p[0] | (p[1] << 8)))) / 32768.0f;
            } else if (width == 3) {
                const int32_t s = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
                v = float(s) / 8388608.0f;
            } else {
                std::memcpy(&v, p, sizeof v);
            }
            channels[size_t(c)][size_t(f)] = v;
        }
    }
    rate = file.sampleRate;
    return 0;
}

}  // namespace dsp
