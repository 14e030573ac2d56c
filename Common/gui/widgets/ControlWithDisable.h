// A control with a disabled look: the kit's background is the normal image
// while enabled and the disabled image while not.
#pragma once

#include <utility>

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/view/CKickButton.h"

template <class T>
class ControlWithDisable : public T
{
public:
    template <class... Args>
    ControlWithDisable(VSTGUI::CBitmap* disabledImage, Args&&... args) : T(std::forward<Args>(args)...)
    {
        normalImage = this->getBackground();
        if (normalImage)
            normalImage->remember();
        disabledBitmap = disabledImage;
        if (disabledBitmap)
            disabledBitmap->remember();
    }
    ControlWithDisable(const ControlWithDisable& other)
        : T(other), enabled(other.enabled), disabledBitmap(other.disabledBitmap), normalImage(other.normalImage)
    {
        if (disabledBitmap)
            disabledBitmap->remember();
        if (normalImage)
            normalImage->remember();
    }
    ~ControlWithDisable() override
    {
        // The kit releases whatever its background is: give it back its own.
        this->setBackground(normalImage);
        if (normalImage)
            normalImage->forget();
        if (disabledBitmap)
            disabledBitmap->forget();
    }

    void disable() { setEnabled(false); }
    // Takes the mouse only while enabled; the look follows at once.
    void setEnabled(bool on)
    {
        enabled = on;
        this->setMouseEnabled(on);
        this->setDirty(true);
    }
    bool isEnabled() const { return enabled; }

    void draw(VSTGUI::CDrawContext* context) override
    {
        VSTGUI::CBitmap* wanted = enabled ? normalImage : disabledBitmap;
        if (this->getBackground() != wanted)
            this->setBackground(wanted);
        if (!enabled && disabledBitmap && disabledBitmap->getHeight() <= this->getViewSize().getHeight()) {
            // A disabled picture of one look stands for every state: the
            // button keeps its value (on while its panel waits to come back).
            disabledBitmap->draw(context, this->getViewSize());
            this->setDirty(false);
            return;
        }
        T::draw(context);
    }

    VSTGUI::CBaseObject* newCopy() const override { return new ControlWithDisable(*this); }

private:
    bool enabled = true;
    VSTGUI::CBitmap* disabledBitmap = nullptr;   // retained
    VSTGUI::CBitmap* normalImage = nullptr;      // retained
};

using CKickButtonWithDisable = ControlWithDisable<VSTGUI::CKickButton>;
