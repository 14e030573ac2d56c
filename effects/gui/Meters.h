// Two level displays: a segmented bar revealed from a lit picture over an
// unlit one, with a falling decay and a clip lamp held for a while, and the
// needle of an analogue meter. Message thread only.
#pragma once

#include "effects/runtime/ScaledImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qz {

class BarMeter : public juce::Component, public juce::SettableTooltipClient
{
public:
    enum Orientation
    {
        verticalUp = 0,
        horizontalLeft = 1,
        verticalDown = 2,
        horizontalRight = 3
    };

    // Pixel values along the bar's axis (y for the vertical orientations, x
    // for the horizontal ones): the lit part starts at zeroPosition, the first
    // segment is firstSegment long and each further one adds segmentStep; the
    // clip lamp is clipSize long at clipPosition. Both pictures have the
    // component's size.
    BarMeter(const juce::String& componentName, const ScaledImage& background, const ScaledImage& levelImage,
             int orientation, int zeroPosition, int firstSegment, int segmentStep, int numSegments,
             int clipPosition, int clipSize);

    // Per second the bar may fall (0: it falls at once).
    void setDecay(float decayPerSecond);
    // How long the clip lamp stays lit after an input of 1 or more, ms.
    void setClipHold(int milliseconds);

    // Shows the input (0 ... 1): the bar jumps up at once and falls by at most
    // the decay; repaints only when the lit segments or the lamp change.
    void setLevel(float input);
    // The same at a given time (juce::Time::currentTimeMillis' scale).
    void setLevelAt(float input, juce::int64 nowMs);

    float getLevel() const noexcept { return level; }
    int getLitSegments() const noexcept { return litSegments; }
    bool isClipLit() const noexcept { return clipLit; }
    // The pixels along the axis the lit segments cover: (start, extent); empty
    // when nothing is lit.
    juce::Range<int> getLitRange() const noexcept;
    juce::Range<int> getClipRange() const noexcept;

    void paint(juce::Graphics& g) override;

private:
    // The area of a range along the axis, across the whole component.
    juce::Rectangle<int> areaOf(juce::Range<int> along) const;
    bool isVertical() const noexcept { return orientation == verticalUp || orientation == verticalDown; }
    bool risesTowardsZero() const noexcept { return orientation == verticalUp || orientation == horizontalLeft; }

    ScaledImage background, levelImage;
    int orientation;
    int firstSegment, segmentStep, numSegments;
    int zeroPosition;
    int clipPosition, clipSize;
    float level = 0.0f;
    int litSegments = 0;
    bool clipLit = false;
    float decayPerSecond = 0.0f;
    int clipHoldMs = 0;
    juce::int64 lastClipTime = 0, lastUpdateTime;
};

class NeedleMeter : public juce::Component, public juce::SettableTooltipClient
{
public:
    enum ColourIds
    {
        needleColourId = 0x20002010,
        needleShadowColourId = 0x20002011
    };

    explicit NeedleMeter(const juce::String& componentName);

    // Each repaints unless every value equals the stored one.
    void setNeedle(juce::Point<float> centre, float length, float thickness);
    void setShadow(juce::Point<float> offset, float shadowThickness);
    // Radians: 0 points right, positive turns counter-clockwise on screen.
    void setAngle(float radians);

    // centre + (cos angle, -sin angle) x length.
    juce::Point<float> getTip() const noexcept;

    void paint(juce::Graphics& g) override;

private:
    juce::Point<float> centre;
    float length = 0.0f, thickness = 0.0f, shadowThickness = 0.0f;
    juce::Point<float> shadowOffset;
    float angle = 0.0f;
};

}  // namespace qz
