/*
 * Folds sample blocks into a running mean square and maps that level to a meter position. update
 * loads the level once and stores it once at the end, so a reader gets no half-folded block.
 */
#include "mixer/RmsMeter.h"

#include <algorithm>
#include <cmath>

void RmsMeter::update(const float* samples, int frames)
{
    if (samples == nullptr || window <= 0)
        return;
    float level = this->level();
    for (int done = 0; done < frames;)
    {
        const int d = std::min(kChunk, frames - done);
        // Eight partial sums: no single chain of dependent additions.
        float partial[8] = {};
        const float* chunk = samples + done;
        int i = 0;
        for (; i + 8 <= d; i += 8)
            for (int k = 0; k < 8; ++k)
                partial[k] += chunk[i + k] * chunk[i + k];
        float sum = 0.0f;
        for (; i < d; ++i)
            sum += chunk[i] * chunk[i];
        for (float p : partial)
            sum += p;
        level = folded(level, d, sum);
        done += d;
    }
    setLevel(level);
}

float levelToMeterPosition(const RmsMeter& meter)
{
    return levelToMeterPosition(meter.level());
}

float levelToMeterPosition(float level)
{
    // Written as a negated test so that NaN also gives 0. Just above the threshold x is about
    // -0.96 and the position about 0.052, so the display drops from there straight to 0.
    if (!(level >= 4e-10f))
        return 0.0f;
    // 10 log10(L) / 48 + 1: 0 dB gives 1, -48 dB gives 0.
    double x = 10.0 * static_cast<double>(std::log(level)) / std::log(10.0) / 48.0 + 1.0;
    // The factor 4 gives the tail a slope of 1 where it meets the line, so there is no kink.
    if (x < 0.25)
        x = 0.25 * std::exp(4.0 * (x - 0.25));   // continuous at -36 dB, never 0
    const double position = 0.9 * x + 0.05;
    return position < 0.0 ? 0.0f : static_cast<float>(position);
}
