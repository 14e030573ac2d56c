#include "effects/dsp/LatencyDelay.h"

#include <algorithm>
#include <cstring>

namespace dsp {

void LatencyDelay::setDelay(int32_t samples)
{
    delay_ = std::clamp(samples, 0, kMaxDelay);
}

void LatencyDelay::setChannels(int32_t count)
{
    channels_ = std::clamp(count, 1, kMaxChannels);
}

void LatencyDelay::clear()
{
    std::memset(history_, 0, sizeof history_);
}

void LatencyDelay::process(float* const* outputs, const float* const* inputs, int32_t count)
{
    if (count <= 0)
        return;
    const int32_t d = delay_;
    for (int32_t c = 0; c < channels_; ++c) {
        float* out = outputs[c];
        const float* in = inputs[c];
        float* h = history_[c];
        if (d == 0) {
            if (out != in)
                std::memmove(out, in, sizeof(float) * size_t(count));
        } else if (d < count) {
            // The new history is the input's last d samples; keep them before
            // the output (which may be the input) is written.
            float tail[kMaxDelay];
            std::memcpy(tail, in + count - d, sizeof(float) * size_t(d));
            std::memmove(out + d, in, sizeof(float) * size_t(count - d));
            std::memcpy(out, h, sizeof(float) * size_t(d));
            std::memcpy(h, tail, sizeof(float) * size_t(d));
        } else {
            // d ≥ count: the oldest count history samples come out, the
            // history moves on by count and the input joins at its end.
            float older[kMaxDelay];
            std::memcpy(older, h, sizeof(float) * size_t(count));
            std::memmove(h, h + count, sizeof(float) * size_t(d - count));
            std::memcpy(h + d - count, in, sizeof(float) * size_t(count));
            std::memcpy(out, older, sizeof(float) * size_t(count));
        }
    }
}

}  // namespace dsp
