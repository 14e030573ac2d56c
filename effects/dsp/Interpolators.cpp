/*
 * Raises the sample rate by sliding a short window over the input, block after block. Each
 * process() joins the three samples kept from the previous call to the new ones and stores the
 * last three at the end, so consecutive blocks continue without a seam. The output must not
 * overlap the input, which is still read after output has been written. reset() starts again from
 * silence.
 */
#include "effects/dsp/Interpolators.h"

#include "effects/dsp/SignalBuffer.h"

namespace dsp {

namespace {

// y[0 … 2] = history, y[3 …] = in.
template <int kCount>
void gather(float (&y)[kCount + 3], const float (&history)[3], const float* in)
{
    y[0] = history[0];
    y[1] = history[1];
    y[2] = history[2];
    for (int i = 0; i < kCount; ++i)
        y[3 + i] = in[i];
}

void keepLastThree(float (&history)[3], const float* in, int32_t count)
{
    if (count >= 3) {
        history[0] = in[count - 3];
        history[1] = in[count - 2];
        history[2] = in[count - 1];
        return;
    }
    // Fewer than three new samples: shift the old ones along.
    for (int32_t i = 0; i < count; ++i) {
        // With history a, b, c and one new sample x this leaves b, c, x; a count of 0 changes
        // nothing.
        history[0] = history[1];
        history[1] = history[2];
        history[2] = in[i];
    }
}

}  // namespace

void Interpolator2x::reset()
{
    history[0] = history[1] = history[2] = 0.0f;
}

void Interpolator2x::process(float* out, const float* in, int32_t count)
{
    // y[k] for k < 3 is the history, so the window slides from the history
    // into the block.
    auto y = [&](int32_t k) { return k < 3 ? history[k] : in[k - 3]; };
    for (int32_t k = 0; k < count; ++k) {
        const float y0 = y(k), y1 = y(k + 1), y2 = y(k + 2), y3 = y(k + 3);
        // The weights add up to 1, so a constant keeps its level; 0, 1, 4, 9 give 2.8125 − 0.5625
        // = 2.25.
        out[2 * k] = 0.5625f * (y1 + y2) - 0.0625f * (y0 + y3);
        out[2 * k + 1] = y2;
    }
    keepLastThree(history, in, count);
}

void Interpolator4x::reset()
{
    history[0] = history[1] = history[2] = 0.0f;
}

void Interpolator4x::process(float* out, const float* in)
{
    float y[kBlockSize + 3];
    gather<kBlockSize>(y, history, in);
    for (int i = 0; i < kBlockSize; ++i) {
        const float p0 = y[i], p1 = y[i + 1], p2 = y[i + 2], p3 = y[i + 3];
        const float c1 = 0.5f * (p2 - p0);
        const float c2 = p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3;
        const float c3 = 0.5f * (p3 - p0) + 1.5f * (p1 - p2);
        out[4 * i] = p1;
        // The factors are t³, t² and t for t = ¼. For 0, 1, 4, 9 the four outputs are 1, 1.5625,
        // 2.25 and 3.0625.
        out[4 * i + 1] = c3 * (1.0f / 64.0f) + c2 * (1.0f / 16.0f) + c1 * 0.25f + p1;
        out[4 * i + 2] = c3 * 0.125f + c2 * 0.25f + c1 * 0.5f + p1;
        out[4 * i + 3] = c3 * (27.0f / 64.0f) + c2 * (9.0f / 16.0f) + c1 * 0.75f + p1;
    }
    keepLastThree(history, in, kBlockSize);
}

void Interpolator4xLinear::reset()
{
    history[0] = history[1] = history[2] = 0.0f;
}

void Interpolator4xLinear::process(float* out, const float* in)
{
    float y[kBlockSize + 3];
    gather<kBlockSize>(y, history, in);
    for (int i = 0; i < kBlockSize; ++i) {
        const float a = y[i], b = y[i + 1];
        // Starts from y[i], where the cubic starts from y[i + 1], so this output lags by three
        // input samples instead of two.
        out[4 * i] = a;
        out[4 * i + 1] = 0.75f * a + 0.25f * b;
        out[4 * i + 2] = 0.5f * a + 0.5f * b;
        out[4 * i + 3] = 0.25f * a + 0.75f * b;
    }
    keepLastThree(history, in, kBlockSize);
}

}  // namespace dsp
