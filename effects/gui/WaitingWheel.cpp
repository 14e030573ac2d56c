#include "effects/gui/WaitingWheel.h"

namespace qz {

WaitingWheel::WaitingWheel(const juce::String& componentName, juce::Colour spokeColour, int numSpokes_)
    : juce::Component(componentName), numSpokes(juce::jmax(1, numSpokes_)), colour(spokeColour)
{
    setInterceptsMouseClicks(false, false);
    updateTimer();
}

void WaitingWheel::setSpinning(bool shouldSpin)
{
    spinning = shouldSpin;
    updateTimer();
}

void WaitingWheel::updateTimer()
{
    const bool shouldRun = spinning && isShowing();
    if (shouldRun && !isTimerRunning())
        startTimer(tickIntervalMs);
    else if (!shouldRun && isTimerRunning())
        stopTimer();
}

void WaitingWheel::timerCallback()
{
    updateTimer();
    step = (step + 1) % numSpokes;
    repaint();
}

void WaitingWheel::paint(juce::Graphics& g)
{
    g.fillAll(backgroundColour);
    const auto bounds = getLocalBounds().toFloat();
    const float w = bounds.getWidth();
    const float h = bounds.getHeight();
    const float fit = juce::jmin(w, h) / 2.0f;
    const float r = radius > 0.0f && radius < fit ? radius : fit;
    const juce::Point<float> centre(bounds.getX() + w / 2.0f, bounds.getY() + h / 2.0f);

    // One spoke of the unit circle, pointing up from 0.4 to 1 of the radius.
    juce::Path spoke;
    spoke.addRoundedRectangle(-0.09f, -1.0f, 0.18f, 0.6f, 0.09f);
    for (int i = 0; i < numSpokes; ++i)
    {
        g.setColour(colour.withMultipliedAlpha(float(numSpokes - i) / float(numSpokes)));
        const float angle = float(step - i) * juce::MathConstants<float>::twoPi / float(numSpokes);
        g.fillPath(spoke, juce::AffineTransform::rotation(angle).scaled(r).translated(centre));
    }
}

} // namespace qz
