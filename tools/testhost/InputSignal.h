// What the test host feeds an effect's inputs: "silence", "sine=440[:0.5]"
// (Hz, peak) or "impulse[=frame][:amplitude]" (one sample at a frame of the render).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace testhost {

class InputSignal
{
public:
    enum class Kind { Silence, Sine, Impulse };

    bool parse(std::string_view text, std::string& error);

    // Writes frames samples of every channel; start is the block's first frame
    // in the render.
    void fill(float** channels, int32_t numChannels, int64_t start, int32_t frames, double sampleRate) const;

    Kind kind() const { return kind_; }

private:
    Kind kind_ = Kind::Silence;
    double frequency_ = 440.0;          // Hz
    double amplitude_ = 0.5;            // peak, full scale 1
    int64_t impulseFrame_ = 0;
};

}  // namespace testhost
