// One tone wheel of the organ: a looped fundamental and harmonic wavetable
// pair read through a resampler whose ratio wanders slowly (the wheel's
// wobble).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/Resampler.h"

class ToneWheel
{
public:
    // Table samples per output sample at this rate equal the factor r: the
    // tables are laid out for playback at 88.2 kHz.
    static constexpr float kTableRate = 88200.0f;  // Hz
    // The wobble's period in blocks is floor(rate · this).
    static constexpr float kWobblePeriodSeconds = 0.0034375f;
    static constexpr float kWobbleSmootherHz = 50.0f;
    // Faster playback than this many table samples per output sample is held
    // here: the resampler's input buffer is sized for it.
    static constexpr float kMaxRatio = 64.0f;
    static constexpr int32_t kMaxPicks = 16 * 64 + 1;

    // Factor 1, depth 0, wobble amount 1, period 150 blocks, the smoother a
    // wire, no tables (the wheel renders silence until it gets them).
    ToneWheel();

    // The block rate is rate/16: the period and the 50 Hz smoother follow it.
    void setSampleRate(float rate);
    // Takes both tables (equal length, at least 1) and the wheel's factor r
    // and wobble depth q; the read position starts over. Control thread.
    void setTables(std::vector<float> fundamental, std::vector<float> harmonic, float factor, float depth);
    void setWobbleAmount(float amount) { wobbleAmount_ = amount; }

    // 16 samples of fundamental + harmonicWeight · harmonic; `random` is the
    // organ's shared generator state, advanced when a new wobble step is
    // drawn.
    void render(float* out, float harmonicWeight, uint32_t& random);

    int32_t length() const { return int32_t(fundamental_.size()); }
    float factor() const { return factor_; }
    float depth() const { return depth_; }
    float wobble() const { return wobble_; }
    float wobbleAmount() const { return wobbleAmount_; }
    int32_t period() const { return period_; }
    // Table samples per output sample of the last block.
    float ratio() const { return resampler_.ratio; }

private:
    std::vector<float> fundamental_;
    std::vector<float> harmonic_;
    int32_t position_ = 0;  // read position in the tables
    float factor_ = 1.0f;   // r
    float depth_ = 0.0f;    // q
    float wobbleAmount_ = 1.0f;
    float wobble_ = 0.0f;
    float step_ = 0.0f;     // wobble change per block
    int32_t counter_ = 0;   // blocks since the last step was drawn
    int32_t period_ = 150;  // blocks
    float rate_ = 44100.0f; // Hz
    dsp::OnePoleFilter smoother_;  // runs at rate/16, one value per block
    dsp::Resampler resampler_;
    std::array<float, 4 + kMaxPicks + 4> input_{};
};
