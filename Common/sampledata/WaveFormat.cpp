/*
 * Turns RIFF WAVE bytes in memory into a description and sample values, and builds the header and
 * samples for the way back. parseWave has to succeed first: it fills the WaveInfo whose offset,
 * frame size and frame count waveChannelToFloats and waveChannelToInts use to step through the
 * same bytes. For writing, makeWaveHeader lays out the chunks, takes the loop from
 * makeSamplerChunk and leaves the sizes to patchWaveSizes, which can run again once the real data
 * length is known. The functions share no state; everything passes through their arguments.
 */
#include "sampledata/WaveFormat.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "sampledata/ByteOrder.h"
#include "foundation/Log.h"

namespace {

// The GUID tail shared by the KSDATAFORMAT_SUBTYPE_PCM / _IEEE_FLOAT subformats.
constexpr uint8_t kSubformatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};

// Returns false so that parseWave can log the reason and leave in one statement.
bool failSample(const std::string& name, const char* why)
{
    logError("Cannot read sample '%s': %s\n", name.c_str(), why);
    return false;
}

}  // namespace

// With 100 frames, 0..99 and 1..100 pass, while 0..100 and 5..5 do not. Widening to 64 bits avoids
// comparing a signed with an unsigned 32-bit value.
bool waveLoopIsValid(int32_t loopStart, int32_t loopEnd, uint32_t frames)
{
    return loopStart >= 0 && loopStart < loopEnd && !(loopStart == 0 && int64_t(loopEnd) >= int64_t(frames));
}

