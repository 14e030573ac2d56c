// Decay envelope and loudness of a sample, and the harmonic shape measure.
// The envelope holds the RMS level of every analysis window (window frames
// each); positions are counted in windows.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "sampledata/VoiceHolds.h"

class SampleView;
struct DecodePos;

// What an envelope analysis found, as a cache keeps it (window 0: none).
struct EnvelopeFigures
{
    int32_t window = 0;
    int32_t length = 0;
    int32_t attack = 0;
    uint32_t endBound = 0;
    float peak = 0.0f;
    float loudness = 0.0f;
    std::vector<float> table;
};

class SampleEnvelope : public VoiceHolds
{
public:
    static constexpr int kDefaultWindow = 512;

    // Analyses a sample window by window (count 1). The analysis of frames
    // that nobody writes (a kit's sample shared by instances, or mapped from
    // the sample cache) is made once and kept with them.
    static SampleEnvelope* analyse(const SampleView& sample, int window = kDefaultWindow);
    // The analysis a cache kept (count 1); null for figures that cannot be one.
    static SampleEnvelope* restore(const EnvelopeFigures& figures);
    // The figures of an analysis that has a table.
    EnvelopeFigures figures() const;
    // From statistics alone (no table): the level falls linearly from the
    // peak to 0 over the sample's length.
    static SampleEnvelope* fromStatistics(float peak, float energy, uint32_t frames, int window = kDefaultWindow);

    void addRef() { refs_.fetch_add(1, std::memory_order_relaxed); }
    void release()
    {
        if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    float peak() const { return peak_; }
    // Power-like: the sample's energy (sum of squares), so a gain g changes it by g².
    float loudness() const { return loudness_; }
    // Length in analysis positions (windows).
    int length() const { return length_; }
    int window() const { return window_; }
    // Position and frame of the loudest window.
    int attackLength() const { return attack_; }
    uint32_t attackFrames() const { return uint32_t(attack_) * uint32_t(window_); }
    // The frame after which the sample stays below -80 dB of its loudest window.
    uint32_t endBound() const { return endBound_; }
    bool hasTable() const { return !table_.empty(); }

    // The level at a position (linear interpolation in the table, or the
    // linear fall-off without one), times scale.
    float valueAt(float position, float scale = 1.0f) const;
    // The first position at which the level times a release fade that starts
    // at a, lasts b (≥ 1) and has time constant t (straight when t is 0 or
    // exceeds b) has fallen to x; the length when it never does.
    int findFade(float x, float a, float b, float t) const;

private:
    SampleEnvelope() = default;
    ~SampleEnvelope() = default;
    static SampleEnvelope* measure(const SampleView& sample, int window);

    std::atomic<int> refs_{1};
    float peak_ = 0.0f;
    float loudness_ = 0.0f;
    int length_ = 0;
    int window_ = kDefaultWindow;
    int attack_ = 0;
    uint32_t endBound_ = 0;
    std::vector<float> table_;
};

// The release fade's gain x frames (or positions) after its start, length L,
// time constant c: exponential until c before the end, then a straight line.
float releaseFadeGain(float x, float length, float timeConstant);

// Shape measure of up to 2048 frames from `start` (or, when state carries a
// position, from there on; state is advanced): the linear trend from the
// first to the last frame is removed, then harmonic 0 answers the window's
// RMS, harmonic h > 0 the amplitude of its correlation with a sinusoid of
// h / 47 periods over the window (47: one period). A window of 0 frames: 1.
double analyseHarmonic(const SampleView& sample, int harmonic, uint32_t length, DecodePos* state, uint32_t start);
