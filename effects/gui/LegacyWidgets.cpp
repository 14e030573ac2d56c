#include "LegacyWidgets.h"

#include "Log.h"
#include "RealtimeThread.h"

namespace qz::legacy {

ImagePanel::ImagePanel(const juce::String& componentName, bool deleteChildrenOnDestruction)
    : juce::Component(componentName), deleteChildren(deleteChildrenOnDestruction)
{
}

ImagePanel::~ImagePanel()
{
    if (deleteChildren)
        deleteAllChildren();
    if (ownsDrawable)
        delete drawable;
}

bool ImagePanel::setDrawable(juce::Drawable* newDrawable, bool takeOwnership,
                             const juce::RectanglePlacement& newPlacement)
{
    if (isRealtimeThread())
    {
        // Waiting for the message thread would stall the audio.
        jassertfalse;
        logError("Image panel \"%s\": a drawable set from a real-time thread is ignored\n",
                 getName().toRawUTF8());
        return false;
    }
    const juce::MessageManagerLock lock;
    if (!lock.lockWasGained())
    {
        logError("Image panel \"%s\": no message thread to set the drawable on\n", getName().toRawUTF8());
        return false;
    }
    if (ownsDrawable && drawable != newDrawable)
        delete drawable;
    drawable = newDrawable;
    ownsDrawable = takeOwnership;
    placement = newPlacement;
    repaint();
    return true;
}

bool ImagePanel::setImage(const juce::Image& image, const juce::RectanglePlacement& newPlacement)
{
    if (isRealtimeThread())
    {
        jassertfalse;
        logError("Image panel \"%s\": an image set from a real-time thread is ignored\n", getName().toRawUTF8());
        return false;
    }
    auto picture = std::make_unique<juce::DrawableImage>();
    picture->setImage(image);
    if (!setDrawable(picture.get(), true, newPlacement))
        return false;
    picture.release();
    return true;
}

void ImagePanel::setOpacity(float newOpacity)
{
    if (newOpacity == opacity)
        return;
    opacity = newOpacity;
    repaint();
}

void ImagePanel::paint(juce::Graphics& g)
{
    if (drawable != nullptr)
        drawable->drawWithin(g, getLocalBounds().toFloat(), placement, opacity);
}

MinimalDialogWindow::MinimalDialogWindow(const juce::String& title, juce::Colour backgroundColour,
                                         int requiredButtons, bool addToDesktop)
    : juce::DocumentWindow(title, backgroundColour, requiredButtons, addToDesktop)
{
}

juce::BorderSize<int> MinimalDialogWindow::getBorderThickness()
{
    return {};
}

void MinimalDialogWindow::closeButtonPressed()
{
    if (auto* modal = juce::Component::getCurrentlyModalComponent(0))
        modal->exitModalState(kCloseResult);
}

}  // namespace qz::legacy
