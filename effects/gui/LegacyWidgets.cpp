/*
 * Shows a drawable scaled into a panel and supplies a borderless dialog window. Both drawable
 * setters of the panel first turn away real-time threads, then take the message-manager lock, and
 * only then call store(), which settles ownership and repaints; paint() later reads the stored
 * pointer, placement and opacity. The window's close button acts on JUCE's modal stack rather than
 * on the window itself.
 */
#include "effects/gui/LegacyWidgets.h"

#include "foundation/Log.h"
#include "effects/runtime/RealtimeThread.h"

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

bool ImagePanel::mayTakeLock(const char* what) const
{
    if (!isRealtimeThread())
        return true;
    // Waiting for the message thread would stall the audio: refused, with a
    // log line (no assertion: the refusal is the defined answer).
    logError("Image panel \"%s\": %s set from a real-time thread is ignored\n", getName().toRawUTF8(), what);
    return false;
}

// Call with the message-manager lock held, so that paint() cannot run between the deletion and the
// new assignment.
void ImagePanel::store(juce::Drawable* newDrawable, bool takeOwnership, const juce::RectanglePlacement& newPlacement)
{
    // Storing the same pointer again must not delete it; only the ownership flag changes, so
    // passing false hands an owned drawable back to the caller.
    if (ownsDrawable && drawable != newDrawable)
        delete drawable;
    drawable = newDrawable;
    ownsDrawable = takeOwnership;
    placement = newPlacement;
    repaint();
}

bool ImagePanel::setDrawable(juce::Drawable* newDrawable, bool takeOwnership,
                             const juce::RectanglePlacement& newPlacement)
{
    // Has to precede the lock, whose construction is the step that may wait.
    if (!mayTakeLock("a drawable"))
        return false;
    const juce::MessageManagerLock lock;
    if (!lock.lockWasGained())
    {
        logError("Image panel \"%s\": no message thread to set the drawable on\n", getName().toRawUTF8());
        return false;
    }
    store(newDrawable, takeOwnership, newPlacement);
    return true;
}

bool ImagePanel::setImage(const juce::Image& image, const juce::RectanglePlacement& newPlacement)
{
    if (!mayTakeLock("an image"))
        return false;
    const juce::MessageManagerLock lock;
    if (!lock.lockWasGained())
    {
        logError("Image panel \"%s\": no message thread to set the image on\n", getName().toRawUTF8());
        return false;
    }
    // Made under the lock: a drawable is a component.
    auto picture = std::make_unique<juce::DrawableImage>();
    picture->setImage(image);
    // release() gives the panel sole ownership; until then the unique_ptr frees the picture if
    // setImage() throws.
    store(picture.release(), true, newPlacement);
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
    // Index 0 is the foremost modal component, which need not be this window. With none active, a
    // click on the button does nothing.
    if (auto* modal = juce::Component::getCurrentlyModalComponent(0))
        modal->exitModalState(kCloseResult);
}

}  // namespace qz::legacy
