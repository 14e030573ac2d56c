// The tone-wheel organ's sound: 91 wheels, 128 keys wired to them through
// nine drawbars and contact resistances, the load of the pressed keys on the
// wheels and on the generator, leakage between wheels, single-trigger
// percussion, key clicks and the output voicing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "effects/dsp/Biquad.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/Resampler.h"
#include "effects/dsp/SoftClipper.h"
#include "effects/engines/organ/ToneWheel.h"

// One note event: on (non-zero) or off (0), the key, a field the organ does
// not read, and the time in samples from the start of a render call.
struct ToneWheelEvent
{
    int32_t on = 0;
    int32_t key = 0;
    int32_t unused = 0;
    int32_t time = 0;
};

class ToneWheelOrganCore
{
public:
    static constexpr int32_t kWheels = 91;
    static constexpr int32_t kKeys = 128;
    static constexpr int32_t kDrawbars = 9;
    static constexpr int32_t kParams = 32;
    static constexpr int32_t kClicks = 7;
    static constexpr int32_t kClickRate = 44100;  // Hz, the clicks' recorded rate
    static constexpr int32_t kKeyPressed = 2;
    static constexpr float kFloorAmplitude = 1e-5f;  // an unloaded, unplayed wheel
    // Wheels 0-11 and 12-90 have these output levels B (the file's column is
    // replaced by them).
    static constexpr float kLowWheelLevel = 1.4f;
    static constexpr float kWheelLevel = 7.0f;

    enum Param : int32_t {
        kDrawbar0 = 0,        // 0-8: drawbar levels, value³
        kBlend = 9,           // target of the voicing crossfade
        kToneSwitch = 10,
        kToneAmount = 11,
        kLeakage = 12,
        kWobble = 13,         // wobble amount of wheels 12-90 = 3·value
        kDrive = 14,          // 10^(2.4·value − 1.2)
        kSagLoad = 15,
        kHarmonicLoading = 16,
        kLeakageBrightness = 17,
        kPercussionOn = 18,
        kPercussionSoft = 19,
        kPercussionFast = 20,
        kPercussionThird = 21, // percussion on drawbar 5 (index 4) instead of 4
        kClickLevel = 22,      // 2·value
        kPercussionDrive = 23, // 0.5·value
        kPercussionKeyAttenuation = 24,  // 0.5·value
    };

    // The tables of a data folder, checked, ready to be taken over.
    struct Tables
    {
        // Per wheel: r, q, and both tables (empty when the files were not read).
        std::array<float, kWheels> factor{};
        std::array<float, kWheels> depth{};
        std::array<std::vector<float>, kWheels> fundamental;
        std::array<std::vector<float>, kWheels> harmonic;
        bool haveFactors = false;
        std::array<float, kWheels> sourceResistance{};  // A, ohms
        bool haveResistances = false;
        std::array<std::array<int32_t, kDrawbars>, kKeys> wheelOf{};  // 0-based
        std::array<std::array<float, kDrawbars>, kKeys> contact{};   // ohms
        int32_t rows = 0;
        bool haveMatrix = false;
        std::vector<float> leakage;  // [from · 91 + into], linear
        bool haveLeakage = false;
        std::array<std::vector<float>, kClicks> clicks;
        bool haveClicks = false;
    };

    ToneWheelOrganCore();

    void setSampleRate(float rate);
    // Takes what `tables` holds: wheels with both tables get them with their
    // r and q, then resistances, matrix, leakage and clicks where read; the
    // loading model runs again. Control thread, never during render.
    void takeTables(Tables& tables);

    // Stores and applies parameter 0..31 (a value outside 0..1 is held to it,
    // a value that is not a number is ignored).
    void setParameter(int32_t index, float value);
    float getParameter(int32_t index) const;

    // Key states change at once; the loading model runs at the start of the
    // next block.
    void applyEvent(const ToneWheelEvent& event);
    // One block of 16 samples.
    void renderBlock(float* out);

    // The loading model: amplitude and harmonic targets, sag, percussion
    // state and targets, click base level.
    void recompute();

