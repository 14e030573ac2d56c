#include "effects/engines/utility/OutputEngine.h"

#include <cmath>

OutputEngine::OutputEngine()
{
    // The table is built at first use: here, never on the audio thread.
    (void)panLawTable();
}

int32_t OutputEngine::reset()
{
    return 0;
}

void OutputEngine::setSampleRate(float, int32_t inputChannels, int32_t outputChannels)
{
    inputs_ = inputChannels;
    outputs_ = outputChannels;
    updateGains();
}

const EngineParamSpec* OutputEngine::getParamInfo(EngineInfo& info)
{
    info.widensToStereo = true;
    info.latency = 0;
    return describeEngine(info, kOutputParams, kOutputParamCount, kOutputGroup);
}

void OutputEngine::applyParameter(int32_t index, float value, float position)
{
    if (index == kVolume)
        volume_ = std::pow(10.0f, value / 20.0f);  // the off value, −1000 dB, gives 0
    else
        pan_ = position;
    updateGains();
}

void OutputEngine::updateGains()
{
    if (outputs_ < 2) {
        left_.setValue(volume_);
        right_.setValue(volume_);
        return;
    }
    const dsp::PanLawRow& row = panLawTable()[static_cast<int32_t>(pan_ * 128.0f)];
    left_.setValue(row.a * volume_);
    right_.setValue(row.b * volume_);
}

void OutputEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    float gains[dsp::kBlockSize];
    left_.ramp(gains);
    for (int n = 0; n < dsp::kBlockSize; ++n)
        out[0][n] = in[0][n] * gains[n];
    if (outputs_ < 2)
        return;
    right_.ramp(gains);
    const dsp::SignalBuffer& source = inputs_ >= 2 ? in[1] : in[0];
    for (int n = 0; n < dsp::kBlockSize; ++n)
        out[1][n] = source[n] * gains[n];
}

bool OutputEngine::settledGains(float* gains) const
{
    // A mono input spread onto two outputs is not one gain per channel.
    const bool stereo = outputs_ >= 2;
    if (left_.current != left_.target || (stereo && (inputs_ < 2 || right_.current != right_.target)))
        return false;
    gains[0] = left_.current;
    if (stereo)
        gains[1] = right_.current;
    return true;
}