bool parseWave(std::span<const uint8_t> bytes, WaveInfo& info, const std::string& name)
{
    // Clears what an earlier parse left. A failure further down can leave some fields filled, so
    // info counts only when the result is true.
    info = WaveInfo{};
    if (bytes.size() < 12 || !le::tagIs(bytes.data(), "RIFF") || !le::tagIs(bytes.data() + 8, "WAVE"))
        return failSample(name, "not a RIFF WAVE file");
    // A RIFF size beyond the file is tolerated for the chunks that are whole.
    const size_t end = std::min<uint64_t>(bytes.size(), uint64_t(le::u32(bytes.data() + 4)) + 8);
    bool haveFormat = false;
    bool haveData = false;
    uint32_t dataBytes = 0;
    const uint8_t* smpl = nullptr;
    uint32_t smplSize = 0;

    for (size_t at = 12; at + 8 <= end;) {
        const uint8_t* chunk = bytes.data() + at;
        const uint32_t size = le::u32(chunk + 4);
        const size_t body = at + 8;
        // Summed in 64 bits, so a size near 4 GiB cannot wrap where size_t has 32 bits and pass as
        // whole.
        const bool whole = uint64_t(body) + size <= bytes.size();
        if (le::tagIs(chunk, "fmt ")) {
            if (!whole || size < 16)
                return failSample(name, "format chunk cut short");
            const uint8_t* f = chunk + 8;
            info.formatTag = le::u16(f);
            info.channels = le::u16(f + 2);
            info.sampleRate = le::u32(f + 4);
            info.blockAlign = le::u16(f + 12);
            info.bits = le::u16(f + 14);
            // The extensible form has 16 common bytes, a 2-byte extension size and 22 more, 40 in
            // all. The GUID starts at byte 24; its first two bytes are the real format tag and the
            // other 14 must equal the shared tail.
            if (info.formatTag == 0xFFFE) {
                if (size < 40 || le::u16(f + 16) < 22)
                    return failSample(name, "extensible format chunk cut short");
                const uint8_t* guid = f + 24;
                if (std::memcmp(guid + 2, kSubformatTail, sizeof kSubformatTail) != 0)
                    return failSample(name, "unknown extensible subformat");
                info.formatTag = le::u16(guid);
            }
            haveFormat = true;
        } else if (le::tagIs(chunk, "data")) {
            if (!haveFormat)
                return failSample(name, "data before the format chunk");
            if (!whole)
                return failSample(name, "data chunk is truncated");
            info.dataOffset = body;
            dataBytes = size;
            haveData = true;
        } else if (le::tagIs(chunk, "smpl") && whole) {
            smpl = chunk + 8;
            smplSize = size;
        } else if (!whole) {
            break;   // a trailing chunk cut short: what came before stands
        }
        // Chunks start on even offsets: a 5-byte body in the chunk at 12 puts the next one at 12 +
        // 8 + 5 + 1 = 26.
        at = body + size + (size & 1);
    }

    if (!haveFormat)
        return failSample(name, "no format chunk");
    if (!haveData)
        return failSample(name, "no data chunk");
    const bool pcm = info.formatTag == 1 && (info.bits == 8 || info.bits == 16 || info.bits == 24 || info.bits == 32);
    const bool flt = info.formatTag == 3 && (info.bits == 32 || info.bits == 64);
    if (!pcm && !flt)
        return failSample(name, "unsupported sample format");
    if (info.channels < 1 || info.channels > 64)
        return failSample(name, "unsupported channel count");
    if (info.sampleRate == 0)
        return failSample(name, "sample rate 0");
    if (info.sampleRate > kMaxSampleRate)
        return failSample(name, "sample rate out of range");
    // Frames must be packed without padding, for example 6 bytes for 24-bit stereo, because the
    // readers find a channel at channel times sample width.
    if (info.blockAlign != info.channels * (info.bits / 8))
        return failSample(name, "frame size does not match the format");
    // An incomplete last frame is dropped: 10 bytes at 4 per frame give 2 frames. The checks above
    // have already ruled out a frame size of 0.
    info.frames = dataBytes / uint32_t(info.blockAlign);
    if (info.frames == 0)
        return failSample(name, "no frames");

    // Evaluated after the walk because a "smpl" chunk may come before "data", and the loop can be
    // checked only against a known frame count. The fixed part takes 36 bytes, each loop 24.
    if (smpl != nullptr && smplSize >= 36) {
        const int note = int(le::u32(smpl + 12));
        if (note >= 0 && note <= 127)
            info.rootNote = note;
        if (le::u32(smpl + 28) >= 1 && smplSize >= 36 + 24) {
            const uint32_t start = le::u32(smpl + 36 + 8);
            const uint32_t last = le::u32(smpl + 36 + 12);
            // The chunk names the last frame inclusively, WaveInfo the frame after it: with 100
            // frames, 0..99 is accepted and becomes loopEnd 100. A bad loop is dropped without
            // failing the sample.
            if (start <= last && last < info.frames) {
                info.hasLoop = true;
                info.loopStart = int32_t(start);
                info.loopEnd = int32_t(last) + 1;
            } else {
                logDebug("Sample '%s': loop %u..%u outside the frames ignored\n", name.c_str(), start, last);
            }
        }
    }
    return true;
}

void waveChannelToFloats(std::span<const uint8_t> bytes, const WaveInfo& info, int channel, float* out)
{
    const int width = info.bits / 8;
    // Channels count from 0. In 16-bit stereo, frame 3 of channel 1 lies 3 * 4 + 2 = 14 bytes
    // after dataOffset.
    const uint8_t* p = bytes.data() + info.dataOffset + size_t(channel) * width;
    const size_t stride = size_t(info.blockAlign);
    // Float widths are negated so that 32-bit integers and 32-bit floats get cases of their own.
    switch (info.isFloat() ? -info.bits : info.bits) {
    case 8:
        // 8-bit PCM is unsigned around 128: 0 becomes -1.0, 128 becomes 0 and 255 becomes 127/128.
        for (uint32_t i = 0; i < info.frames; ++i, p += stride)
            out[i] = float(int(p[0]) - 128) * (1.0f / 128.0f);
        break;
    case 16:
        for (uint32_t i = 0; i < info.frames; ++i, p += stride)
            out[i] = float(le::i16(p)) * (1.0f / 32768.0f);
        break;
    case 24:
        for (uint32_t i = 0; i < info.frames; ++i, p += stride)
            out[i] = float(le::i24(p)) * (1.0f / 8388608.0f);
        break;
    case 32:
        for (uint32_t i = 0; i < info.frames; ++i, p += stride)
            out[i] = float(double(le::i32(p)) * (1.0 / 2147483648.0));
        break;
    case -32:
        for (uint32_t i = 0; i < info.frames; ++i, p += stride)
            out[i] = le::f32(p);
        break;
    case -64:
        for (uint32_t i = 0; i < info.frames; ++i, p += stride)
        {
            // Beyond float's range a conversion is undefined: such values
            // become a float infinity here and are kept within bounds later.
            const double v = le::f64(p);
            // NaN fails both comparisons and stays NaN. Values between 3.0e38 and the largest
            // float also turn into infinity.
            out[i] = std::fabs(v) <= 3.0e38 ? float(v) : v == v ? float(std::copysign(HUGE_VAL, v)) : float(v);
        }
        break;
    default:
        std::fill(out, out + info.frames, 0.0f);
    }
}

