// The groove browser panel: its views, its vertical layout and the public
// operations the editor and the provider call.
#include "gui/browser/SQLiteMidiBrowserView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/vstgui/view/AnimationTimingFunctions.h"
#include "platform/vstgui/view/Animator.h"
#include "gui/browser/BrowserHolder.h"
#include "gui/browser/BrowserTexts.h"
#include "gui/widgets/CHoverKickButton.h"
#include "gui/widgets/CHoverOnOffButton.h"
#include "gui/widgets/TextButtons.h"
#include "platform/vstgui/view/CAnimKnob.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/ContextMenu.h"
#include "gui/widgets/MenuEntry.h"
#include "platform/vstgui/view/CKickButton.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "gui/widgets/CPosView.h"
#include "platform/vstgui/view/CScrollbar.h"
#include "gui/widgets/browser/ColumnBrowser.h"
#include "gui/widgets/ControlAnimations.h"
#include "gui/browser/GrooveBrowserBridge.h"
#include "gui/widgets/LSScrollbarDrawer.h"
#include "gui/widgets/LabelStyle.h"
#include "gui/widgets/LabelText.h"
#include "foundation/Log.h"
#include "gui/browser/MidiDragRect.h"
#include "gui/song/MidiDrumRect.h"
#include "gui/widgets/CPictView.h"
#include "gui/widgets/DragSymbol.h"
#include "gui/widgets/MultiStateButtons.h"
#include "online/OnlineMidiManager.h"
#include "gui/browser/PreviewSettings.h"
#include "provider/SQLMidiDataProvider.h"
#include "gui/browser/SQLiteDataBrowserHelper.h"
#include "gui/widgets/TextViews.h"
#include "gui/browser/VerticalDivider.h"
#include "gui/browser/WebshopPopup.h"

using namespace VSTGUI;

namespace {

// The column browsers' styles: a header row, reorderable columns (and for
// the result list row lines and an automatic horizontal bar).
constexpr int32_t kFilterBrowserStyle = 0x288;
// This value holds the bits of the filter style plus 0x104, so a change meant for both lists has
// to be made in both constants.
constexpr int32_t kResultBrowserStyle = 0x38c;
constexpr int32_t kBrowserScrollbarWidth = 8;
// Room for two lines of kStatusLineHeight (2 x 12 = 24). The import status uses this height, while
// the online status is a single line.
constexpr int kStatusTextHeight = 24;
constexpr int kStatusLineHeight = 12;   // px, one line of a status text

// A button's rectangle at (x, y): the image's width, one of its frames high.
CRect panelButtonRect(CBitmap* image, int x, int y, int frames)
{
    // The frames of a button image are stacked vertically, so only the height is divided: an image
    // 60 px high with 3 frames gives a rectangle 20 px high. A null image, or a frame count of
    // zero or less, yields a zero height instead of a crash or a division by zero.
    const int width = image != nullptr ? image->getWidth() : 0;
    const int height = image != nullptr && frames > 0 ? image->getHeight() / frames : 0;
    return CRect(x, y, x + width, y + height);
}

// The web-shop popup's pack lookup in the provider's online catalogue.
class CataloguePackLookup : public OnlinePackLookup
{
public:
    explicit CataloguePackLookup(SQLMidiDataProvider* provider) : provider(provider) {}
    bool findPack(const std::string& packId, std::string& name, std::string& secondText,
                  std::string& webAddress) override
    {
        // The catalogue is fetched from the provider on every lookup and not kept, so the answer
        // follows whatever the provider holds at that moment. Without a provider or a catalogue
        // the result is false and the three output strings stay untouched.
        OnlineMidiManager* catalogue = provider != nullptr ? provider->getOnlineCatalogue() : nullptr;
        return catalogue != nullptr && catalogue->findPack(packId, &name, &secondText, &webAddress);
    }

private:
    // Borrowed from the panel's constructor argument and not deleted here; null is allowed and
    // makes every lookup fail.
    SQLMidiDataProvider* provider;
};

}  // namespace

// The pack lookup lives as long as the panel; the popup borrows it.
struct SQLiteMidiBrowserView::PackLookupHolder
{
    explicit PackLookupHolder(SQLMidiDataProvider* provider) : lookup(provider) {}
    CataloguePackLookup lookup;
};

// The source, the provider and the bridge are borrowed and must not be null, since they are used
// without a test. The build steps depend on their order: later ones read positions and drawers
// that earlier ones created, so a view has to exist before another is placed relative to it.
SQLiteMidiBrowserView::SQLiteMidiBrowserView(SQLiteDataBrowserHelper* source, SQLMidiDataProvider* grooveProvider,
                                             GrooveBrowserBridge* editorBridge, const CRect& size, CFrame* frame,
                                             CBitmap* background)
    : CViewContainer(size, frame, background),
      bridge(editorBridge),
      provider(grooveProvider),
      dataSource(source),
      ownerFrame(frame),
      packLookup(std::make_unique<PackLookupHolder>(grooveProvider))
{
    if (background == nullptr)
        setTransparency(true);
    // Both back references are set before any view is built, and the destructor sets them to null
    // again.
    dataSource->setBrowser(this);
    provider->setBrowser(this);

    // One picture serves every note number of the pattern block.
    CBitmap* blob = image("midi_blob.png");
    // One reference is taken for the whole vector, although 128 entries point at the picture. The
    // destructor therefore gives back exactly one, through the first entry.
    blob->remember();
    blobBitmaps.assign(128, blob);

    // The top bar comes first because buildStatusViews places its views by the online button, the
    // badge and the cancel button. The filter area must precede the result area, which reuses its
    // scrollbar drawers.
    buildTopBar(frame);
    buildFilterArea(frame);
    buildResultArea(frame);
    buildMenus();
    buildStatusViews();

    updateInfoView();
    // The builders place everything as if the filter area had its minimum height. This call moves
    // the views to the stored height, so it needs the filter, divider, info and result views to
    // exist.
    applyBrowserHeight(provider->getBrowserHeight());
    // Menus, badge and selection are filled in at once only when the database is available;
    // otherwise the panel starts with the views as built.
    if (provider->isDatabaseAvailable())
    {
        updateFilterColumnsMenu();
        updateResultColumnsMenu();
        updateActiveFilterBadge();
        updateKnockseekDropZone(true);
        // A selection kept by the provider is shown again in the new list without scrolling to it.
        // A negative row means that nothing is selected.
        if (provider->getSelectedRow() >= 0)
            resultBrowser->setSelectedRow(provider->getSelectedRow(), false);
    }
}

