/*
 * Assembles the window from one tab button, one page and one changed marker per tab, kept in three
 * lists with the same order so that a tab number picks matching entries. Tab and set-default
 * buttons report back to valueChanged here, while OK, Cancel and close report to the listener the
 * host supplies. Edits stay in the pages until applyAll is called, which nothing here does by
 * itself. The cover calls are handed to the libraries page, and the last cover kind is remembered
 * so that a cover placed later still gets it.
 */
#include "gui/settings/MRV2SettingsView.h"

#include "gui/settings/BrowserSettingsView.h"
#include "gui/widgets/CHoverKickButton.h"
#include "gui/widgets/CHoverOnOffButton.h"
#include "platform/vstgui/view/CKickButton.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "gui/widgets/CPictView.h"
#include "gui/settings/SettingsHost.h"
#include "gui/settings/SettingsPages.h"

using namespace VSTGUI;

namespace {

// In window coordinates, 500 by 295 pixels. Tab buttons and pages are placed relative to this
// view, the markers relative to the window.
const CRect kTabViewRect(201, 192, 701, 487);
constexpr int kTabRowHeight = 24;
constexpr int kFirstTabLeft = 46;

// The frames of a control's picture are stacked vertically, so a picture 96 pixels high with 4
// frames gives a control 24 pixels high. A null image gives an empty rectangle, and a frame count
// of 0 gives height 0 instead of a division by zero.
CRect windowControlRect(CBitmap* image, int x, int y, int frames)
{
    const int width = image != nullptr ? image->getWidth() : 0;
    const int height = image != nullptr && frames > 0 ? image->getHeight() / frames : 0;
    return CRect(x, y, x + width, y + height);
}

}  // namespace

MRV2SettingsView::MRV2SettingsView(SettingsHost* host, InstrumentSettings* plug, const CRect& size, CFrame* frame,
                                   CBitmap* background, int32_t tab)
    : CViewContainer(size, frame, background), editor(host), instrument(plug)
{
    if (background == nullptr)
        setTransparency(true);
    tabView = new CViewContainer(kTabViewRect, frame);
    tabView->setTransparency(true);
    addView(tabView);

    // Both name lists are indexed by the Tab values, so their order must follow the enum; the
    // custom_search pictures belong to kMidiLibrariesTab.
    const char* const tabImages[kTabCount] = {"general_tab.png", "custom_search_tab.png", "midi_tab.png",
                                              "e-drums_tab.png", "sound_engine_tab.png"};
    const char* const pageImages[kTabCount] = {"general_page.png", "custom_search_page.png", "midi_page.png",
                                               "e-drums_page.png", "sound_engine_page.png"};
    int left = kFirstTabLeft;
    CBitmap* markerImage = image("changed_page_marker.png");
    for (int32_t i = 0; i < kTabCount; ++i)
    {
        CBitmap* tabImage = image(tabImages[i]);
        // The tags run from 100 to 104; valueChanged subtracts kFirstTabTag to get the tab back.
        auto* button = new CHoverOnOffButton(windowControlRect(tabImage, left, 0, 4), this, kFirstTabTag + i, tabImage);
        tabView->addView(button);
        tabButtons.push_back(button);
        // Tab widths come from their pictures: a tab 80 pixels wide starting at 46 ends at 126,
        // and the next one starts at 129.
        left = static_cast<int>(button->getViewSize().right) + 3;

        CBitmap* pageImage = image(pageImages[i]);
        const CRect pageRect = windowControlRect(pageImage, 0, kTabRowHeight, 1);
        SettingsPage* page = nullptr;
        switch (i)
        {
        case kGeneralTab: page = new GeneralSettingsView(editor, instrument, pageRect, frame, pageImage); break;
        case kMidiLibrariesTab:
            // Held twice: in pages for the common calls, and by its own type for the cover calls.
            librariesPage = new BrowserSettingsView(editor, instrument, pageRect, frame, pageImage);
            page = librariesPage;
            break;
        case kMidiEventsTab: page = new MidiSettingsView(editor, instrument, pageRect, frame, pageImage); break;
        case kEdrumsTab: page = new EdrumSettingsView(editor, instrument, pageRect, frame, pageImage); break;
        default: page = new EningeSettingsView(editor, instrument, pageRect, frame, pageImage); break;
        }
        // Pages start hidden; selectTab at the end of the constructor shows the chosen one.
        page->setVisible(false);
        tabView->addView(page);
        pages.push_back(page);

        // The marker ends 2 pixels inside its tab's right edge, converted to window coordinates: a
        // tab ending at 126 gives 201 + 126 - 2 = 325.
        const int right = kTabViewRect.left + static_cast<int>(button->getViewSize().right) - 2;
        auto* marker = new CPictView(CRect(right - markerImage->getWidth(), kTabViewRect.top, right,
                                           kTabViewRect.top + markerImage->getHeight()));
        marker->setBackground(markerImage);
        // The marker lies over the tab button, so it must not take the clicks meant for the tab.
        marker->setMouseEnabled(false);
        marker->setVisible(false);
        addView(marker);
        markers.push_back(marker);
        page->setChangedMarker(marker);
    }

    CControlListener* listener = editor->getControlListener();
    CBitmap* ok = image("dialog_butt_ok_highlight.png");
    const CRect okRect = windowControlRect(ok, 0, 0, 2);
    // Anchored by its bottom right corner, so a picture of another size grows up and to the left.
    // Cancel is then placed 5 pixels left of OK and shares its top.
    okButton = new CKickButton(CRect(691 - okRect.getWidth(), 517 - okRect.getHeight(), 691, 517), listener, kOkTag, ok);
    addView(okButton);
    CBitmap* cancel = image("dialog_cancel_butt.png");
    const CRect cancelRect = windowControlRect(cancel, 0, 0, 2);
    const int cancelRight = static_cast<int>(okButton->getViewSize().left) - 5;
    cancelButton = new CKickButton(CRect(cancelRight - cancelRect.getWidth(), okButton->getViewSize().top, cancelRight,
                                         okButton->getViewSize().top + cancelRect.getHeight()),
                                   listener, kCancelTag, cancel);
    addView(cancelButton);
    CBitmap* close = image("btn_close.png");
    // Uses Cancel's tag, so the listener gets the same command from both buttons.
    closeButton = new CHoverKickButton(windowControlRect(close, 673, 158, 3), listener, kCancelTag, close);
    addView(closeButton);
    CBitmap* defaults = image("dialog_butt_set_default.png");
    const CRect defaultsRect = windowControlRect(defaults, 0, 0, 2);
    setDefaultButton = new CKickButton(CRect(211, 517 - defaultsRect.getHeight(), 211 + defaultsRect.getWidth(), 517),
                                       this, kSetDefaultTag, defaults);
    addView(setDefaultButton);

    // Must come last, because selectTab touches every page and tab button.
    selectTab(tab);
}

