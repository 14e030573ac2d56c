/*
 * Builds dialog pages and small dialog views from kit controls placed by fixed pixel offsets. A
 * page must have its container before anything can be added; the add methods then place their
 * views relative to that container, and buttons set from the right share a running edge. The
 * scroll view grows its labels and its copyable text side by side, and is sized once the lines are
 * in. The rename and removal views listen to their own controls, store the result first and then
 * call their owner, so the owner can read it during the callback.
 */
#include "gui/widgets/CDialog.h"

#include <cstring>

#include "gui/widgets/SkinImages.h"
#include "gui/widgets/CDelKickButton.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/COptionMenu.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "platform/vstgui/view/CTextLabel.h"
#include "foundation/Clipboard.h"
#include "gui/widgets/LSScrollbarDrawer.h"
#include "gui/widgets/LabelStyle.h"
#include "gui/widgets/TextViews.h"

using namespace VSTGUI;

// --- CDialog -------------------------------------------------------------------------------------------

CViewContainer* CDialog::makeContainer(const CRect& rect, CBitmap* image)
{
    // The image may be larger than rect and then sticks out evenly on both sides: with rect from 0
    // to 400 and an image 900 wide, the centre is 200 and left is -250. Without an image the
    // container takes rect's own size.
    const int width = image ? image->getWidth() : rect.width();
    const int height = image ? image->getHeight() : rect.height();
    const int centreX = (rect.left + rect.right) / 2;
    const int centreY = (rect.top + rect.bottom) / 2;
    const int left = centreX - width / 2;
    const int top = centreY - height / 2;
    container = new CViewContainer(CRect(left, top, left + width, top + height), image);
    // Counted in the container's coordinates: 900 wide less the default inset of 260 puts the
    // first button's right edge at 640.
    nextButtonRight = width - rightInset;
    return container;
}

CView* CDialog::createView(const CRect& rect, CFrame*, CControlListener*)
{
    return makeContainer(rect, skinImage("DialogBg.png"));
}

void CDialog::addText(const char* text, bool big)
{
    if (!container)
        return;
    const int fontSize = big ? 18 : 14;
    LabelStyle style;
    style.font = getNamedFont("Arial", fontSize, kBoldFace);
    style.antialias = 1;
    style.fontColor = textColour;
    // The label spans the full width and its height follows the font: with textTop 262, the big
    // text runs from 261 to 283, the small one from 261 to 279.
    addLabel(container, CRect(0, textTop - 1, container->getWidth(), textTop + fontSize + 3), text, style);
}

void CDialog::addPicture(CBitmap* image)
{
    if (!container || !image)
        return;
    const int left = (container->getWidth() - image->getWidth()) / 2;
    auto* view = new CView(CRect(left, textTop, left + image->getWidth(), textTop + image->getHeight()));
    view->setBackground(image);
    // The picture is decoration only and must not take clicks.
    view->setMouseEnabled(false);
    container->addView(view);
}

CDelKickButton* CDialog::addRightButton(CBitmap* image, int32_t tag, CControlListener* listener)
{
    if (!container || !image)
        return nullptr;
    const int width = image->getWidth();
    // The image holds two looks stacked, so one button is half its height.
    const int height = image->getHeight() / 2;
    const int bottom = container->getHeight() - bottomInset;
    auto* button = new CDelKickButton(CRect(nextButtonRight - width, bottom - height, nextButtonRight, bottom),
                                      listener, tag, height, image);
    container->addView(button);
    // Moves the shared edge left for the next call, so buttons added first stand furthest right.
    // An 80 px button at 640 covers 560 to 640, and the next one ends at 552.
    nextButtonRight -= width + kButtonGap;
    return button;
}

CDelKickButton* CDialog::addCentredButton(CBitmap* image, int32_t tag, CControlListener* listener)
{
    if (!container || !image)
        return nullptr;
    const int width = image->getWidth();
    const int height = image->getHeight() / 2;
    // Centred buttons leave nextButtonRight alone, so two of them with the same centreOffset land
    // on the same spot.
    const int left = (container->getWidth() - width) / 2 + centreOffset;
    const int bottom = container->getHeight() - bottomInset;
    auto* button = new CDelKickButton(CRect(left, bottom - height, left + width, bottom), listener, tag, height, image);
    container->addView(button);
    return button;
}

// --- AboutVersionScrollView ------------------------------------------------------------------------------

AboutVersionScrollView::AboutVersionScrollView(const CRect& size, int32_t style)
    : CScrollView(size, CRect(0, 0, size.width(), size.height()), nullptr, style)
{
    auto* track = new CBitmap(CResourceDescription("VertScrollbarBg.png"));
    auto* thumb = new CBitmap(CResourceDescription("VertScrollbar.png"));
    barDrawer = std::make_unique<LSScrollbarDrawer>(track, thumb, 4, 4, 0);
    // Gives up the references from new; from here the images live only by those the drawer holds.
    track->forget();
    thumb->forget();
    barDrawer->setHiddenWhenAllShown(true);
    // The bar gets a plain pointer; barDrawer keeps ownership.
    if (CScrollbar* bar = getVerticalScrollbar())
        bar->setDrawer(barDrawer.get());
}

