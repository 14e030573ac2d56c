/*
 * Parses a short text into a signal kind with its settings, then synthesizes the signal block by
 * block. fill works from the absolute frame number and keeps no state between calls, so the result
 * does not depend on how a render is cut into blocks.
 */
#include "InputSignal.h"

#include "ScriptText.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace testhost {

bool InputSignal::parse(std::string_view text, std::string& error)
{
    text = trimText(text);
    // "sine=440:0.25" splits into the name sine, the argument 440 and the amplitude 0.25; a part
    // that is absent is left empty.
    const size_t colon = text.find(':');
    std::string_view head = text.substr(0, colon);
    std::string_view amplitudeText = colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
    const size_t equals = head.find('=');
    std::string_view name = head.substr(0, equals);
    std::string_view argument = equals == std::string_view::npos ? std::string_view() : head.substr(equals + 1);
    auto fail = [&]() {
        error = "input: '" + std::string(text) + "' is not silence, sine=<Hz>[:peak] or impulse[=<frame>][:peak]";
        return false;
    };

    // The members are written only once a form has passed its checks, so a refused text leaves the
    // earlier signal in force.
    double amplitude = 0.0;
    if (!amplitudeText.empty() && (!parseNumber(amplitudeText, amplitude) || !std::isfinite(amplitude)))
        return fail();
    if (name == "silence" && argument.empty() && amplitudeText.empty()) {
        kind_ = Kind::Silence;
        return true;
    }
    if (name == "sine") {
        double frequency = 0.0;
        // The negated comparison refuses NaN as well as zero and negative frequencies.
        if (!parseNumber(argument, frequency) || !(frequency > 0.0) || !std::isfinite(frequency))
            return fail();
        kind_ = Kind::Sine;
        frequency_ = frequency;
        amplitude_ = amplitudeText.empty() ? 0.5 : amplitude;
        return true;
    }
    if (name == "impulse") {
        int64_t frame = 0;
        if (!argument.empty() && (!parseInteger(argument, frame) || frame < 0))
            return fail();
        kind_ = Kind::Impulse;
        impulseFrame_ = frame;
        amplitude_ = amplitudeText.empty() ? 1.0 : amplitude;
        return true;
    }
    return fail();
}

void InputSignal::fill(float** channels, int32_t numChannels, int64_t start, int32_t frames, double sampleRate) const
{
    for (int32_t c = 0; c < numChannels; ++c) {
        float* channel = channels[c];
        // Silence needs nothing more, and an impulse then sets at most one sample.
        std::memset(channel, 0, sizeof(float) * static_cast<size_t>(frames));
        if (kind_ == Kind::Sine) {
            const double step = 2.0 * std::numbers::pi * frequency_ / sampleRate;
            for (int32_t i = 0; i < frames; ++i)
                channel[i] = static_cast<float>(amplitude_ * std::sin(step * static_cast<double>(start + i)));
        } else if (kind_ == Kind::Impulse && impulseFrame_ >= start && impulseFrame_ < start + frames) {
            // An impulse at frame 700 falls into the block of 256 frames that starts at 512, at
            // index 188.
            channel[impulseFrame_ - start] = static_cast<float>(amplitude_);
        }
    }
}

}  // namespace testhost
