/*
 * Translates X key symbols, typed text and state masks by a fixed table and a few numeric ranges,
 * without keeping any state. Named keys are looked up first and win over any text; other keys go
 * by their text, and by the symbol's own character when the text yields nothing. The pointer
 * functions are separate and share only the modifier translation.
 */
#include "platform/vstgui/x11/KeyMapping.h"

#include <X11/keysym.h>

#include "platform/vst2/VstKeyCodes.h"

namespace VSTGUI::X11 {

namespace {

struct NamedKey
{
    KeySym keysym;
    unsigned char virt;
};

// Keypad keys appear here under their navigation symbols; with Num Lock on, X delivers digit
// symbols instead, which characterOf handles. XK_ISO_Left_Tab is what Shift+Tab usually produces,
// so it maps to the same key and Shift shows in the modifiers.
constexpr NamedKey kNamedKeys[] = {
    {XK_BackSpace, VKEY_BACK},   {XK_Tab, VKEY_TAB},           {XK_ISO_Left_Tab, VKEY_TAB},
    {XK_KP_Tab, VKEY_TAB},       {XK_Clear, VKEY_CLEAR},       {XK_Return, VKEY_RETURN},
    {XK_Pause, VKEY_PAUSE},      {XK_Escape, VKEY_ESCAPE},     {XK_space, VKEY_SPACE},
    {XK_KP_Space, VKEY_SPACE},   {XK_End, VKEY_END},           {XK_KP_End, VKEY_END},
    {XK_Home, VKEY_HOME},        {XK_KP_Home, VKEY_HOME},      {XK_Left, VKEY_LEFT},
    {XK_KP_Left, VKEY_LEFT},     {XK_Up, VKEY_UP},             {XK_KP_Up, VKEY_UP},
    {XK_Right, VKEY_RIGHT},      {XK_KP_Right, VKEY_RIGHT},    {XK_Down, VKEY_DOWN},
    {XK_KP_Down, VKEY_DOWN},     {XK_Page_Up, VKEY_PAGEUP},    {XK_KP_Page_Up, VKEY_PAGEUP},
    {XK_Page_Down, VKEY_PAGEDOWN}, {XK_KP_Page_Down, VKEY_PAGEDOWN}, {XK_Select, VKEY_SELECT},
    {XK_Print, VKEY_PRINT},      {XK_KP_Enter, VKEY_ENTER},    {XK_Insert, VKEY_INSERT},
    {XK_KP_Insert, VKEY_INSERT}, {XK_Delete, VKEY_DELETE},     {XK_KP_Delete, VKEY_DELETE},
    {XK_Help, VKEY_HELP},
};

// Lock bits such as Caps Lock are ignored, so they do not make a plain key look modified.
unsigned char keyModifiers(unsigned int state)
{
    unsigned char bits = 0;
    if (state & ShiftMask)
        bits |= MODIFIER_SHIFT;
    if (state & Mod1Mask)
        bits |= MODIFIER_ALTERNATE;
    if (state & ControlMask)
        bits |= MODIFIER_CONTROL;
    if (state & Mod4Mask)
        bits |= MODIFIER_COMMAND;
    return bits;
}

// The code point of a key symbol that types a character; 0 for none.
int32_t characterOf(KeySym keysym)
{
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
        return static_cast<int32_t>(keysym);   // Latin-1 key symbols are their code points
    // Symbols of this form carry a Unicode code point in their low 24 bits: 0x010020AC gives
    // 0x20AC. Values beyond 0x10FFFF count as no character.
    if ((keysym & 0xFF000000) == 0x01000000) {
        const auto code = static_cast<int32_t>(keysym & 0x00FFFFFF);
        return code <= 0x10FFFF ? code : 0;
    }
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        return static_cast<int32_t>('0' + (keysym - XK_KP_0));
    switch (keysym) {
    case XK_KP_Decimal: return '.';
    case XK_KP_Add: return '+';
    case XK_KP_Subtract: return '-';
    case XK_KP_Multiply: return '*';
    case XK_KP_Divide: return '/';
    case XK_KP_Equal: return '=';
    case XK_EuroSign: return 0x20AC;
    default: return 0;
    }
}

// The code points of UTF-8 text; a malformed sequence ends it.
std::vector<int32_t> codePointsOf(std::string_view utf8)
{
    std::vector<int32_t> points;
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte's high bits give the length; 0 marks a stray continuation byte or an
        // invalid lead. The second test stops a sequence cut off by the end of the text.
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > utf8.size())
            break;
        int32_t code = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80)
                return points;
            // Each continuation byte adds six bits: for C3 A9, 3 << 6 | 0x29 = 0xE9.
            code = (code << 6) | (next & 0x3F);
        }
        points.push_back(code);
        i += length;
    }
    return points;
}

