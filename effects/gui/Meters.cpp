#include "effects/gui/Meters.h"

#include <cmath>

namespace qz {

BarMeter::BarMeter(const juce::String& componentName, const ScaledImage& backgroundImage,
                   const ScaledImage& litImage, int orientationCode, int zero, int first, int step, int segments,
                   int clipAt, int clipLength)
    : juce::Component(componentName),
      background(backgroundImage),
      levelImage(litImage),
      orientation(orientationCode),
      firstSegment(first),
      segmentStep(step),
      numSegments(segments),
      zeroPosition(zero),
      clipPosition(clipAt),
      clipSize(clipLength),
      lastUpdateTime(juce::Time::currentTimeMillis())
{
    setOpaque(true);
}

void BarMeter::setDecay(float perSecond)
{
    decayPerSecond = perSecond;
}

void BarMeter::setClipHold(int milliseconds)
{
    clipHoldMs = milliseconds;
}

void BarMeter::setLevel(float input)
{
    setLevelAt(input, juce::Time::currentTimeMillis());
}

void BarMeter::setLevelAt(float input, juce::int64 now)
{
    const float drop = decayPerSecond > 0.0f ? static_cast<float>(now - lastUpdateTime) * decayPerSecond / 1000.0f
                                             : 1.0f;
    lastUpdateTime = now;
    const float floor = std::max(0.0f, level - drop);
    // NaN counts as silence.
    const float clean = std::isnan(input) ? 0.0f : input;
    level = clean < floor ? floor : std::min(clean, 1.0f);

    const int oldSegments = litSegments;
    const bool oldClip = clipLit;
    litSegments = juce::roundToInt(static_cast<float>(numSegments) * level);
    if (clean >= 1.0f)
        lastClipTime = now;
    clipLit = now <= lastClipTime + clipHoldMs;
    if (litSegments != oldSegments || clipLit != oldClip)
        repaint();
}

juce::Range<int> BarMeter::getLitRange() const noexcept
{
    if (litSegments <= 0)
        return {};
    const int extent = (litSegments - 1) * segmentStep + firstSegment;
    const int start = risesTowardsZero() ? zeroPosition - extent : zeroPosition;
    return {start, start + extent};
}

juce::Range<int> BarMeter::getClipRange() const noexcept
{
    const int start = risesTowardsZero() ? clipPosition - clipSize : clipPosition;
    return {start, start + clipSize};
}

juce::Rectangle<int> BarMeter::areaOf(juce::Range<int> along) const
{
    if (isVertical())
        return {0, along.getStart(), getWidth(), along.getLength()};
    return {along.getStart(), 0, along.getLength(), getHeight()};
}

void BarMeter::paint(juce::Graphics& g)
{
    g.setOpacity(1.0f);
    background.paintAt(g, 0, 0);
    if (litSegments > 0)
    {
        const auto area = areaOf(getLitRange());
        levelImage.paintRegion(g, area, area);
    }
    if (clipLit)
    {
        const auto area = areaOf(getClipRange());
        levelImage.paintRegion(g, area, area);
    }
}

NeedleMeter::NeedleMeter(const juce::String& componentName) : juce::Component(componentName)
{
}

void NeedleMeter::setNeedle(juce::Point<float> newCentre, float newLength, float newThickness)
{
    if (newCentre == centre && newLength == length && newThickness == thickness)
        return;
    centre = newCentre;
    length = newLength;
    thickness = newThickness;
    repaint();
}

void NeedleMeter::setShadow(juce::Point<float> offset, float newShadowThickness)
{
    if (offset == shadowOffset && newShadowThickness == shadowThickness)
        return;
    shadowOffset = offset;
    shadowThickness = newShadowThickness;
    repaint();
}

void NeedleMeter::setAngle(float radians)
{
    if (radians == angle)
        return;
    angle = radians;
    repaint();
}

juce::Point<float> NeedleMeter::getTip() const noexcept
{
    return {centre.x + std::cos(angle) * length, centre.y - std::sin(angle) * length};
}

void NeedleMeter::paint(juce::Graphics& g)
{
    const auto tip = getTip();
    if (shadowThickness != 0.0f)
    {
        g.setColour(findColour(needleShadowColourId, false));
        g.drawLine({centre + shadowOffset, tip + shadowOffset}, shadowThickness);
    }
    g.setColour(findColour(needleColourId, false));
    g.drawLine({centre, tip}, thickness);
}

}  // namespace qz
