// The framework's older small widgets: a panel showing one drawable placed in
// its bounds, a component showing one of several drawables, and a dialog
// window whose close button ends the foremost modal component with 77.
#pragma once

#include "effects/gui/DrawableSpriteComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qz::legacy {

// The drawable setters may be called from any thread but a real-time one;
// everything else runs on the message thread.
class ImagePanel : public juce::Component, public juce::SettableTooltipClient
{
public:
    // Centred, scaled to fit keeping proportions.
    static constexpr int kDefaultPlacement = juce::RectanglePlacement::centred;

    ImagePanel(const juce::String& componentName, bool deleteChildrenOnDestruction);
    ~ImagePanel() override;

    // Under the message-manager lock: deletes the previous drawable when it
    // was owned, stores the new one and repaints. Refused (and logged) on a
    // real-time thread, where the lock could block, and when the lock cannot
    // be had; the caller then keeps its drawable. Answers whether it was
    // stored.
    bool setDrawable(juce::Drawable* drawable, bool takeOwnership, const juce::RectanglePlacement& placement);
    // The image as an owned juce::DrawableImage, the same way.
    bool setImage(const juce::Image& image, const juce::RectanglePlacement& placement);

    // Repaints only when the opacity changes.
    void setOpacity(float newOpacity);
    float getOpacity() const noexcept { return opacity; }
    // Writable; a change shows at the next repaint.
    juce::RectanglePlacement& getPlacement() noexcept { return placement; }
    juce::Drawable* getDrawable() const noexcept { return drawable; }

    void paint(juce::Graphics& g) override;

private:
    // False, with an assertion and a log line, on a real-time thread.
    bool mayTakeLock(const char* what) const;
    void store(juce::Drawable* newDrawable, bool takeOwnership, const juce::RectanglePlacement& newPlacement);

    bool deleteChildren;
    juce::Drawable* drawable = nullptr;
    bool ownsDrawable = false;
    juce::RectanglePlacement placement{kDefaultPlacement};
    float opacity = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ImagePanel)
};

// Frames of drawables, each at its own position and opacity; the same
// component as qz::DrawableSpriteComponent under its older name.
class SpriteComponent : public DrawableSpriteComponent
{
public:
    using DrawableSpriteComponent::DrawableSpriteComponent;
};

class MinimalDialogWindow : public juce::DocumentWindow
{
public:
    // The modal result the close button ends the foremost modal component
    // with.
    static constexpr int kCloseResult = 77;

    MinimalDialogWindow(const juce::String& title, juce::Colour backgroundColour, int requiredButtons,
                        bool addToDesktop = true);
    ~MinimalDialogWindow() override = default;

    // No resizable border.
    juce::BorderSize<int> getBorderThickness() override;
    void closeButtonPressed() override;
};

}  // namespace qz::legacy
