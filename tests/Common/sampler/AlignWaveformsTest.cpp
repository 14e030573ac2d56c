// The waveform alignment of a handed-over hit: the circular shift that
// lines a snapshot up with a reference period, checked against a plain
// search of every shift.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "sampler/AlignWaveforms.h"

namespace {

// Every shift tried: the least sum of squared differences.
int bestShiftByFullSearch(const std::vector<float>& reference, const std::vector<float>& snapshot)
{
    const int n = int(reference.size());
    int best = 0;
    double bestError = INFINITY;
    for (int s = 0; s < n; ++s) {
        double e = 0.0;
        for (int i = 0; i < n; ++i) {
            const double d = double(reference[size_t(i)]) - snapshot[size_t((i + s) % n)];
            e += d * d;
        }
        if (e < bestError) {
            bestError = e;
            best = s;
        }
    }
    return best;
}

TEST(AlignWaveforms, FindsTheLeastSquaresShiftOfNoisyPeriodsOfEveryLength)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    int clear = 0, cases = 0;
    for (const int n : {8, 17, 64, 100, 128}) {
        for (int trial = 0; trial < 40; ++trial) {
            // One period of a few harmonics with random phases, the snapshot
            // shifted by s and with a little noise.
            std::vector<float> reference(static_cast<size_t>(n)), snapshot(static_cast<size_t>(n));
            const float p1 = unit(random) * 3.0f, p2 = unit(random) * 3.0f, p3 = unit(random) * 3.0f;
            const float a2 = 0.5f * unit(random), a3 = 0.3f * unit(random);
            auto wave = [&](int i) {
                const float t = 2.0f * float(M_PI) * float(i) / float(n);
                return std::sin(t + p1) + a2 * std::sin(2.0f * t + p2) + a3 * std::sin(3.0f * t + p3);
            };
            const int s = int(random() % unsigned(n));
            for (int i = 0; i < n; ++i) {
                reference[size_t(i)] = wave(i);
                snapshot[size_t((i + s) % n)] = wave(i) + 0.02f * unit(random);
            }
            float quality = 0.0f;
            const int found = alignWaveforms(reference.data(), snapshot.data(), n, float(n), &quality);
            EXPECT_EQ(found, bestShiftByFullSearch(reference, snapshot)) << "n " << n << " shift " << s;
            ++cases;
            clear += quality >= 1.0f ? 1 : 0;
        }
    }
    // The best minimum is never worse than its neighbours.
    EXPECT_EQ(clear, cases);
}

TEST(AlignWaveforms, TooShortOrMissingPeriodsGiveNoShift)
{
    const float one[2] = {1.0f, -1.0f};
    float quality = 5.0f;
    EXPECT_EQ(alignWaveforms(one, one, 1, 1.0f, &quality), 0);
    EXPECT_EQ(quality, 0.0f);
    EXPECT_EQ(alignWaveforms(nullptr, one, 2, 2.0f, &quality), 0);
    // Identical periods: no shift.
    std::vector<float> period(32);
    for (size_t i = 0; i < period.size(); ++i)
        period[i] = std::sin(2.0f * float(M_PI) * float(i) / 32.0f);
    EXPECT_EQ(alignWaveforms(period.data(), period.data(), 32, 32.0f, &quality), 0);
}

}  // namespace
