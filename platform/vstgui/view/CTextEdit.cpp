/*
 * Keeps a committed text and, while the field is open, a separate typed copy with a byte-offset
 * caret. Taking the focus opens the copy, the mouse and keys change only the copy, and losing the
 * focus either commits it or drops it. Return and Escape both go through finishTyping, which
 * records the choice in a flag and then gives up the focus, so the ending itself is written once,
 * in looseFocus. The caret has to rest on a UTF-8 character boundary, since drawing, erasing and
 * inserting all split the typed text there.
 */
#include "platform/vstgui/view/CTextEdit.h"

#include "platform/vstgui/draw/CDrawContext.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/draw/FontRegistry.h"
#include "platform/vst2/VstKeyCodes.h"

namespace VSTGUI {

namespace {

// UTF-8 bytes after the first of a character have the form 10xxxxxx. In "é" (C3 A9), A9 masks to
// 80 and matches, while the lead byte C3 masks to C0 and does not.
bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The byte offset of the character before (after) offset.
size_t previousCharacter(const std::string& text, size_t offset)
{
    if (offset == 0)
        return 0;
    // Steps back one byte, then on over continuation bytes to the lead byte. In "aé" (61 C3 A9)
    // offset 3 goes to 2, finds A9, and ends at 1.
    --offset;
    while (offset > 0 && isContinuationByte(text[offset]))
        --offset;
    return offset;
}

size_t nextCharacter(const std::string& text, size_t offset)
{
    if (offset >= text.size())
        return text.size();
    ++offset;
    while (offset < text.size() && isContinuationByte(text[offset]))
        ++offset;
    return offset;
}

// UTF-8 of one code point; empty for surrogates and values past Unicode.
std::string encodeUtf8(int32_t code)
{
    std::string out;
    // The empty result is how onKeyDown learns that a key has no character to insert.
    if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return out;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        // The lead byte takes the high bits and the next byte the low six: U+00E9 gives C0|3 = C3
        // and 80|29 = A9.
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

}  // namespace

std::string_view clipUtf8(std::string_view text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    // text[end] is the first byte left out, and it exists because the text is longer than
    // maxBytes. If it is a continuation byte, the cut would split a character. "aé" clipped to 2
    // bytes sees A9, backs up to C3 at 1 and keeps "a". The result still points into the caller's
    // bytes.
    size_t end = maxBytes;
    while (end > 0 && isContinuationByte(text[end]))
        --end;
    return text.substr(0, end);
}

CTextEdit::CTextEdit(const CRect& size, CControlListener* listener, int32_t tag, const char* text,
                     CBitmap* background, int32_t style)
    : CParamDisplay(size, background, style)
{
    setListener(listener);
    setTag(tag);
    setWantsFocus(true);
    this->text = clipUtf8(text ? std::string_view(text) : std::string_view(), kMaxTextBytes);
}

// The typed copy, the caret and both flags are left at their defaults.
CTextEdit::CTextEdit(const CTextEdit& other) : CParamDisplay(other), text(other.text) {}

void CTextEdit::setText(const char* newText)
{
    setText(newText ? std::string_view(newText) : std::string_view());
}

void CTextEdit::setText(std::string_view newText)
{
    if (!checkGUIThread("setText"))
        return;
    const std::string_view clipped = clipUtf8(newText, kMaxTextBytes);
    if (clipped == text)
        return;
    text.assign(clipped.data(), clipped.size());
    // An open field switches to the new text at once. The caret must move too, because the old
    // offset could lie past the end or inside a character of the new text.
    if (typing) {
        typedText = text;
        caret = typedText.size();
    }
    setDirty();
}

// Centring splits the spare width: an area 100 wide at x 10 with text 40 wide starts at 10 + 30 =
// 40. Text wider than the area makes the spare width negative, so it starts left of the area.
// onMouseDown repeats this calculation and must change along with it.
int CTextEdit::textStart(CDrawContext* context, std::string_view shown) const
{
    const int width = context->getStringWidth(shown);
    const CRect area = textArea(size, drawsGround());
    switch (horiAlign) {
    case kLeftText:
        return int(area.left);
    case kRightText:
        return int(area.right) - width;
    case kCenterText:
    default:
        return int(area.left) + (int(area.width()) - width) / 2;
    }
}

void CTextEdit::draw(CDrawContext* context)
{
    if (!typing) {
        drawText(context, text);
        return;
    }
    drawText(context, typedText);
    if (!context || (style & kNoDrawStyle))
        return;
    // The font is selected before anything is measured, as textStart and the caret offset both
    // take their widths from this context.
    context->setFont(font, 0, txtFace);
    const int x = textStart(context, typedText) + context->getStringWidth(std::string_view(typedText).substr(0, caret));
    context->setLineWidth(1);
    context->setFrameColor(fontColor);
    context->drawLine(CPoint(x, size.top + 2), CPoint(x, size.bottom - 3));
    setDirty(false);
}

CMouseEventResult CTextEdit::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    // The press that opens the field does not place the caret; takeFocus puts it at the end.
    // Without a frame there is no focus to move, so the field opens directly.
    if (!typing) {
        if (CFrame* frame = getFrame())
            frame->setFocusView(this);
        else
            takeFocus();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    // Open already: the caret goes to the character boundary nearest the press.
    CFontDesc face(font->getName(), font->getSize(), txtFace);
    // No drawing context exists here, so the width comes from a font description built with the
    // same name, size and face as the drawn text.
    const int width = measureStringWidth(face, typedText);
    const CRect area = textArea(size, drawsGround());
    int start = int(area.left);
    if (horiAlign == kCenterText)
        start = int(area.left) + (int(area.width()) - width) / 2;
    else if (horiAlign == kRightText)
        start = int(area.right) - width;
    size_t best = 0;
    int bestDistance = std::abs(where.x - start);
    // nextCharacter stays at the end once it gets there, so the break below is what ends the loop,
    // also for an empty text. With boundaries at x 10, 18 and 26, a press at 20 has distances 10,
    // 2 and 6 and picks the second. A tie keeps the earlier boundary.
    for (size_t at = nextCharacter(typedText, 0); at <= typedText.size(); at = nextCharacter(typedText, at)) {
        const int distance = std::abs(where.x - (start + measureStringWidth(face, std::string_view(typedText).substr(0, at))));
        if (distance < bestDistance) {
            best = at;
            bestDistance = distance;
        }
        if (at == typedText.size())
            break;
    }
    caret = best;
    setDirty();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CTextEdit::insertText(std::string_view utf8)
{
    // The insertion goes in whole or not at all: with 254 bytes typed, "é" would make 256 and is
    // refused, while "e" still fits.
    if (typedText.size() + utf8.size() > kMaxTextBytes)
        return;   // full: the key is used and nothing changes
    typedText.insert(caret, utf8);
    caret += utf8.size();
    setDirty();
}

int32_t CTextEdit::onKeyDown(VstKeyCode& keyCode)
{
    if (!typing)
        return -1;
    // Editing keys answer 1 even when they change nothing, such as Backspace at the start, so they
    // count as used while the field is open.
    switch (keyCode.virt) {
    case VKEY_RETURN:
    case VKEY_ENTER:
        // The notifications sent from here may release the view, so nothing but the return
        // follows.
        finishTyping(false);
        return 1;
    case VKEY_ESCAPE:
        finishTyping(true);
        return 1;
    case VKEY_BACK:
        if (caret > 0) {
            const size_t from = previousCharacter(typedText, caret);
            typedText.erase(from, caret - from);
            caret = from;
            setDirty();
        }
        return 1;
    case VKEY_DELETE:
        if (caret < typedText.size()) {
            typedText.erase(caret, nextCharacter(typedText, caret) - caret);
            setDirty();
        }
        return 1;
    case VKEY_HOME:
    case VKEY_UP:
        caret = 0;
        setDirty();
        return 1;
    case VKEY_END:
    case VKEY_DOWN:
        caret = typedText.size();
        setDirty();
        return 1;
    case VKEY_LEFT:
        caret = previousCharacter(typedText, caret);
        setDirty();
        return 1;
    case VKEY_RIGHT:
        caret = nextCharacter(typedText, caret);
        setDirty();
        return 1;
    case VKEY_SPACE:
        insertText(" ");
        return 1;
    case 0:
        break;
    default:
        return -1;   // Tab and the other keys are the frame's
    }
    // Shortcuts are left unused for others to handle instead of being typed as letters.
    if (keyCode.modifier & (MODIFIER_COMMAND | MODIFIER_CONTROL))
        return -1;
    if (keyCode.character < 32 || keyCode.character == 127)
        return -1;
    const std::string utf8 = encodeUtf8(keyCode.character);
    if (utf8.empty())
        return -1;
    insertText(utf8);
    return 1;
}

void CTextEdit::finishTyping(bool cancel)
{
    // Must be set before the focus moves, because looseFocus reads it during that move.
    cancelled = cancel;
    CFrame* frame = getFrame();
    if (frame && frame->getFocusView() == this)
        frame->setFocusView(nullptr);
    else
        looseFocus();
}

void CTextEdit::takeFocus()
{
    typing = true;
    cancelled = false;
    typedText = text;
    caret = typedText.size();
    setDirty();
}

void CTextEdit::looseFocus()
{
    // Makes a second call harmless, for instance when a listener moves the focus during the commit
    // below.
    if (!typing)
        return;
    // The listener or the receiver may remove this view, and members are still used after those
    // calls.
    ViewCallGuard keepAlive(this);
    typing = false;
    const bool commit = !cancelled;
    cancelled = false;
    // Cancelling needs no restoring, since typing never touched the committed text.
    if (commit) {
        text = typedText;
        float parsed = value;
        // Text that does not convert is still taken as the text; only the value stays as it was.
        if (stringToValue && valueOfText(text, parsed)) {
            value = parsed;
            bounceValue();
        }
    }
    typedText.clear();
    caret = 0;
    setDirty();
    // The listener is called after the typing state is cleared, so it sees a closed field with the
    // new text. It is called on every commit, even if the text did not change.
    if (commit) {
        beginEdit();
        valueChanged();
        endEdit();
    }
    // An edit gesture the owner opened around the typing ends here too.
    while (isEditing())
        endEdit();
    CBaseObject* receiver = getParentView() ? static_cast<CBaseObject*>(getParentView())
                                            : static_cast<CBaseObject*>(getFrame());
    // The message goes out after a cancel too. The receiver is held because its handler may drop
    // it.
    if (receiver) {
        ViewCallGuard keepReceiver(receiver);
        receiver->notify(this, kMsgLooseFocus);
    }
}

}  // namespace VSTGUI
