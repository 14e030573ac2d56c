// The metronome's click sounds, synthesised: eleven sounds (wood block,
// cowbell, rim, sticks, beep, high beep, clave, tick, bell, low block,
// electronic click), each in a hard form for the first beat and a soft one
// for the others. A click is a sum of exponentially decaying partials that
// all start in phase, so its first sample is its attack, plus a short burst
// of noise for the sounds that have one; the soft form is quieter and darker.
// Deterministic: the same number gives the same samples on every machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace clicks {

constexpr int kSoundCount = 11;          // "Click1" … "Click11"
constexpr int kSampleRate = 48000;       // Hz, the usual rate of a JACK server
constexpr float kHardPeak = 0.7f;        // linear peak of a hard click
constexpr float kSoftPeak = 0.35f;       // linear peak of a soft click

// "Click<number>_Hard" or "Click<number>_Soft".
std::string clickName(int number, bool hard);

// The samples of click number (1 … kSoundCount) at kSampleRate, mono,
// peak kHardPeak or kSoftPeak; empty for another number.
std::vector<float> synthesise(int number, bool hard);

// A mono 16-bit PCM WAV file at kSampleRate; false when it cannot be written.
bool writeWav(const std::string& path, const std::vector<float>& samples);

}  // namespace clicks
