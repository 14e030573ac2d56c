// Credits-like scrolling of a token layout.
#include "effects/gui/LayoutScrollComponent.h"

namespace qz {

LayoutScrollComponent::LayoutScrollComponent(const juce::String& componentName, juce::Justification j)
    : juce::Component(componentName), justification(j)
{
}

LayoutScrollComponent::~LayoutScrollComponent()
{
    // Ends the ticks while layout still exists: members go before the Timer base, and
    // timerCallback() reads layout.
    stopTimer();
}

void LayoutScrollComponent::setAutoScroll(bool shouldScroll)
{
    // An unchanged value leaves the timer alone, so a repeated call does not resume scrolling that
    // a drag has paused.
    if (autoScroll == shouldScroll)
        return;
    autoScroll = shouldScroll;
    if (autoScroll)
        startTimer(intervalMs);
    else
        stopTimer();
}

void LayoutScrollComponent::setScrollInterval(int milliseconds)
{
    if (milliseconds <= 0 || milliseconds == intervalMs)
        return;
    intervalMs = milliseconds;
    // Restarting a running timer applies the new interval at once. A stopped one, as during a
    // drag, stays stopped and picks up intervalMs at its next start.
    if (isTimerRunning())
        startTimer(intervalMs);
}

void LayoutScrollComponent::setFadeHeight(int pixels)
{
    if (fadeHeight != pixels)
    {
        fadeHeight = pixels;
        repaint();
    }
}

void LayoutScrollComponent::setScrollOffset(int pixels)
{
    if (scrollOffset != pixels)
    {
        scrollOffset = pixels;
        repaint();
    }
}

void LayoutScrollComponent::setBackgroundColour(juce::Colour colour)
{
    if (backgroundColour != colour)
    {
        backgroundColour = colour;
        repaint();
    }
}

// The four margin setters pass their own field by reference. Only the left and right margins alter
// the width resized() wraps at, so the explicit repaint() is what shows a new top or bottom
// margin.
void LayoutScrollComponent::setMargin(int& margin, int pixels)
{
    if (margin == pixels)
        return;
    margin = pixels;
    resized();
    repaint();
}

void LayoutScrollComponent::setTopMargin(int pixels)
{
    setMargin(topMargin, pixels);
}

void LayoutScrollComponent::setBottomMargin(int pixels)
{
    setMargin(bottomMargin, pixels);
}

void LayoutScrollComponent::setLeftMargin(int pixels)
{
    setMargin(leftMargin, pixels);
}

void LayoutScrollComponent::setRightMargin(int pixels)
{
    setMargin(rightMargin, pixels);
}

void LayoutScrollComponent::resized()
{
    const int usableWidth = getWidth() - leftMargin - rightMargin;
    if (layout.getLayoutWidth() != usableWidth)
        layout.layOut(usableWidth, justification, false);
}

void LayoutScrollComponent::paint(juce::Graphics& g)
{
    g.fillAll(backgroundColour);
    juce::Graphics::ScopedSaveState state(g);
    const int visibleHeight = getHeight() - topMargin - bottomMargin;
    // Clipped before the origin moves, hence in component coordinates: height 200 with margins 10
    // above and 30 below gives visibleHeight 160 and a clip from y 10 to 170.
    g.reduceClipRegion(0, topMargin, getWidth(), visibleHeight);
    g.setOrigin(0, topMargin);
    // At offset 0 the text starts just below the visible area.
    layout.draw(g, leftMargin, visibleHeight + scrollOffset);
    if (fadeHeight > 0)
    {
        // The fades come after the text to cover it. With visibleHeight 160 and fadeHeight 20 the
        // lower one darkens from y 140 to 160.
        const auto opaque = juce::Colours::black;
        const auto clear = juce::Colours::transparentBlack;
        g.setGradientFill(juce::ColourGradient(opaque, 0.0f, 0.0f, clear, 0.0f, static_cast<float>(fadeHeight), false));
        g.fillRect(0, 0, getWidth(), fadeHeight);
        g.setGradientFill(juce::ColourGradient(clear, 0.0f, static_cast<float>(visibleHeight - fadeHeight), opaque, 0.0f,
                                               static_cast<float>(visibleHeight), false));
        g.fillRect(0, visibleHeight - fadeHeight, getWidth(), fadeHeight);
    }
}

void LayoutScrollComponent::timerCallback()
{
    --scrollOffset;
    // With a layout 300 high in a component 200 high, the offset falls to -499 and then returns to
    // 0. The <= also catches an offset that a drag or setScrollOffset() has put past the limit.
    if (scrollOffset <= -(layout.getHeight() + getHeight()))
        scrollOffset = 0;
    repaint();
}

void LayoutScrollComponent::mouseDown(const juce::MouseEvent&)
{
    // mouseDrag() adds the whole distance since the press to this fixed value, so successive drag
    // events do not add up.
    dragStartOffset = scrollOffset;
    if (draggable)
        stopTimer();
}

void LayoutScrollComponent::mouseDrag(const juce::MouseEvent& event)
{
    if (!draggable)
        return;
    scrollOffset = dragStartOffset + event.getDistanceFromDragStartY();
    repaint();
}

void LayoutScrollComponent::mouseUp(const juce::MouseEvent&)
{
    // Resumes after a drag only if auto-scrolling is still on; switched off meanwhile, the text
    // stays where it was dropped.
    if (autoScroll && !isTimerRunning())
        startTimer(intervalMs);
}

void LayoutScrollComponent::mouseDoubleClick(const juce::MouseEvent&)
{
    if (!draggable)
        return;
    scrollOffset = 0;
    repaint();
}

}  // namespace qz
