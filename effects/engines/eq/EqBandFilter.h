// One band filter of the ten-band equaliser: ten shapes, six slopes, gliding
// frequency, gain and Q, a solo band-pass, for one or two channels.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/engines/eq/ParamGlide.h"
#include "effects/dsp/OnePoleFilter.h"

// Filter shapes of a band.
enum class EqBandMode : int32_t {
    HighPass = 0,
    LowPass = 1,
    BandPass = 2,
    Notch = 3,
    Bell = 4,
    LowShelf = 5,
    HighShelf = 6,
    Tilt = 7,
    StackedLowShelf = 8,
    StackedHighShelf = 9,
};

// A plain value object held by the engine. Gentle slopes are first-order and
// biquad designs; steep bells and shelves are Butterworth band-shelf,
// low-shelf and high-shelf cascades. Channel 1 always runs copies of channel
// 0's coefficients. Frequency, gain and Q glide once per processed block and
// the filter is redesigned from their current values; the editor's curve is
// designed from their targets into a separate set.
class EqBandFilter
{
public:
    static constexpr int32_t kSectionsPerChannel = 6;
    static constexpr int32_t kModeCount = 10;
    static constexpr int32_t kSlopeCount = 6;

    EqBandFilter();

    // Every section, first-order filter, display filter and solo filter takes
    // the rate (Hz), then the running set is redesigned from the current
    // glide values.
    void setSampleRate(float rate);
    // 1 or 2 channels processed.
    void setChannels(int32_t count) { channels_ = count >= 2 ? 2 : 1; }
    // Clears every filter memory; glides, designs and switches stay.
    void reset();

    // Mode 0–9 and slope 0–5 (out-of-range values are clamped) apply at once:
    // the running set is redesigned from the current glide values.
    void setMode(int32_t value);
    void setSlope(int32_t value);
    // New glide targets (Hz, dB, Q). A soloed filter follows a new frequency
    // at once (its solo band-pass sits at the target).
    void setTargetFrequency(float hz);
    void setTargetGain(float dB);
    void setTargetQ(float q);
    // While soloed the filter plays a band-pass at its target frequency and
    // its glides wait.
    void setSoloed(bool on);

    // One block in place: ch0, and ch1 when the filter has two channels.
    void process(float* ch0, float* ch1);

    // Designs the display set from the glide targets, then multiplies each
    // magnitudes[i] by the response at hz[i] of the filters that processing
    // would run.
    void applyResponse(const float* hz, double* magnitudes, int32_t count);

    // Observers (tests, benchmark).
    int32_t mode() const { return static_cast<int32_t>(mode_); }
    int32_t slope() const { return slope_; }
    bool soloed() const { return soloed_ != 0; }
    bool isGliding() const;
    const ParamGlide& frequencyGlide() const { return frequency_; }
    const ParamGlide& gainGlide() const { return gain_; }
    const ParamGlide& qGlide() const { return q_; }
    // The running filters of channel 0 in processing order: up to six
    // sections, and whether the first-order filter runs (first when it does).
    int32_t runningSections(dsp::BiquadCoefficients* out) const;
    bool runsFirstOrder() const;
    dsp::FirstOrderCoefficients runningFirstOrder() const { return firstOrder_[0].coefficients(); }
    dsp::BiquadCoefficients soloSection() const { return soloFilter_[0].coefficients(); }
    int32_t channelCount() const { return channels_; }

private:
    enum class Set { Running, Display };

    // Designs for gain G (dB), frequency F (Hz) and Q into the running or the
    // display set.
    void design(float gainDb, float freq, float q, Set set);
    void designRunning() { design(gain_.current, frequency_.current, q_.current, Set::Running); }
    // How many sections run (from section 0) for the mode and slope; the
    // first-order filter runs before them when runsFirstOrder().
    int32_t activeSectionCount() const;

    float sampleRate_ = 44100.0f;
    int32_t channels_ = 1;
    dsp::Biquad sections_[2 * kSectionsPerChannel];  // 0–5 channel 0, 6–11 channel 1
    dsp::OnePoleFilter firstOrder_[2];
    dsp::Biquad displaySections_[kSectionsPerChannel];
    dsp::OnePoleFilter displayFirstOrder_;
    dsp::Biquad soloFilter_[2];
    ParamGlide frequency_ = ParamGlide::at(640.0f, true);  // Hz
    ParamGlide gain_ = ParamGlide::at(0.0f, false);        // dB, 0.02 dB per block
    ParamGlide q_ = ParamGlide::at(1.0f, false);           // 0.01 per block
    EqBandMode mode_ = EqBandMode::Bell;
    int32_t slope_ = 1;
    uint8_t soloed_ = 0;
};
