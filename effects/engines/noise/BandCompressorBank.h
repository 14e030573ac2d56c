// One channel of the four-band noise-reduction encoder: the input split at
// 80 Hz, 3 kHz and 9 kHz, each band under a fast feedback compressor that
// lifts quiet detail by up to 20 dB, summed into a side chain.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/dsp/SoftClipper.h"

namespace noise {

// One band's compressor: gain = max(10 − 110·E, 0.01) on the band's own
// output level E, then a soft ceiling at ±0.5.
class BandCompressor
{
public:
    explicit BandCompressor(bool fast = false);

    // Attack and release for the rate: slow 20/120 ms, fast 10/60 ms.
    void setSampleRate(float rate);
    void reset() { envelope_ = 0.0f; }
    void processInPlace(float* band);

    float envelope() const { return envelope_; }

private:
    dsp::SoftClipper clipper_;
    float envelope_ = 0.0f;
    float attack_ = 0.0f;
    float release_ = 0.0f;
    bool fast_ = false;
};

class BandCompressorBank
{
public:
    BandCompressorBank();

    void setSampleRate(float rate);
    // Band filter memories and every band envelope cleared.
    void reset();
    // The side chain of 16 samples: the compressed bands, summed (only the
    // two treble bands with "Vocal Mod" on), under a soft ceiling at ±1.
    void process(float* out, const float* in);

    void setVocalMod(bool on) { vocalMod_ = on; }
    bool vocalMod() const { return vocalMod_; }
    const BandCompressor& band(int32_t i) const { return bands_[i & 3]; }

private:
    dsp::Biquad lowPass_;     // 80 Hz
    dsp::Biquad treble3k_;    // high-pass 3 kHz
    dsp::Biquad treble9k_;    // high-pass 9 kHz
    BandCompressor bands_[4];  // low, mid, 3 kHz, 9 kHz
    dsp::SoftClipper clipper_;
    bool vocalMod_ = false;
};

}  // namespace noise
