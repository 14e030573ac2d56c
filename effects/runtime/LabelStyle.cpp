#include "effects/runtime/LabelStyle.h"

namespace qz {

std::unique_ptr<juce::Label> createLabel(const juce::String& componentName, const juce::String& text,
                                         const LabelStyle& style)
{
    auto label = std::make_unique<juce::Label>(componentName, text);
    label->setJustificationType(juce::Justification(style.justification));
    label->setEditable(style.editable, style.editable);
    label->setFont(style.font);
    label->setBorderSize(style.border);
    label->setMinimumHorizontalScale(style.minimumHorizontalScale);
    for (const auto& [colourId, colour] : style.colours)
        label->setColour(colourId, colour);
    if (style.lookAndFeel != nullptr)
        label->setLookAndFeel(style.lookAndFeel);
    return label;
}

std::unique_ptr<juce::Label> createLabel(const juce::String& componentName, const LabelStyle& style)
{
    return createLabel(componentName, {}, style);
}

void setHeightKeepingWidth(juce::Component& component, int height)
{
    component.setSize(component.getWidth(), height);
}

void setBoundsAnimated(juce::Component& component, juce::Rectangle<int> bounds, bool animate,
                       juce::ComponentAnimator* animator, int milliseconds, bool useProxyComponent,
                       double startSpeed, double endSpeed)
{
    juce::ComponentAnimator& used = animator != nullptr ? *animator : juce::Desktop::getInstance().getAnimator();
    if (animate)
    {
        if (used.getComponentDestination(&component) != bounds)
            used.animateComponent(&component, bounds, component.getAlpha(), milliseconds, useProxyComponent,
                                  startSpeed, endSpeed);
        return;
    }
    used.cancelAnimation(&component, false);
    component.setBounds(bounds);
}

}  // namespace qz