    // For inspection (tests, meters).
    const ToneWheel& wheel(int32_t w) const { return wheels_[size_t(w)]; }
    float amplitudeTarget(int32_t w) const { return amplitudeTarget_[size_t(w)]; }
    float amplitude(int32_t w) const { return amplitude_[size_t(w)]; }
    float harmonicTarget(int32_t w) const { return harmonicTarget_[size_t(w)]; }
    float percussionTarget(int32_t w) const { return percussionTarget_[size_t(w)]; }
    float sag() const { return sag_; }
    float keyAttenuation() const { return keyAttenuation_; }
    float percussionEnvelope() const { return envelope_; }
    bool percussionRunning() const { return percussionRunning_; }
    float clickBaseLevel() const { return clickBase_; }
    bool clickActive() const { return clickActive_; }
    int32_t clickIndex() const { return clickIndex_; }
    int32_t rows() const { return rows_; }
    float sourceResistance(int32_t w) const { return sourceResistance_[size_t(w)]; }
    float leakage(int32_t from, int32_t into) const { return leakage_[size_t(from * kWheels + into)]; }
    int32_t wheelOf(int32_t key, int32_t drawbar) const { return wheelOf_[size_t(key)][size_t(drawbar)]; }
    float contact(int32_t key, int32_t drawbar) const { return contact_[size_t(key)][size_t(drawbar)]; }
    int32_t clickLength(int32_t i) const { return int32_t(clicks_[size_t(i)].size()); }
    bool keyDown(int32_t key) const { return keyState_[size_t(key)] == kKeyPressed; }
    float drawbarLevel(int32_t j) const { return drawbar_[size_t(j)]; }
    const dsp::Biquad& toneSection() const { return tone_; }

private:
    void applyParameter(int32_t index, float value);
    void recomputePercussionTargets();
    void designFilters(float rate);
    void designTone();
    void renderPercussion(float* y, float* p);
    void renderClick(float* y);
    void voice(float* y);

    std::array<ToneWheel, kWheels> wheels_;
    std::array<std::array<int32_t, kDrawbars>, kKeys> wheelOf_{};
    std::array<std::array<float, kDrawbars>, kKeys> contact_{};
    int32_t rows_ = 0;
    std::vector<float> leakage_;  // 91 × 91, allocated once
    std::array<float, kWheels> sourceResistance_{};  // A
    std::array<float, kWheels> level_{};             // B
    std::array<int32_t, kKeys> keyState_{};
    std::array<float, kParams> params_{};
    std::array<float, kDrawbars> drawbar_{};  // D_j

    std::array<float, kWheels> amplitudeTarget_{};
    std::array<float, kWheels> amplitude_{};
    std::array<float, kWheels> harmonicTarget_{};
    std::array<float, kWheels> harmonic_{};
    std::array<float, kWheels> percussionTarget_{};
    std::array<float, kWheels> percussionAmplitude_{};
    std::array<float, kWheels> scratch_{};  // loading model: per-wheel G2, then leakage sources

    float sag_ = 1.0f;
    float keyAttenuation_ = 1.0f;
    float blendTarget_ = 1.0f;
    float blend_ = 1.0f;
    bool toneOn_ = false;
    float toneAmount_ = 0.5f;
    float leakageAmount_ = 0.5f;
    float drive_ = 1.0f;
    float sagLoad_ = 0.0f;
    float harmonicLoading_ = 1.0f;
    float leakageBrightness_ = 0.0f;
    bool percussionOn_ = false;
    bool percussionSoft_ = false;
    bool percussionFast_ = false;
    bool percussionThird_ = false;
    float clickLevel_ = 1.0f;
    float percussionDrive_ = 0.0f;
    float percussionKeyAttenuation_ = 0.0f;

    float envelope_ = 1.0f;
    bool percussionRunning_ = false;
    float percussionGain_ = 0.0f;  // the last block's gain, the ramp's start
    bool eventsPending_ = false;

    std::array<std::vector<float>, kClicks> clicks_;
    float clickBase_ = 0.1f;
    int32_t clickIndex_ = 0;
    int32_t clickRead_ = 0;
    bool clickActive_ = false;
    dsp::Resampler clickResampler_;
    std::array<float, 4 + ToneWheel::kMaxPicks + 4> clickInput_{};

    uint32_t random_;  // the generator of the wobble steps and the click choice
    float rate_ = 44100.0f;

    dsp::Biquad percussionBand_;
    dsp::Biquad percussionPeak_;
    dsp::Biquad voicingLow_;
    dsp::Biquad voicingHigh_;
    dsp::OnePoleFilter highShelf_;
    dsp::OnePoleFilter lowShelf_;
    dsp::Biquad tone_;
    dsp::Biquad lowPeak_;
    dsp::Biquad presenceCut_;
    dsp::OnePoleFilter outputSection_;
    dsp::SoftClipper clipper_;
    dsp::OnePoleFilter dcBlock_;
    std::array<float, 16> wheelBlock_{};
    std::array<float, 16> percussion_{};
    std::array<float, 16> work_{};
};