SQLiteMidiBrowserView::~SQLiteMidiBrowserView()
{
    // The data source and the provider are detached before any view is deleted, so that neither
    // can reach the panel through its back reference while it is being taken apart.
    dataSource->setBrowser(nullptr);
    provider->stopBrowserActivity();
    provider->setBrowser(nullptr);
    // The drag symbols and the web-shop popup are children of the frame, so removeAll on the panel
    // would not reach them. ownerFrame stands in when the panel is already detached and getFrame
    // returns null; the isChild test skips a view that the frame no longer holds.
    if (CFrame* frame = getFrame() != nullptr ? getFrame() : ownerFrame)
    {
        for (CView* floating : {dragSymbolMissing, dragSymbolOnline, static_cast<CView*>(webshopPopup)})
            if (floating != nullptr && frame->isChild(floating))
                frame->removeView(floating, true);
    }
    // The views go before the images and drawers they use.
    patternBlock = nullptr;
    removeAll(true);
    patternCopy.reset();
    // Matches the single remember in the constructor. Calling forget for each of the 128 entries
    // would release the picture far too often.
    if (!blobBitmaps.empty() && blobBitmaps.front() != nullptr)
        blobBitmaps.front()->forget();
    blobBitmaps.clear();
    delete verticalScrollbarDrawer;
    delete horizontalScrollbarDrawer;
}

CBitmap* SQLiteMidiBrowserView::image(const char* name)
{
    return images.get(name);
}

// --- building --------------------------------------------------------------------------------------

void SQLiteMidiBrowserView::buildTopBar(CFrame*)
{
    // The controls on the left are chained to fixed positions or to the right edge of a neighbour,
    // those on the right are measured back from the panel width. With a width of 800 the badge
    // starts at 642, the clear button at 661 and the options button at 753.
    const int width = getViewSize().getWidth();

    CBitmap* back = image("history_back_butt.png");
    historyBack = new CHoverKickButton(panelButtonRect(back, 4, 4, 3), this, kHistoryBackTag, back);
    historyBack->setTooltipText("Go back to previous browser state");
    // Both history buttons start hidden; updateHistoryButtons shows each one when its history has
    // entries.
    historyBack->setVisible(false);
    addView(historyBack);
    CBitmap* forward = image("history_forward_butt.png");
    historyForward = new CHoverKickButton(
        panelButtonRect(forward, static_cast<int>(historyBack->getViewSize().right) + 1, 4, 3), this,
        kHistoryForwardTag, forward);
    historyForward->setTooltipText("Go forward to next browser state");
    historyForward->setVisible(false);
    addView(historyForward);

    CBitmap* original = image("preview_original_tempo.png");
    originalTempoButton = new COnOffButton(panelButtonRect(original, 66, 4, 2), this, kOriginalTempoTag, original);
    originalTempoButton->setTooltipText("Play the MIDI file in its original tempo");
    originalTempoButton->setValue(bridge->isOriginalTempoPreview() ? 1.f : 0.f);
    addView(originalTempoButton);

    tempoPictureName = PreviewSettings::tempoPictureOf(bridge->getTempoFactor());
    CBitmap* tempo = image(tempoPictureName.c_str());
    // The view takes its size from the picture of the current tempo factor. updateTempoFactorImage
    // later swaps only the background and keeps this rectangle, and the dropdown button is placed
    // against its right edge, so the tempo pictures need matching sizes.
    tempoPicture = new CPictView(panelButtonRect(tempo, 246, 4, 1));
    tempoPicture->setBackground(tempo);
    tempoPicture->setMouseEnabled(false);
    addView(tempoPicture);
    CBitmap* dropdown = image("tempo_dropdown.png");
    tempoFactorButton = new COnOffButton(
        panelButtonRect(dropdown, static_cast<int>(tempoPicture->getViewSize().right), 4, 2), this, kTempoFactorTag,
        dropdown);
    tempoFactorButton->setTooltipText("Select a tempo stretch factor");
    addView(tempoFactorButton);

    CBitmap* track = image("velocity_bg.png");
    const CRect trackRect =
        panelButtonRect(track, static_cast<int>(tempoFactorButton->getViewSize().right) + 46, 7, 1);
    // The handle rides on the track's slot under its caption, as on the
    // browser page.
    velocitySlider = new VelocitySlider(trackRect, this, kVelocityTag, CPoint(4, 10), 91,
                                        image("velocity_handle.png"), track, image("vel_value_left.png"),
                                        image("vel_value_right.png"));
    velocitySlider->setTooltipText("Adjust the velocity of the selected MIDI file");
    // Maps a velocity offset of -127 to 127 onto the slider's 0 to 1: -127 gives 0, 0 gives 127 /
    // 254 = 0.5 and 127 gives 1. updatePreviewControls repeats this formula, so the two must
    // change together.
    velocitySlider->setValue(static_cast<float>(bridge->getPreviewVelocity() + 127) / 254.f);
    addView(velocitySlider);

    CBitmap* online = image(provider->isOnlineSearchActive() ? "btn_show_online_midi_enabled.png"
                                                             : "btn_show_online_midi_disabled.png");
    onlineButton = new COnOffButton(
        panelButtonRect(online, static_cast<int>(originalTempoButton->getViewSize().right) + 268, 4, 2), this,
        kOnlineTag, online);
    onlineButton->setTooltipText("Include Brantwick web shop MIDI in search results");
    // The button also starts as on while the catalogue is busy, whereas the picture chosen above
    // depends on the active search alone. After construction updateOnlineButton sets the value and
    // the picture from one flag.
    onlineButton->setValue(provider->isOnlineSearchActive() || provider->isOnlineCatalogueBusy() ? 1.f : 0.f);
    addView(onlineButton);

    CBitmap* badge = image("bg_total_filter.png");
    badgePicture = new CPictView(panelButtonRect(badge, width - 158, 0, 1));
    badgePicture->setBackground(badge);
    badgePicture->setMouseEnabled(false);
    addView(badgePicture);
    CBitmap* clearAll = image("btn_all_filters.png");
    // Created without text and hidden; updateActiveFilterBadge supplies the number and shows it
    // once at least one filter is active.
    clearAllButton = new CHoverKickButtonWithText(panelButtonRect(clearAll, width - 139, 8, 3), this, kClearAllTag,
                                                  clearAll, "");
    clearAllButton->setTooltipText("Clear all search filters");
    clearAllButton->setVisible(false);
    addView(clearAllButton);

    CBitmap* options = image("user_files_settings_btn.png");
    searchOptionsButton =
        new CHoverOnOffButton(panelButtonRect(options, width - 47, 5, 4), this, kSearchOptionsTag, options);
    searchOptionsButton->setTooltipText("Search options");
    addView(searchOptionsButton);

    CBitmap* cancel = image("cancel_update_midi.png");
    // This rectangle only measures the button, so that its right edge can meet the badge's left
    // edge at width - 158, whatever the image width.
    const CRect cancelRect = panelButtonRect(cancel, 0, 0, 2);
    cancelImportButton = new CKickButton(
        panelButtonRect(cancel, width - 158 - cancelRect.getWidth(), 6, 2), this, kCancelImportTag, cancel);
    cancelImportButton->setVisible(false);
    addView(cancelImportButton);
}