void AboutVersionScrollView::addLabel(const char* text, const char* copy, bool bold)
{
    // A given copy text replaces the shown text on the clipboard, and a null text still adds an
    // empty line.
    copyText += copy ? copy : (text ? text : "");
    copyText += "\r\n";
    // Labels are 15 px high but step by 14, so neighbours overlap by one pixel.
    auto* label = new CTextLabel(CRect(2, nextY, getWidth(), nextY + 15), text);
    label->setFont(kNormalFont);
    label->setFontColor(colorFromWord(0xff404040));
    label->setHoriAlign(kLeftText);
    label->setTransparency(true);
    if (bold)
        label->setTxtFace(kBoldFace);
    addView(label);
    nextY += kLineStep;
}

void AboutVersionScrollView::addLine(const char* text, const char* copy)
{
    addLabel(text, copy, false);
}

void AboutVersionScrollView::addBoldLine(const char* text, const char* copy)
{
    addLabel(text, copy, true);
}

void AboutVersionScrollView::addGap()
{
    nextY += kGap;
    copyText += "\r\n";
}

void AboutVersionScrollView::fitContainer()
{
    // Call after the last line or gap, since adding does not resize the container. Ten lines and
    // one gap give 10 * 14 + 5 + 2 = 147 px.
    setContainerSize(CRect(0, 0, getWidth(), nextY + 2));
}

void AboutVersionScrollView::copyToClipboard()
{
    copyTextToClipboard(copyText, getFrame() ? getFrame()->getSystemWindow() : nullptr);
}

CMouseEventResult AboutVersionScrollView::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // Without the double-click flag, a quick second right click compares equal to kRButton and
    // opens the menu again.
    const CButtonState pressed = buttons & ~kDoubleClick;
    const bool rightClick = (pressed & kAllMouseButtons) == kRButton
        || ((pressed & kLButton) && (pressed & kApple));
    CFrame* frame = getFrame();
    if (!rightClick || !frame)
        return CScrollView::onMouseDown(where, buttons);
    CPoint at = where;
    // The menu is added to the frame, so its position must be in frame coordinates; the copy keeps
    // the caller's point unchanged.
    localToFrame(at);
    auto* menu = new COptionMenu(CRect(at.x, at.y, at.x, at.y), nullptr, 0);
    menu->addEntry("Copy Text");
    frame->addView(menu);
    // The choice is read as soon as popup returns, and the menu is removed only after it has been
    // compared.
    const PopupChoice choice = menu->popup();
    if (choice.menu == menu && choice.index == 0)
        copyToClipboard();
    frame->removeView(menu, true);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

// --- RenameFileDialog -------------------------------------------------------------------------------------

RenameFileDialog::RenameFileDialog(const char* initial, CControlListener* owner, int32_t tag, const CRect& size,
                                   CFrame*, CBitmap* background)
    : CViewContainer(size, background), tag(tag), owner(owner), name(initial ? initial : "")
{
    // The field reports to this view, whose valueChanged does nothing; the owner is told from
    // notify instead.
    textField = new CTextEdit(CRect(0, 0, size.width(), size.height()), this, tag, initial);
    textField->setFontColor(colorFromWord(0xff000000));
    textField->setBackColor(colorFromWord(0xffffffff));
    textField->setHoriAlign(kLeftText);
    addView(textField);
}

void RenameFileDialog::beginTyping()
{
    CPoint origin(0, 0);
    // Starts editing as if the user had clicked the field.
    textField->onMouseDown(origin, kLButton);
}

void RenameFileDialog::commitText()
{
    if (CFrame* frame = getFrame(); frame && frame->getFocusView() == textField)
        frame->setFocusView(nullptr);
}

void RenameFileDialog::setFont(CFontRef font)
{
    textField->setFont(font);
}

CMessageResult RenameFileDialog::notify(CBaseObject* sender, const char* message)
{
    if (sender == textField && message && std::strcmp(message, kMsgLooseFocus) == 0) {
        // Until this point getName still answers the initial name, whatever has been typed.
        name = textField->getText();
        if (owner)
            owner->valueChanged(textField);
        return kMessageNotified;
    }
    return CViewContainer::notify(sender, message);
}

// --- RemoveFileDialog ---------------------------------------------------------------------------------------

RemoveFileDialog::RemoveFileDialog(CBitmap* confirmImage, CBitmap* cancelImage, CControlListener* owner, int32_t tag,
                                   const char* text, const CRect& size, CFrame*, CBitmap* background)
    : CViewContainer(size, background), tag(tag), owner(owner)
{
    const int width = size.width();
    message = new CMultiLineLabel(CRect(20, 30, width - 20, 80), text);
    message->setFontColor(colorFromWord(0xff000000));
    // A message of several lines moves up 12 px, from 30 to 18, keeping its height of 50 and
    // gaining room above the buttons at 62.
    if (message->getLines().size() > 1)
        message->setViewSize(CRect(20, 18, width - 20, 68));
    addView(message);
    auto makeButton = [&](CBitmap* image, int left) {
        const int w = image ? image->getWidth() : 0;
        const int h = image ? image->getHeight() / 2 : 0;
        // Both buttons carry the dialog's tag, so the owner tells them apart by isConfirmed or the
        // control itself. A missing image gives a button of zero size.
        auto* button = new CDelKickButton(CRect(left, 62, left + w, 62 + h), this, tag, h, image);
        addView(button);
        return button;
    };
    confirmButton = makeButton(confirmImage, 110);
    cancelButton = makeButton(cancelImage, 49);
}

void RemoveFileDialog::valueChanged(CControl* control)
{
    // The buttons report 1 at the press and 0 at the release; only the release answers the
    // question.
    if (!control || control->getValue() != 0.f)
        return;
    confirmed = control == confirmButton;
    if (owner)
        owner->valueChanged(control);
}
