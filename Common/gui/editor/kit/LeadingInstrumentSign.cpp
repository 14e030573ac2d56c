// A block sign over the kit picture (see LeadingInstrumentSign.h).
#include "gui/editor/kit/LeadingInstrumentSign.h"

#include "platform/vstgui/draw/CBitmap.h"
#include "gui/editor/popups/SmallEditorViews.h"

using namespace VSTGUI;

namespace {

// Routes mouse presses on a sign either to its own buttons or to a drag that the host follows. The
// sign's hitTest decides whether a point belongs to it, partly by the alpha read here; onMouseDown
// then offers the press to the child views, and only if the base class starts dragging is the sign
// taken in hand. The pressed flag and the points stored then steer onMouseMoved and onMouseUp
// until the release. The buttons come back through valueChanged, which sets or clears the same
// flag.
uint8_t alphaAt(CBitmap* image, const CPoint& local)
{
    if (!image || local.x < 0 || local.y < 0 || local.x >= image->getWidth() || local.y >= image->getHeight())
        return 0;
    return uint8_t(image->getAlpha(int(local.x), int(local.y)));
}

}  // namespace

// --- the picture ------------------------------------------------------------------------------

LeadingInstrumentControl::LeadingInstrumentControl(const CRect& size, CBitmap* normal, CBitmap* inactive,
                                                   CBitmap* hover, const CRect& menuButtonRect)
    : CControl(size, nullptr, -1, normal), normalImage(normal), inactiveImage(inactive), hoverImage(hover),
      menuButton(menuButtonRect)
{
    // show() swaps the background among these images, so the control holds its own reference to
    // each until the destructor releases it.
    for (CBitmap* image : {normalImage, inactiveImage, hoverImage})
        if (image)
            image->remember();
}

LeadingInstrumentControl::~LeadingInstrumentControl()
{
    for (CBitmap* image : {normalImage, inactiveImage, hoverImage})
        if (image)
            image->forget();
}

void LeadingInstrumentControl::show(CBitmap* image)
{
    if (image && image != getBackground()) {
        setBackground(image);
        invalid();
    }
}

void LeadingInstrumentControl::setActive(bool on)
{
    active = on;
    // Without an inactive image the flag changes but the picture stays, even if it is the hover
    // one.
    if (inactiveImage)
        show(on ? normalImage : inactiveImage);
}

void LeadingInstrumentControl::showNormalImage()
{
    show(active || !inactiveImage ? normalImage : inactiveImage);
}

void LeadingInstrumentControl::draw(CDrawContext* context)
{
    if (CBitmap* image = getBackground())
        image->draw(context, size);
    setDirty(false);
}

CMouseEventResult LeadingInstrumentControl::onMouseDown(CPoint&, const CButtonState&)
{
    show(hoverImage);
    return kMouseEventNotHandled;
}

CMouseEventResult LeadingInstrumentControl::onMouseUp(CPoint&, const CButtonState&)
{
    return kMouseEventNotHandled;
}

CMouseEventResult LeadingInstrumentControl::onMouseMoved(CPoint&, const CButtonState&)
{
    return kMouseEventNotHandled;
}

CMouseEventResult LeadingInstrumentControl::onMouseEntered(CPoint&, const CButtonState&)
{
    show(hoverImage);
    return kMouseEventNotHandled;
}

CMouseEventResult LeadingInstrumentControl::onMouseExited(CPoint& where, const CButtonState&)
{
    const CPoint local = where - size.getTopLeft();
    // Outside the picture alphaAt gives 0, so leaving the sign ends the hover look. The menu
    // button needs its own test because it can lie over opaque pixels.
    if (hoverImage && normalImage && (alphaAt(getBackground(), local) == 0 || menuButton.pointInside(local)))
        showNormalImage();
    return kMouseEventNotHandled;
}

bool LeadingInstrumentControl::hitTest(const CPoint& where, const CButtonState&) const
{
    if (!size.pointInside(where))
        return false;
    // The image now shown is tested, so the clickable outline can change with the hover picture:
    // alpha 40 is a hit, 39 falls through.
    return alphaAt(getBackground(), where - size.getTopLeft()) >= LeadingInstrumentSign::kAlphaThreshold;
}