void SQLiteMidiBrowserView::buildFilterArea(CFrame* frame)
{
    // The bar is as wide as its image and the filter browser takes the rest of the panel width.
    // The heights used here are provisional, since applyBrowserHeight sets the final ones.
    const int width = getViewSize().getWidth();
    CBitmap* barImage = image("filterBar_bg.png");
    const int barWidth = barImage->getWidth();
    filterBar = new CViewContainer(CRect(1, kTopBarHeight, 1 + barWidth, SQLiteMidiBrowser::kMinBrowserHeight),
                                   frame, barImage);
    addView(filterBar);

    LabelStyle captionStyle;
    captionStyle.alignment = kLeftText;
    captionStyle.mouseEnabled = 0;
    addLabel(filterBar, CRect(8, 3, 98, 18), "Find Similar", captionStyle);

    CBitmap* knock = image("knockseek.png");
    knockseekButton = new CKickButton(panelButtonRect(knock, 10, 32, 2), this, kKnockseekTag, knock);
    knockseekButton->setTooltipText("Play to find matching grooves");
    filterBar->addView(knockseekButton);

    // All drop zone views share this top edge, 8 px below the knockseek button, and so lie over
    // one another. With a button 30 px high its bottom is at 62 and dropTop is 70. Visibility
    // decides which of them is seen.
    const int dropTop = static_cast<int>(knockseekButton->getViewSize().bottom) + 8;
    CBitmap* dragging = image("dropzone_dragging.png");
    dropDragging = new CPictView(panelButtonRect(dragging, kDropAreaLeft, dropTop, 1));
    dropDragging->setBackground(dragging);
    dropDragging->setMouseEnabled(false);
    dropDragging->setVisible(false);
    filterBar->addView(dropDragging);
    CBitmap* hover = image("dropzone_hover.png");
    dropHover = new CPictView(panelButtonRect(hover, kDropAreaLeft, dropTop, 1));
    dropHover->setBackground(hover);
    dropHover->setMouseEnabled(false);
    dropHover->setVisible(false);
    filterBar->addView(dropHover);

    CBitmap* play = image("play_button_dropzone.png");
    dropZonePlay = new COnOffButton(panelButtonRect(play, kDropAreaLeft, dropTop, 2), this, kDropZonePlayTag, play);
    dropZonePlay->setVisible(false);
    filterBar->addView(dropZonePlay);

    CBitmap* block = image("dropzone_block.png");
    // The block image only supplies the size here and is not set as a background. The area stays
    // transparent so that whatever lies behind it shows through.
    blockArea = new CViewContainer(panelButtonRect(block, kPatternLeft, dropTop, 1), frame);
    blockArea->setTransparency(true);
    filterBar->addView(blockArea);
    CBitmap* head = image("dropzone_playhead.png");
    playhead = new CPosView(CRect(0, 0, block->getWidth(), block->getHeight()), head);
    playhead->setVisible(false);
    playhead->setMouseEnabled(false);
    blockArea->addView(playhead);

    // Covers exactly the block area and is added after it, so it lies on top and gets the mouse
    // first. It has to stay hidden while the views beneath are meant to receive clicks.
    dragRect = new MidiDragRect(blockArea->getViewSize(), bridge->getDragRectListener(), kDragRectTag);
    dragRect->setBackground(image("dropzone_active.png"));
    dragRect->setVisible(false);
    filterBar->addView(dragRect);

    CBitmap* clear = image("dropzone_clear_btn.png");
    dropZoneClear = new CKickButton(panelButtonRect(clear, 172, 3, 2), this, kDropZoneClearTag, clear);
    dropZoneClear->setVisible(false);
    filterBar->addView(dropZoneClear);

    CBitmap* empty = image("label_empty_block.png");
    emptyPatternLabel = new CPictView(panelButtonRect(empty, 94, 50, 1));
    emptyPatternLabel->setBackground(empty);
    emptyPatternLabel->setMouseEnabled(false);
    emptyPatternLabel->setVisible(false);
    filterBar->addView(emptyPatternLabel);

    // This drawer serves both the filter columns and the result list, and the horizontal one is
    // shared in the same way. The panel owns the two and deletes them only after all its views are
    // gone, because the scrollbars still point to them until then.
    verticalScrollbarDrawer = new LSScrollbarDrawer(image("VertScrollbarBg.png"), image("VertScrollbar.png"), 4, 4, 0);
    // A filter column or the result list with every row in sight shows no bar.
    verticalScrollbarDrawer->setHiddenWhenAllShown(true);
    horizontalScrollbarDrawer =
        new LSScrollbarDrawer(image("HorizScrollbarBg.png"), image("HorizScrollbar.png"), 4, 4, 0);
    const CRect filterRect(1 + barWidth, kTopBarHeight, width, SQLiteMidiBrowser::kMinBrowserHeight);
    // The browser starts at (0, 0) because its coordinates are relative to the holder, which
    // carries the position within the panel.
    filterBrowser = new ColumnBrowser(CRect(0, 0, filterRect.getWidth(), filterRect.getHeight()), frame, dataSource,
                                      kFilterBrowserStyle, kBrowserScrollbarWidth);
    filterBrowser->setColumnScrollbarLook(verticalScrollbarDrawer, CRect(0, 0, 0, 0), 0.f);
    // The browser may have no horizontal bar, so the pointer is tested before the drawer is set.
    if (CScrollbar* bar = filterBrowser->getHorizontalScrollbar())
        bar->setDrawer(horizontalScrollbarDrawer);
    filterHolder = new BrowserHolder(filterRect, frame, filterBrowser);
    addView(filterHolder);

    CBitmap* resizer = image("BrowserResizer.png");
    divider = new VerticalDivider(CRect(0, SQLiteMidiBrowser::kMinBrowserHeight, width,
                                        SQLiteMidiBrowser::kMinBrowserHeight + kDividerHeight),
                                  this, kDividerTag, resizer);
    addView(divider);
}

