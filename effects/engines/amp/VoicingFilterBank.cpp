/*
 * Moves a signal from one voicing and brightness to another by applying the inverse curve of the
 * source and then the curve of the target. The work is split into processPre() and processPost(),
 * so that other processing can run between them at a level set by levelScale_. recompute() turns
 * the four selectors into filter designs and two overall gains, and has to run after a selector or
 * the sample rate changes. Channel 0 is designed and channel 1 copies it.
 */
#include "effects/engines/amp/VoicingFilterBank.h"

#include <cmath>

#include "effects/dsp/SignalBuffer.h"
#include "foundation/Log.h"

namespace amp {

namespace {

enum ShelfKind : int32_t { kPass, kHigh, kLow };

struct Shelf
{
    ShelfKind kind;
    float hz;
    float gain;  // linear
};

struct VoicingRow
{
    // When false, the peak filter becomes a pass-through and the three peak values are not read.
    bool peak;
    float peakDb, peakHz, peakQ;
    Shelf shelf;
    float pre, post;
};

// The first shelf runs in processPre() and the second in processPost(); pre and post scale the
// signal on the same two sides.
struct BrightnessRow
{
    Shelf first, second;
    float pre, post;
};

// Target voicings; the source rows are their inverses (dB negated, factors
// reciprocal), written out so that each gain is the float of its own dB.
constexpr VoicingRow kTargetVoicings[VoicingFilterBank::kVoicings] = {
    {true, -2.5f, 900.0f, 0.7f, {kHigh, 2000.0f, 1.3335215f}, 1.0f, 1.0f},
    {true, -2.5f, 800.0f, 0.6f, {kHigh, 2500.0f, 1.2589254f}, 1.0f, 0.85f},
    {false, 0.0f, 0.0f, 0.0f, {kHigh, 2200.0f, 0.70794576f}, 0.9f, 1.1111112f},
    {true, 2.5f, 900.0f, 0.7f, {kLow, 140.0f, 0.7498942f}, 1.4f, 0.71428573f},
    {true, 1.5f, 900.0f, 0.7f, {kHigh, 2200.0f, 0.56234133f}, 0.8f, 1.25f},
    {true, -1.5f, 900.0f, 0.7f, {kHigh, 2000.0f, 1.3335215f}, 1.4f, 0.71428573f},
    {false, 0.0f, 0.0f, 0.0f, {kPass, 0.0f, 1.0f}, 1.0f, 1.0f},
    {true, -2.5f, 3000.0f, 0.4f, {kLow, 140.0f, 1.3335215f}, 1.4f, 0.5555556f},
};

constexpr VoicingRow kSourceVoicings[VoicingFilterBank::kVoicings] = {
    {true, 2.5f, 900.0f, 0.7f, {kHigh, 2000.0f, 0.7498942f}, 1.0f, 1.0f},
    {true, 2.5f, 800.0f, 0.6f, {kHigh, 2500.0f, 0.7943282f}, 1.0f, 1.1764705f},
    {false, 0.0f, 0.0f, 0.0f, {kHigh, 2200.0f, 1.4125376f}, 1.1111112f, 0.9f},
    {true, -2.5f, 900.0f, 0.7f, {kLow, 140.0f, 1.3335215f}, 0.71428573f, 1.4f},
    {true, -1.5f, 900.0f, 0.7f, {kHigh, 2200.0f, 1.7782794f}, 1.25f, 0.8f},
    {true, 1.5f, 900.0f, 0.7f, {kHigh, 2000.0f, 0.7498942f}, 0.71428573f, 1.4f},
    {false, 0.0f, 0.0f, 0.0f, {kPass, 0.0f, 1.0f}, 1.0f, 1.0f},
    {true, 2.5f, 3000.0f, 0.4f, {kLow, 140.0f, 0.7498942f}, 0.71428573f, 1.8f},
};

constexpr BrightnessRow kTargetBrightness[VoicingFilterBank::kBrightnesses] = {
    {{kPass, 0.0f, 1.0f}, {kPass, 0.0f, 1.0f}, 1.0f, 1.0f},
    {{kHigh, 1200.0f, 0.63095737f}, {kPass, 0.0f, 1.0f}, 0.7f, 1.1f},
    {{kHigh, 1200.0f, 1.5848932f}, {kHigh, 1200.0f, 1.1220185f}, 1.0f, 1.0f},
    {{kHigh, 1100.0f, 0.5011872f}, {kHigh, 1100.0f, 1.4125376f}, 2.0f, 0.75f},
};

constexpr BrightnessRow kSourceBrightness[VoicingFilterBank::kBrightnesses] = {
    {{kPass, 0.0f, 1.0f}, {kPass, 0.0f, 1.0f}, 1.0f, 1.0f},
    {{kHigh, 1200.0f, 1.5848932f}, {kPass, 0.0f, 1.0f}, 1.4285715f, 0.90909088f},
    {{kHigh, 1200.0f, 0.63095737f}, {kHigh, 1200.0f, 0.8912509f}, 1.0f, 1.0f},
    {{kHigh, 1100.0f, 1.9952624f}, {kHigh, 1100.0f, 0.70794576f}, 0.5f, 1.3333334f},
};

void designShelf(dsp::OnePoleFilter& filter, const Shelf& shelf)
{
    switch (shelf.kind) {
        case kHigh: filter.setHighShelf(shelf.hz, shelf.gain); break;
        case kLow: filter.setLowShelf(shelf.hz, shelf.gain); break;
        // Pass-through is set explicitly because the filter object is reused and would otherwise
        // keep its previous shelf.
        default: filter.setPassThrough(); break;
    }
}

void designVoicing(dsp::Biquad& peak, dsp::OnePoleFilter& shelf, const VoicingRow& row)
{
    if (row.peak)
        peak.setPeak(row.peakDb, row.peakHz, row.peakQ);
    else
        peak.setPassThrough();
    designShelf(shelf, row.shelf);
}

bool inRange(int32_t selector, int32_t count)
{
    return selector >= 0 && selector < count;
}

}  // namespace

VoicingFilterBank::VoicingFilterBank()
{
    setSampleRate(44100.0f);
    recompute();
}

bool VoicingFilterBank::setLevelScale(float scale)
{
    // Zero and non-finite values are refused since processPre() divides by the scale; a negative
    // one is accepted. An accepted value acts from the next processed block without recompute().
    if (scale == 0.0f || !std::isfinite(scale)) {
        logError("VoicingFilterBank: level scale %g refused, %g stays\n", double(scale), double(levelScale_));
        return false;
    }
    levelScale_ = scale;
    return true;
}

// Stores the rate in channel 0 only and designs nothing, so recompute() has to follow before the
// new rate shapes the filters.
void VoicingFilterBank::setSampleRate(float rate)
{
    Channel& c = channels_[0];
    for (dsp::Biquad* b : {&c.targetPeak, &c.sourcePeak})
        b->sampleRate = rate;
    for (dsp::OnePoleFilter* f : {&c.targetShelf, &c.sourceShelf, &c.targetBright1, &c.targetBright2,
                                  &c.sourceBright1, &c.sourceBright2})
        f->sampleRate = rate;
}

void VoicingFilterBank::recompute()
{
    // The rows' factors are multiplied in below, so starting from 1 keeps repeated calls from
    // compounding. Target voicing 3 with source voicing 1 and equal brightness gives pre 1.4 * 1.0
    // = 1.4 and post 0.71428573 * 1.1764705, about 0.84.
    preGain_ = 1.0f;
    postGain_ = 1.0f;
    Channel& c = channels_[0];
    // An out-of-range selector adds no factor and leaves its filters with the design they had.
    if (inRange(targetVoicing, kVoicings)) {
        const VoicingRow& row = kTargetVoicings[targetVoicing];
        designVoicing(c.targetPeak, c.targetShelf, row);
        preGain_ *= row.pre;
        postGain_ *= row.post;
    }
    if (inRange(sourceVoicing, kVoicings)) {
        const VoicingRow& row = kSourceVoicings[sourceVoicing];
        designVoicing(c.sourcePeak, c.sourceShelf, row);
        preGain_ *= row.pre;
        postGain_ *= row.post;
    }
    if (inRange(targetBrightness, kBrightnesses)) {
        const BrightnessRow& row = kTargetBrightness[targetBrightness];
        designShelf(c.targetBright1, row.first);
        designShelf(c.targetBright2, row.second);
        preGain_ *= row.pre;
        postGain_ *= row.post;
    }
    if (inRange(sourceBrightness, kBrightnesses)) {
        const BrightnessRow& row = kSourceBrightness[sourceBrightness];
        designShelf(c.sourceBright1, row.first);
        designShelf(c.sourceBright2, row.second);
        preGain_ *= row.pre;
        postGain_ *= row.post;
    }
    Channel& d = channels_[1];
    d.targetPeak.copyDesignFrom(c.targetPeak);
    d.sourcePeak.copyDesignFrom(c.sourcePeak);
    d.targetShelf.copyDesignFrom(c.targetShelf);
    d.sourceShelf.copyDesignFrom(c.sourceShelf);
    d.targetBright1.copyDesignFrom(c.targetBright1);
    d.targetBright2.copyDesignFrom(c.targetBright2);
    d.sourceBright1.copyDesignFrom(c.sourceBright1);
    d.sourceBright2.copyDesignFrom(c.sourceBright2);
}

void VoicingFilterBank::reset()
{
    for (Channel& c : channels_) {
        c.targetPeak.reset();
        c.sourcePeak.reset();
        for (dsp::OnePoleFilter* f : {&c.targetShelf, &c.sourceShelf, &c.targetBright1, &c.targetBright2,
                                      &c.sourceBright1, &c.sourceBright2})
            f->reset();
    }
}

void VoicingFilterBank::processPre(int32_t channel, dsp::SignalBuffer& buffer)
{
    // The mask keeps the index within the two channels; 2 maps back to 0.
    Channel& c = channels_[channel & 1];
    // Dividing here and multiplying in processPost() changes the level seen by whatever runs in
    // between: a scale of 2 halves it on the way in and doubles it on the way out.
    const float g = preGain_ / levelScale_;
    for (int n = 0; n < dsp::kBlockSize; ++n)
        buffer[n] *= g;
    // Equal selectors can skip the filters because source and target rows of the same index
    // cancel, gains included (0.7 * 1.4285715 = 1).
    if (sourceBrightness != targetBrightness) {
        c.sourceBright1.processInPlace(buffer.samples());
        c.targetBright1.processInPlace(buffer.samples());
    }
}

void VoicingFilterBank::processPost(int32_t channel, dsp::SignalBuffer& buffer)
{
    Channel& c = channels_[channel & 1];
    // With source 0, target 3, equal voicings and a scale of 1, processPre() has doubled the lows
    // and left the highs near 1 (2.0 * 0.5011872). Here the highs rise by 1.4125376 before the
    // post factor of 0.75, so this half passes highs at about 1.06 and lows at 0.75.
    if (sourceBrightness != targetBrightness) {
        c.sourceBright2.processInPlace(buffer.samples());
        c.targetBright2.processInPlace(buffer.samples());
    }
    if (sourceVoicing != targetVoicing) {
        c.sourceShelf.processInPlace(buffer.samples());
        c.targetShelf.processInPlace(buffer.samples());
        c.sourcePeak.processInPlace(buffer.samples());
        c.targetPeak.processInPlace(buffer.samples());
    }
    const float g = postGain_ * levelScale_;
    for (int n = 0; n < dsp::kBlockSize; ++n)
        buffer[n] *= g;
}

}  // namespace amp
