/*
 * Finds the circular shift with the smallest squared error by a coarse search followed by a fine
 * one. The error curve is sampled at every second shift, or at each one if it is too flat; its
 * local minima are sorted, thinned out and then refined in single steps. Errors are computed on
 * demand and remembered, so the stages can ask for the same shift again at no cost.
 */
#include "sampler/AlignWaveforms.h"

#include <algorithm>
#include <array>

namespace {

constexpr int kMaxSamples = 128;
constexpr int kMaxCandidates = 6;

float shiftError(const float* reference, const float* snapshot, int n, int s)
{
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float d = reference[i] - snapshot[(i + s) % n];
        sum += d * d;
    }
    return sum;
}

}  // namespace

int alignWaveforms(const float* reference, const float* snapshot, int n, float, float* quality)
{
    if (quality)
        *quality = 0.0f;
    if (reference == nullptr || snapshot == nullptr || n < 2)
        return 0;
    n = std::min(n, kMaxSamples);
    std::array<float, kMaxSamples> error{};
    std::array<bool, kMaxSamples> known{};
    // Wraps any shift into 0..n-1, so neighbours need no edge cases: with n = 128, -1 reads shift
    // 127.
    auto at = [&](int s) {
        s = ((s % n) + n) % n;
        if (!known[size_t(s)]) {
            error[size_t(s)] = shiftError(reference, snapshot, n, s);
            known[size_t(s)] = true;
        }
        return error[size_t(s)];
    };
    // Every second shift first; when the curve is clear, that is enough.
    float lowest = 0.0f, highest = 0.0f;
    int evaluated = 0;
    for (int s = 0; s < n; s += 2, ++evaluated) {
        const float e = at(s);
        lowest = evaluated == 0 ? e : std::min(lowest, e);
        highest = std::max(highest, e);
    }
    const int step = (highest > 3.2f * lowest && evaluated > 3) ? 2 : 1;
    if (step == 1)
        for (int s = 1; s < n; s += 2)
            at(s);
    // Local minima of the evaluated curve, best first.
    std::array<int, kMaxSamples> minima{};
    int count = 0;
    for (int s = 0; s < n; s += step) {
        const float e = at(s);
        if (e <= at(s - step) && e <= at(s + step))
            minima[size_t(count++)] = s;
    }
    if (count == 0)
        return 0;
    std::sort(minima.begin(), minima.begin() + count, [&](int a, int b) { return at(a) < at(b); });
    count = std::min(count, kMaxCandidates);
    const float e0 = at(minima[0]);
    const float e1 = std::min(at(minima[0] - step), at(minima[0] + step));
    // Later candidates face a stricter limit. With e0 = 1 and e1 = 3 the second is dropped above
    // 4.2 and the third above 3.9.
    for (int j = 1; j < count; ++j)
        if (at(minima[size_t(j)]) > (1.5f - 0.1f * float(j)) * 0.75f * (e0 + e1)) {
            count = j;
            break;
        }
    int best = -1;
    float bestError = 0.0f;
    for (int j = 0; j < count; ++j) {
        int s = minima[size_t(j)];
        // Single steps towards the smaller neighbour while the error falls.
        const int dir = at(s - 1) < at(s + 1) ? -1 : 1;
        // Ends because each step must lower the error strictly.
        while (at(s + dir) < at(s))
            s = ((s + dir) % n + n) % n;
        if (best < 0 || at(s) < bestError) {
            best = s;
            bestError = at(s);
        }
    }
    // An exact match has error 0, so a large constant replaces the division.
    if (quality) {
        const float neighbours = std::min(at(best - 1), at(best + 1));
        *quality = bestError > 0.0f ? neighbours / bestError : (neighbours > 0.0f ? 1e6f : 0.0f);
    }
    return best;
}