void SQLiteMidiBrowserView::buildResultArea(CFrame* frame)
{
    const int width = getViewSize().getWidth();
    const int infoTop = SQLiteMidiBrowser::kMinBrowserHeight + kDividerHeight;
    // Top and bottom are equal, so the info view starts closed with a height of 0. updateInfoView
    // reads that height to tell closed from open, while the children already have their full size
    // and come into sight as the view grows.
    infoView = new CViewContainer(CRect(0, infoTop, width, infoTop), frame, image("browser_info_bg.png"));
    addView(infoView);
    LabelStyle infoStyle;
    infoStyle.alignment = kLeftText;
    infoStyle.mouseEnabled = 0;
    infoStyle.fontColor = kBlackCColor;
    infoLabel = addTextLabel(infoView, CRect(12, 0, 300, kInfoViewHeight), "", infoStyle);
    CBitmap* reset = image("browser_info_reset_butt.png");
    resetPreviewButton = new CKickButton(panelButtonRect(reset, 312, 2, 2), this, kResetPreviewTag, reset);
    infoView->addView(resetPreviewButton);

    // The info view must exist by now, because the rectangle starts at its bottom edge.
    const CRect resultRect = resultHolderRect();
    resultBrowser = new FadrelDataBrowser(CRect(0, 0, resultRect.getWidth(), resultRect.getHeight()), frame,
                                          dataSource, kResultBrowserStyle, kBrowserScrollbarWidth);
    if (CScrollbar* bar = resultBrowser->getVerticalScrollbar())
        bar->setDrawer(verticalScrollbarDrawer);
    if (CScrollbar* bar = resultBrowser->getHorizontalScrollbar())
        bar->setDrawer(horizontalScrollbarDrawer);
    resultBrowser->setScrollListener(this);
    resultHolder = new BrowserHolder(resultRect, frame, resultBrowser);
    addView(resultHolder);
}

void SQLiteMidiBrowserView::buildMenus()
{
    // The title is a placeholder; popupExcludeMenu replaces it on each opening and finds the entry
    // by the id -1.
    excludeMenu = ContextMenu::addTo(*this, this, kExcludeMenuTag, {{-1, "Exclude"}});

    const bool failed = provider->hasDatabaseFailed();
    std::vector<MenuEntry> resultEntries = {
        {kCopy, "Copy", image("icon_copy.png")},
        {},
        {kSearchWithTags, "Search with Tags", nullptr, !failed},
        {kSearchWithKnockseek, "Search with Knockseek", nullptr, !failed},
        {kShowInBrowser, "Show in Browser", image("icon_find.png")},
        {},
        {kUseWithSongwright, "Use with Songwright", image("icon_use_in_songwright.png"), !failed},
        {kAddToUserMidi, "Add to User MIDI", image("icon_add_to_user_files.png")},
    };
    // These two entries come last, and popupResultContextMenu does not touch their state, so they
    // stay enabled as created here whatever row the menu is opened on.
    if (bridge->isConveniencesEnabled())
        resultEntries.insert(resultEntries.end(),
                             {{kEditTags, "Edit Tags..."}, {kRemoveFromDatabase, "Remove from Database"}});
    resultMenu = ContextMenu::addTo(*this, this, kResultMenuTag, resultEntries);

    // Filled by the result browser with its column menus.
    searchOptionsMenu = ContextMenu::addTo(*this, this, kSearchOptionsMenuTag, {});

    // The paste menu has to be made before the drop zone menu, whose "Paste" entry takes its
    // idMenu() as a submenu. It is filled later, each time openDropZoneMenu runs.
    pasteMenu = ContextMenu::make(this, kPasteMenuTag, {});
    dropZoneMenu =
        ContextMenu::addTo(*this, this, kDropZoneMenuTag,
                           {{kDropZoneCopy, "Copy", image("icon_copy.png")},
                            {kPasteEntry, "Paste", image("icon_paste.png"), true, pasteMenu.idMenu()},
                            {kDropZoneRemove, "Remove", image("icon_remove.png")},
                            {},
                            {kDropZoneSongwright, "Use with Songwright", image("icon_use_in_songwright.png")}});
}

void SQLiteMidiBrowserView::popupSearchOptionsMenu()
{
    // The menu opens at the top left of its button.
    const CRect place = searchOptionsButton->getViewSize();
    // The corner is in the panel's coordinates until localToFrame turns it into frame coordinates,
    // which the menu needs to open at the button wherever the panel sits.
    CPoint at(place.left, place.top);
    searchOptionsButton->localToFrame(at);
    searchOptionsMenu.openAt(at);
}

