// One channel of the FET compressor: a feedback gain element driven by a
// capacitor envelope (charged through the attack network, discharged through
// the release network), its detector shelf and the harmonic stages after it.
#pragma once

#include <cstdint>

#include "effects/dsp/DspComponent.h"
#include "effects/dsp/HarmonicStage.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/SmoothedGain.h"

// One or two signals share one detector (a stereo pair sees the mean of both
// rectified detector signals). Runs at the engine's internal (oversampled)
// rate on 16-sample blocks.
class FetCompressorChannel : public dsp::DspComponent
{
public:
    FetCompressorChannel();

    // Rate in Hz and signal count (1 or 2) into the channel, its filters and
    // harmonic stages; the owner then calls computeCoefficients and
    // updateDetectorFilters.
    void setSampleRate(float rate, int32_t signals);
    // Detector offset and scale by ratio, the attack and release networks
    // and the harmonic stages by revision.
    void computeCoefficients();
    // The 90 Hz detector low shelf at −LF Sens dB.
    void updateDetectorFilters();
    // Envelope, detector filter states and harmonic stages cleared.
    void reset();

    // One block: in and out hold `signals()` pointers to 16 samples each;
    // out may be in. `gains`, when given, receives the gain of each sample
    // (input gain included).
    void process(float* const* out, const float* const* in, float* gains = nullptr);

    // 20·log10 of the gain-reduction reading; the reading then moves 4 % of
    // the way back to none.
    float takeGainReductionDb();
    // 7·log10 of the larger decayed harmonic level (−∞ when both are 0).
    float takeHarmonicsLevelDb();

    int32_t signals() const { return channelCount; }

    float sampleRate = 44100.0f;   // Hz, internal
    int32_t channelCount = 2;      // signals sharing the detector
    int32_t ratio = 0;             // 0 … 4
    int32_t revision = 1;          // 0 … 2
    dsp::SmoothedGain inputGain;   // before the gain element, linear
    dsp::SmoothedGain outputGain;  // after it; scaleA is the solo mute
    float attackPosition = 0.5f;   // normalized Attack
    float releasePosition = 0.5f;  // normalized Release
    double attackCoefficient = 0.0;   // per-sample charge factor
    double releaseCoefficient = 0.0;  // per-sample discharge factor
    dsp::OnePoleFilter detectorFilter[2];
    float lfSensitivity = 0.0f;    // dB
    dsp::HarmonicStage harmonics[2];
    double envelope = 0.0;         // capacitor voltage; 0 = no gain reduction
    float gainReduction = 1.0f;    // smoothed gain factor for the display
    float detectorOffset = -0.32f; // added to the rectified detector signal
    float detectorScale = 1.0f;

private:
    float work_[2][16] = {};
};
