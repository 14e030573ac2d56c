// A sound archive: the RIFF form "bwbw" holding a library's statistics and
// its samples as packed waves, indexed by (pattern, layer letter, take, mic).
//   "bwbh" u32 version 1, u32 microphone count, f32 recording rate
//   "stat" the soundstats file
//   "bwsx" u32 count, then per sample: u16 pattern bytes, pattern, u8 letter,
//          i16 take, u16 microphone, u64 offset (in "bwsd"), u64 size
//   "bwsd" the packed wave files back to back
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sampledata/SampleFile.h"
#include "sampledata/SoundStats.h"

class Farray;
class GFSStream;

class SoundArchive
{
public:
    SoundArchive() = default;
    ~SoundArchive();
    SoundArchive(const SoundArchive&) = delete;
    SoundArchive& operator=(const SoundArchive&) = delete;

    // Opens "&container" or folder `location` and the archive at pathInside;
    // the statistics keep declaredMicCount entries per hit. False (logged)
    // when it is not a readable archive.
    bool open(std::string_view location, std::string_view pathInside, int declaredMicCount);
    // Lets the file go; statistics and index stay, and the next load opens it again.
    void close();
    bool isOpen() const { return stream_ != nullptr; }

    float sampleRate() const { return rate_; }
    int micCount() const { return micCount_; }
    SoundStatsSet& stats() { return stats_; }
    SoundStatsLayers* find(std::string_view pattern) { return stats_.find(pattern); }
    bool hasSample(std::string_view pattern, int letter, int take, int mic) const;

    // A new sample (count 1) of that cell, or null. With `partner`, the right
    // channel of a stereo entry, or else the entry of mic + 1.
    Farray* loadSample(std::string_view pattern, int letter, int take, int mic, SampleStorage storage,
                       Farray** partner);

    // Archive bytes from statistics and (pattern, letter, take, mic, packed wave) samples.
    struct Entry
    {
        std::string pattern;
        int letter;
        int take;
        int mic;
        std::vector<uint8_t> packedWave;
    };
    static std::vector<uint8_t> build(float rate, int micCount, const SoundStatsSet& stats,
                                      const std::vector<Entry>& entries);

private:
    struct Place
    {
        uint64_t offset;
        uint64_t size;
    };
    static std::string key(std::string_view pattern, int letter, int take, int mic);
    bool reopen();
    bool readEntry(const Place& place, std::vector<uint8_t>& out);

    std::string location_;
    std::string pathInside_;
    GFSStream* stream_ = nullptr;
    uint64_t dataStart_ = 0;
    float rate_ = 44100.0f;
    int micCount_ = 0;
    SoundStatsSet stats_;
    std::unordered_map<std::string, Place> index_;
};
