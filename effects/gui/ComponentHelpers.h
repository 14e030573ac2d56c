// Helpers of the framework's GUI around components and the window system:
// tests on mouse events, the foreground-window test, bitmap handles for the
// widget kit, drawable children and an alert-window factory for
// look-and-feels. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

typedef struct _cairo_surface cairo_surface_t;

namespace qz {

// The modifier flag of the event's buttons (JUCE's left 16, right 32).
bool isLeftButtonDown(const juce::MouseEvent& event);
bool isRightButtonDown(const juce::MouseEvent& event);

// Both the mouse-down position and the current position (integer, in the event
// component's coordinates) lie inside the rectangle (right and bottom edges
// outside).
bool wasWithin(const juce::MouseEvent& event, juce::Rectangle<int> area);
bool isLeftClickWithin(const juce::MouseEvent& event, juce::Rectangle<int> area);
bool isRightClickWithin(const juce::MouseEvent& event, juce::Rectangle<int> area);
// The button test, the event belongs to that component and wasWithin its
// local bounds.
bool isLeftClickInside(const juce::MouseEvent& event, const juce::Component& component);
bool isRightClickInside(const juce::MouseEvent& event, const juce::Component& component);

// The top-level window of an X11 window (a window id as JUCE's native
// handles carry it): the last window below the root on the way up the window
// tree. Null for the root window itself, for null, for a window that does
// not exist and where there is no display.
void* getTopLevelWindow(void* nativeWindow);

// True when the component or one of its children has the keyboard focus, or
// when the top-level window of its peer is that of the window the window
// manager names active (_NET_ACTIVE_WINDOW).
bool isInForeground(const juce::Component& component);

// The image's pixels as a new cairo ARGB32 image surface (premultiplied, as
// JUCE keeps them), for drawing by the widget kit; null for a null image.
// Released with deleteBitmapHandle.
cairo_surface_t* createBitmapHandle(const juce::Image& image);
void deleteBitmapHandle(cairo_surface_t* handle);

// The child at that index when it is a juce::Drawable, else null.
juce::Drawable* getChildDrawable(const juce::Component& component, int index);

// The standard juce::LookAndFeel_V2 alert window with these arguments, drawn
// by the given look-and-feel (which must outlive it). Owned by the caller.
juce::AlertWindow* createAlertWindowFor(juce::LookAndFeel_V2& lookAndFeel, const juce::String& title,
                                        const juce::String& message, const juce::String& button1,
                                        const juce::String& button2, const juce::String& button3,
                                        juce::MessageBoxIconType iconType, int numButtons,
                                        juce::Component* associatedComponent);

}  // namespace qz