void SQLiteMidiBrowserView::openDropZoneMenu(const CPoint& where,
                                            const std::vector<std::pair<int32_t, std::string>>& pieces)
{
    // Without a pattern there is nothing to copy, remove or use, so those entries are disabled.
    // "Paste" stays enabled because an empty drop zone can still receive a groove.
    const bool exists = pattern() != nullptr;
    dropZoneMenu.enableEntry(kPasteEntry, true);
    for (int32_t id : {kDropZoneCopy, kDropZoneRemove, kDropZoneSongwright})
        dropZoneMenu.enableEntry(id, exists);
    // "Paste" offers the whole groove and each kit piece of the current kit.
    std::vector<MenuEntry> pasteEntries = {{-1, "Whole Groove"}};
    // Each kit piece entry carries its index as the menu id, which is how a choice is traced back
    // to the piece; -1 is set apart for the whole groove.
    for (const auto& [index, name] : pieces)
        pasteEntries.push_back({index, name});
    // The submenu is filled anew just before opening, so it follows the pieces passed in this time
    // and not those of an earlier kit.
    pasteMenu.setEntries(pasteEntries);
    dropZoneMenu.openAt(where);
}

// Must run after buildTopBar, because the positions come from the online button, the badge and the
// cancel button.
void SQLiteMidiBrowserView::buildStatusViews()
{
    LabelStyle statusStyle;
    statusStyle.sizeIndex = 2;
    statusStyle.alignment = 0;
    statusStyle.fontColor = MakeCColor(195, 195, 195);

    CBitmap* spinner = image("online_animation.png");
    // The spinner frames are taken as square, so the image width is also used as the height of one
    // frame.
    const int frameSize = spinner->getWidth();
    const CRect onlineRect = onlineButton->getViewSize();
    // The knob only shows an animation: it has no listener, its tag is -1 and it ignores the
    // mouse. The import and download spinners are made the same way from the same image.
    onlineSpinner = new CAnimKnob(CRect(onlineRect.right + 4, 6, onlineRect.right + 4 + frameSize, 6 + frameSize),
                                  nullptr, -1, spinner);
    onlineSpinner->setVisible(false);
    onlineSpinner->setMouseEnabled(false);
    addView(onlineSpinner);
    // One line level with the spinner, as wide as the bar leaves before the
    // active-filter badge: a message such as "Connection initialization
    // failed." reads whole, and a longer one ends in "..." rather than
    // running down over the filter bar.
    const int onlineTextLeft = static_cast<int>(onlineSpinner->getViewSize().right) + 4;
    const int onlineTextRight = static_cast<int>(badgePicture->getViewSize().left) - 6;
    // Centres the line on the spinner: with a frame size of 20 the text starts at 6 + (20 - 12) /
    // 2 = 10.
    const int onlineTextTop = 6 + (frameSize - kStatusLineHeight) / 2;
    // On a narrow panel the space before the badge could shrink to nothing or turn negative, so
    // the text keeps a width of at least 120 px even if it then runs under the badge.
    onlineStatusText = new CTextDisplay(
        CRect(onlineTextLeft, onlineTextTop, std::max(onlineTextRight, onlineTextLeft + 120), onlineTextTop + kStatusLineHeight),
        this, statusStyle, kStatusLineHeight, kStatusLineHeight, 0, 0, nullptr);
    onlineStatusText->setVisible(false);
    addView(onlineStatusText);

    CBitmap* importBack = image("updating_midi_small_search_bg.png");
    // The import status is laid out from right to left, ending 2 px before the cancel button. If
    // that button starts at 600 and the image is 200 wide, the background spans 398 to 598, and
    // with 20 px frames the spinner starts at 402 and the text at 426.
    const int importRight = static_cast<int>(cancelImportButton->getViewSize().left) - 2;
    const int importLeft = importRight - std::max(importBack->getWidth(), 1);
    importStatusBackground = new CPictView(CRect(importLeft, 2, importRight, 2 + importBack->getHeight()));
    importStatusBackground->setBackground(importBack);
    importStatusBackground->setMouseEnabled(false);
    importStatusBackground->setVisible(false);
    addView(importStatusBackground);
    importSpinner =
        new CAnimKnob(CRect(importLeft + 4, 6, importLeft + 4 + frameSize, 6 + frameSize), nullptr, -1, spinner);
    importSpinner->setVisible(false);
    importSpinner->setMouseEnabled(false);
    addView(importSpinner);
    const int importTextLeft = importLeft + 8 + frameSize;
    importStatusText = new CTextDisplay(CRect(importTextLeft, 2, importRight, 2 + kStatusTextHeight), this,
                                        statusStyle, 12, 12, 0, 0, nullptr);
    importStatusText->setVisible(false);
    addView(importStatusText);

    downloadSpinner = new CAnimKnob(CRect(0, 0, frameSize, frameSize), nullptr, -1, spinner);
    downloadSpinner->setVisible(false);
    downloadSpinner->setMouseEnabled(false);
    addView(downloadSpinner);

    // These views belong to the frame so that they can be drawn outside the panel's bounds and
    // over its neighbours. Without a frame they are not created, which is why the methods using
    // them test for null.
    CFrame* frame = getFrame() != nullptr ? getFrame() : ownerFrame;
    if (frame != nullptr)
    {
        CBitmap* missing = image("drag_n_drop_missing.png");
        dragSymbolMissing = new DragSymbol(panelButtonRect(missing, 0, 0, 1), frame, missing);
        dragSymbolMissing->setVisible(false);
        frame->addView(dragSymbolMissing);
        CBitmap* online = image("drag_n_drop_online.png");
        dragSymbolOnline = new DragSymbol(panelButtonRect(online, 0, 0, 1), frame, online);
        dragSymbolOnline->setVisible(false);
        frame->addView(dragSymbolOnline);
        CBitmap* popup = image("webshop_popup_bg.png");
        // The popup keeps pointers to the provider's results and to packLookup. Both have to
        // outlive it, and the destructor removes the popup while packLookup still exists.
        webshopPopup = new WebshopPopup(this, &provider->getResults(), panelButtonRect(popup, 0, 0, 1), frame, popup,
                                        &packLookup->lookup, bridge);
        webshopPopup->setVisible(false);
        frame->addView(webshopPopup);
    }
}

