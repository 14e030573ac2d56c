// Loading samples from WAV and packed wave ("bwpw") data, and writing both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <utility>
#include <vector>

class Farray;
class SampleView;

// How a loaded sample is kept in memory: packing 0 plain floats, 1 bit-packed,
// 2 or more difference-coded; packed samples hold 16- or 24-bit integers.
struct SampleStorage
{
    int packing = 0;
    bool sixteenBit = false;
    int bits() const { return sixteenBit ? 16 : 24; }
};

// loadSampleFile flag: a second channel only from files that have two.
constexpr int kLoadSecondOnlyFromStereo = 0x200;

// Reads a RIFF WAVE (PCM 8/16/24/32, float 32/64, extensible) or packed wave
// from bytes: a new sample (count 1) of the first channel, with rate, loop
// ("smpl") and root note; null for data it cannot read (logged). With `second`
// the second channel goes there: from a file with two or more channels its
// channel 1; from a mono file a copy of channel 0, or null with flag 0x200.
Farray* loadSampleData(std::span<const uint8_t> bytes, const std::string& name, Farray** second, int flags,
                       int userValue, SampleStorage storage = {});

// A 16-bit sample file's integers (x / 32768 are the floats loadSampleData
// gives), with what a sample takes from the file: a sample cache keeps them
// as they are instead of as floats.
// Frames a decoder writes whole at once: growing the vector leaves them
// unset instead of zeroing them first (a first load decodes every sample).
template <typename T>
struct UnsetOnGrowth : std::allocator<T>
{
    template <typename U>
    struct rebind
    {
        using other = UnsetOnGrowth<U>;
    };
    UnsetOnGrowth() = default;
    template <typename U>
    UnsetOnGrowth(const UnsetOnGrowth<U>&) noexcept {}
    template <typename U>
    void construct(U* at) noexcept
    {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};
using SixteenBitFrames = std::vector<int16_t, UnsetOnGrowth<int16_t>>;

struct SixteenBitSample
{
    SixteenBitFrames left;
    SixteenBitFrames right;   // the second channel, when asked for and the file has one
    uint32_t sampleRate = 0;
    bool hasLoop = false;
    int32_t loopStart = 0;
    int32_t loopEnd = -1;
    int rootNote = -1;            // -1: none in the file
};

enum class SixteenBitRead
{
    kRead,     // the file's 16-bit channels are in `out`
    kOther,    // a file of other samples (24 bits, floats): loadSampleData loads it
    kFailed,   // a file it cannot read (logged as loadSampleData logs it)
};
// The channels of a RIFF WAVE or packed wave of 16-bit integers.
SixteenBitRead readSixteenBitSample(std::span<const uint8_t> bytes, const std::string& name, bool withSecond,
                                    SixteenBitSample& out);
// What loadSampleData gives a sample of the file: its rate, loop and root note.
void applySixteenBitFacts(Farray& sample, const SixteenBitSample& facts);

// What a sample file says of its first channel without decoding it.
struct SampleFacts
{
    uint32_t frames = 0;
    int channels = 0;
    uint32_t sampleRate = 0;
    int32_t loopStart = 0;    // a loop of the "smpl" chunk, else 0 and -1
    int32_t loopEnd = -1;
    int bits = 32;            // 16 for integers of 16 bits (what a sample cache keeps as they are)
};

// The facts of a RIFF WAVE or packed wave file from its bytes, as
// loadSampleData would find them; false (logged) for what it could not read.
// The stored blocks are not checked: a packed wave with damaged blocks passes
// here and is refused when it is loaded.
bool readSampleFacts(std::span<const uint8_t> bytes, const std::string& name, SampleFacts& facts);

// The same from a file. Null when the file cannot be opened or read.
Farray* loadSampleFile(const char* path, Farray** second, int flags, int userValue);
Farray* loadSampleFile(const char* path, Farray** second, int flags, int userValue, SampleStorage storage);

// The packed wave form of the built-in click sounds: the first channel as a
// float sample, or null.
Farray* decodePackedWave(const uint8_t* data, size_t length, int flags);

// The packed wave file of a sample (and its right channel, or null): bits 16
// or 24 store integers in mode `packing` (0 plain, 1 bit-packed, ≥2
// difference-coded), losslessly for samples that hold such integers; bits 32
// stores the floats plainly. Empty when the channels differ in length or the
// bits are not 16, 24 or 32 (logged).
std::vector<uint8_t> encodePackedWave(const SampleView& sample, const SampleView* right, int bits, int packing);

// True when the bytes start like a packed wave file.
bool isPackedWave(std::span<const uint8_t> bytes);

// Writes a sample (frames, rate, loop, root note) through WaveFileWriter;
// the largest absolute value written goes to peakOut.
bool writeSampleWaveFile(const char* path, int bits, const SampleView* sample, const SampleView* right, float* peakOut);
// Writes the packed wave form; packingFlags as `packing` above.
bool writePackedSampleFile(const char* path, int bits, int packingFlags, const SampleView* sample,
                           const SampleView* right);
