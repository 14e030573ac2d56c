/*
 * Builds the modal pages of a preset menu: one asks for a name, one confirms a delete or an
 * overwrite, one shows a message. For the first two, createView centres a container on the given
 * rectangle, then createButtons places cancel and confirm, then layoutText adds the texts; that
 * order matters, since each step uses coordinates set by the one before. Clicks arrive in
 * onControl, which answers keep open, close or pass on. A confirmed choice goes to
 * PresetMenuCalls::onMenuChoice, where the control's tag carries the command. The name page may
 * hand over to an overwrite page when the name is taken.
 */
#include "gui/editor/presets/PresetPages.h"

#include <algorithm>

#include "gui/widgets/SkinImages.h"
#include "gui/widgets/CDelKickButton.h"
#include "gui/widgets/CHitPad.h"
#include "gui/widgets/LabelStyle.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CDrawContext.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "gui/editor/EditorBase.h"
#include "gui/editor/presets/PresetMenuCalls.h"

using namespace VSTGUI;

namespace {

// The preset pages' own look: Arial 12, the skin's light text on the
// pages' dark panel, centred.
LabelStyle pageLabelStyle()
{
    LabelStyle style;
    style.font = kNormalFont;
    style.alignment = kCenterText;
    style.antialias = 1;
    style.fontColor = MakeCColor(232, 234, 237);
    return style;
}

// A button with a non-zero value counts as still held, so the pages act only once it reports 0.
// Hit pads are exempt and count whatever value they carry.
bool isPressedButton(CControl* control)
{
    return control->getValue() != 0.f && !control->isTypeOf("CHitPad");
}

}  // namespace

// --- PresetPopUpBase --------------------------------------------------------------------------------

PresetPopUpBase::PresetPopUpBase(PresetMenuCalls* menu) : menu(menu), font(kNormalFont), labelStyle(pageLabelStyle()) {}

// Without a background id, or when its picture is not found, the page falls back to 337 x 192.
CView* PresetPopUpBase::createView(const CRect& rect, CFrame*, CControlListener* listener)
{
    CBitmap* image = backgroundId ? skinImageById(backgroundId) : nullptr;
    const int width = image ? image->getWidth() : 337;
    const int height = image ? image->getHeight() : 192;
    const int left = (rect.left + rect.right) / 2 - width / 2;
    const int top = (rect.top + rect.bottom) / 2 - height / 2;
    container = new CViewContainer(CRect(left, top, left + width, top + height), image);
    // A negative right or bottom is measured from the far edge: right = -10 on a page 337 wide
    // becomes 327. This must be resolved before createButtons, whose hit areas and mirrored
    // confirm area are computed from it.
    textArea = CRect(textArea.left, textArea.top, textArea.right < 0 ? width + textArea.right : textArea.right,
                     textArea.bottom < 0 ? height + textArea.bottom : textArea.bottom);
    createButtons(container, listener);
    layoutText(container, listener);
    return container;
}

void PresetPopUpBase::createButtons(CViewContainer* box, CControlListener* listener)
{
    buttonRowY = kButtonRowY;
    auto place = [&](const ButtonPlace& where, int32_t tag, const CRect& area) {
        CBitmap* image = skinImage(where.image);
        if (image && image->getWidth() > 0) {
            // The button is half as high as its picture: a bitmap 60 high gives a button 30 high.
            const int h = image->getHeight() / 2;
            box->addView(new CDelKickButton(CRect(where.x, where.y, where.x + image->getWidth(), where.y + h),
                                            listener, tag, h, image));
        } else {
            // Without images: hit areas relative to the text area's left and bottom.
            const CRect hit(textArea.left + area.left, textArea.bottom + area.top, textArea.left + area.right,
                            textArea.bottom + area.bottom);
            box->addView(new CHitPad(hit, listener, tag));
        }
    };
    place(cancelButton(), 0, cancelArea);
    // The confirm area mirrors the cancel area inside the text area.
    const int textWidth = textArea.width();
    // Left and right change places so that the mirrored rectangle keeps left below right: with a
    // text width of 300, a cancel area from 20 to 100 gives a confirm area from 200 to 280.
    confirmArea = CRect(textWidth - cancelArea.right, cancelArea.top, textWidth - cancelArea.left, cancelArea.bottom);
    place(confirmButton(), confirmTag(), confirmArea);
}

void PresetPopUpBase::layoutText(CViewContainer*, CControlListener*)
{
    // Only an unset textRect gets the default strip, halfway between the text area's top and the
    // button row and 16 in from either side. A rectangle set beforehand is kept.
    if (textRect.isEmpty() && textRect.left == 0 && textRect.top == 0) {
        const int centre = (textArea.top + buttonRowY) / 2;
        textRect = CRect(textArea.left + 16, centre - kStripHeight / 2, textArea.right - 16, centre + kStripHeight / 2);
    }
}

// --- the name page ---------------------------------------------------------------------------------------

PresetNamePageBase::PresetNamePageBase(EditorBase35* editor, PresetMenuCalls* menu)
    : PresetPopUpBase(menu), editor(editor)
{
    backgroundId = 160;
}

