#include "effects/dsp/PitchDetector.h"

#include <algorithm>
#include <cmath>

namespace dsp {

namespace {

constexpr float kEulerApprox = 2.7185f;  // the library's E
constexpr float kStartLevel = 0.005f;
constexpr float kStopLevel = 0.0008f;
constexpr float kHighestEstimate = 600.0f;  // Hz
constexpr float kOctaveTolerance = 11.0f;   // Hz
constexpr float kHoldSeconds = 0.1f;
constexpr int32_t kSearchBins = 256;
constexpr int32_t kPeriods = 6;

}  // namespace

float frequencyToNote(float f)
{
    return 21.0f + 39.863148f * std::log10(f * 0.018181818f);
}

PitchDetector::PitchDetector() : fft_(kAnalysisSize)
{
    setSampleRate(44100.0f);
    reset();
}

void PitchDetector::setSampleRate(float rate)
{
    if (std::fabs(rate - sampleRate_) <= 0.1f)
        return;
    sampleRate_ = rate;
    configure();
}

void PitchDetector::configure()
{
    const float fs = sampleRate_;
    highPass_.sampleRate = fs;
    highPass_.setHighPass(360.0f);
    lowPass_.sampleRate = fs;
    lowPass_.setLowPass(1000.0f, 1.5f);
    tracking_[0].sampleRate = fs;
    tracking_[0].setHighPass(50.0f, 2.0f);
    tracking_[1] = tracking_[0];
    levelAttack_ = 1.0f - std::pow(kEulerApprox, -4000.0f / fs);
    levelRelease_ = std::pow(kEulerApprox, -1600.0f / fs);
    peakAttack_ = 1.0f - std::pow(kEulerApprox, -250.0f / fs);
    peakDecay_ = std::pow(kEulerApprox, -100.0f / fs);
    step_ = 1;
    while (fs / static_cast<float>(step_) > 12010.0f)
        step_ *= 2;
}

void PitchDetector::reset()
{
    highPass_.reset();
    lowPass_.reset();
    tracking_[0].reset();
    tracking_[1].reset();
    fill_ = 0;
    skip_ = 0;
    level_ = 0.0f;
    peak_ = 0.0f;
    armed_ = false;
    previousTracked_ = 0.0f;
    crossingCount_ = 0;
    crossingIndex_ = 0;
    time_ = 0;
    state_ = 0;
    estimate_ = 0.0f;
    lastNote_ = -1.0f;
    holdCount_ = 0;
}

float PitchDetector::process(const float* in)
{
    float block[16];
    highPass_.process(block, in);
    float sum = 0.0f;
    for (float v : block)
        sum += v * v;
    const float level = std::sqrt(sum * 0.0625f);
    lowPass_.processInPlace(block);
    level_ += (level - level_) * (level > level_ ? levelAttack_ : 1.0f - levelRelease_);

    if (state_ == 0) {
        if (level_ > kStartLevel)
            state_ = 1;
    } else if (level_ < kStopLevel) {
        state_ = 0;
    }

    bool measured = false;
    if (state_ >= 1) {
        if (state_ == 1) {
            for (Biquad& b : tracking_) {
                b.setPassThrough();
                b.reset();
            }
            crossingCount_ = 0;
            crossingIndex_ = 0;
            armed_ = false;
            estimate_ = 0.0f;
            fill_ = 0;
            skip_ = 0;
            state_ = 2;
        }
        if (state_ == 2) {
            for (int32_t i = 0; i < 16 && fill_ < kAnalysisSize; ++i) {
                if (skip_ == 0)
                    buffer_[fill_++] = block[i];
                skip_ = (skip_ + 1) % step_;
            }
            if (fill_ == kAnalysisSize) {
                fft_.forward(buffer_);
                state_ = 3;
            }
        } else if (state_ == 3) {
            buffer_[0] *= buffer_[0];  // DC
            buffer_[1] *= buffer_[1];  // Nyquist
            for (int32_t k = 1; k < kAnalysisSize / 2; ++k)
                buffer_[k] = buffer_[2 * k] * buffer_[2 * k] + buffer_[2 * k + 1] * buffer_[2 * k + 1];
            state_ = 4;
        } else if (state_ == 4) {
            searchPeak();
        }
        if (trackCrossings(block) && crossingCount_ > 16) {
            const int32_t latest = (crossingIndex_ + kCrossingHistory - 1) % kCrossingHistory;
            const int32_t earlier = (crossingIndex_ + kCrossingHistory - 1 - kPeriods) % kCrossingHistory;
            const double span = crossings_[latest] - crossings_[earlier];
            if (span > 0.0) {
                lastNote_ = frequencyToNote(static_cast<float>(kPeriods * sampleRate_ / span));
                holdCount_ = 0;
                measured = true;
            }
        }
    } else {
        time_ += 16;
    }

    if (!measured) {
        holdCount_ += 16;
        if (static_cast<float>(holdCount_) > sampleRate_ * kHoldSeconds)
            lastNote_ = -1.0f;
    }
    return lastNote_ < 0.0f ? -1.0f : lastNote_;
}

// Powers sit in buffer_[0 … n/2 − 1] (bin k at k), DC replaced by its square.
void PitchDetector::searchPeak()
{
    float highest = 0.0f;
    for (int32_t k = 0; k < kSearchBins; ++k)
        highest = std::max(highest, buffer_[k]);
    int32_t i = -1;
    for (int32_t k = 3; k < kAnalysisSize / 2; ++k)
        if (buffer_[k] >= 0.05f * highest && highest > 0.0f) {
            i = k;
            break;
        }
    if (i < 0) {
        state_ = 1;
        return;
    }
    while (i + 1 < kAnalysisSize / 2 && buffer_[i + 1] > buffer_[i])
        ++i;
    float f = static_cast<float>(i) * sampleRate_ / (static_cast<float>(kAnalysisSize) * static_cast<float>(step_));
    if (estimate_ > 0.0f && std::fabs(2.0f * estimate_ - f) < kOctaveTolerance)
        f *= 0.5f;
    if (f > kHighestEstimate) {
        state_ = 1;
        return;
    }
    tracking_[0].setBandPass(f, 0.5f);
    tracking_[1].copyCoefficientsFrom(tracking_[0]);
    estimate_ = f;
    fill_ = 0;
    skip_ = 0;
    state_ = 2;
}

bool PitchDetector::trackCrossings(const float* block)
{
    bool crossed = false;
    float tracked[16];
    tracking_[0].process(tracked, block);
    tracking_[1].processInPlace(tracked);
    for (int32_t i = 0; i < 16; ++i, ++time_) {
        const float y = tracked[i];
        if (y > peak_ / 1.4f) {
            peak_ += peakAttack_ * (y - peak_);
            armed_ = true;
        } else {
            peak_ *= peakDecay_;
        }
        if (armed_ && previousTracked_ < 0.0f && y >= 0.0f) {
            // The crossing lies between the two samples, linearly.
            const double fraction = static_cast<double>(-previousTracked_) / (y - previousTracked_);
            crossings_[crossingIndex_] = static_cast<double>(time_ - 1) + fraction;
            crossingIndex_ = (crossingIndex_ + 1) % kCrossingHistory;
            crossingCount_ = std::min(crossingCount_ + 1, kCrossingHistory);
            armed_ = false;
            crossed = true;
        }
        previousTracked_ = y;
    }
    return crossed;
}

}  // namespace dsp
