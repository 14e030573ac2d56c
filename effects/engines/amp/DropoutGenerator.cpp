#include "effects/engines/amp/DropoutGenerator.h"

#include "foundation/Log.h"
#include "effects/dsp/SharedRandom.h"
#include "effects/dsp/SignalBuffer.h"

namespace {

// 0 .. 2^30 − 1 from the program-wide generator.
float drawShared()
{
    return static_cast<float>(dsp::nextSharedRandom() & 0x3FFFFFFFu);
}

}  // namespace

DropoutGenerator::DropoutGenerator()
    : counter_(kFirstWait), step_(kRampPerSecond / kDefaultRate)
{
}

void DropoutGenerator::setSampleRate(float rate, int32_t channelCount)
{
    if (!(rate > 0.0f && rate <= 1.0e6f)) {
        logError("DropoutGenerator: sample rate %g refused, the previous rate stays\n", double(rate));
        return;
    }
    // The counter is a sample count and stays: the first wait is 661500
    // samples at any rate; later waits are drawn at the rate in force.
    rate_ = rate;
    channels_ = channelCount > 0 ? channelCount : 0;
    step_ = kRampPerSecond / rate;
}

void DropoutGenerator::process(dsp::SignalBuffer* buffers)
{
    if (state_ == kIdle) {
        counter_ -= dsp::kBlockSize;
        if (counter_ < 0) {
            state_ = kRampingDown;
            level_ = 1.0f;
        }
        return;
    }

    const float delta = state_ == kRampingDown ? -step_ : state_ == kRampingUp ? step_ : 0.0f;
    for (int n = 0; n < dsp::kBlockSize; ++n) {
        const float gain = 1.0f - kDepth * (1.0f - level_);
        for (int32_t c = 0; c < channels_; ++c)
            buffers[c][n] *= gain;
        level_ += delta;
    }

    switch (state_) {
        case kRampingDown:
            if (level_ < kHeldLevel) {
                state_ = kHeldDown;
                // 0.6 s plus up to 0.5 s.
                counter_ = static_cast<int32_t>((drawShared() * 0x1p-31f + 0.6f) * rate_);
            }
            break;
        case kHeldDown:
            counter_ -= dsp::kBlockSize;
            if (counter_ < 0)
                state_ = kRampingUp;
            break;
        case kRampingUp:
            if (level_ >= 1.0f) {
                state_ = kIdle;
                // 10 s plus up to 4 s.
                counter_ = static_cast<int32_t>((drawShared() * 0x1p-28f + 10.0f) * rate_);
            }
            break;
        default:
            break;
    }
}
