// RIFF WAVE over bytes: reading the structure and the frames of any channel,
// and the header that WaveFileWriter writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct WaveInfo
{
    int formatTag = 0;          // 1 PCM, 3 IEEE float (WAVE_FORMAT_EXTENSIBLE resolved)
    int channels = 0;
    uint32_t sampleRate = 0;
    int bits = 0;               // container bits per sample: 8, 16, 24, 32 or 64
    int blockAlign = 0;         // bytes per frame
    uint32_t frames = 0;
    size_t dataOffset = 0;      // of the first frame
    bool hasLoop = false;       // a "smpl" chunk with at least one loop inside the frames
    int32_t loopStart = 0;      // first frame of the loop
    int32_t loopEnd = -1;       // frame after its last frame
    int rootNote = -1;          // MIDI unity note of a "smpl" chunk, -1 none

    bool isFloat() const { return formatTag == 3; }
};

// The highest sample rate a sample file may declare, Hz (eight times 192
// kHz). Beyond it a rate is damage: it would not even survive the float that
// a sample keeps it in.
inline constexpr uint32_t kMaxSampleRate = 1536000;
// The loudest a sample or a level of a library may be: +24 dB above full
// scale. A float file carries any number; a voice must never start from NaN,
// an infinity or a level no mix can take.
inline constexpr float kMaxSampleLevel = 16.0f;

// Reads the RIFF WAVE structure of `bytes`. Anything it cannot read (not a
// RIFF WAVE, an unsupported or inconsistent format, a data chunk cut short)
// gives false and a line in the error log naming `name`.
bool parseWave(std::span<const uint8_t> bytes, WaveInfo& info, const std::string& name);

// Frames of one channel as floats (full scale ±1; PCM divided by 2^(bits-1)).
void waveChannelToFloats(std::span<const uint8_t> bytes, const WaveInfo& info, int channel, float* out);
// Frames of one channel of integer PCM (8 to 24 bits) as integers of `bits`
// (16 or 24): 8-bit data moves up, 24-bit data down to 16 with rounding.
void waveChannelToInts(std::span<const uint8_t> bytes, const WaveInfo& info, int channel, int bits,
                       int32_t* out);

// The loop is written when start ≥ 0, start < end, and not both start 0 and
// end at or beyond the frames (a loop over everything is no loop).
bool waveLoopIsValid(int32_t loopStart, int32_t loopEnd, uint32_t frames);

// Bytes per sample and per frame for `bits` as WaveFileWriter computes them.
inline int waveBytesPerSample(int bits) { return (bits - 1) / 8 + 1; }

// The header: "RIFF", size, "WAVE", a 16-byte "fmt " chunk (tag 3 for 32 bits,
// else 1), a standard one-loop "smpl" chunk when the loop is valid, then
// "data" and its size. Sizes are those of `frames` frames.
std::vector<uint8_t> makeWaveHeader(int bits, uint32_t frames, int channels, uint32_t rate, int32_t loopStart,
                                    int32_t loopEnd, int rootNote);
// Rewrites both sizes of a header made by makeWaveHeader for `dataBytes` bytes
// of data (without the pad byte that an odd size needs).
void patchWaveSizes(std::vector<uint8_t>& header, uint64_t dataBytes);

// One float sample as the writer stores it: integers scaled by 2^(bits-1) - 0.5,
// rounded and clipped; 8-bit offset by 128; 32 bits as the float itself.
void encodeWaveSample(float value, int bits, uint8_t* out);

// The standard "smpl" chunk (with its 8-byte header): one loop, or only the
// root note without a loop.
std::vector<uint8_t> makeSamplerChunk(uint32_t rate, int32_t loopStart, int32_t loopEnd, int rootNote,
                                      bool withLoop = true);
