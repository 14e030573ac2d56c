// The small vocabulary of the view kit: mouse results and button bits, wheel
// axes, cursors, and the answers to messages.
#pragma once

#include <cstdint>

namespace VSTGUI {

// What a mouse handler answers.
enum CMouseEventResult : int32_t
{
    kMouseEventNotImplemented = 0,
    kMouseEventHandled = 1,     // a press: moves and the release follow
    kMouseEventNotHandled = 2,  // a press: the view below is asked next
    kMouseDownEventHandledButDontNeedMovedOrUpEvents = 3,
};

// Mouse buttons and modifier keys of an event, as one bit set.
using CButtonState = int32_t;

enum CButton : int32_t
{
    kLButton = 1 << 1,
    kMButton = 1 << 2,
    kRButton = 1 << 3,
    kShift = 1 << 4,
    kControl = 1 << 5,
    kAlt = 1 << 6,
    kApple = 1 << 7,            // the further modifier: the command key, a left press as a right click
    kButton4 = 1 << 8,
    kButton5 = 1 << 9,
    kDoubleClick = 1 << 10,     // set by the frame on the second press of a double click
    // On a horizontal wheel event that the platform made from a vertical turn
    // with Shift held: views that only scroll vertically still take it.
    kWheelFromVertical = 1 << 12,
};

constexpr CButtonState kAllMouseButtons = kLButton | kMButton | kRButton | kButton4 | kButton5;
constexpr CButtonState kAllModifiers = kShift | kControl | kAlt | kApple;

enum CMouseWheelAxis : int32_t
{
    kMouseWheelAxisX = 0,
    kMouseWheelAxisY = 1,
};

enum CCursorType : int32_t
{
    kCursorDefault = 0,
    kCursorWait,
    kCursorHSize,
    kCursorVSize,
    kCursorSizeAll,
    kCursorNESWSize,
    kCursorNWSESize,
    kCursorCopy,
    kCursorNotAllowed,
    kCursorHand,
};

enum CMessageResult : int32_t
{
    kMessageUnknown = 0,
    kMessageNotified = 1,
};

// Sent by a text field to its container (or the frame) when it lost the focus.
inline constexpr const char* kMsgLooseFocus = "LooseFocus";

}  // namespace VSTGUI