// --- layout ------------------------------------------------------------------------------------------

CRect SQLiteMidiBrowserView::resultHolderRect() const
{
    // The rectangle is relative to the panel, so only the panel's width and height matter and not
    // its position. The list fills what is left below the info view; if nothing is left, the
    // maximum keeps the bottom at the top, giving a height of 0 and not a negative one.
    const CRect panel = getViewSize();
    const int top = infoView != nullptr ? static_cast<int>(infoView->getViewSize().bottom)
                                        : SQLiteMidiBrowser::kMinBrowserHeight + kDividerHeight;
    return CRect(1, top, panel.getWidth() - 1, std::max(top, panel.getHeight() - kResultBottomMargin));
}

// The argument is ignored and the height is read from the provider, so a new height must be stored
// there before this call. The views are then stacked downwards, each starting where the one above
// ends: filters, divider, info view, results. Calling it again with nothing changed gives the same
// layout.
void SQLiteMidiBrowserView::applyBrowserHeight(int)
{
    // The provider's stored height, clamped to the panel; the lower bound wins
    // on a panel too small for both.
    const int panelHeight = getViewSize().getHeight();
    int height = std::min(provider->getBrowserHeight(), panelHeight - kRoomBelowFilters);
    height = std::max(SQLiteMidiBrowser::kMinBrowserHeight, std::min(height, SQLiteMidiBrowser::kMaxBrowserHeight));

    CRect rect = filterHolder->getViewSize();
    rect.bottom = height;
    filterHolder->setHolderRect(rect);
    rect = filterBar->getViewSize();
    rect.bottom = height;
    filterBar->setViewSize(rect);
    // The mouse area is separate from the view size and has to follow it, or clicks would still be
    // matched against the old place. The same holds for the divider and the info view below.
    filterBar->setMouseableArea(rect);

    rect = divider->getViewSize();
    const int dividerHeight = rect.getHeight();
    rect.top = height;
    rect.bottom = height + dividerHeight;
    divider->setViewSize(rect);
    divider->setMouseableArea(rect);

    rect = infoView->getViewSize();
    // The current height is kept as it is: 0 when closed, the full height when open, or a value in
    // between during an animation. This lets the results follow the info view step by step.
    const int infoHeight = rect.getHeight();
    rect.top = height + dividerHeight;
    rect.bottom = rect.top + infoHeight;
    infoView->setViewSize(rect);
    infoView->setMouseableArea(rect);

    // Has to come after the info view has moved, since resultHolderRect reads its bottom edge.
    resultHolder->setHolderRect(resultHolderRect());
    resultBrowser->layout(true);
    filterBrowser->layout();
    invalid();
}

void SQLiteMidiBrowserView::setViewSize(const CRect& rect, bool invalidate)
{
    CViewContainer::setViewSize(rect, invalidate);
    // The size can be set before the filter area is built; then there is nothing to arrange yet.
    if (filterHolder != nullptr)
        applyBrowserHeight(provider->getBrowserHeight());
}

void SQLiteMidiBrowserView::updateInfoView()
{
    const bool modified = bridge->isPreviewModified();
    const int height = infoView->getViewSize().getHeight();
    // During an animation the height is neither 0 nor final, so it cannot tell whether the view is
    // opening or closing. The flag prevents a second animation from being started on the same
    // view.
    if (infoViewAnimating)
        return;
    // Only a mismatch between the preview state and the height starts an animation: closed but
    // modified opens the view, open but unmodified closes it. In the other two cases the view
    // already fits.
    if (height == 0 && modified)
        animateInfoView(kInfoViewHeight, "ShowBrowserInfoView");
    else if (height > 0 && !modified)
        animateInfoView(0, "HideBrowserInfoView");
}

void SQLiteMidiBrowserView::animateInfoView(int height, const char* name)
{
    // Without a frame there is no animator. Leaving before the flag is set keeps a later
    // updateInfoView call able to start the animation.
    CFrame* frame = getFrame();
    if (frame == nullptr)
        return;
    CRect target = infoView->getViewSize();
    // Only the bottom edge moves, so the view unrolls downwards from the divider.
    target.bottom = target.top + height;
    infoViewAnimating = true;
    // The animator takes ownership of the animation and the timing object, so neither is deleted
    // here. The panel passes itself as listener and in that way gets the tick and finish calls
    // below.
    frame->getAnimator()->addAnimation(infoView, name, new ViewSizeAnimationWithListener(target, true, this),
                                       new Animation::LinearTimingFunction(kInfoAnimationMs));
}

void SQLiteMidiBrowserView::animationTicked(CView* view, const char*, float)
{
    // Each step changes only the animated view itself, so the whole stack is laid out again to
    // keep the result list attached to the info view's moving bottom edge.
    if (view == resultHolder || view == infoView)
        applyBrowserHeight(provider->getBrowserHeight());
}

void SQLiteMidiBrowserView::animationFinished(CView* view, const char*, bool)
{
    // Cleared first so that updateInfoView can start the next animation; without this the info
    // view would stay locked in its present state. The last layout then uses the final height.
    if (view == infoView)
        infoViewAnimating = false;
    if (view == resultHolder || view == infoView)
        applyBrowserHeight(provider->getBrowserHeight());
}

void SQLiteMidiBrowserView::animateResultsHeight(int delta)
{
    CFrame* frame = getFrame();
    // Without a frame nothing can be animated, so the change is applied in one step.
    if (frame == nullptr)
    {
        setResultsHeight(delta);
        return;
    }
    CRect target = resultHolder->getViewSize();
    target.bottom += delta;
    frame->getAnimator()->addAnimation(resultHolder, "Collapse Results Holder",
                                       new ViewSizeAnimationWithListener(target, true, this),
                                       new Animation::PowerTimingFunction(kResultsAnimationMs, 3.f));
}