MRV2SettingsView::~MRV2SettingsView()
{
    // These are plain pointers to views that removeAll deletes, so they are dropped first. The
    // bitmaps are released only after the views that draw them are gone.
    pages.clear();
    librariesPage = nullptr;
    removeAll(true);
    for (CBitmap* picture : images)
        picture->forget();
}

CBitmap* MRV2SettingsView::image(const char* name)
{
    auto* picture = new CBitmap(CResourceDescription(name));
    images.push_back(picture);
    return picture;
}

SettingsPage* MRV2SettingsView::getPage(int32_t tab) const
{
    return tab >= 0 && tab < static_cast<int32_t>(pages.size()) ? pages[static_cast<size_t>(tab)] : nullptr;
}

CView* MRV2SettingsView::getChangedMarker(int32_t tab) const
{
    return tab >= 0 && tab < static_cast<int32_t>(markers.size()) ? markers[static_cast<size_t>(tab)] : nullptr;
}

COnOffButton* MRV2SettingsView::getTabButton(int32_t tab) const
{
    return tab >= 0 && tab < static_cast<int32_t>(tabButtons.size()) ? tabButtons[static_cast<size_t>(tab)] : nullptr;
}

void MRV2SettingsView::selectTab(int32_t tab)
{
    // An unknown tab number falls back to the general page.
    if (tab < 0 || tab >= kTabCount)
        tab = kGeneralTab;
    currentTab = tab;
    for (int32_t i = 0; i < kTabCount; ++i)
    {
        pages[static_cast<size_t>(i)]->setVisible(i == tab);
        // Every button is set from the index, so clicking the current tab, which toggles its
        // button off, turns it on again.
        tabButtons[static_cast<size_t>(i)]->setValue(i == tab ? 1.f : 0.f);
        tabButtons[static_cast<size_t>(i)]->invalid();
    }
    tabView->invalid();
}

bool MRV2SettingsView::applyAll()
{
    bool applied = true;
    // apply stands before the && so that it runs for each page even after a failure. If the second
    // page returns false, the remaining three are still applied and the result is false.
    for (SettingsPage* page : pages)
        applied = page->apply() && applied;
    return applied;
}

void MRV2SettingsView::refreshPages()
{
    for (SettingsPage* page : pages)
        page->refresh();
}

void MRV2SettingsView::valueChanged(CControl* control)
{
    const int32_t tag = control->getTag();
    if (tag == kSetDefaultTag)
    {
        // The kick button reports value 0 when it springs back, so the defaults are set once per
        // click. They go to all pages, including hidden ones.
        if (control->getValue() == 0.f)
            for (SettingsPage* page : pages)
                page->setDefaults();
        return;
    }
    if (tag >= kFirstTabTag && tag < kFirstTabTag + kTabCount)
        selectTab(tag - kFirstTabTag);
}

void MRV2SettingsView::setCoverKind(int32_t kind)
{
    if (kind == coverKind)
        return;
    // Without a cover on show the kind is only stored, and ensureCover uses it later. With one,
    // the page is rebuilt before the cover of the new kind is placed; the same kind again changes
    // nothing.
    if (librariesPage == nullptr || !librariesPage->hasCover())
    {
        coverKind = kind;
        return;
    }
    librariesPage->rebuild();
    coverKind = kind;
    librariesPage->placeCover(coverKind);
}

void MRV2SettingsView::ensureCover()
{
    // May be called repeatedly, since a cover already in place is kept.
    if (librariesPage != nullptr && !librariesPage->hasCover())
        librariesPage->placeCover(coverKind);
}

void MRV2SettingsView::removeCover()
{
    // coverKind is left alone, so the next ensureCover brings back the same kind.
    if (librariesPage != nullptr)
        librariesPage->removeCover();
}

void MRV2SettingsView::showCoverError()
{
    if (librariesPage != nullptr)
        librariesPage->showCoverError();
}
