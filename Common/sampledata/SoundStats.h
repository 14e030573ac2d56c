// Sample statistics: per sample-name pattern, the layer records (letter) with
// their hit records (take, skip flag, peak, loop, seven words per microphone),
// kept in memory and in the "Sounds/soundstats" file.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/SHash.h"

class SampleView;

struct SoundStatsHit
{
    // Per microphone: word 0 frame count, words 1-2 memory size by size slot,
    // word 3 energy (float bits); words 4-5 free; the low 16 bits of word 6
    // start as -1 (0xFFFF).
    using MicEntry = std::array<uint32_t, 7>;

    SoundStatsHit(int micCount, int16_t takeNumber);

    int16_t take;
    uint8_t skip = 0;
    float peak = 0.0f;
    std::vector<MicEntry> mics;
    int32_t loopStart = 0;
    int32_t loopEnd = -1;

    // Records a loaded sample for microphone m (size slot s, -1 none): frames,
    // energy, memory size, the larger peak, and its trimmed range when valid.
    void storeSample(int m, const SampleView& sample, int s);
    uint32_t frames(int m) const { return m >= 0 && size_t(m) < mics.size() ? mics[size_t(m)][0] : 0; }
    float energy(int m) const;
};

class SoundStatsLayers
{
public:
    struct Layer
    {
        int letter;
        std::list<SoundStatsHit> hits;   // newest first
        // A new hit record at the front of the list.
        SoundStatsHit* addHit(int micCount, int take);
    };

    // A new layer record at the front of the list.
    Layer* addLayer(int code);
    // The first layer record with the letter, or null.
    Layer* findLayer(int letter);
    const std::list<Layer>& layers() const { return layers_; }
    std::list<Layer>& layers() { return layers_; }
    void clear() { layers_.clear(); }

private:
    std::list<Layer> layers_;   // newest first
};

class SoundStatsSet
{
public:
    explicit SoundStatsSet(int micCount = 0) : micCount_(micCount) {}
    ~SoundStatsSet();
    SoundStatsSet(const SoundStatsSet&) = delete;
    SoundStatsSet& operator=(const SoundStatsSet&) = delete;

    int micCount() const { return micCount_; }

    // Finds or inserts the pattern, takes its first layer record with the
    // letter (or adds one) and adds a hit record with one entry per
    // microphone. Does not look for an existing hit of the take.
    SoundStatsHit* add(std::string_view pattern, int take16, int letter);
    // The hit of that take (compared as signed 16 bits) in the pattern's first
    // layer record with the letter, or null.
    SoundStatsHit* findHit(std::string_view pattern, int take, int letter);
    SoundStatsLayers* find(std::string_view pattern);
    const SoundStatsLayers* find(std::string_view pattern) const;
    size_t patternCount() const { return table_.count(); }
    // Every pattern, sorted.
    std::vector<std::string> patterns() const;
    void clear();

    // The "Sounds/soundstats" file ("BWST" layout, docs/formats). Reading keeps
    // `declaredMicCount` entries per hit (the set's count; the file's own
    // count may differ: missing entries stay at their defaults). False, with
    // the set empty and a logged reason, for anything malformed.
    bool read(std::span<const uint8_t> bytes, int declaredMicCount, const std::string& name);
    std::vector<uint8_t> write() const;

private:
    int micCount_;
    SHash<SoundStatsLayers*> table_;
};
