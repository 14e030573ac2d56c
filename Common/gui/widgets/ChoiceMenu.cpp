/*
 * Creates a CIdMenu, fills it from the entry list and wraps it in a handle whose calls go on to
 * that menu. The setters and select() test the pointer first, so they can be called on a handle
 * without a menu.
 */
#include "gui/widgets/ChoiceMenu.h"

#include "gui/widgets/CIdMenu.h"

using namespace VSTGUI;

ChoiceMenu ChoiceMenu::make(const CRect& place, CControlListener* listener, int32_t tag,
                            const std::vector<MenuEntry>& entries, CBitmap* background, CBitmap* backgroundWhenOpen,
                            int32_t style)
{
    auto* menu = new CIdMenu(place, listener, tag, background, backgroundWhenOpen, style);
    menu->addEntries(entries);
    return ChoiceMenu(menu);
}

const char* ChoiceMenu::select(int32_t id) const
{
    return menu ? menu->setCurrentById(id) : nullptr;
}

void ChoiceMenu::setCurrent(int32_t index) const
{
    if (menu)
        menu->setCurrent(index);
}

void ChoiceMenu::setFont(CFontDesc* font) const
{
    if (menu)
        menu->setFont(font);
}

void ChoiceMenu::setFontColor(const CColor& color) const
{
    if (menu)
        menu->setFontColor(color);
}

void ChoiceMenu::setHoriAlign(CHoriTxtAlign align) const
{
    if (menu)
        menu->setHoriAlign(align);
}

void ChoiceMenu::setTextEndInset(int pixels) const
{
    if (menu)
        menu->setTextEndInset(pixels);
}

COptionMenu* ChoiceMenu::optionMenu() const
{
    // The conversion to the base class needs the full definition of CIdMenu, which ChoiceMenu.h
    // only declares.
    return menu;
}
