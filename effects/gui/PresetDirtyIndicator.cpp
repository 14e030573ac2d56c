#include "effects/gui/PresetDirtyIndicator.h"

namespace qz {

void PresetDirtyIndicator::setJustification(juce::Justification flags)
{
    justification = flags;
    repaint();
}

void PresetDirtyIndicator::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const float size = juce::jmin(bounds.getWidth(), bounds.getHeight());
    float x = bounds.getX();
    if (justification.testFlags(juce::Justification::horizontallyCentred))
        x += (bounds.getWidth() - size) / 2.0f;
    else if (justification.testFlags(juce::Justification::right))
        x += bounds.getWidth() - size;
    float y = bounds.getY();
    if (justification.testFlags(juce::Justification::verticallyCentred))
        y += (bounds.getHeight() - size) / 2.0f;
    else if (justification.testFlags(juce::Justification::bottom))
        y += bounds.getHeight() - size;
    g.setColour(findColour(dirtyIndicatorColourId, true));
    g.fillEllipse(x, y, size, size);
}

} // namespace qz
