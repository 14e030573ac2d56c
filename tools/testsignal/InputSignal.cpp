/*
 * Turns a short text description into a test signal and renders it block by block. parse() checks
 * the text and stores the kind with its parameters; fill() only reads them and computes each
 * sample from its absolute frame number. No phase or generator state is carried between calls, so
 * blocks may have any size and come in any order with the same result. A sweep also depends on the
 * length given to setSweepLength(), which has to be set before the first fill().
 */
#include "tools/testsignal/InputSignal.h"

#include "tools/testsignal/ScriptText.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace testhost {

// Members are assigned only after every part of the text has passed, so a failed parse leaves the
// previous signal in place and sets error. On success error is not touched.
bool InputSignal::parse(std::string_view text, std::string& error)
{
    text = trimText(text);
    // The colon is cut off first, then the equals sign within the head: "sine=440:0.25" gives name
    // "sine", argument "440" and amplitude "0.25". With nothing after the colon, the kind's
    // default amplitude applies.
    const size_t colon = text.find(':');
    std::string_view head = text.substr(0, colon);
    std::string_view amplitudeText = colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
    const size_t equals = head.find('=');
    std::string_view name = head.substr(0, equals);
    std::string_view argument = equals == std::string_view::npos ? std::string_view() : head.substr(equals + 1);
    auto fail = [&]() {
        error = "input: '" + std::string(text) + "' is not silence, sine=<Hz>[:peak], impulse[=<frame>][:peak], "
                "sweep=<Hz>-<Hz>[:peak] or noise[=<seed>][:peak]";
        return false;
    };

    double amplitude = 0.0;
    // parseNumber accepts "nan" and "inf", hence the separate finite test. A negative amplitude
    // passes and flips the signal's sign.
    if (!amplitudeText.empty() && (!parseNumber(amplitudeText, amplitude) || !std::isfinite(amplitude)))
        return fail();
    if (name == "silence" && argument.empty() && amplitudeText.empty()) {
        kind_ = Kind::Silence;
        return true;
    }
    if (name == "sine") {
        double frequency = 0.0;
        // Written as a negated comparison so that NaN fails too. A sine without a frequency fails
        // because an empty text is no number.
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
    if (name == "sweep") {
        // The first dash separates the two frequencies. A leading minus sign therefore leaves the
        // first one empty, and the text is refused.
        const size_t dash = argument.find('-');
        double from = 0.0;
        double to = 0.0;
        if (dash == std::string_view::npos || !parseNumber(argument.substr(0, dash), from)
            || !parseNumber(argument.substr(dash + 1), to) || !(from > 0.0) || !(to > 0.0)
            || !std::isfinite(from) || !std::isfinite(to))
            return fail();
        kind_ = Kind::Sweep;
        frequency_ = from;
        sweepEnd_ = to;
        amplitude_ = amplitudeText.empty() ? 0.5 : amplitude;
        return true;
    }
    if (name == "noise") {
        int64_t seed = 1;
        // The upper limit keeps the cast to 32 bits below from changing the seed.
        if (!argument.empty() && (!parseInteger(argument, seed) || seed < 0 || seed > UINT32_MAX))
            return fail();
        kind_ = Kind::Noise;
        noiseSeed_ = static_cast<uint32_t>(seed);
        amplitude_ = amplitudeText.empty() ? 0.5 : amplitude;
        return true;
    }
    return fail();
}

namespace {

// A counter-based generator (splitmix32-like), so that any stretch of the
// noise can be produced without the ones before it.
float noiseAt(uint32_t seed, int64_t frame, int32_t channel)
{
    // Frame and channel are merged into one counter, so frame 3 gives 6 on channel 0 and 7 on
    // channel 1, and the two channels get different noise.
    uint64_t x = (static_cast<uint64_t>(frame) * 2 + static_cast<uint64_t>(channel)) ^ (uint64_t(seed) << 40);
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    // The top 53 bits fit a double exactly. Scaling by 2/2^53 and subtracting 1 maps 0 to -1 and
    // 2^52 to 0.
    return static_cast<float>(static_cast<double>(x >> 11) * (2.0 / 9007199254740992.0) - 1.0);
}

}  // namespace

void InputSignal::fill(float** channels, int32_t numChannels, int64_t start, int32_t frames, double sampleRate) const
{
    for (int32_t c = 0; c < numChannels; ++c) {
        float* channel = channels[c];
        // Silence, and an impulse lying outside this block, write nothing further and rely on this
        // clearing.
        std::memset(channel, 0, sizeof(float) * static_cast<size_t>(frames));
        if (kind_ == Kind::Sine) {
            const double step = 2.0 * std::numbers::pi * frequency_ / sampleRate;
            for (int32_t i = 0; i < frames; ++i)
                channel[i] = static_cast<float>(amplitude_ * std::sin(step * static_cast<double>(start + i)));
        } else if (kind_ == Kind::Sweep) {
            // Exponential sweep: the phase is the integral of f0·(f1/f0)^(t/T).
            const double seconds = static_cast<double>(sweepFrames_) / sampleRate;
            // For 20 to 20000 Hz k is ln 1000, about 6.9; halfway through, the frequency is
            // 20·√1000, about 632 Hz.
            const double k = std::log(sweepEnd_ / frequency_);
            const double scale = 2.0 * std::numbers::pi * frequency_ * seconds / k;
            for (int32_t i = 0; i < frames; ++i) {
                const double t = static_cast<double>(start + i) / sampleRate;
                // With equal end frequencies k is 0 and scale has been divided by it, so the phase
                // of a plain sine is used instead.
                const double phase = std::fabs(k) < 1e-12 ? 2.0 * std::numbers::pi * frequency_ * t
                                                          : scale * (std::exp(k * t / seconds) - 1.0);
                channel[i] = static_cast<float>(amplitude_ * std::sin(phase));
            }
        } else if (kind_ == Kind::Noise) {
            for (int32_t i = 0; i < frames; ++i)
                channel[i] = static_cast<float>(amplitude_) * noiseAt(noiseSeed_, start + i, c);
        } else if (kind_ == Kind::Impulse && impulseFrame_ >= start && impulseFrame_ < start + frames) {
            // The frame is relative to the block: an impulse at 600 in a block starting at 512
            // lands at index 88.
            channel[impulseFrame_ - start] = static_cast<float>(amplitude_);
        }
    }
}

}  // namespace testhost