void PresetNamePageBase::layoutText(CViewContainer* box, CControlListener* listener)
{
    // What the field is for, over the page picture's well, in the skin's dim text.
    LabelStyle captionStyle = labelStyle;
    captionStyle.alignment = kLeftText;
    captionStyle.fontColor = MakeCColor(167, 174, 184);
    addLabel(box, CRect(40, 50, 297, 66), kNameCaption, captionStyle);
    // In the page picture's well (40, 70, 257 x 26), light text on its dark recess.
    textRect = CRect(46, 74, 291, 92);
    // Tag 2 marks the field as merely being edited, which onControl answers by keeping the page
    // open. The field takes another tag only when the name is confirmed.
    nameField = new CTextEdit(textRect, listener, 2, "");
    LabelStyle::applyTo(labelStyle, nameField);
    nameField->setFontColor(MakeCColor(232, 234, 237));
    nameField->setBackColor(kTransparentCColor);
    nameField->setFrameColor(kTransparentCColor);
    box->addView(nameField);
    if (editor)
        editor->setPendingTextEdit(nameField);
}

int32_t PresetNamePageBase::onControl(CControl* control)
{
    if (!control)
        return kKeepOpen;
    const int32_t tag = control->getTag();
    if (tag == 0 && (control->getValue() == 0.f || control->isTypeOf("CHitPad")))
        return kClose;
    if (tag == 1 && control->getValue() == 0.f && nameField && menu) {
        // The field itself is passed to the menu, so its tag has to name the command before the
        // call.
        nameField->setTag(4);
        const int32_t result = menu->onMenuChoice(nameField);
        if (result > 0)
            return kClose;
        if (result == 0) {
            // Back to the editing tag, so that further typing after an empty name is not taken for
            // a save.
            nameField->setTag(2);
            return kKeepOpen;
        }
        // Index 0 needs a negative code because 0 already means an empty name: -1 gives index 0,
        // -4 gives index 3.
        const int32_t index = -1 - result;
        if (ModalPage* page = createOverwritePage(index)) {
            // The editor deletes this page while it shows the next one:
            // nothing of this page may be touched after the call.
            EditorBase35* shower = editor;
            if (shower) {
                shower->openModalPage(page);
                return kKeepOpen;
            }
            // With no editor to show it, the page was never handed over and is still owned here.
            // The choice is then made below without asking.
            delete page;
        }
        // The index travels above the low 11 bits: overwriting preset 3 gives 3 × 2048 + 3 = 6147.
        // Otherwise 5 saves under a numbered name.
        nameField->setTag(overwriteDirectly ? makeTag(3, index) : 5);
        menu->onMenuChoice(nameField);
        return kClose;
    }
    if (tag == 2)
        return kKeepOpen;
    if (isPressedButton(control))
        return kKeepOpen;
    return kPassOn;
}

PresetNamePage::PresetNamePage(EditorBase35* editor, PresetMenuCalls* menu) : PresetNamePageBase(editor, menu) {}

ModalPage* PresetNamePage::createOverwritePage(int32_t index)
{
    // A failed allocation gives null, which onControl treats as having no page to ask with.
    auto* page = new (std::nothrow) OverwritePresetPage(menu, index);
    return page;
}

// --- delete and overwrite ------------------------------------------------------------------------------------

DeletePresetPageBase::DeletePresetPageBase(PresetMenuCalls* menu, std::string presetName)
    : PresetPopUpBase(menu), name(std::move(presetName))
{
    backgroundId = 161;
}

std::string DeletePresetPageBase::shownName() const
{
    return name.substr(0, kShownNameChars) + "?";
}

void DeletePresetPageBase::layoutText(CViewContainer* box, CControlListener* listener)
{
    // The base call comes first because it fills in textRect; the name's strip is then placed
    // directly below the question's.
    PresetPopUpBase::layoutText(box, listener);
    addLabel(box, textRect, questionText(), labelStyle);
    CRect below = textRect;
    below.offset(0, textRect.height());
    addLabel(box, below, shownName().c_str(), labelStyle);
}

int32_t DeletePresetPageBase::onControl(CControl* control)
{
    if (!control)
        return kKeepOpen;
    const int32_t tag = control->getTag();
    // The mask strips a preset index from the tag, so 6147 is judged as command 3. Commands above
    // 8 do not belong to this page.
    if ((tag & 0x7ff) > 8)
        return kPassOn;
    if (isPressedButton(control))
        return kKeepOpen;
    // Tag 0, the cancel button, closes without calling the menu. The menu's result is not looked
    // at, so the page closes either way.
    if (tag > 0 && menu)
        menu->onMenuChoice(control);
    return kClose;
}

OverwritePresetPageBase::OverwritePresetPageBase(PresetMenuCalls* menu, int32_t index)
    : DeletePresetPageBase(menu, menu ? menu->presetName(index) : std::string()), index(index)
{
}

// --- the message page ---------------------------------------------------------------------------------------------

