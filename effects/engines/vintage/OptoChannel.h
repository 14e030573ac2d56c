// The optical gain cell: an electroluminescent panel driven by the filtered
// side chain lights a photoresistor that forms a divider with a fixed
// resistor; the light also shapes the treble. One or two signals share one
// cell. Also the colour stage of the optical compressor.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/dsp/SoftClipper.h"

// The panel's light rises with a 0.12 s attack and decays with a release
// that slows as the light falls: about 1 s above 0.57, a slow 10 s tail
// below 0.47, and a smooth change between. Rates in Hz, times in seconds,
// the reading in dB.
class OptoChannel
{
public:
    OptoChannel();

    // Stores rate and signal count and redesigns every filter and
    // coefficient.
    void setSampleRate(float rate, int32_t signals);
    // Treble factor, colour clipper and colour filters of the model, then
    // the time constants.
    void setUpModel();
    // Panel time constants by model and time scale; colour high-pass 16 Hz.
    void computeTimeConstants();
    // The side-chain peak filters from the emphasis value.
    void updateSidechainFilters();
    // Gain control position n (0..1): 7.07·n below 0.1, else
    // 10^(1.4·n − 0.29); the output gain glides there.
    void setOutputGain(float n);
    // Peak Reduction position n: drive 10^(1.7·n), glided.
    void setPeakReduction(float n);
    // Filter states, panel, readings and colour level cleared; the cell
    // resistance back to 1 MΩ (dark).
    void reset();

    // One block: out[c] from in[c] for the channel's signals. With
    // `sidechainChannels` above 0 the detector listens to in[signals()] and
    // in[sidechainChannels + 1] (two signals) instead of the main inputs;
    // the array must hold them.
    void process(float* const* out, const float* const* in, int32_t sidechainChannels);
    // The colour stage in place on one block.
    void applyColour(float* block);

    // The colour level × 0.98, read as 7·log10 (−1000 below 1e-5).
    float colourLevelDb();
    // The reading × 0.96.
    void decayReading();
    // The reading in dB, then decayReading.
    float takeGainReductionDb();

    int32_t signals() const { return channelCount; }
    // The cell gain of each sample of the latest block.
    const float* cellGain() const { return work_[kCellGain]; }

    float sampleRate = 44100.0f;   // Hz
    int32_t channelCount = 2;      // signals sharing the cell
    dsp::SmoothedGain drive;       // side-chain drive from Peak Reduction
    dsp::SmoothedGain outputGain;  // from Gain; scaleA is the solo mute
    float peakReduction = 0.0f;    // normalized Peak Reduction
    dsp::SoftClipper colourClipper;
    dsp::SoftClipper rectifier;    // the panel's light from its drive
    float emphasis = 0.0f;         // side-chain emphasis; s = 1 − emphasis
    dsp::Biquad sidechainFilter[2];
    float cellResistance = 1000000.0f;  // ohms: 1 MΩ dark, 1 kΩ at full light
    double panelState = 0.0;       // drive of the panel L
    double attackCoefficient = 0.0;
    double fastReleaseCoefficient = 0.0;
    double slowReleaseCoefficient = 0.0;
    float gainReductionReading = 0.0f;  // dB
    float displayValue = 0.0f;          // dB, ballistics state of the reading
    float displayRise = 0.0f;           // per block, towards a rising gain
    float displayFallStep = 0.0f;       // dB per block
    int32_t limit = 0;                  // 0 compress, 1 limit
    int32_t model = 0;                  // 0 or 1
    dsp::OnePoleFilter trebleFilter[2];
    float trebleFactor = -0.55f;        // weight of the light-controlled treble
    dsp::Biquad colourPreFilter;
    dsp::Biquad colourPostFilter;
    dsp::Biquad colourLowPass;
    dsp::OnePoleFilter colourHighPass;
    float timeScale = 1.0f;             // scales the panel time constants
    float colourDrive = 1.0f;           // linear gain into the colour stage
    float colourLevel = 0.0f;           // decaying peak of the added colour

private:
    enum WorkBlock { kDetector = 0, kCellGain = 1, kLight = 2, kDetector2 = 3 };
    alignas(16) float work_[4][16] = {};
};
