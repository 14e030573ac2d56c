// The menu the preset menus stand on: choices made in it and in the
// sub-menus it made reach its own handler through a relay, with the
// reporting menu's tag as the kind of choice; it tells its listener through
// a hidden hit pad that carries a tag.
#pragma once

#include <cstdint>
#include <vector>

#include "gui/widgets/CIdMenu.h"

class CHitPad;

class ComplexMenu : public CIdMenu
{
public:
    // Where the menu's own choices go.
    class ExtraListener
    {
    public:
        virtual ~ExtraListener() = default;
        virtual int32_t onMenuChoice(VSTGUI::CControl* control) = 0;
    };

    // Forwards every valueChanged to an ExtraListener.
    class ExtraRelay : public VSTGUI::CControlListener
    {
    public:
        explicit ExtraRelay(ExtraListener* target) : target(target) {}
        void setTarget(ExtraListener* newTarget) { target = newTarget; }
        void valueChanged(VSTGUI::CControl* control) override
        {
            if (target)
                target->onMenuChoice(control);
        }

    private:
        ExtraListener* target;
    };

    // The menu's own control tag stays 0 (its choices are of kind 0); tag is
    // the hit pad's.
    ComplexMenu(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
                VSTGUI::CBitmap* background, int32_t style, ExtraListener* handler);
    ~ComplexMenu() override;
    ComplexMenu(const ComplexMenu&) = delete;
    ComplexMenu& operator=(const ComplexMenu&) = delete;

    // Stores the tag for the hit pad.
    void setTag(int32_t newTag) override;
    int32_t getMenuTag() const { return menuTag; }
    // Tells the listener: the hit pad takes the tag and is pressed.
    void signalListener(int32_t tag);
    // A new sub-menu (of parent, else of this menu) whose choices reach the
    // handler with kind tag; kept until the menu is destroyed or forgetSubMenus.
    CIdMenu* makeSubMenu(int32_t kindTag, int32_t style, CIdMenu* parent = nullptr);
    // Releases the sub-menus made so far (after their entries were removed).
    void forgetSubMenus();
    const std::vector<CIdMenu*>& subMenus() const { return madeSubMenus; }
    CHitPad* getHitPad() const { return hitPad; }
    VSTGUI::CControlListener* getMenuListener() const { return menuListener; }

    CLASS_METHODS_NOCOPY(ComplexMenu, CIdMenu)

protected:
    ExtraRelay relay;

private:
    CHitPad* hitPad;
    std::vector<CIdMenu*> madeSubMenus;   // retained
    VSTGUI::CControlListener* menuListener;
    int32_t menuTag;
};