CViewContainerBox::CViewContainerBox(const CRect& size, const CColor& colour, int left, int top, int right, int bottom)
    : CViewContainer(size), colour(colour), offsetLeft(left), offsetTop(top), offsetRight(right), offsetBottom(bottom)
{
    // What it draws under its views, for those who ask (the modal veil).
    setBackgroundColor(colour);
}

void CViewContainerBox::drawBackgroundRect(CDrawContext* context, const CRect& updateRect)
{
    if (backgroundBitmap || transparent) {
        CViewContainer::drawBackgroundRect(context, updateRect);
        return;
    }
    auto shifted = [&](int offset) {
        // The sum is clamped as an int before narrowing, so it cannot wrap: 51 with offset -70
        // gives 0, with offset 40 it gives 91.
        auto channel = [&](uint8_t c) { return uint8_t(std::clamp(int(c) + offset, 0, 255)); };
        return MakeCColor(channel(colour.red), channel(colour.green), channel(colour.blue), colour.alpha);
    };
    auto fill = [&](const CColor& c, const CRect& r) {
        context->setFillColor(c);
        context->fillRect(r);
    };
    const CRect& r = size;
    fill(colour, r);
    // The top and bottom edges are 2 thick and the sides 1. The sides are painted last and so own
    // the corners.
    fill(shifted(offsetTop), CRect(r.left, r.top, r.right, r.top + 2));
    fill(shifted(offsetBottom), CRect(r.left, r.bottom - 2, r.right, r.bottom));
    fill(shifted(offsetRight), CRect(r.right - 1, r.top, r.right, r.bottom));
    fill(shifted(offsetLeft), CRect(r.left, r.top, r.left + 1, r.bottom));
}

MessagePresetPopUpBase::MessagePresetPopUpBase(const char* text)
{
    // There is always at least one line: null or empty text gives a single empty one, and "a\n\nb"
    // gives three with an empty one in the middle.
    std::string_view rest(text ? text : "");
    for (size_t cut = rest.find('\n'); cut != std::string_view::npos; cut = rest.find('\n')) {
        lines.emplace_back(rest.substr(0, cut));
        rest.remove_prefix(cut + 1);
    }
    lines.emplace_back(rest);
}

CView* MessagePresetPopUpBase::createView(const CRect& rect, CFrame*, CControlListener* listener)
{
    const int left = (rect.left + rect.right) / 2 - kWidth / 2;
    const int top = (rect.top + rect.bottom) / 2 - kHeight / 2;
    auto* box = new CViewContainerBox(CRect(left, top, left + kWidth, top + kHeight), MakeCColor(0x33, 0x33, 0x33),
                                      25, 40, -50, -70);
    LabelStyle titleStyle;
    titleStyle.font = getNamedFont("Arial", 18, kBoldFace);
    titleStyle.fontColor = MakeCColor(0xcc, 0x33, 0x33);
    addLabel(box, CRect(4, 4, kWidth - 4, 4 + 56), "!", titleStyle);
    marginTop = kLinesTop;

    int total = 0;
    for (const std::string& line : lines)
        total += line.empty() ? kEmptyLineHeight : kLineHeight;
    // The block of lines is centred between the margins; if it is taller than the space, free is
    // negative and it starts above marginTop. With much room it moves up a little: space 120 and
    // total 60 leave 30 above, and (30 - 8) * 16 / 120 lifts it by 2.
    const int space = kHeight - marginBottom - marginTop;
    const int free = space - total;
    int y = marginTop + free / 2;
    const int freeAbove = free / 2;
    if (freeAbove > 8 && space > 0)
        y -= (freeAbove - 8) * 16 / space;
    lineLabels.clear();
    for (const std::string& line : lines) {
        if (line.empty()) {
            y += kEmptyLineHeight;
            continue;
        }
        std::string_view shown(line);
        LabelStyle lineStyle;
        lineStyle.font = kNormalFont;
        lineStyle.textFace = kNormalFace;
        lineStyle.alignment = kCenterText;
        lineStyle.fontColor = textColour;
        // Leading codes are stripped one after another: ",b" is bold, ",l" left, ",r" right, so
        // ",b,lText" shows "Text" bold and left-aligned. Of several alignment codes the last one
        // wins.
        while (shown.size() >= 2 && shown[0] == ',' && (shown[1] == 'b' || shown[1] == 'l' || shown[1] == 'r')) {
            if (shown[1] == 'b')
                lineStyle.textFace = kBoldFace;
            else
                lineStyle.alignment = shown[1] == 'l' ? kLeftText : kRightText;
            shown.remove_prefix(2);
        }
        lineLabels.push_back(
            addLabel(box, CRect(marginLeft, y, kWidth - 4, y + kLineHeight), std::string(shown).c_str(), lineStyle));
        y += kLineHeight;
    }
    // Added last, so the pad lies over the labels and a click anywhere in the box reports tag 0.
    auto* pad = new CHitPad(CRect(0, 0, kWidth, kHeight), listener, 0);
    box->addView(pad);
    return box;
}