void waveChannelToInts(std::span<const uint8_t> bytes, const WaveInfo& info, int channel, int bits, int32_t* out)
{
    const int width = info.bits / 8;
    const uint8_t* p = bytes.data() + info.dataOffset + size_t(channel) * width;
    const size_t stride = size_t(info.blockAlign);
    const int shift = bits - info.bits;   // positive: move up; negative: round down
    for (uint32_t i = 0; i < info.frames; ++i, p += stride) {
        // Any width other than 8 or 16 is read as three bytes, so the caller must pass integer
        // data of at most 24 bits.
        int32_t v = info.bits == 8 ? int32_t(p[0]) - 128 : info.bits == 16 ? le::i16(p) : le::i24(p);
        if (shift >= 0) {
            v = int32_t(uint32_t(v) << shift);
        } else {
            // Adding half a step before the shift rounds to nearest. From 24 to 16 bits, 8388607
            // would give 32768, hence the cap at 32767; the lowest input, -8388608, lands on
            // -32768 and needs none.
            const int32_t hi = (1 << (bits - 1)) - 1;
            v = std::min(hi, (v + (1 << (-shift - 1))) >> -shift);
        }
        out[i] = v;
    }
}

void encodeWaveSample(float value, int bits, uint8_t* out)
{
    if (bits == 32) {
        le::set32(out, std::bit_cast<uint32_t>(value));
        return;
    }
    // At 16 bits the scale is 32767.5, so -1.0 rounds to -32768, while +1.0 rounds to 32768 and is
    // clipped to 32767.
    const double scale = std::ldexp(1.0, bits - 1) - 0.5;
    const double hi = std::ldexp(1.0, bits - 1) - 1;
    double v = double(value) * scale;
    // NaN is caught before the clamp, which would let it through to an undefined integer
    // conversion; it is stored as silence.
    v = v != v ? 0.0 : std::clamp(std::round(v), -hi - 1, hi);
    const int32_t i = int32_t(v);
    switch (bits) {
    case 8:
        out[0] = uint8_t(i + 128);
        break;
    case 16:
        out[0] = uint8_t(i);
        out[1] = uint8_t(i >> 8);
        break;
    default:
        out[0] = uint8_t(i);
        out[1] = uint8_t(i >> 8);
        out[2] = uint8_t(i >> 16);
        break;
    }
}

