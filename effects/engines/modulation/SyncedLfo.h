// Start-up and song-position helpers for the block-rate LFOs of the
// modulation engines.
#pragma once

#include <cmath>
#include <cstdint>

#include "effects/dsp/Lfo.h"

namespace modulation {

// The phase of a fresh LFO: the start of a cycle.
inline constexpr int32_t kCycleStart = int32_t(0x80008000u);

// A block-rate LFO at 44100 Hz: `waveform`, 1 Hz, a one-bar note at 120 BPM,
// free-running, at the start of its cycle and ticked once.
inline void startLfo(dsp::Lfo& lfo, int32_t waveform)
{
    lfo.sampleRate = 2756.25f;
    lfo.period = 1.0f / 2756.25f;
    lfo.waveform = waveform;
    lfo.rate = 1.0f;
    lfo.noteLength = 1.0f;
    lfo.tempo = 120.0f;
    lfo.tempoSync = 0;
    lfo.increment = lfo.computeIncrement();
    lfo.phase = kCycleStart;
    lfo.tick();
}

// A synced LFO takes its phase from the host position (beats): p = position
// in whole notes / note + the LFO's offset, phase = (frac(p) − 0.5) cycles.
// A free-running one, or a position that is not a number, changes nothing.
inline void syncToSongPosition(dsp::Lfo& lfo, double beats)
{
    if (lfo.tempoSync == 0)
        return;
    const double p = beats / 4.0 / double(lfo.noteLength) + double(lfo.phaseOffset);
    if (!std::isfinite(p))
        return;
    const double cycles = p - std::floor(p) - 0.5;
    lfo.phase = int32_t(uint32_t(int64_t(cycles * double(dsp::kLfoCycle))));
}

}  // namespace modulation
