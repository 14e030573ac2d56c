#include "tools/clickgen/ClickSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace clicks {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Partial
{
    double frequency;   // Hz
    double amplitude;   // relative
    double decay;       // ms to fall to 1/e
};

struct Sound
{
    const char* what;
    Partial partials[4];
    double noise;        // amplitude of the noise burst, relative to the partials' sum
    double noiseDecay;   // ms
    double hold;         // ms at full level before the decay (the beeps)
    double length;       // ms
};

// Frequencies and decays modelled on the instruments they are named after
// (a wood block's first two modes lie about 2.3 apart, a cowbell's two
// strong partials at about 560 and 845 Hz, a bell's modes at 1, 2.76, 5.40
// and 8.93 times its lowest one).
constexpr Sound kSounds[kSoundCount] = {
    {"wood block", {{1250, 1.0, 22}, {2830, 0.45, 10}, {4700, 0.15, 4}, {0, 0, 1}}, 0.12, 2.0, 0, 120},
    {"cowbell", {{562, 1.0, 90}, {845, 0.8, 70}, {1690, 0.25, 30}, {2535, 0.12, 20}}, 0.05, 3.0, 0, 300},
    {"rim", {{1700, 1.0, 9}, {4100, 0.5, 4}, {6300, 0.2, 2}, {0, 0, 1}}, 0.35, 3.0, 0, 80},
    {"sticks", {{2600, 1.0, 7}, {5200, 0.6, 4}, {7100, 0.3, 3}, {0, 0, 1}}, 0.4, 4.0, 0, 60},
    {"beep", {{1000, 1.0, 6}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}, 0.0, 1.0, 35, 60},
    {"high beep", {{2000, 1.0, 5}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}, 0.0, 1.0, 25, 50},
    {"clave", {{2500, 1.0, 35}, {6800, 0.08, 6}, {0, 0, 1}, {0, 0, 1}}, 0.03, 1.5, 0, 150},
    {"tick", {{7500, 0.4, 3}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}, 1.2, 6.0, 0, 40},
    {"bell", {{1200, 1.0, 180}, {3312, 0.5, 90}, {6480, 0.25, 45}, {10716, 0.12, 25}}, 0.02, 1.0, 0, 400},
    {"low block", {{420, 1.0, 40}, {960, 0.5, 20}, {1900, 0.15, 8}, {0, 0, 1}}, 0.08, 2.5, 0, 160},
    {"electronic click", {{4000, 1.0, 1.5}, {9000, 0.5, 0.6}, {0, 0, 1}, {0, 0, 1}}, 0.1, 0.5, 0, 20},
};

// A small deterministic generator: the same noise on every machine.
class Noise
{
public:
    explicit Noise(uint32_t seed) : state(seed) {}
    double next()
    {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 23) - 1.0;   // -1 … 1
    }

private:
    uint32_t state;
};

}  // namespace

std::string clickName(int number, bool hard)
{
    return "Click" + std::to_string(number) + (hard ? "_Hard" : "_Soft");
}

std::vector<float> synthesise(int number, bool hard)
{
    if (number < 1 || number > kSoundCount)
        return {};
    const Sound& sound = kSounds[number - 1];
    const int frames = int(sound.length * kSampleRate / 1000.0);
    std::vector<double> out(size_t(frames), 0.0);
    const double lowest = sound.partials[0].frequency;
    double sum = 0.0;
    for (const Partial& p : sound.partials) {
        if (p.frequency <= 0.0)
            continue;
        // The soft form: the upper partials weaker, so it sounds darker.
        const double amplitude = hard ? p.amplitude : p.amplitude * std::pow(lowest / p.frequency, 0.7);
        sum += amplitude;
        const double w = 2.0 * kPi * p.frequency / kSampleRate;
        const double hold = sound.hold * kSampleRate / 1000.0;
        const double tau = p.decay * kSampleRate / 1000.0;
        for (int n = 0; n < frames; ++n) {
            const double t = n < hold ? 0.0 : n - hold;
            out[size_t(n)] += amplitude * std::exp(-t / tau) * std::cos(w * n);
        }
    }
    if (sound.noise > 0.0) {
        // High-passed noise (one pole at about 2 kHz), starting at the attack.
        Noise noise(uint32_t(number) * 2654435761u + (hard ? 1u : 2u));
        const double tau = sound.noiseDecay * kSampleRate / 1000.0;
        const double a = std::exp(-2.0 * kPi * 2000.0 / kSampleRate);
        const double level = sound.noise * std::max(sum, 1.0) * (hard ? 1.0 : 0.4);
        double previous = 0.0, filtered = 0.0;
        for (int n = 0; n < frames; ++n) {
            const double x = noise.next();
            filtered = a * (filtered + x - previous);
            previous = x;
            out[size_t(n)] += level * std::exp(-n / tau) * filtered;
        }
    }
    // A 2 ms fade at the end: no step where the sound stops.
    const int fade = std::min(frames, kSampleRate / 500);
    for (int i = 0; i < fade; ++i)
        out[size_t(frames - 1 - i)] *= double(i) / fade;

    double peak = 0.0;
    for (double x : out)
        peak = std::max(peak, std::fabs(x));
    const double gain = peak > 0.0 ? (hard ? kHardPeak : kSoftPeak) / peak : 0.0;
    std::vector<float> samples(out.size());
    for (size_t i = 0; i < out.size(); ++i)
        samples[i] = float(out[i] * gain);
    return samples;
}

namespace {

void putLittle(std::FILE* f, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        std::fputc(int((value >> (8 * i)) & 0xFF), f);
}

}  // namespace

bool writeWav(const std::string& path, const std::vector<float>& samples)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!f)
        return false;
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, f.get());
    putLittle(f.get(), 36 + dataBytes, 4);
    std::fwrite("WAVEfmt ", 1, 8, f.get());
    putLittle(f.get(), 16, 4);                  // format chunk size
    putLittle(f.get(), 1, 2);                   // PCM
    putLittle(f.get(), 1, 2);                   // mono
    putLittle(f.get(), kSampleRate, 4);
    putLittle(f.get(), kSampleRate * 2, 4);     // bytes per second
    putLittle(f.get(), 2, 2);                   // bytes per frame
    putLittle(f.get(), 16, 2);                  // bits per sample
    std::fwrite("data", 1, 4, f.get());
    putLittle(f.get(), dataBytes, 4);
    for (float x : samples) {
        const long value = std::lround(std::clamp(double(x), -1.0, 1.0) * 32767.0);
        putLittle(f.get(), uint32_t(int16_t(value)) & 0xFFFFu, 2);
    }
    return std::ferror(f.get()) == 0;
}

}  // namespace clicks
