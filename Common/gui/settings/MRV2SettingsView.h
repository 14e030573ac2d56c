// The editor's settings window: five tabbed pages (general, MIDI libraries,
// MIDI events, e-drums, sound engine) with their changed markers, OK, Cancel,
// a close button and a set-default button. The pages edit copies; OK applies
// them. The window also carries the database cover of the MIDI libraries page.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/vstgui/view/CControlListener.h"
#include "platform/vstgui/view/CViewContainer.h"

class BrowserSettingsView;
class SettingsHost;
class SettingsPage;
class InstrumentSettings;

namespace VSTGUI {
class COnOffButton;
class CKickButton;
}

class MRV2SettingsView : public VSTGUI::CViewContainer, public VSTGUI::CControlListener
{
public:
    static constexpr int32_t kTabCount = 5;
    enum Tab : int32_t
    {
        kGeneralTab = 0,
        kMidiLibrariesTab = 1,
        kMidiEventsTab = 2,
        kEdrumsTab = 3,
        kSoundEngineTab = 4,
    };
    // The editor's commands: OK applies, Cancel and close drop the edits.
    static constexpr int32_t kOkTag = 46;
    static constexpr int32_t kCancelTag = 45;
    static constexpr int32_t kSetDefaultTag = 2;
    // The tab buttons report to the window with these tags.
    static constexpr int32_t kFirstTabTag = 100;
    static constexpr const char* kBackground = "settings_background.png";

    MRV2SettingsView(SettingsHost* editor, InstrumentSettings* instrument, const VSTGUI::CRect& size,
                     VSTGUI::CFrame* frame, VSTGUI::CBitmap* background, int32_t tab);
    ~MRV2SettingsView() override;
    MRV2SettingsView(const MRV2SettingsView&) = delete;
    MRV2SettingsView& operator=(const MRV2SettingsView&) = delete;

    // Every page's apply in tab order; false when a page kept its edits
    // because it could not apply them.
    bool applyAll();
    void refreshPages();
    void valueChanged(VSTGUI::CControl* control) override;

    void selectTab(int32_t tab);
    int32_t getCurrentTab() const { return currentTab; }

    // The MIDI libraries page's database cover.
    void setCoverKind(int32_t kind);
    void ensureCover();
    void removeCover();
    void showCoverError();
    int32_t getCoverKind() const { return coverKind; }

    SettingsPage* getPage(int32_t tab) const;
    BrowserSettingsView* getMidiLibrariesPage() const { return librariesPage; }
    VSTGUI::CView* getChangedMarker(int32_t tab) const;
    VSTGUI::COnOffButton* getTabButton(int32_t tab) const;
    VSTGUI::CKickButton* getOkButton() const { return okButton; }
    VSTGUI::CKickButton* getCancelButton() const { return cancelButton; }
    VSTGUI::CControl* getCloseButton() const { return closeButton; }
    VSTGUI::CKickButton* getSetDefaultButton() const { return setDefaultButton; }
    VSTGUI::CViewContainer* getTabView() const { return tabView; }

    CLASS_METHODS_NOCOPY(MRV2SettingsView, CViewContainer)

private:
    VSTGUI::CBitmap* image(const char* name);

    SettingsHost* editor;
    InstrumentSettings* instrument;
    VSTGUI::CViewContainer* tabView = nullptr;
    std::vector<SettingsPage*> pages;
    std::vector<VSTGUI::COnOffButton*> tabButtons;
    std::vector<VSTGUI::CView*> markers;
    BrowserSettingsView* librariesPage = nullptr;
    VSTGUI::CKickButton* okButton = nullptr;
    VSTGUI::CKickButton* cancelButton = nullptr;
    VSTGUI::CControl* closeButton = nullptr;
    VSTGUI::CKickButton* setDefaultButton = nullptr;
    int32_t coverKind = 3;
    int32_t currentTab = 0;
    std::vector<VSTGUI::CBitmap*> images;
};
