/*
 * Gives the settings pages their shared parts: ownership of loaded bitmaps, transparency without a
 * background, and a marker that follows hasChanges.
 */
#include "gui/settings/SettingsPage.h"

#include "platform/vstgui/draw/CBitmap.h"

using namespace VSTGUI;

SettingsPage::SettingsPage(SettingsHost* host, InstrumentSettings* plug, const CRect& size, CFrame* frame,
                           CBitmap* background)
    : CViewContainer(size, frame, background), editor(host), instrument(plug)
{
    if (background == nullptr)
        setTransparency(true);
}

SettingsPage::~SettingsPage()
{
    // The views go while their images are still held.
    removeAll(true);
    for (CBitmap* picture : images)
        picture->forget();
}

CBitmap* SettingsPage::image(const char* name)
{
    auto* picture = new CBitmap(CResourceDescription(name));
    // Keeps the reference from new until the destructor forgets it; callers must not release the
    // bitmap.
    images.push_back(picture);
    return picture;
}

void SettingsPage::updateChangedMarker()
{
    if (changedMarker == nullptr)
        return;
    // Invalidated before and after the switch, so the area is redrawn whether the marker appears
    // or vanishes.
    changedMarker->invalid();
    changedMarker->setVisible(hasChanges());
    changedMarker->invalid();
}
