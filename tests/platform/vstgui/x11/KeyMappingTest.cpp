// X key symbols, modifier masks and pointer buttons in the kit's terms.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "platform/vstgui/x11/KeyMapping.h"
#include "platform/vst2/VstKeyCodes.h"

namespace {

using namespace VSTGUI;

// Runs each row through keyCodeFromKeySym and checks the return value first, then the three fields
// apart. Named keys are expected with a virtual key and character 0, printable ones with a
// character and virtual key 0; the space bar is the one row that carries both.
TEST(KeyMapping, KeySymbolsBecomeVirtualKeysOrCharacters)
{
    struct Case
    {
        // keysym and state are the input, known is the expected return value, and the last three
        // columns are compared only in rows where known is true.
        KeySym keysym;
        unsigned int state;
        bool known;
        int32_t character;
        unsigned char virt;
        unsigned char modifier;
    };
    // Shift has already chosen the symbol, so XK_A comes in as 'A' and still reports
    // MODIFIER_SHIFT. Unicode key symbols are 0x1000000 plus the code point, so 0x1000394 leaves
    // 0x394.
    const Case cases[] = {
        {XK_Tab, 0, true, 0, VKEY_TAB, 0},
        {XK_ISO_Left_Tab, ShiftMask, true, 0, VKEY_TAB, MODIFIER_SHIFT},   // Shift-Tab
        {XK_space, 0, true, ' ', VKEY_SPACE, 0},
        {XK_Left, 0, true, 0, VKEY_LEFT, 0},
        {XK_Up, 0, true, 0, VKEY_UP, 0},
        {XK_Right, 0, true, 0, VKEY_RIGHT, 0},
        {XK_Down, 0, true, 0, VKEY_DOWN, 0},
        {XK_Delete, 0, true, 0, VKEY_DELETE, 0},
        {XK_Return, 0, true, 0, VKEY_RETURN, 0},
        {XK_KP_Enter, 0, true, 0, VKEY_ENTER, 0},
        {XK_Escape, 0, true, 0, VKEY_ESCAPE, 0},
        {XK_BackSpace, 0, true, 0, VKEY_BACK, 0},
        {XK_Home, 0, true, 0, VKEY_HOME, 0},
        {XK_End, 0, true, 0, VKEY_END, 0},
        {XK_KP_Left, 0, true, 0, VKEY_LEFT, 0},
        {XK_a, 0, true, 'a', 0, 0},
        {XK_A, ShiftMask, true, 'A', 0, MODIFIER_SHIFT},
        {XK_c, ControlMask, true, 'c', 0, MODIFIER_CONTROL},
        {XK_x, Mod1Mask, true, 'x', 0, MODIFIER_ALTERNATE},
        {XK_udiaeresis, 0, true, 0xFC, 0, 0},                 // Latin-1 key symbols are code points
        {XK_EuroSign, 0, true, 0x20AC, 0, 0},
        {0x1000394, 0, true, 0x394, 0, 0},                    // a Unicode key symbol: Greek capital delta
        {XK_KP_7, 0, true, '7', 0, 0},
        {XK_F5, 0, false, 0, 0, 0},
        {XK_Shift_L, ShiftMask, false, 0, 0, MODIFIER_SHIFT},
    };
    for (const Case& c : cases) {
        // Zeroed afresh for each row, so a field the mapping leaves alone reads as 0 and not as
        // the previous row's value.
        VstKeyCode code {};
        EXPECT_EQ(X11::keyCodeFromKeySym(c.keysym, c.state, code), c.known) << std::hex << c.keysym;
        if (!c.known)
            continue;
        EXPECT_EQ(code.character, c.character) << std::hex << c.keysym;
        EXPECT_EQ(code.virt, c.virt) << std::hex << c.keysym;
        EXPECT_EQ(code.modifier, c.modifier) << std::hex << c.keysym;
    }
}

TEST(KeyMapping, ButtonsModifiersAndWheelTurns)
{
    // The combined mask shows that the bits add up; the plain numbers after it pin the values
    // themselves, so renumbering the constants would fail here.
    EXPECT_EQ(X11::modifierBits(ShiftMask | ControlMask | Mod1Mask), kShift | kControl | kAlt);
    EXPECT_EQ(X11::modifierBits(ShiftMask), 16);
    EXPECT_EQ(X11::modifierBits(ControlMask), 32);
    EXPECT_EQ(X11::modifierBits(Mod1Mask), 64);
    // One mask carries buttons and modifiers together. X counts the right button as 3, hence
    // Button3Mask for kRButton.
    EXPECT_EQ(X11::heldButtonBits(Button1Mask | Button3Mask | ShiftMask), kLButton | kRButton | kShift);

    struct Case
    {
        // axis, distance and extra count only for kWheel rows; in the others they are fillers.
        unsigned int button;
        unsigned int state;
        X11::PointerButton::Kind kind;
        CButtonState bit;
        CMouseWheelAxis axis;
        float distance;
        CButtonState extra;
    };
    // X reports wheel turns as buttons 4 to 7, which is why the side buttons arrive as 8 and 9 and
    // map to kButton4 and kButton5. Shift with button 5 moves the turn to the X axis, keeps the
    // distance of -1 and marks it with kWheelFromVertical.
    const Case cases[] = {
        {1, 0, X11::PointerButton::kPress, kLButton, kMouseWheelAxisY, 0.f, 0},
        {2, 0, X11::PointerButton::kPress, kMButton, kMouseWheelAxisY, 0.f, 0},
        {3, 0, X11::PointerButton::kPress, kRButton, kMouseWheelAxisY, 0.f, 0},
        {4, 0, X11::PointerButton::kWheel, 0, kMouseWheelAxisY, 1.f, 0},
        {5, 0, X11::PointerButton::kWheel, 0, kMouseWheelAxisY, -1.f, 0},
        {6, 0, X11::PointerButton::kWheel, 0, kMouseWheelAxisX, 1.f, 0},
        {7, 0, X11::PointerButton::kWheel, 0, kMouseWheelAxisX, -1.f, 0},
        {5, ShiftMask, X11::PointerButton::kWheel, 0, kMouseWheelAxisX, -1.f, kWheelFromVertical},
        {8, 0, X11::PointerButton::kPress, kButton4, kMouseWheelAxisY, 0.f, 0},
        {9, 0, X11::PointerButton::kPress, kButton5, kMouseWheelAxisY, 0.f, 0},
        {12, 0, X11::PointerButton::kIgnored, 0, kMouseWheelAxisY, 0.f, 0},
    };
    for (const Case& c : cases) {
        const X11::PointerButton b = X11::pointerButton(c.button, c.state);
        EXPECT_EQ(b.kind, c.kind) << "button " << c.button;
        // Compared in every row, so wheel turns and ignored buttons have to report no button bit
        // at all.
        EXPECT_EQ(b.button, c.bit) << "button " << c.button;
        if (c.kind == X11::PointerButton::kWheel) {
            EXPECT_EQ(b.axis, c.axis) << "button " << c.button;
            EXPECT_EQ(b.distance, c.distance) << "button " << c.button;
            EXPECT_EQ(b.extraBits, c.extra) << "button " << c.button;
        }
    }
}

}  // namespace