// Moves only the bottom edge: with the bottom at 500, a delta of -40 gives 460. The change lasts
// until the next applyBrowserHeight, which works the rectangle out again from the panel size.
void SQLiteMidiBrowserView::setResultsHeight(int delta)
{
    CRect rect = resultHolder->getViewSize();
    rect.bottom += delta;
    resultHolder->setHolderRect(rect);
    resultBrowser->layout(true);
    invalid();
}

// --- the provider's and the data source's calls ---------------------------------------------------------

void SQLiteMidiBrowserView::updateFilterColumnsMenu()
{
    // The data source has to rebuild its menu before it is read, or the panel would keep the state
    // from before the change. updateResultColumnsMenu follows the same order.
    dataSource->updateFilterColumnsMenu();
    visibleFilterColumnsMenu = dataSource->getFilterColumnsMenu();
}

void SQLiteMidiBrowserView::updateResultColumnsMenu()
{
    dataSource->updateResultColumnsMenu();
    visibleResultColumnsMenu = dataSource->getResultColumnsMenu();
}

void SQLiteMidiBrowserView::updateActiveFilterBadge()
{
    updateActiveFilterBadge(provider->activeFilterCount());
}

void SQLiteMidiBrowserView::updateActiveFilterBadge(int count)
{
    if (count <= 0)
    {
        // The redraw is requested while the button is still visible and only then is it hidden.
        // When it is shown the order is reversed, so that in both cases the request is made on a
        // visible view.
        clearAllButton->invalid();
        clearAllButton->setVisible(false);
        return;
    }
    clearAllButton->setText(std::to_string(count).c_str());
    clearAllButton->setVisible(true);
    clearAllButton->invalid();
}

void SQLiteMidiBrowserView::updateHistoryButtons()
{
    updateHistoryButtons(!provider->getBackHistory().empty(), !provider->getForwardHistory().empty());
}

void SQLiteMidiBrowserView::updateHistoryButtons(bool backEnabled, bool forwardEnabled)
{
    historyBack->setVisible(backEnabled);
    historyForward->setVisible(forwardEnabled);
    invalid();
}

void SQLiteMidiBrowserView::updateOnlineToggle()
{
    updateOnlineButton(provider->isOnlineSearchActive());
}

void SQLiteMidiBrowserView::updateOnlineButton(bool onlineActive)
{
    // The value and the picture are set together from the same flag, because the picture does not
    // follow from the value: each state has an image of its own.
    onlineButton->setValue(onlineActive ? 1.f : 0.f);
    onlineButton->setBackground(
        image(onlineActive ? "btn_show_online_midi_enabled.png" : "btn_show_online_midi_disabled.png"));
    onlineButton->invalid();
}

CViewContainer* SQLiteMidiBrowserView::getFilterHolder()
{
    return filterHolder;
}

CViewContainer* SQLiteMidiBrowserView::getResultHolder()
{
    return resultHolder;
}

int SQLiteMidiBrowserView::getFilterHolderWidth()
{
    return filterHolder->getViewSize().getWidth();
}

int SQLiteMidiBrowserView::getResultHolderWidth()
{
    return resultHolder->getViewSize().getWidth();
}

void SQLiteMidiBrowserView::popupExcludeMenu(const char* entryTitle, const CPoint& where)
{
    // The id -1 is the one given to the only entry in buildMenus.
    excludeMenu.setEntryTitle(-1, entryTitle);
    excludeMenu.openAt(where);
}

void SQLiteMidiBrowserView::popupResultContextMenu(bool grooveAvailable, bool addToUserMidiEnabled, bool,
                                                   const CPoint& where)
{
    // Entries as the data source decided; the failed database's entries stay off.
    const bool failed = provider->hasDatabaseFailed();
    // The states are set anew on each opening, as the menu is reused for every row. "Copy" and
    // "Show in Browser" need only an available groove, the searches and "Use with Songwright" also
    // need a working database, and "Add to User MIDI" needs the caller's permission as well. The
    // unnamed third flag has no effect.
    for (int32_t id : {kCopy, kShowInBrowser})
        resultMenu.enableEntry(id, grooveAvailable);
    for (int32_t id : {kSearchWithTags, kSearchWithKnockseek, kUseWithSongwright})
        resultMenu.enableEntry(id, grooveAvailable && !failed);
    resultMenu.enableEntry(kAddToUserMidi, grooveAvailable && addToUserMidiEnabled);
    resultMenu.openAt(where);
}

void SQLiteMidiBrowserView::hideWebshopPopup()
{
    if (webshopPopup == nullptr)
        return;
    webshopPopup->invalid();
    webshopPopup->setVisible(false);
    webshopPopup->setShown(false);
    // Redraws the selected row once the popup is gone. With no selection the row is negative and
    // redrawResultCell returns without doing anything.
    redrawResultCell(provider->getSelectedRow(), 0);
}

void SQLiteMidiBrowserView::moveDragSymbol(bool online, const CPoint& where)
{
    CView* symbol = online ? dragSymbolOnline : dragSymbolMissing;
    if (symbol == nullptr)
        return;
    // Only the position changes and the size stays that of the picture. The symbol is a child of
    // the frame, so the point is in frame coordinates. It is invalidated before and after the
    // move, since otherwise its old image would remain on screen.
    CRect rect = symbol->getViewSize();
    rect.moveTo(where.x, where.y);
    symbol->invalid();
    symbol->setViewSize(rect);
    symbol->setVisible(true);
    symbol->invalid();
}

void SQLiteMidiBrowserView::pageShown(bool shown)
{
    // On showing, the layout is brought up to date with the provider's stored height. On hiding,
    // the drag symbols and the popup must be hidden one by one: they are children of the frame and
    // would stay on screen when the panel disappears.
    if (shown) {
        applyBrowserHeight(provider->getBrowserHeight());
        return;
    }
    hideDragSymbols();
    hideWebshopPopup();
    hideDropZoneDragHighlight();
}

