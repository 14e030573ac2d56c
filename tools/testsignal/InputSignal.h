// What the test host and the engine runner feed an effect's inputs:
// "silence", "sine=440[:0.5]" (Hz, peak), "impulse[=frame][:amplitude]" (one
// sample at a frame of the render), "sweep=20-20000[:0.5]" (a logarithmic
// sine sweep over the whole render, Hz to Hz, peak) or "noise[=seed][:0.5]"
// (white noise, uniform in ±peak, the same for a seed).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace testhost {

class InputSignal
{
public:
    enum class Kind { Silence, Sine, Impulse, Sweep, Noise };

    bool parse(std::string_view text, std::string& error);

    // Writes frames samples of every channel; start is the block's first frame
    // in the render.
    // A sweep covers totalFrames (the render's length; at least one frame).
    void fill(float** channels, int32_t numChannels, int64_t start, int32_t frames, double sampleRate) const;
    void setSweepLength(int64_t totalFrames) { sweepFrames_ = totalFrames < 1 ? 1 : totalFrames; }

    Kind kind() const { return kind_; }

private:
    Kind kind_ = Kind::Silence;
    double frequency_ = 440.0;          // Hz
    double amplitude_ = 0.5;            // peak, full scale 1
    int64_t impulseFrame_ = 0;
    double sweepEnd_ = 20000.0;         // Hz; frequency_ is where the sweep starts
    int64_t sweepFrames_ = 44100;
    uint32_t noiseSeed_ = 1;
};

}  // namespace testhost
