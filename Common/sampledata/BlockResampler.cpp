// BlockResampler: the input is read as one virtual array made of the carried
// frames followed by the block's input; output frame j lies at phase + j·step.
#include "sampledata/BlockResampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "sampledata/Silence.h"

namespace {

constexpr int kPhases = 256;          // sinc table rows per input frame
constexpr double kKaiserBeta = 8.0;   // about 80 dB side lobes for the window

double besselI0(double x)
{
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k < 32; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

uint32_t halfTaps(int mode) { return mode == BlockResampler::kSinc ? 8 : mode == BlockResampler::kCubic ? 2 : 1; }

}  // namespace

BlockResampler::BlockResampler(int qualityMode)
    : mode_(std::clamp(qualityMode, 0, 2)), half_(halfTaps(mode_)), carry_(kMaxCarry + kEdgeFrames, 0.0f)
{
    setRatio(1.0);
    reset();
}

void BlockResampler::setRatio(double outPerIn)
{
    if (!(outPerIn > 0.0))
        outPerIn = 1.0;
    if ((outPerIn - 1.0) * (outPerIn - 1.0) < 1e-10)
        outPerIn = 1.0;
    ratio_ = outPerIn;
    step_ = 1.0 / outPerIn;
    // Downsampling moves the cut-off below the output Nyquist frequency.
    const double cutoff = std::min(1.0, outPerIn);
    if (mode_ == kSinc && cutoff != cutoff_)
        buildTable(cutoff);
}

void BlockResampler::buildTable(double cutoff)
{
    cutoff_ = cutoff;
    // Every resampler of a cut-off has the same table: the instrument makes
    // one per output (32) and more for re-pitching, so each table is worked
    // out once per process and shared (16 kB each).
    static std::mutex cacheLock;
    static std::vector<std::pair<double, std::shared_ptr<const std::vector<float>>>> cache;
    constexpr size_t kCachedTables = 16;
    const size_t size = size_t(kPhases + 1) * 2 * half_;
    {
        std::lock_guard<std::mutex> guard(cacheLock);
        for (const auto& [known, table] : cache)
            if (known == cutoff && table->size() == size) {
                table_ = table;
                return;
            }
    }
    auto table = std::make_shared<std::vector<float>>(size);
    computeTable(cutoff, *table);
    table_ = std::move(table);
    std::lock_guard<std::mutex> guard(cacheLock);
    if (cache.size() < kCachedTables)
        cache.emplace_back(cutoff, table_);
}

void BlockResampler::computeTable(double cutoff, std::vector<float>& table) const
{
    const int taps = int(2 * half_);
    for (int row = 0; row <= kPhases; ++row) {
        const double frac = double(row) / kPhases;
        float* coeffs = &table[size_t(row) * taps];
        double sum = 0.0;
        for (int k = 0; k < taps; ++k) {
            const double x = double(k - int(half_) + 1) - frac;   // tap distance from the read position
            const double arg = M_PI * cutoff * x;
            const double sinc = x == 0.0 ? 1.0 : std::sin(arg) / arg;
            const double r = x / double(half_);
            const double window = std::abs(r) >= 1.0 ? 0.0 : besselI0(kKaiserBeta * std::sqrt(1.0 - r * r)) / besselI0(kKaiserBeta);
            const double c = cutoff * sinc * window;
            coeffs[k] = float(c);
            sum += c;
        }
        for (int k = 0; k < taps; ++k)   // unity gain at DC for every phase
            coeffs[k] = float(coeffs[k] / sum);
    }
}

void BlockResampler::reset()
{
    std::fill(carry_.begin(), carry_.end(), 0.0f);
    // half_ - 1 frames of silence precede the first input frame, so the first
    // output frame reads input frame 0.
    carried_ = half_ - 1;
    phase_ = double(half_ - 1);
}

uint32_t BlockResampler::inputFramesFor(uint32_t outFrames) const
{
    if (outFrames == 0)
        return 0;
    const double lastPosition = phase_ + double(outFrames - 1) * step_;
    const int64_t needed = int64_t(std::floor(lastPosition)) + int64_t(half_) + 1 - int64_t(carried_);
    uint32_t frames = needed > 0 ? uint32_t(needed) : 0;
    if (mode_ == kSinc)
        frames = (frames + kGroupFrames - 1) / kGroupFrames * kGroupFrames;
    return frames;
}

uint32_t BlockResampler::maxInputFramesFor(uint32_t outFrames) const
{
    if (outFrames == 0)
        return 0;
    // Between blocks the next read position lies less than half_ frames
    // into the carry, which holds at least half_ - 1 frames: the last output
    // frame reads at most (outFrames - 1) × step + half_ + 1 frames past the
    // carry, plus one for the rounding of its position.
    uint32_t frames = uint32_t(std::ceil(double(outFrames - 1) * step_)) + half_ + 2;
    if (mode_ == kSinc)
        frames = (frames + kGroupFrames - 1) / kGroupFrames * kGroupFrames;
    return frames;
}

void BlockResampler::copyPosition(const BlockResampler& other)
{
    phase_ = other.phase_;
    carried_ = std::min<uint32_t>(other.carried_, kMaxCarry);
    std::fill(carry_.begin(), carry_.end(), 0.0f);
}

bool BlockResampler::inStepWith(const BlockResampler& other) const
{
    return mode_ == other.mode_ && half_ == other.half_ && ratio_ == other.ratio_ && step_ == other.step_
           && cutoff_ == other.cutoff_ && phase_ == other.phase_ && carried_ == other.carried_;
}

void BlockResampler::process(const float* in, uint32_t inFrames, float* out, uint32_t outFrames)
{
    run(nullptr, in, nullptr, inFrames, out, nullptr, outFrames);
}

void BlockResampler::processPair(BlockResampler& right, const float* in, const float* rightIn, uint32_t inFrames,
                                 float* out, float* rightOut, uint32_t outFrames)
{
    // Only the windowed sinc has coefficients worth sharing.
    if (&right == this || mode_ != kSinc || half_ != 8 || !inStepWith(right)) {
        process(in, inFrames, out, outFrames);
        right.process(rightIn, inFrames, rightOut, outFrames);
        return;
    }
    run(&right, in, rightIn, inFrames, out, rightOut, outFrames);
}

void BlockResampler::run(BlockResampler* other, const float* in, const float* otherIn, uint32_t inFrames, float* out,
                         float* otherOut, uint32_t outFrames)
{
    const int64_t carried = carried_;
    if (silentSamples(carry_.data(), carried) && silentSamples(in, inFrames)
        && (other == nullptr || (silentSamples(other->carry_.data(), carried) && silentSamples(otherIn, inFrames)))) {
        // Silence in and silence carried: silence out, and the position moves
        // on as the loops below move it.
        double phase = phase_;
        for (uint32_t j = 0; j < outFrames; ++j)
            phase += step_;
        std::memset(out, 0, size_t(outFrames) * sizeof(float));
        keepTail(in, inFrames, phase);
        if (other != nullptr) {
            std::memset(otherOut, 0, size_t(outFrames) * sizeof(float));
            other->keepTail(otherIn, inFrames, phase);
        }
        return;
    }
    const int64_t total = carried + inFrames;
    const int taps = int(2 * half_);
    float gathered[16];
    float otherGathered[16];

    // The first input frames go behind the carried ones, so that the windows
    // across the seam (the first few of every block) read one array too.
    const int64_t joined = carried + std::min<int64_t>(inFrames, kEdgeFrames);
    if (joined > carried) {
        std::memcpy(carry_.data() + carried, in, size_t(joined - carried) * sizeof(float));
        if (other != nullptr)
            std::memcpy(other->carry_.data() + carried, otherIn, size_t(joined - carried) * sizeof(float));
    }

    // Pointer to taps consecutive input frames starting at `from` (which may
    // reach into the carried frames or past the end, read as silence).
    auto windowOf = [&](const float* input, const std::vector<float>& carry, float* gather, int64_t from) -> const float* {
        if (from >= carried && from + taps <= total)
            return input + (from - carried);
        if (from >= 0 && from + taps <= joined)
            return carry.data() + from;
        for (int k = 0; k < taps; ++k) {
            const int64_t i = from + k;
            gather[k] = i < 0 || i >= total ? 0.0f : i < carried ? carry[size_t(i)] : input[i - carried];
        }
        return gather;
    };
    auto window = [&](int64_t from) { return windowOf(in, carry_, gathered, from); };

    double phase = phase_;
    uint32_t j = 0;
#if defined(__SSE2__)
    if (mode_ == kSinc && taps == 16) {
        // The instrument's resampler, with what the loop below works out
        // for every frame kept out of it: the same arithmetic lane for lane,
        // so the same bits, at about half the instructions. A pair of
        // channels in step shares the read position and the coefficients.
        const bool unitOnSamples = cutoff_ == 1.0;
        const float* table = table_->data();
        const int64_t inside = total - 16;   // the last window start inside the block's input
        for (; j < outFrames; ++j, phase += step_) {
            int64_t i = int64_t(phase);      // floor: truncation, one down below 0
            if (double(i) > phase)
                --i;
            const float frac = float(phase - double(i));
            const int64_t from = i - 7;
            const bool plain = from >= carried && from <= inside;
            const float* x = plain ? in + (from - carried) : window(from);
            const float* y = other == nullptr ? nullptr
                             : plain          ? otherIn + (from - carried)
                                              : windowOf(otherIn, other->carry_, otherGathered, from);
            if (frac == 0.0f && unitOnSamples) {
                out[j] = x[7];
                if (y != nullptr)
                    otherOut[j] = y[7];
                continue;
            }
            const float rowPos = frac * kPhases;
            const int row = std::min(int(rowPos), kPhases - 1);
            const __m128 b = _mm_set1_ps(rowPos - float(row));
            const float* c0 = table + size_t(row) * 16;
            const float* c1 = c0 + 16;
            auto coeff = [&](int k) {
                const __m128 a0 = _mm_loadu_ps(c0 + k);
                return _mm_add_ps(a0, _mm_mul_ps(b, _mm_sub_ps(_mm_loadu_ps(c1 + k), a0)));
            };
            const __m128 k0 = coeff(0), k1 = coeff(4), k2 = coeff(8), k3 = coeff(12);
            auto dot = [&](const float* v) {
                __m128 acc = _mm_add_ps(_mm_setzero_ps(), _mm_mul_ps(_mm_loadu_ps(v), k0));
                acc = _mm_add_ps(acc, _mm_mul_ps(_mm_loadu_ps(v + 4), k1));
                acc = _mm_add_ps(acc, _mm_mul_ps(_mm_loadu_ps(v + 8), k2));
                acc = _mm_add_ps(acc, _mm_mul_ps(_mm_loadu_ps(v + 12), k3));
                // (lane 0 + lane 1) + (lane 2 + lane 3), as below.
                const __m128 pairs = _mm_add_ps(acc, _mm_shuffle_ps(acc, acc, _MM_SHUFFLE(2, 3, 0, 1)));
                return _mm_cvtss_f32(_mm_add_ss(pairs, _mm_movehl_ps(pairs, pairs)));
            };
            out[j] = dot(x);
            if (y != nullptr)
                otherOut[j] = dot(y);
        }
    }
#endif
    if (other != nullptr && j < outFrames) {
        // No shared loop here: each channel on its own (processPair pairs
        // only what the loop above takes).
        other->run(nullptr, otherIn, nullptr, inFrames, otherOut, nullptr, outFrames);
        other = nullptr;
        j = 0;
        phase = phase_;
    }
    for (; j < outFrames; ++j, phase += step_) {
        const double floorPos = std::floor(phase);
        const int64_t i = int64_t(floorPos);
        const float frac = float(phase - floorPos);
        const float* x = window(i - int64_t(half_) + 1);
        if (mode_ == kLinear) {
            out[j] = x[0] + frac * (x[1] - x[0]);
        } else if (mode_ == kCubic) {
            // Catmull-Rom through x[0..3], between x[1] and x[2].
            const float a = 0.5f * (x[3] - x[0]) + 1.5f * (x[1] - x[2]);
            const float b = x[0] - 2.5f * x[1] + 2.0f * x[2] - 0.5f * x[3];
            const float c = 0.5f * (x[2] - x[0]);
            out[j] = ((a * frac + b) * frac + c) * frac + x[1];
        } else if (frac == 0.0f && cutoff_ == 1.0) {
            out[j] = x[half_ - 1];   // on a sample: the kernel is a unit impulse
        } else {
            const float rowPos = frac * kPhases;
            const int row = std::min(int(rowPos), kPhases - 1);
            const float blend = rowPos - float(row);
            const float* c0 = table_->data() + size_t(row) * taps;
            const float* c1 = c0 + taps;
            // Four running sums (taps is a multiple of 4): independent lanes
            // the compiler keeps in one vector register, instead of one chain
            // of dependent additions through every tap.
            float acc[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            for (int k = 0; k < taps; k += 4)
                for (int l = 0; l < 4; ++l)
                    acc[l] += x[k + l] * (c0[k + l] + blend * (c1[k + l] - c0[k + l]));
            out[j] = (acc[0] + acc[1]) + (acc[2] + acc[3]);
        }
    }

    keepTail(in, inFrames, phase);
    if (other != nullptr)
        other->keepTail(otherIn, inFrames, phase);
}

void BlockResampler::keepTail(const float* in, uint32_t inFrames, double phase)
{
    const int64_t carried = carried_;
    const int64_t total = carried + inFrames;
    // Keep what the next block still needs: frames from the next read window on.
    int64_t keepFrom = std::max<int64_t>(0, int64_t(std::floor(phase)) - int64_t(half_) + 1);
    keepFrom = std::min(keepFrom, total);
    if (total - keepFrom > int64_t(kMaxCarry))
        keepFrom = total - kMaxCarry;   // more input than asked for: the oldest surplus goes
    const int64_t keep = total - keepFrom;
    if (keepFrom < carried) {
        // Part of the carry stays: move it down first, then append the input.
        std::memmove(carry_.data(), carry_.data() + keepFrom, size_t(carried - keepFrom) * sizeof(float));
        std::memcpy(carry_.data() + (carried - keepFrom), in, size_t(inFrames) * sizeof(float));
    } else {
        std::memcpy(carry_.data(), in + (keepFrom - carried), size_t(keep) * sizeof(float));
    }
    carried_ = uint32_t(keep);
    phase_ = phase - double(keepFrom);
}
