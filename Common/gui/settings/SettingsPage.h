// The base of the settings window's pages: a page reads its values when it
// is built, edits copies, shows its tab's changed marker while a copy differs
// from the value read, writes only what changed when the window's OK applies
// it, and sets its controls to the defaults on request without applying them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/vstgui/view/CControlListener.h"
#include "platform/vstgui/view/CViewContainer.h"

class SettingsHost;
class InstrumentSettings;

class SettingsPage : public VSTGUI::CViewContainer, public VSTGUI::CControlListener
{
public:
    SettingsPage(SettingsHost* editor, InstrumentSettings* instrument, const VSTGUI::CRect& size, VSTGUI::CFrame* frame,
                 VSTGUI::CBitmap* background);
    ~SettingsPage() override;
    SettingsPage(const SettingsPage&) = delete;
    SettingsPage& operator=(const SettingsPage&) = delete;

    // OK: writes the edited values that differ from the values read; false
    // when the page could not apply them (its edits stay).
    virtual bool apply() { return true; }
    // Every idle cycle while the window is open.
    virtual void refresh() {}
    // The controls to their defaults (applied only by OK).
    virtual void setDefaults() {}
    // Some edited value differs from the value read.
    virtual bool hasChanges() const { return false; }

    // The marker belongs to the window; the page shows and hides it.
    void setChangedMarker(VSTGUI::CView* marker) { changedMarker = marker; }
    VSTGUI::CView* getChangedMarker() const { return changedMarker; }

    CLASS_METHODS_NOCOPY(SettingsPage, CViewContainer)

protected:
    // The marker shows exactly while the page has changes.
    void updateChangedMarker();
    VSTGUI::CBitmap* image(const char* name);

    VSTGUI::CView* changedMarker = nullptr;
    SettingsHost* editor;
    InstrumentSettings* instrument;

private:
    std::vector<VSTGUI::CBitmap*> images;   // one reference each
};
