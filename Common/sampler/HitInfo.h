// What pads and voice groups hand each other: a forwarded hit (HitInfo) and
// the parameters of a hand-over of sounding voices (TransferInfo).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// A hit forwarded by a group or another pad: a time, flags, up to 15 tagged
// values, a default value that is also the hit's level, and an optional
// waveform snapshot (one period, up to 128 samples; the value 99 at index
// 128 says that no second snapshot, for the stereo partner, follows).
class HitInfo
{
public:
    static constexpr int kMaxValues = 15;
    static constexpr int8_t kEnd = -99;
    // Tags of the values pads use; 0 and above are microphone indexes.
    static constexpr int8_t kShape = -1;
    static constexpr int8_t kLength = -2;
    static constexpr int8_t kSnapshotSamples = -3;
    static constexpr int8_t kWaveLength = -4;
    static constexpr int8_t kLevelAt10000 = -5;
    // Flag bits.
    static constexpr uint8_t kRelevel = 1u << 0;
    static constexpr uint8_t kRecordVelocity = 1u << 1;

    explicit HitInfo(float level = 0.0f) : level(level) { tags.fill(kEnd); }

    bool has(int tag) const { return find(tag) >= 0; }
    // The tag's value, else the default (the level).
    float value(int tag) const
    {
        const int i = find(tag);
        return i >= 0 ? values[size_t(i)] : level;
    }
    // Replaces a present tag's value or adds it; false when the record is full.
    bool set(int tag, float v)
    {
        int i = find(tag);
        if (i < 0) {
            i = count();
            if (i >= kMaxValues)
                return false;
            tags[size_t(i)] = int8_t(tag);
        }
        values[size_t(i)] = v;
        return true;
    }
    int count() const
    {
        int n = 0;
        while (n < kMaxValues && tags[size_t(n)] != kEnd)
            ++n;
        return n;
    }
    bool full() const { return count() >= kMaxValues; }
    int tagAt(int i) const { return tags[size_t(i)]; }
    float valueAt(int i) const { return values[size_t(i)]; }

    int32_t time = 0;
    uint8_t flags = 0;
    float level;
    const float* snapshot = nullptr;

private:
    int find(int tag) const
    {
        for (int i = 0; i < kMaxValues && tags[size_t(i)] != kEnd; ++i)
            if (tags[size_t(i)] == tag)
                return i;
        return -1;
    }

    std::array<int8_t, kMaxValues + 1> tags{};
    std::array<float, kMaxValues> values{};
};

// How sounding voices go over to another member (Member::receive).
struct TransferInfo
{
    enum Kind : uint8_t
    {
        kTime = 0,
        kLevel = 1,
        kTimeIndex = 2,
    };
    static constexpr uint8_t kMatchAtStart = 1u << 0;
    static constexpr uint8_t kMatchPhase = 1u << 1;
    static constexpr uint8_t kVolumeVelocity = 1u << 2;
    static constexpr uint8_t kKeepVoice = 1u << 3;

    float loss = 0.0f;
    uint8_t kind = kTime;
    uint8_t flags = 0;
    float timeShift = 0.0f;
    float lossBefore = 0.0f;
    float windowStart = -1.0f;   // seconds; negative: no window
    float windowEnd = 0.0f;      // seconds
};
