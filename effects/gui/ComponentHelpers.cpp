#include "effects/gui/ComponentHelpers.h"

#include "foundation/Log.h"
#include "effects/gui/X11Windows.h"

#include <cairo.h>

#include <cstring>

namespace qz {

bool isLeftButtonDown(const juce::MouseEvent& event)
{
    return event.mods.isLeftButtonDown();
}

bool isRightButtonDown(const juce::MouseEvent& event)
{
    return event.mods.isRightButtonDown();
}

bool wasWithin(const juce::MouseEvent& event, juce::Rectangle<int> area)
{
    return area.contains(event.getMouseDownPosition()) && area.contains(event.getPosition());
}

bool isLeftClickWithin(const juce::MouseEvent& event, juce::Rectangle<int> area)
{
    return isLeftButtonDown(event) && wasWithin(event, area);
}

bool isRightClickWithin(const juce::MouseEvent& event, juce::Rectangle<int> area)
{
    return isRightButtonDown(event) && wasWithin(event, area);
}

bool isLeftClickInside(const juce::MouseEvent& event, const juce::Component& component)
{
    return isLeftButtonDown(event) && event.eventComponent == &component &&
           wasWithin(event, component.getLocalBounds());
}

bool isRightClickInside(const juce::MouseEvent& event, const juce::Component& component)
{
    return isRightButtonDown(event) && event.eventComponent == &component &&
           wasWithin(event, component.getLocalBounds());
}

void* getTopLevelWindow(void* nativeWindow)
{
    const auto window = static_cast<x11::WindowId>(reinterpret_cast<uintptr_t>(nativeWindow));
    return reinterpret_cast<void*>(static_cast<uintptr_t>(x11::topLevelWindowOf(window)));
}

bool isInForeground(const juce::Component& component)
{
    if (component.hasKeyboardFocus(true))
        return true;
    const juce::ComponentPeer* peer = component.getPeer();
    if (peer == nullptr)
        return false;
    void* const topLevel = getTopLevelWindow(peer->getNativeHandle());
    const auto active = reinterpret_cast<void*>(static_cast<uintptr_t>(x11::activeWindow()));
    return topLevel != nullptr && topLevel == getTopLevelWindow(active);
}

cairo_surface_t* createBitmapHandle(const juce::Image& image)
{
    if (!image.isValid())
        return nullptr;
    // cairo's ARGB32 is JUCE's ARGB: 32-bit words, alpha in the top byte,
    // colours premultiplied. Other formats are converted first.
    const juce::Image argb = image.getFormat() == juce::Image::ARGB ? image
                                                                    : image.convertedToFormat(juce::Image::ARGB);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, argb.getWidth(), argb.getHeight());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        logError("No bitmap handle for a %d x %d image: %s\n", argb.getWidth(), argb.getHeight(),
                 cairo_status_to_string(cairo_surface_status(surface)));
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    const juce::Image::BitmapData pixels(argb, juce::Image::BitmapData::readOnly);
    unsigned char* target = cairo_image_surface_get_data(surface);
    const int targetStride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < pixels.height; ++y)
    {
        const juce::uint8* line = pixels.getLinePointer(y);
        auto* row = reinterpret_cast<uint32_t*>(target + static_cast<ptrdiff_t>(y) * targetStride);
        for (int x = 0; x < pixels.width; ++x)
            row[x] = reinterpret_cast<const juce::PixelARGB*>(line + x * pixels.pixelStride)->getNativeARGB();
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

void deleteBitmapHandle(cairo_surface_t* handle)
{
    if (handle != nullptr)
        cairo_surface_destroy(handle);
}

juce::Drawable* getChildDrawable(const juce::Component& component, int index)
{
    return dynamic_cast<juce::Drawable*>(component.getChildComponent(index));
}

juce::AlertWindow* createAlertWindowFor(juce::LookAndFeel_V2& lookAndFeel, const juce::String& title,
                                        const juce::String& message, const juce::String& button1,
                                        const juce::String& button2, const juce::String& button3,
                                        juce::MessageBoxIconType iconType, int numButtons,
                                        juce::Component* associatedComponent)
{
    juce::AlertWindow* window = lookAndFeel.juce::LookAndFeel_V2::createAlertWindow(
        title, message, button1, button2, button3, iconType, numButtons, associatedComponent);
    if (window != nullptr)
        window->setLookAndFeel(&lookAndFeel);
    return window;
}

}  // namespace qz
