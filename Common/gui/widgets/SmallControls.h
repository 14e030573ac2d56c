// Small controls of the editor's panels: a picture that shows no value, a
// container whose empty area lets clicks through to the views below, the
// hi-hat pedal slider, and a preset menu with its command entries.
#pragma once

#include <cstdint>
#include <vector>

#include "gui/widgets/CIdMenu.h"
#include "platform/vstgui/view/CSlider.h"
#include "platform/vstgui/view/CViewContainer.h"

// Draws its background over the whole control; shows no value.
class CBitmapControl : public VSTGUI::CControl
{
public:
    using CControl::CControl;
    void draw(VSTGUI::CDrawContext* context) override;
    CLASS_METHODS(CBitmapControl, CControl)
};

// Hit only where a visible child is: clicks on its empty area reach the views below.
class CViewContainerClickThrough : public VSTGUI::CViewContainer
{
public:
    using CViewContainer::CViewContainer;
    bool hitTest(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons = -1) const override;
    CLASS_METHODS_NOCOPY(CViewContainerClickThrough, CViewContainer)
};

// The hi-hat pedal's vertical slider; its creator fills the pad index and the
// index of the "hatsCtrl" controller after construction.
class CHihatSlider : public VSTGUI::CVerticalSlider
{
public:
    CHihatSlider(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag, int32_t handleOffset,
                 int32_t handleRange, VSTGUI::CBitmap* handle, VSTGUI::CBitmap* background);
    CLASS_METHODS(CHihatSlider, CVerticalSlider)

    int64_t padIndex = 0;
    int64_t controllerIndex = 0;
};

// "Clear", "New", "Delete", "Rename", "Save", a separator, then one entry per preset.
class CPresetMenu : public CIdMenu
{
public:
    CPresetMenu(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag);

    // The entries from the separator on go; the separator comes back.
    void removeAllPresets();
    void addPreset(const char* name, bool checked = false);
    // 0 for the command entries; a preset's id when not negative, else its
    // index minus the first preset index.
    int32_t currentPresetNumber() const;
    // The entry with that id, else the entry at id plus the first preset index.
    void selectPresetById(int32_t id);
    // Removes the preset entry with that id.
    void removePresetById(int32_t id);

    int32_t deleteIndex() const { return deleteEntry; }
    int32_t afterSaveIndex() const { return afterSave; }
    int32_t firstPresetIndex() const { return firstPreset; }

    CLASS_METHODS(CPresetMenu, CIdMenu)

private:
    int32_t deleteEntry = 0;
    int32_t afterSave = 0;
    int32_t firstPreset = 0;
};
