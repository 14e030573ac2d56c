// The stereo spacer (TA_BWSPACER, 285): a mid/side matrix with a low shelf
// ("Shuffle") on the side and four smoothed gains from width, gain,
// asymmetry and rotation.
#pragma once

#include <cstdint>

#include "effects/core/params/StereoEffectParams.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/engines/TableEngine.h"

class StereoSpacerEngine : public TableEngine<kStereoSpacerParams, kStereoSpacerParamCount>
{
public:
    static constexpr int32_t kEffectId = 285;
    static constexpr int32_t kSpacerGroup = 6;
    static constexpr float kShelfHz = 700.0f;
    enum Row : int32_t { kWidth, kGain, kAsymmetry, kRotation, kShuffle };

    StereoSpacerEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;

    // Targets of midToLeft, midToRight, sideToLeft, sideToRight.
    float matrixTarget(int i) const { return matrix_[i & 3].target; }
    const dsp::OnePoleFilter& shuffleShelf() const { return shuffleShelf_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    void updateGains();
    void updateShelf();

    int32_t inputChannels_ = 2;
    int32_t outputChannels_ = 2;
    float sampleRate_ = 44100.0f;
    dsp::OnePoleFilter shuffleShelf_;
    dsp::SmoothedGain matrix_[4];  // midToLeft, midToRight, sideToLeft, sideToRight
    float shuffle_ = 0.0f;
    float width_ = 1.0f;
    float gain_ = 1.0f;
    // Plain 0, not the rows' normalized midpoints: a new engine passes its
    // input.
    float asymmetry_ = 0.0f;
    float rotation_ = 0.0f;
};
