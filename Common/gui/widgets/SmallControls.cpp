/*
 * Gives a picture its drawing, a container its hit test and a slider its bottom origin, and keeps
 * the entry layout of a preset menu. The menu notes positions while its constructor fills it; its
 * later methods treat everything from firstPreset on as presets, so the command entries must keep
 * their number and order.
 */
#include "gui/widgets/SmallControls.h"

#include "platform/vstgui/draw/CBitmap.h"

using namespace VSTGUI;

void CBitmapControl::draw(CDrawContext* context)
{
    if (CBitmap* image = getBackground())
        image->draw(context, size, CPoint(0, 0));
    setDirty(false);
}

bool CViewContainerClickThrough::hitTest(const CPoint& where, const CButtonState&) const
{
    return getViewAt(where, false, false) != nullptr;
}

CHihatSlider::CHihatSlider(const CRect& size, CControlListener* listener, int32_t tag, int32_t handleOffset,
                           int32_t handleRange, CBitmap* handle, CBitmap* background)
    : CVerticalSlider(size, listener, tag, CPoint(0, handleOffset), handleRange, handle, background, CPoint(0, 0),
                      kBottom)
{
}

CPresetMenu::CPresetMenu(const CRect& size, CControlListener* listener, int32_t tag) : CIdMenu(size, listener, tag)
{
    addEntry(-1, "Clear");
    addEntry("New");
    // In an empty menu "Clear" and "New" take 0 and 1, so "Delete" is 2, the separator 5 and the
    // first preset 6.
    deleteEntry = getNbEntries();
    addEntry("Delete");
    addEntry("Rename");
    addEntry("Save");
    afterSave = getNbEntries();
    addEntry(-1, "-");
    firstPreset = getNbEntries();
}

void CPresetMenu::removeAllPresets()
{
    // Removing from the end leaves lower indices alone; the new separator lands at afterSave
    // again, so firstPreset stays valid.
    while (getNbEntries() > afterSave)
        removeEntry(getNbEntries() - 1);
    addEntry(-1, "-");
}

void CPresetMenu::addPreset(const char* name, bool checked)
{
    // Presets added here carry no id of their own: they count by position.
    CMenuItem* item = addEntry(-1, name);
    if (item && checked)
        item->setChecked(true);
}

int32_t CPresetMenu::currentPresetNumber() const
{
    const int32_t index = getCurrentIndex();
    if (index < firstPreset)
        return 0;
    const int32_t id = getId(index);
    // With firstPreset 6, index 8 gives the entry's own id, or 2 when that id is negative.
    return id >= 0 ? id : index - firstPreset;
}

void CPresetMenu::selectPresetById(int32_t id)
{
    for (int32_t i = firstPreset; i < getNbEntries(); ++i) {
        if (getId(i) == id) {
            setCurrent(i);
            return;
        }
    }
    setCurrent(id + firstPreset);
}

void CPresetMenu::removePresetById(int32_t id)
{
    for (int32_t i = firstPreset; i < getNbEntries(); ++i) {
        if (getId(i) != id)
            continue;
        removeEntry(i);
        // Ends at the first match; a second entry with the same id stays.
        return;
    }
}
