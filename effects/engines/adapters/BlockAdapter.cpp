#include "effects/engines/adapters/BlockAdapter.h"

#include "effects/core/EffectEngine.h"
#include "effects/dsp/AntiDenormalNoise.h"
#include "effects/dsp/BlockMath.h"

BlockAdapter::BlockAdapter(EffectEngine* engine) : engine_(engine)
{
    blocks_.setChannels(2, 2);
}

void BlockAdapter::reset()
{
    blocks_.reset();
}

void BlockAdapter::process(float* const* outputs, const float* const* inputs, int32_t count)
{
    if (!blocks_.begin(inputs, outputs, count))
        return;
    do {
        dsp::SignalBuffer* in = blocks_.inputBlocks();
        for (int32_t c = 0; c < 2; ++c)
            dsp::blockAdd(in[c].samples(), dsp::antiDenormalNoiseBlock.samples());
        engine_->process(blocks_.outputBlocks(), in, 0);
    } while (blocks_.step());
}