// --- the menu button --------------------------------------------------------------------------

LeadingKickButt::LeadingKickButt(const CRect& size, LeadingInstrumentSign* owner, int32_t tag, CBitmap* image)
    : CKickButton(size, owner, tag, image), sign(owner)
{
}

CMouseEventResult LeadingKickButt::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    // Reported at once: a plain kick button tells only of its release.
    value = getMax();
    if (listener)
        listener->valueChanged(this);
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult LeadingKickButt::onMouseUp(CPoint&, const CButtonState&)
{
    value = getMin();
    if (listener)
        listener->valueChanged(this);
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult LeadingKickButt::onMouseExited(CPoint&, const CButtonState&)
{
    if (sign && sign->imageControl()) {
        sign->imageControl()->showNormalImage();
        sign->invalid();
    }
    return kMouseEventHandled;
}

// --- the sign ---------------------------------------------------------------------------------

LeadingInstrumentSign::LeadingInstrumentSign(const CRect& size, CViewContainer* parent, CBitmap* normal,
                                             CBitmap* inactive, CBitmap* hover, SignHost* signHost,
                                             const CPoint& menuButtonPoint, bool withOpeningHit,
                                             CBitmap* menuButtonImage, CBitmap* openingHitImage)
    : CMovableViewContainer(size, parent, nullptr, 3), host(signHost)
{
    setTransparency(true);
    const int menuWidth = menuButtonImage ? menuButtonImage->getWidth() : 0;
    // The image stacks two states, so the button is half as high: a 20 by 36 image gives 20 by 18.
    // A missing image gives an empty button.
    const int menuHeight = menuButtonImage ? menuButtonImage->getHeight() / 2 : 0;
    CRect menuRect(0, 0, menuWidth, menuHeight);
    menuRect.offset(menuButtonPoint.x, menuButtonPoint.y);
    menu = new LeadingKickButt(menuRect, this, kTagMenuButton, menuButtonImage);
    picture = new LeadingInstrumentControl(CRect(0, 0, size.getWidth(), size.getHeight()), normal, inactive, hover,
                                           menuRect);
    addView(picture);
    if (withOpeningHit) {
        const int width = openingHitImage ? openingHitImage->getWidth() : 0;
        const int height = openingHitImage ? openingHitImage->getHeight() / 2 : 0;
        openingHit = new HitCOnOffButton(CRect(kOpeningHitLeft, kOpeningHitTop, kOpeningHitLeft + width,
                                               kOpeningHitTop + height),
                                         this, kTagOpeningHit, openingHitImage);
        addView(openingHit);
    }
    // Added last, so it lies above the picture and is offered the mouse before it.
    addView(menu);
}

LeadingInstrumentSign::~LeadingInstrumentSign() = default;

void LeadingInstrumentSign::setMenuButtonState(bool on)
{
    menu->setValue(on ? 1.f : 0.f);
    menu->invalid();
}

int32_t LeadingInstrumentSign::getMenuButtonState() const
{
    return int32_t(menu->getValue());
}

void LeadingInstrumentSign::setOpeningHit(bool on)
{
    if (!openingHit)
        return;
    openingHit->setValue(on ? 1.f : 0.f);
    openingHit->invalid();
    picture->setActive(on);
}

bool LeadingInstrumentSign::getOpeningHit() const
{
    return openingHit && openingHit->getValue() != 0.f;
}

bool LeadingInstrumentSign::hasDragTarget() const
{
    // A target equal to the sign's present place counts as none, since there is nowhere to move.
    return target != CPoint(kNoTarget, kNoTarget) && target != size.getTopLeft();
}

bool LeadingInstrumentSign::onMenuButton(const CPoint& local) const
{
    return menu->getViewSize().pointInside(local);
}

CMouseEventResult LeadingInstrumentSign::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventHandled;
    const CPoint parentPoint = where;
    const CMouseEventResult children = CMovableViewContainer::onMouseDown(where, buttons);
    if (!dragging)
        return children;   // a button took it
    pressed = true;
    pressPoint = parentPoint;
    // Distance from the mouse to the anchor, in parent coordinates. With the anchor at (30, 50),
    // the sign at (100, 200) and a press at (110, 220) it is (20, 30), so a pointer later at (150,
    // 260) puts the tip at (170, 290). It is set before the host is called, which can read it.
    anchorOffset = anchor + size.getTopLeft() - parentPoint;
    bodyPressed = false;
    if (host)
        host->onBlockSignPressed(this, parentPoint);
    const CPoint local = parentPoint - size.getTopLeft();
    // Asked after the press was reported, so a popup opened or closed by that call counts. With a
    // popup open no hold is started.
    if (host && !host->isInstrumentPopupVisible() && !onMenuButton(local)) {
        bodyPressed = true;
        host->startSignHold();
    }
    return kMouseEventHandled;
}

