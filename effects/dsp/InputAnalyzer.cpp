/*
 * Estimates pitch by correlating the decimated input with delayed copies of itself. setup() has to
 * succeed before process() can give anything but kNoResult; it fixes the lag list whose index the
 * sums and ratios share. process() fills the ring and then, by phase_, runs either evaluate() or
 * updateSums(), so an evaluation works on sums that end just before its own block. Those sums stay
 * exact only while a pair leaving the window is still in the ring as it was added, which is why
 * reset() clears both together.
 */
#include "effects/dsp/InputAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "foundation/Log.h"

namespace dsp {

namespace {

constexpr float kTwoPiTimes5000 = 31415.928f;  // 2π · 5000 Hz: the low-pass before decimation
constexpr int64_t kMinimumSum = 16384;         // sums below carry no usable period
// Marks a lag without usable sums. Being negative, it counts as the low side of a zero crossing in
// evaluate().
constexpr float kNoRatio = -0.5f;
constexpr float kPeakFraction = 0.85f;

}  // namespace

InputAnalyzer::~InputAnalyzer()
{
    delete[] ring_;
}

bool InputAnalyzer::setup(float rate, int32_t decimation, float f0, float clarity)
{
    // Freed and nulled before the checks, so that after either failure process() finds no ring and
    // answers kNoResult.
    delete[] ring_;
    ring_ = nullptr;
    lagCount_ = 0;
    ringSize_ = ringMask_ = 0;
    if (!(rate > 0.0f) || decimation < 1 || decimation > 16 || !(f0 > 0.0f)) {
        logError("InputAnalyzer: rate %g Hz, decimation %d, lowest frequency %g Hz cannot be analysed\n",
                 static_cast<double>(rate), decimation, static_cast<double>(f0));
        return false;
    }
    sampleRate_ = rate;
    decimation_ = decimation;
    newPerBlock_ = kBlockSize / decimation;
    decimatedRate_ = (1.0f / static_cast<float>(decimation)) * rate;
    // The ratio of Σxy to Σ(x² + y²) peaks at 0.5, for two equal signals; a clarity of 0.7
    // therefore asks for more than 0.35.
    threshold_ = 0.5f * clarity;

    // First-order low-pass at 5000/D Hz by the bilinear transform without
    // prewarping, at the full rate.
    const double wc = static_cast<double>((1.0f / static_cast<float>(decimation)) * kTwoPiTimes5000);
    const double g = 1.0 / (wc + 2.0 * rate);
    antiAlias_.sampleRate = rate;
    antiAlias_.b0 = static_cast<float>(wc * g);
    antiAlias_.b1 = static_cast<float>(wc * g);
    antiAlias_.a1 = static_cast<float>((2.0 * rate - wc) * g);

    // Lags 3 … 9, then logarithmically spaced periods down to f0, then one
    // extrapolated lag.
    const double fs = decimatedRate_;
    for (int32_t l = 3; l <= 9; ++l)
        lags_[lagCount_++] = l;
    const double h = fs / 9.0 / f0;
    for (int32_t n = 140; n >= 0 && lagCount_ < kMaxLags - 1; --n) {
        // The small addend keeps a quotient that rounding left just under an integer from losing a
        // whole lag. At 11025 Hz and f0 = 40 Hz the last two steps give 268 and 275.
        const auto m = static_cast<int32_t>(fs / (std::pow(h, n * 0.0071428571) * f0) + 0.00001);
        // At short periods several steps truncate to the same lag; a repeated one would put a zero
        // into the denominators of the parabola in evaluate().
        if (m != lags_[lagCount_ - 1])
            lags_[lagCount_++] = m;
    }
    // Gives the longest real lag a right-hand neighbour, without which it could not be accepted as
    // a peak: 268 and 275 are followed by 282.
    lags_[lagCount_] = 2 * lags_[lagCount_ - 1] - lags_[lagCount_ - 2];
    ++lagCount_;
    longestLag_ = lags_[lagCount_ - 1];

    const int32_t needed = (5 * longestLag_) / 2 + 2 * newPerBlock_;
    ringSize_ = 2;
    // A power of two lets ringMask_ wrap the write position. A longest lag of 282 with 4 new
    // samples per block needs 705 + 8 = 713, hence 1024.
    while (ringSize_ < needed)
        ringSize_ *= 2;
    ringMask_ = ringSize_ - 1;
    ring_ = new (std::nothrow) int16_t[2 * static_cast<size_t>(ringSize_)];
    if (ring_ == nullptr) {
        logError("InputAnalyzer: no memory for a ring of %d samples\n", 2 * ringSize_);
        lagCount_ = 0;
        ringSize_ = ringMask_ = 0;
        return false;
    }
    reset();
    return true;
}

void InputAnalyzer::reset()
{
    std::fill(std::begin(correlation_), std::end(correlation_), 0);
    std::fill(std::begin(energy_), std::end(energy_), 0);
    std::fill(std::begin(ratios_), std::end(ratios_), kNoRatio);
    if (ring_ != nullptr)
        std::memset(ring_, 0, 2 * static_cast<size_t>(ringSize_) * sizeof(int16_t));
    writePosition_ = snapshot_ = 0;
    antiAlias_.reset();
    phase_ = 0;
    result_ = kNoResult;
}

float InputAnalyzer::process(const SignalBuffer& block)
{
    if (ring_ == nullptr)
        return kNoResult;
    if (phase_ == 0)
        snapshot_ = writePosition_;
    antiAlias_.process(work_.samples(), block.samples());
    for (int32_t i = 0; i < kBlockSize; i += decimation_) {
        const float x = std::clamp(work_[i], -1.0f, 1.0f);  // NaN stays NaN: see below
        const float scaled = x * 32767.0f;
        // Only NaN differs from itself, and converting it to an integer would be undefined.
        ring_[writePosition_] = scaled == scaled ? static_cast<int16_t>(scaled) : int16_t {0};
        writePosition_ = (writePosition_ + 1) & ringMask_;
    }
    if (phase_ == 1) {
        std::memcpy(ring_ + ringSize_, ring_, static_cast<size_t>(ringSize_) * sizeof(int16_t));
        // Without a wrap the new samples are addressed in the mirrored half, so that reaching back
        // 2·Lmax − 1 samples stays above index 0. After a wrap snapshot_ already lies near the end
        // of the first half, and reads run on into the mirror.
        if (snapshot_ < writePosition_)
            snapshot_ += ringSize_;
        updateSums();
        phase_ = 0;
        return result_;
    }
    result_ = evaluate();
    phase_ = 1;
    return result_;
}

void InputAnalyzer::updateSums()
{
    const int32_t c = snapshot_;
    const int32_t n = 2 * newPerBlock_;
    const int32_t oldest = c - 2 * longestLag_ + 1;
    for (int32_t k = 0; k < lagCount_; ++k) {
        const int32_t lag = lags_[k];
        int64_t energy = energy_[k];
        int64_t correlation = correlation_[k];
        for (int32_t j = 0; j < n; ++j) {
            const int32_t x = ring_[c - lag + j];
            const int32_t y = ring_[c + j];
            // Each term is shifted on its own, so a pair later takes away exactly what it added
            // and the sums cannot drift.
            energy += (static_cast<int64_t>(x * x) + y * y) >> 9;
            correlation += (x * y) >> 9;
        }
        for (int32_t j = 0; j < n; ++j) {
            const int32_t u = ring_[oldest + j];
            const int32_t v = ring_[oldest + lag + j];
            energy -= (static_cast<int64_t>(u * u) + v * v) >> 9;
            correlation -= (u * v) >> 9;
        }
        energy_[k] = energy;
        correlation_[k] = correlation;
    }
}

float InputAnalyzer::evaluate()
{
    for (int32_t k = 0; k < lagCount_; ++k)
        ratios_[k] = energy_[k] >= kMinimumSum && correlation_[k] >= kMinimumSum
                         ? static_cast<float>(correlation_[k]) / static_cast<float>(energy_[k])
                         : kNoRatio;
    int32_t z = -1;
    for (int32_t k = 1; k < lagCount_; ++k)
        if (ratios_[k - 1] <= 0.0f && ratios_[k] > 0.0f) {
            z = k;
            break;
        }
    if (z < 0)
        return kNoResult;
    float highest = -1.0f;
    for (int32_t k = z; k < lagCount_; ++k)
        highest = std::max(highest, ratios_[k]);
    // Multiples of the period peak as well, so the first peak near the highest wins: with 0.46 at
    // lag 50 and 0.48 at lag 100 the limit is 0.408, and lag 50 is taken.
    int32_t p = -1;
    for (int32_t k = z + 1; k + 1 < lagCount_; ++k)
        if (ratios_[k] > kPeakFraction * highest && ratios_[k] > ratios_[k - 1] && ratios_[k] > ratios_[k + 1]) {
            p = k;
            break;
        }
    if (p < 0 || !(ratios_[p] > threshold_))
        return kNoResult;
    // The vertex of the parabola through the three lags around the peak.
    const auto a = static_cast<float>(lags_[p - 1]);
    const auto b = static_cast<float>(lags_[p]);
    const auto e = static_cast<float>(lags_[p + 1]);
    // Lagrange form, because the lags are unevenly spaced. Ratios 0.40, 0.46, 0.44 at lags 49, 50,
    // 51 give A = 0.20, B = −0.46, C = 0.22 and a vertex at 50.25; at 11025 Hz that is about 219.4
    // Hz.
    const float A = ratios_[p - 1] / ((a - e) * (a - b));
    const float B = ratios_[p] / ((b - e) * (b - a));
    const float C = ratios_[p + 1] / ((e - b) * (e - a));
    return decimatedRate_ * 2.0f * (A + B + C) / ((e + a) * B + (e + b) * A + (b + a) * C);
}

}  // namespace dsp
