/*
 * Builds the complete header in memory, then streams the samples behind it, interleaved from the
 * separate channel vectors. Everything that can be refused is checked before the file is opened,
 * so refused input leaves an existing file at the path untouched. A write that fails later can
 * leave a partial file behind.
 */
#include "tools/testhost/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace testhost {

namespace {

// Appends the low 16 bits, lowest byte first, and drops the rest; putU32 relies on this for its
// upper half.
void putU16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void putU32(std::vector<uint8_t>& out, uint32_t value)
{
    putU16(out, value & 0xFFFF);
    putU16(out, value >> 16);
}

// The tag must have at least four characters; exactly four are copied, without the terminating
// zero.
void putTag(std::vector<uint8_t>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}

constexpr uint16_t kFormatFloat = 3;

}  // namespace

bool writeWavFile(const std::string& path, const std::vector<std::vector<float>>& channels, double sampleRate,
                  std::string& error)
{
    const size_t channelCount = channels.size();
    const size_t frames = channelCount ? channels[0].size() : 0;
    for (const auto& channel : channels) {
        if (channel.size() != frames) {
            error = "WAV: channels differ in length";
            return false;
        }
    }
    // The channel count goes into a 16-bit field, hence the upper limit. Channels of zero length
    // pass and give a file with an empty data chunk.
    if (channelCount == 0 || channelCount > 65535) {
        error = "WAV: no channels to write";
        return false;
    }
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(sampleRate >= 1.0 && sampleRate <= 4294967295.0)) {
        error = "WAV: sample rate out of range";
        return false;
    }
    const uint32_t formatSize = 18;
    const uint64_t dataBytes = static_cast<uint64_t>(frames) * channelCount * 4;
    // Counts all that follows the RIFF tag and this size field: 50 bytes plus the data. One second
    // of stereo at 44100 Hz has 352800 data bytes and a size of 352850. The sum is kept in 64 bits
    // so that the limit is tested before the value is narrowed.
    const uint64_t riffSize = 4 + (8 + formatSize) + (8 + 4) + (8 + dataBytes);
    if (riffSize > UINT32_MAX) {
        error = "WAV: more audio than the format holds";
        return false;
    }

    std::vector<uint8_t> header;
    putTag(header, "RIFF");
    putU32(header, static_cast<uint32_t>(riffSize));
    putTag(header, "WAVE");
    putTag(header, "fmt ");
    putU32(header, formatSize);
    putU16(header, kFormatFloat);
    putU16(header, static_cast<uint32_t>(channelCount));
    const uint32_t rate = static_cast<uint32_t>(std::lround(sampleRate));
    putU32(header, rate);
    putU32(header, rate * static_cast<uint32_t>(channelCount) * 4);   // bytes per second
    putU16(header, static_cast<uint32_t>(channelCount) * 4);          // bytes per frame
    putU16(header, 32);                                               // bits per sample
    putU16(header, 0);               // no extension
    putTag(header, "fact");          // required for formats other than integer PCM
    putU32(header, 4);
    putU32(header, static_cast<uint32_t>(frames));
    putTag(header, "data");
    putU32(header, static_cast<uint32_t>(dataBytes));

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "WAV: cannot create '" + path + "'";
        return false;
    }
    bool ok = std::fwrite(header.data(), 1, header.size(), file) == header.size();
    // Interleaved little-endian floats, written a slice of frames at a time.
    std::vector<uint8_t> slice;
    const size_t sliceFrames = 4096;
    for (size_t start = 0; ok && start < frames; start += sliceFrames) {
        const size_t count = std::min(sliceFrames, frames - start);
        // Two channels make slices of 32768 bytes, the last one shorter. The pointer is fetched
        // after the resize, which may move the buffer.
        slice.resize(count * channelCount * 4);
        uint8_t* out = slice.data();
        for (size_t i = 0; i < count; ++i) {
            for (size_t c = 0; c < channelCount; ++c) {
                // Shifting the bit pattern gives the same byte order on any machine: 1.0f is
                // 0x3F800000 and is stored as 00 00 80 3F.
                uint32_t bits = 0;
                std::memcpy(&bits, &channels[c][start + i], 4);
                out[0] = static_cast<uint8_t>(bits);
                out[1] = static_cast<uint8_t>(bits >> 8);
                out[2] = static_cast<uint8_t>(bits >> 16);
                out[3] = static_cast<uint8_t>(bits >> 24);
                out += 4;
            }
        }
        ok = std::fwrite(slice.data(), 1, slice.size(), file) == slice.size();
    }
    // fclose stands first so that the file is closed even after a failed write. Its result counts
    // because buffered bytes may reach the disk only here.
    ok = std::fclose(file) == 0 && ok;
    if (!ok)
        error = "WAV: cannot write '" + path + "'";
    return ok;
}

}  // namespace testhost