CMouseEventResult LeadingInstrumentSign::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (pressed && (buttons & kLButton)) {
        CPoint shifted = where;
        // With a popup open the host gets the bare pointer; otherwise it gets the anchor's place,
        // the pointer plus the offset taken at the press.
        if (!host || !host->isInstrumentPopupVisible())
            shifted = where + anchorOffset;
        if (host)
            host->onBlockSignDragged(this, shifted);
        if (dragging)
            CMovableViewContainer::onMouseMoved(where, buttons);
        return kMouseEventHandled;
    }
    return CMovableViewContainer::onMouseMoved(where, buttons);
}

CMouseEventResult LeadingInstrumentSign::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    if (!pressed) {
        // A press taken by a button leaves the flag off, so its release comes here: it closes an
        // open popup, then goes on to the base class.
        if (host && host->isInstrumentPopupVisible())
            host->hideInstrumentPopups();
        CMovableViewContainer::onMouseUp(where, buttons);
        return kMouseEventHandled;
    }
    const CPoint parentPoint = where;
    // The match is exact, so a move of one pixel already makes a drop.
    if (parentPoint == pressPoint) {
        const CPoint local = parentPoint - size.getTopLeft();
        if (host && !onMenuButton(local))
            host->hideInstrumentPopups();
        CMovableViewContainer::onMouseUp(where, buttons);
        // Cleared before onBlockSignClicked, so the host sees a sign no longer in hand; on a drop
        // the flag stays on until the host has returned.
        pressed = false;
        if (host)
            host->onBlockSignClicked(this);
    } else {
        // Released over the sign, the sign's tip marks the drop; released
        // beside it (the sign held back at its parent's edge) the pointer does.
        CPoint dropped = parentPoint;
        if ((!host || !host->isInstrumentPopupVisible()) && hitTest(parentPoint, buttons)) {
            dropped = parentPoint + anchorOffset;
            picture->showNormalImage();
        }
        CMovableViewContainer::onMouseUp(where, buttons);
        if (host)
            host->onBlockSignDropped(this, dropped);
        pressed = false;
    }
    bodyPressed = false;
    return kMouseEventHandled;
}

bool LeadingInstrumentSign::hitTest(const CPoint& where, const CButtonState& buttons) const
{
    if (!size.pointInside(where))
        return false;
    // An anchor left unset has y 0, so the power-hand sign takes no press until setAnchor gives it
    // a tip below its top edge.
    const CPoint local = where - size.getTopLeft();
    // Below the power-hand sign's tip the kit underneath takes the click.
    if (!openingHit && local.y >= anchor.y)
        return false;
    if (menu->getViewSize().pointInside(local))
        return true;
    if (openingHit && openingHit->hitTest(local, buttons))
        return true;
    return picture->hitTest(local, buttons);
}

void LeadingInstrumentSign::valueChanged(CControl* control)
{
    if (!host || !control)
        return;
    if (control->getTag() == kTagOpeningHit) {
        host->onSignOpeningHit(this, control->getValue() != 0.f);
        pressed = false;
    } else if (control->getTag() == kTagMenuButton) {
        // The host finds the sign in hand during this call, for the press and for the release
        // alike; afterwards the flag is off, so later moves are not taken for a drag.
        pressed = true;
        host->onSignMenuButton(this, control->getValue() != 0.f);
        pressed = false;
    }
}
