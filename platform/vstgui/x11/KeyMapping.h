// X input in the kit's terms: key symbols and typed text to the VST
// virtual keys and characters, modifier and button masks to the kit's button bits, pointer
// buttons to presses and wheel turns.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/vst2/AEffEditor.h"
#include "platform/vstgui/view/ViewTypes.h"

namespace VSTGUI::X11 {

// The key as the views get it: a virtual key (character 0; Space also
// carries ' ') or a character (a Unicode code point, virt 0). False for keys
// the kit has no name for (function keys, lone modifiers).
bool keyCodeFromKeySym(KeySym keysym, unsigned int state, VstKeyCode& code);

// The keys one press types, given what the input method made of it (UTF-8
// text, possibly several characters): a named key as its virtual key; else
// each character of the text; else, when the text is a control character
// (Ctrl+C) or none, the key symbol's own character. Empty for keys the kit
// has no name for.
std::vector<VstKeyCode> keyCodesOfPress(KeySym keysym, std::string_view utf8, unsigned int state);

// Shift, control and alt of an X state mask as the kit's bits 16, 32, 64.
CButtonState modifierBits(unsigned int state);
// The buttons held in an X state mask (left 2, middle 4, right 8), plus modifiers.
CButtonState heldButtonBits(unsigned int state);

struct PointerButton
{
    enum Kind
    {
        kPress,   // a press or release of `button`
        kWheel,   // a wheel turn of `distance` steps on `axis`
        kIgnored,
    };
    Kind kind = kIgnored;
    CButtonState button = 0;
    CMouseWheelAxis axis = kMouseWheelAxisY;
    float distance = 0.f;
    CButtonState extraBits = 0;   // kWheelFromVertical on a turn that Shift made horizontal
};

// X button 1, 2, 3 are left, middle and right; 4 and 5 turn the wheel up
// (+1) and down (-1), 6 and 7 left (+1) and right (-1); with Shift held the
// vertical wheel turns horizontally; 8 and 9 are the fourth and fifth buttons.
PointerButton pointerButton(unsigned int button, unsigned int state);

}  // namespace VSTGUI::X11
