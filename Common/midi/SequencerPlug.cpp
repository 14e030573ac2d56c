// Beats and frames.
#include "midi/SequencerPlug.h"

#include <cmath>

int32_t SequencerPlug::beatsToSamples(double beats, double tempo)
{
    return beatsToFrames(beats, tempo, getSampleRate());
}

int32_t beatsToFrames(double beats, double tempo, double sampleRate)
{
    if (!(tempo > 0.0) || !std::isfinite(tempo) || !(sampleRate > 0.0) || !std::isfinite(sampleRate)
        || !std::isfinite(beats))
        return 0;
    const double frames = sampleRate * 60.0 / tempo * beats;
    const double rounded = frames >= 0.0 ? std::floor(frames + 0.5) : std::ceil(frames - 0.5);
    if (rounded >= 2147483647.0)
        return INT32_MAX;
    if (rounded <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(rounded);
}

double framesToBeats(double frames, double tempo, double sampleRate)
{
    if (!(sampleRate > 0.0) || !std::isfinite(sampleRate) || !std::isfinite(tempo))
        return 0.0;
    return frames * tempo / (sampleRate * 60.0);
}