// Covers the C0 codes, DEL and the C1 codes.
bool isControlCharacter(int32_t code)
{
    return code < 0x20 || (code >= 0x7F && code < 0xA0);
}

}  // namespace

// The table comes before characterOf because Space is also a printable symbol and would otherwise
// lose its virtual key. The output is overwritten even when the result is false.
bool keyCodeFromKeySym(KeySym keysym, unsigned int state, VstKeyCode& code)
{
    code = {0, 0, keyModifiers(state)};
    for (const NamedKey& named : kNamedKeys) {
        if (named.keysym == keysym) {
            code.virt = named.virt;
            code.character = named.virt == VKEY_SPACE ? ' ' : 0;
            return true;
        }
    }
    code.character = characterOf(keysym);
    return code.character != 0;
}

std::vector<VstKeyCode> keyCodesOfPress(KeySym keysym, std::string_view utf8, unsigned int state)
{
    std::vector<VstKeyCode> codes;
    VstKeyCode code {};
    // Return, Tab or Backspace also come with control characters as text; finding them here first
    // keeps that text out of it.
    for (const NamedKey& named : kNamedKeys) {
        if (named.keysym == keysym) {
            keyCodeFromKeySym(keysym, state, code);
            codes.push_back(code);
            return codes;
        }
    }
    const unsigned char modifiers = keyModifiers(state);
    for (const int32_t point : codePointsOf(utf8)) {
        if (!isControlCharacter(point))
            codes.push_back({point, 0, modifiers});
    }
    // Ctrl+C arrives as the text 0x03, which the loop skips, so the symbol supplies 'c' with the
    // control modifier. For composed text without a symbol there is nothing to fall back on, and
    // the list may stay empty.
    if (codes.empty() && keyCodeFromKeySym(keysym, state, code))
        codes.push_back(code);
    return codes;
}

CButtonState modifierBits(unsigned int state)
{
    CButtonState bits = 0;
    if (state & ShiftMask)
        bits |= kShift;
    if (state & ControlMask)
        bits |= kControl;
    if (state & Mod1Mask)
        bits |= kAlt;
    return bits;
}

// Shift with the left button held gives 16 + 2 = 18. X reports the state from just before the
// event, so a press does not include its own button.
CButtonState heldButtonBits(unsigned int state)
{
    CButtonState bits = modifierBits(state);
    if (state & Button1Mask)
        bits |= kLButton;
    if (state & Button2Mask)
        bits |= kMButton;
    if (state & Button3Mask)
        bits |= kRButton;
    return bits;
}

PointerButton pointerButton(unsigned int button, unsigned int state)
{
    PointerButton result;
    switch (button) {
    case Button1: result.kind = PointerButton::kPress; result.button = kLButton; break;
    case Button2: result.kind = PointerButton::kPress; result.button = kMButton; break;
    case Button3: result.kind = PointerButton::kPress; result.button = kRButton; break;
    case 8: result.kind = PointerButton::kPress; result.button = kButton4; break;
    case 9: result.kind = PointerButton::kPress; result.button = kButton5; break;
    // X sends a press and a release for each wheel step and both give the same turn here, so the
    // caller has to count just one of them.
    case Button4:
    case Button5:
        result.kind = PointerButton::kWheel;
        result.distance = button == Button4 ? 1.f : -1.f;
        if (state & ShiftMask) {
            result.axis = kMouseWheelAxisX;
            // Lets the receiver tell this turn from one of a real horizontal wheel, buttons 6 and
            // 7, which leaves extraBits at 0.
            result.extraBits = kWheelFromVertical;
        }
        break;
    case 6:
    case 7:
        result.kind = PointerButton::kWheel;
        result.axis = kMouseWheelAxisX;
        result.distance = button == 6 ? 1.f : -1.f;
        break;
    default:
        break;
    }
    return result;
}

}  // namespace VSTGUI::X11
