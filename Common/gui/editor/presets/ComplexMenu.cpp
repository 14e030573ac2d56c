/*
 * Starts the menu with kind tag 0 and holds one reference to the hit pad and to each sub-menu,
 * given back by forget, so a change here must keep each new paired with one forget.
 */
#include "gui/editor/presets/ComplexMenu.h"

#include "gui/widgets/CHitPad.h"

using namespace VSTGUI;

ComplexMenu::ComplexMenu(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                         int32_t style, ExtraListener* handler)
    : CIdMenu(size, &relay, 0, background, nullptr, style)
    , relay(handler)
    , hitPad(new CHitPad(size, listener, tag))
    , menuListener(listener)
    , menuTag(tag)
{
    hitPad->setVisible(false);
}

ComplexMenu::~ComplexMenu()
{
    forgetSubMenus();
    hitPad->forget();
}

void ComplexMenu::setTag(int32_t newTag)
{
    menuTag = newTag;
    hitPad->setTag(newTag);
}

void ComplexMenu::signalListener(int32_t tag)
{
    hitPad->setTag(tag);
    CPoint where(hitPad->getViewSize().left, hitPad->getViewSize().top);
    hitPad->onMouseDown(where, CButtonState(kLButton));
    // The passed tag is lent for this one press; putting menuTag back keeps later presses under
    // the menu's own tag.
    hitPad->setTag(menuTag);
}

CIdMenu* ComplexMenu::makeSubMenu(int32_t kindTag, int32_t style, CIdMenu* parent)
{
    auto* sub = new CIdMenu(CRect(), &relay, kindTag, nullptr, nullptr, style);
    sub->setParentMenu(parent ? parent : this);
    madeSubMenus.push_back(sub);
    return sub;
}

void ComplexMenu::forgetSubMenus()
{
    for (CIdMenu* sub : madeSubMenus)
        sub->forget();
    madeSubMenus.clear();
}
