// One cell of the control-voltage limiter: an exponential gain driven by a
// filtered control voltage, a soft clipper, and a two-capacitor attack/release
// network that the clipped output's positive peaks charge.
#pragma once

#include <cstdint>

#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/SoftClipper.h"

namespace dsp {
class SignalBuffer;
}

// The gain is 10^((0.357·s + 0.393)·(y + 5) − 1.175) for sensitivity s and the
// low-passed control voltage y; at rest (y = 0) that is 6.156, 48.10 and 375.8
// for s = 0, 0.5 and 1. As the output grows the control voltage V1 falls;
// the second capacitor V2 releases it.
class Limiter143Cell
{
public:
    // 44100 Hz, one channel, Attack, Release and Sensitivity at position 0.5.
    Limiter143Cell();

    // C2 = 100000/rate, C1 = 212765.97/rate, the control filter at 1000 Hz.
    void setSampleRate(float rate);
    void setChannels(int32_t channels) { channels_ = channels; }
    // V1 = V2 = 0, control filter cleared, meter gain 1.
    void reset();
    // Positions 0..1 of the three controls.
    void setSensitivity(float position) { sensitivity_ = position; }
    void setAttack(float position);
    void setRelease(float position);

    // One block over the cell's channels (out[0], in[0], and out[1], in[1]
    // for a two-channel cell). With a key block the key, not the output,
    // charges the network.
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, const float* key);
    // 120 (input dB, output dB) pairs into points (240 floats).
    void drawTransferCurve(float* points) const;

    float meterGain() const { return meterGain_; }
    float sensitivity() const { return sensitivity_; }
    float controlVoltage() const { return v1_; }
    float secondVoltage() const { return v2_; }
    float attackCoefficient() const { return attackCoef_; }
    float releaseCoefficient() const { return releaseCoef_; }
    int32_t channels() const { return channels_; }

private:
    int32_t channels_ = 1;
    float v2_ = 0.0f;                        // second capacitor voltage
    float v1_ = 0.0f;                        // control voltage
    float attackCoef_ = 0.00013399306f;      // attack conductance
    float releaseCoef_ = 0.000011031479f;    // release conductance
    float c2_ = 2.2675738f;                  // 100000/rate
    float c1_ = 4.824625f;                   // 212765.97/rate
    float sensitivity_ = 0.5f;
    dsp::OnePoleFilter controlFilter_;       // low-pass at 1000 Hz on V1
    dsp::SoftClipper clipper_;               // knee from ±4 to ±6
    float meterGain_ = 1.0f;                 // gain of the last sample of the last block
};
