#include "effects/engines/utility/VolumeEngine.h"

#include <cmath>
#include <new>

#include "effects/core/EngineInfo.h"

const EngineParamSpec kVolumeParams[kVolumeParamCount] = {
    {dsp::kCurveLinear, 0.0f, 100.0f, 0.0f, "Volume", ""},
    {dsp::kCurveLinear, -48.0f, -10.0f, 0.0f, "Min Volume", ""},
};

VolumeEngine::VolumeEngine()
{
    updateGain();
    gain_.current = gain_.target;
}

int32_t VolumeEngine::reset()
{
    return 0;
}

void VolumeEngine::setSampleRate(float, int32_t inputChannels, int32_t)
{
    channels_ = inputChannels;
}

const EngineParamSpec* VolumeEngine::getParamInfo(EngineInfo& info)
{
    info.widensToStereo = false;
    info.latency = 0;
    return describeEngine(info, kVolumeParams, kVolumeParamCount, kVolumeGroup);
}

void VolumeEngine::applyParameter(int32_t index, float value, float position)
{
    if (index == kVolume)
        volume_ = position;
    else
        range_ = value;
    updateGain();
}

void VolumeEngine::updateGain()
{
    // A straight line in dB from the depth at the bottom to 0 dB at the top.
    float g = std::pow(10.0f, (1.0f - volume_) * range_ * 0.05f);
    if (volume_ < kMutePosition && range_ <= kMuteDepthDb)
        g = 0.0f;
    gain_.setValue(g);
}

void VolumeEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    const float g = gain_.step();
    for (int n = 0; n < dsp::kBlockSize; ++n)
        out[0][n] = in[0][n] * g;
    if (channels_ < 2)
        return;
    for (int n = 0; n < dsp::kBlockSize; ++n)
        out[1][n] = in[1][n] * g;
}

EffectEngine* createVolumeEngine()
{
    return new (std::nothrow) VolumeEngine();
}