std::vector<uint8_t> makeSamplerChunk(uint32_t rate, int32_t loopStart, int32_t loopEnd, int rootNote, bool withLoop)
{
    std::vector<uint8_t> c;
    le::putTag(c, "smpl");
    le::put32(c, withLoop ? 36 + 24 : 36);
    le::put32(c, 0);                                               // manufacturer
    le::put32(c, 0);                                               // product
    // For 44100 Hz this gives 22676 ns.
    le::put32(c, rate > 0 ? uint32_t(1000000000.0 / rate + 0.5) : 0);   // sample period (ns)
    le::put32(c, uint32_t(std::clamp(rootNote, 0, 127)));          // MIDI unity note
    le::put32(c, 0);                                               // pitch fraction
    le::put32(c, 0);                                               // SMPTE format
    le::put32(c, 0);                                               // SMPTE offset
    le::put32(c, withLoop ? 1 : 0);                                // loops
    le::put32(c, 0);                                               // sampler data bytes
    if (withLoop) {
        le::put32(c, 0);                                           // cue point id
        le::put32(c, 0);                                           // type: forward
        le::put32(c, uint32_t(loopStart));
        // Takes off the one that parseWave adds back, so a loop survives writing and reading
        // unchanged.
        le::put32(c, uint32_t(loopEnd - 1));                       // last frame of the loop
        le::put32(c, 0);                                           // fraction
        le::put32(c, 0);                                           // play count: endless
    }
    return c;
}

std::vector<uint8_t> makeWaveHeader(int bits, uint32_t frames, int channels, uint32_t rate, int32_t loopStart,
                                    int32_t loopEnd, int rootNote)
{
    const uint32_t blockAlign = uint32_t(waveBytesPerSample(bits) * channels);
    std::vector<uint8_t> h;
    le::putTag(h, "RIFF");
    le::put32(h, 0);   // patched below
    le::putTag(h, "WAVE");
    // Float data is not PCM: its "fmt " chunk carries the (empty) extension size and
    // a "fact" chunk with the frame count follows, as readers of non-PCM WAVs expect.
    const bool isFloat = bits == 32;
    le::putTag(h, "fmt ");
    le::put32(h, isFloat ? 18 : 16);
    le::put16(h, isFloat ? 3 : 1);
    le::put16(h, uint16_t(channels));
    le::put32(h, rate);
    le::put32(h, rate * blockAlign);
    le::put16(h, uint16_t(blockAlign));
    le::put16(h, uint16_t(bits));
    if (isFloat) {
        le::put16(h, 0);
        le::putTag(h, "fact");
        le::put32(h, 4);
        le::put32(h, frames);
    }
    // The root note travels in this chunk, so without a valid loop it is not written either.
    if (waveLoopIsValid(loopStart, loopEnd, frames)) {
        const auto smpl = makeSamplerChunk(rate, loopStart, loopEnd, rootNote);
        h.insert(h.end(), smpl.begin(), smpl.end());
    }
    le::putTag(h, "data");
    // This size has to stay the last four bytes of the header, because patchWaveSizes finds it
    // from the end.
    le::put32(h, 0);
    patchWaveSizes(h, uint64_t(frames) * blockAlign);
    return h;
}

void patchWaveSizes(std::vector<uint8_t>& header, uint64_t dataBytes)
{
    const uint64_t padded = dataBytes + (dataBytes & 1);
    // The RIFF size leaves out its own 8-byte start but includes the pad byte; the data size does
    // not. With a 44-byte header and 9 data bytes they are 46 and 9. Both stop at the 32-bit
    // maximum.
    const uint64_t riff = header.size() - 8 + padded;
    le::set32(header.data() + 4, uint32_t(std::min<uint64_t>(riff, 0xFFFFFFFFu)));
    le::set32(header.data() + header.size() - 4, uint32_t(std::min<uint64_t>(dataBytes, 0xFFFFFFFFu)));
    // Our float headers hold a "fact" chunk right after the 18-byte "fmt " chunk.
    if (header.size() >= 58 && std::memcmp(header.data() + 38, "fact", 4) == 0) {
        // Frame size sits at 12 + 8 + 12 = 32, and the "fact" count at 38 + 8 = 46, so the count
        // follows the new data length.
        const uint32_t blockAlign = uint32_t(header[32]) | uint32_t(header[33]) << 8;
        if (blockAlign != 0)
            le::set32(header.data() + 46, uint32_t(std::min<uint64_t>(dataBytes / blockAlign, 0xFFFFFFFFu)));
    }
}