void SQLiteMidiBrowserView::hideDragSymbols()
{
    for (CView* symbol : {dragSymbolOnline, dragSymbolMissing})
    {
        if (symbol != nullptr && symbol->isVisible())
        {
            symbol->invalid();
            symbol->setVisible(false);
        }
    }
}

// The column serves only as a validity test: a negative one, like a negative row, means that there
// is no cell to redraw.
void SQLiteMidiBrowserView::redrawResultCell(int row, int column)
{
    // The list redraws whole rows.
    if (row < 0 || column < 0)
        return;
    resultBrowser->invalidRow(row);
}

void SQLiteMidiBrowserView::selectResultRow(int row, bool scroll)
{
    resultBrowser->setSelectedRow(row, scroll);
}

void SQLiteMidiBrowserView::scrollToRow(int row, bool select)
{
    // The list is told not to scroll by itself, because scrollToResultRow sets the position next
    // and two scroll rules could disagree.
    if (select)
        resultBrowser->setSelectedRow(row, false);
    scrollToResultRow(row);
}

void SQLiteMidiBrowserView::scrollToTop()
{
    // The horizontal offset is kept, so only the vertical position returns to the start.
    if (CScrollContainer* content = resultBrowser->getScrollContainer())
        content->setScrollOffset(CPoint(content->getScrollOffset().x, 0));
    resultBrowser->layout(true);
    resultBrowser->invalid();
}

// Scrolls just far enough to bring the row into sight and leaves the position alone if it is
// already visible. With a row height of 19, a header of 20 and 230 px visible, row 30 spans 600 to
// 620 and the usable height is 230 - 20 - 10 = 200, so from offset 0 the list moves to 420. Row
// 25, at 500 to 520, then needs no scrolling, while row 5 moves it up to 100.
void SQLiteMidiBrowserView::scrollToResultRow(int row)
{
    if (row < 0)
        return;
    CScrollContainer* content = resultBrowser->getScrollContainer();
    if (content == nullptr)
        return;
    const int rowHeight = dataSource->getRowHeight(resultBrowser);
    const int header = dataSource->getHeaderHeight(resultBrowser);
    // Each row takes one pixel more than its height, for the line between rows. The same extra
    // pixel is part of the bottom edge.
    const int top = row * (rowHeight + 1);
    const int bottom = top + rowHeight + 1;
    const int visible = content->getViewSize().getHeight();
    const int contentHeight = resultBrowser->getContainerSize().getHeight();
    const CPoint current = content->getScrollOffset();
    int offset = current.y;
    // A row cut off by at most 2 px at the top still counts as visible, which avoids tiny
    // corrections.
    if (top < offset - 2)
        offset = top;
    else if (bottom > offset + visible - header - 10)
        offset = bottom - (visible - header - 10);
    // The inner maximum keeps the upper limit from falling below 0 when the content is shorter
    // than the view; std::clamp requires the limits to be in order. Such a list stays at offset 0.
    offset = std::clamp(offset, 0, std::max(0, contentHeight - visible));
    content->setScrollOffset(CPoint(current.x, offset));
    if (CScrollbar* bar = resultBrowser->getVerticalScrollbar())
    {
        const int range = contentHeight - visible;
        // The bar is set by hand to match the offset, as a share of the scrollable range: offset
        // 420 with a content height of 2000 and 230 visible gives 420 / 1770, about 0.24. If
        // everything fits, the range is not positive and 0 avoids the division.
        bar->setValue(range > 0 ? static_cast<float>(offset) / static_cast<float>(range) : 0.f);
        bar->invalid();
    }
    resultBrowser->invalid();
}

// --- preview controls ---------------------------------------------------------------------------------

void SQLiteMidiBrowserView::updateTempoFactorImage()
{
    tempoPictureName = PreviewSettings::tempoPictureOf(bridge->getTempoFactor());
    tempoPicture->setBackground(image(tempoPictureName.c_str()));
    tempoPicture->invalid();
}

void SQLiteMidiBrowserView::updateInfoText()
{
    infoLabel->setText(bridge->getPreviewInfoText().c_str());
}

// Reads every value from the bridge and writes none back, so it can be called after any change of
// the preview settings to bring the controls into line.
void SQLiteMidiBrowserView::updatePreviewControls()
{
    originalTempoButton->setValue(bridge->isOriginalTempoPreview() ? 1.f : 0.f);
    originalTempoButton->invalid();
    velocitySlider->setValue(static_cast<float>(bridge->getPreviewVelocity() + 127) / 254.f);
    velocitySlider->invalid();
    updateTempoFactorImage();
    updateInfoText();
}

// Gives callers a control by its tag without exposing the members. The menus return the view
// behind them, an unknown tag returns null, and a new control has to be added here before it can
// be found this way.
CView* SQLiteMidiBrowserView::getControl(int32_t tag) const
{
    switch (tag)
    {
    case kClearAllTag: return clearAllButton;
    case kExcludeMenuTag: return excludeMenu.view();
    case kResultMenuTag: return resultMenu.view();
    case kSearchOptionsTag: return searchOptionsButton;
    case kSearchOptionsMenuTag: return searchOptionsMenu.view();
    case kHistoryBackTag: return historyBack;
    case kHistoryForwardTag: return historyForward;
    case kKnockseekTag: return knockseekButton;
    case kPasteMenuTag: return pasteMenu.view();
    case kDropZoneMenuTag: return dropZoneMenu.view();
    case kDropZonePlayTag: return dropZonePlay;
    case kDropZoneClearTag: return dropZoneClear;
    case kDragRectTag: return dragRect;
    case kDividerTag: return divider;
    case kOnlineTag: return onlineButton;
    case kCancelImportTag: return cancelImportButton;
    case kOriginalTempoTag: return originalTempoButton;
    case kTempoFactorTag: return tempoFactorButton;
    case kVelocityTag: return velocitySlider;
    case kResetPreviewTag: return resetPreviewButton;
    default: return nullptr;
    }
}

CView* SQLiteMidiBrowserView::getDivider() const
{
    return divider;
}

CView* SQLiteMidiBrowserView::getPlayhead() const
{
    return playhead;
}
