// The groove browser panel of the editor's browser page: the filter columns
// and the result list of the groove database, the preview controls, the
// history buttons, the online switch, the Knockseek drop zone with its
// rhythm pattern, and the import and online status. It draws and reacts and
// owns no database state: what it shows comes from the provider, what it does
// to playback, the song and the host goes through the editor's bridge. The
// editor's idle tick calls updateStatus, which is how the provider's worker
// threads reach the screen.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/widgets/BitmapCache.h"
#include "gui/widgets/ContextMenu.h"
#include "gui/browser/BrowserPanelServices.h"
#include "platform/vstgui/view/CControlListener.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "gui/browser/DatabaseProgressTexts.h"
#include "gui/widgets/browser/FadrelDataBrowser.h"
#include "gui/widgets/IAnimationTargetListener.h"
#include "midi/DrumBlockPtr.h"
#include "provider/SQLiteMidiBrowser.h"
#include "foundation/StringList.h"

class BrowserHolder;
class CHoverKickButtonWithText;
class CHoverOnOffButton;
class CIdMenu;
class ColumnBrowser;
class CPosView;
class CTextDisplay;
class GrooveBrowserBridge;
class LabelText;
class LSScrollbarDrawer;
class MidiDragRect;
class MidiContainer;
class MidiDrumRect;
class MidiLoop;
class SQLiteDataBrowserHelper;
class SQLMidiDataProvider;
class VerticalDivider;
class WebshopPopup;

namespace VSTGUI {
class CAnimKnob;
class CBitmap;
class CKickButton;
class COnOffButton;
class CSlider;
}

class SQLiteMidiBrowserView : public VSTGUI::CViewContainer,
                              public VSTGUI::CControlListener,
                              public FadrelBrowserScrollListener,
                              public VSTGUI::Animation::IAnimationTargetListener,
                              public SQLiteMidiBrowser,
                              public SQLiteMidiBrowserPanel
{
public:
    // Control tags (what valueChanged switches on).
    enum Tag : int32_t
    {
        kClearAllTag = 0,
        kExcludeMenuTag = 1,
        kResultMenuTag = 2,
        kSearchOptionsTag = 3,
        kFilterColumnsMenuTag = 4,
        kResultColumnsMenuTag = 5,
        kSearchOptionsMenuTag = 6,
        kHistoryBackTag = 7,
        kHistoryForwardTag = 8,
        kKnockseekTag = 9,
        kPasteMenuTag = 10,
        kDropZoneMenuTag = 11,
        kDropZonePlayTag = 12,
        kDropZoneClearTag = 13,
        kDragRectTag = 14,
        kDividerTag = 15,
        kOnlineTag = 16,
        kReopenTag = 17,
        kCancelImportTag = 18,
        kOriginalTempoTag = 19,
        kTempoFactorTag = 20,
        kVelocityTag = 21,
        kResetPreviewTag = 22,
    };
    // Result context menu entry ids.
    enum ResultEntry : int32_t
    {
        kSearchWithTags = 0,
        kSearchWithKnockseek = 1,
        kShowInBrowser = 2,
        kUseWithSongwright = 3,
        kCopy = 4,
        kAddToUserMidi = 5,
        kEditTags = 6,
        kRemoveFromDatabase = 7,
    };
    // Drop-zone menu entry ids.
    enum DropZoneEntry : int32_t
    {
        kDropZoneCopy = 0,
        kDropZoneSongwright = 1,
        kDropZoneRemove = 2,
        kPasteEntry = -99,
    };

    static constexpr int kTopBarHeight = 28;
    static constexpr int kDividerHeight = 6;
    static constexpr int kInfoViewHeight = 21;
    static constexpr int kResultBottomMargin = 2;
    // The panel less this is the most the filter area may take.
    static constexpr int kRoomBelowFilters = 40;
    static constexpr uint32_t kInfoAnimationMs = 350;
    static constexpr uint32_t kResultsAnimationMs = 350;
    static constexpr int32_t kSpinnerStepMs = 60;
    // The pattern block is this wide; its scale follows the pattern's length.
    static constexpr double kPatternBlockWidth = 146.0;
    // Paging: the next page is asked for past this share of the list.
    static constexpr float kLoadMoreScroll = 0.95f;
    // Filter bar positions of the drop zone (pixels).
    static constexpr int kDropAreaLeft = 12;
    static constexpr int kPatternLeft = 35;

    SQLiteMidiBrowserView(SQLiteDataBrowserHelper* dataSource, SQLMidiDataProvider* provider,
                          GrooveBrowserBridge* bridge, const VSTGUI::CRect& size, VSTGUI::CFrame* frame,
                          VSTGUI::CBitmap* background);
    ~SQLiteMidiBrowserView() override;
    SQLiteMidiBrowserView(const SQLiteMidiBrowserView&) = delete;
    SQLiteMidiBrowserView& operator=(const SQLiteMidiBrowserView&) = delete;

    // --- the views ----------------------------------------------------------------------
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    void setViewSize(const VSTGUI::CRect& rect, bool invalidate = true) override;
    void valueChanged(VSTGUI::CControl* control) override;
    // FadrelBrowserScrollListener: paging of the results.
    void scrolled(VSTGUI::CScrollbar* bar, bool horizontal) override;
    void animationTicked(VSTGUI::CView* view, const char* name, float position) override;
    void animationFinished(VSTGUI::CView* view, const char* name, bool wasCancelled) override;

    // --- what the provider calls (SQLiteMidiBrowser, SQLiteDataBrowser) ----------------------
    void setResultsDirty() override { resultsDirty = true; }
    void setViewDirty() override { filtersDirty = true; }
    void applyBrowserHeight(int height) override;
    void updateFilterColumnsMenu() override;
    void updateResultColumnsMenu() override;
    void updateActiveFilterBadge(int activeFilterCount) override;
    void updateHistoryButtons(bool backEnabled, bool forwardEnabled) override;
    void updateKnockseekDropZone(bool show) override;
    void resetDropZonePlayer() override;
    void updateOnlineButton(bool onlineActive) override;
    void scrollToRow(int row, bool select) override;
    void scrollToTop() override;

    // --- what the data source calls (SQLiteMidiBrowserPanel) ---------------------------------
    ColumnBrowser* getFilterBrowser() override { return filterBrowser; }
    FadrelDataBrowser* getResultBrowser() override { return resultBrowser; }
    VSTGUI::CViewContainer* getFilterHolder() override;
    VSTGUI::CViewContainer* getResultHolder() override;
    int getFilterHolderWidth() override;
    int getResultHolderWidth() override;
    int getPanelWidth() override { return getViewSize().getWidth(); }
    void popupExcludeMenu(const char* entryTitle, const VSTGUI::CPoint& where) override;
    CIdMenu* getSearchOptionsMenu() override { return searchOptionsMenu.idMenu(); }
    VSTGUI::CControlListener* getMenuListener() override { return this; }
    void popupResultContextMenu(bool grooveAvailable, bool addToUserMidiEnabled, bool conveniences,
                                const VSTGUI::CPoint& where) override;
    WebshopPopup* getWebshopPopup() override { return webshopPopup; }
    void hideWebshopPopup() override;
    void moveDragSymbol(bool online, const VSTGUI::CPoint& where) override;

    // --- what the editor calls ---------------------------------------------------------------
    // The idle poll: dirty flags, the info view, import, online and download status.
    void updateStatus();
    void updateActiveFilterBadge();
    void updateOnlineToggle();
    void redrawResultCell(int row, int column);
    void selectResultRow(int row, bool scroll);
    // Scrolls the list so that the row is inside the visible area.
    void scrollToResultRow(int row);
    void hideDragSymbols();
    void refreshDropZoneLabels();
    void hideDropZoneDragHighlight();
    // The point (frame coordinates) lies over the drop area.
    bool isOverDropZone(const VSTGUI::CPoint& where);
    void updateDropZoneDragHighlight(const VSTGUI::CPoint& where);
    void setDropZonePlaying(bool on);
    // The pattern preview's position (beats) moves the playhead.
    void setDropZonePlayPosition(double beats);
    void animateResultsHeight(int delta);
    void setResultsHeight(int delta);
    void updatePreviewControls();
    // The search page shows: the filter area takes the provider's height in
    // the panel's present size. It goes: the views the panel floats in the
    // frame (drag symbols, the shop's popup, the drop highlight) go with it.
    void pageShown(bool shown);
    void updateTempoFactorImage();
    void updateInfoText();
    void updateHistoryButtons();
    // Reached through the drag rectangle's listener (the editor).
    void onDropZoneMouseDown(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons);
    void endDropZoneDrag();
    // x of the point (frame coordinates) inside the block picks the preview position.
    void seekDropZonePreview(const VSTGUI::CPoint& where);
    void reopenDatabases();
    // The info view follows the preview settings (shows them while modified).
    void updateInfoView();

    // --- for tests and the editor's drags -----------------------------------------------------
    VSTGUI::CView* getControl(int32_t tag) const;
    VSTGUI::CView* getFilterBar() const { return filterBar; }
    VSTGUI::CView* getDivider() const;
    VSTGUI::CView* getInfoView() const { return infoView; }
    VSTGUI::CView* getTempoPicture() const { return tempoPicture; }
    const std::string& getTempoPictureName() const { return tempoPictureName; }
    CIdMenu* getResultMenu() const { return resultMenu.idMenu(); }
    CIdMenu* getDropZoneMenu() const { return dropZoneMenu.idMenu(); }
    CIdMenu* getPasteMenu() const { return pasteMenu.idMenu(); }
    MidiDrumRect* getPatternBlock() const { return patternBlock; }
    VSTGUI::CView* getEmptyPatternLabel() const { return emptyPatternLabel; }
    VSTGUI::CView* getDropHoverHighlight() const { return dropHover; }
    VSTGUI::CView* getDropDragHighlight() const { return dropDragging; }
    VSTGUI::CView* getPlayhead() const;
    CTextDisplay* getImportStatusText() const { return importStatusText; }
    CTextDisplay* getOnlineStatusText() const { return onlineStatusText; }
    VSTGUI::CAnimKnob* getImportSpinner() const { return importSpinner; }
    VSTGUI::CAnimKnob* getOnlineSpinner() const { return onlineSpinner; }
    VSTGUI::CAnimKnob* getDownloadSpinner() const { return downloadSpinner; }
    bool isInfoViewAnimating() const { return infoViewAnimating; }
    bool isOnlineErrorPending() const { return onlineErrorPending; }
    const std::string& importText() const { return shownImportText; }
    const std::string& onlineText() const { return shownOnlineText; }

private:
    void buildTopBar(VSTGUI::CFrame* frame);
    void buildFilterArea(VSTGUI::CFrame* frame);
    void buildResultArea(VSTGUI::CFrame* frame);
    void buildMenus();
    void buildStatusViews();
    VSTGUI::CBitmap* image(const char* name);
    // Opens the drop-zone menu at a point (frame coordinates), its paste
    // submenu offering the pieces of the current kit.
    void popupDropZoneMenu(const VSTGUI::CPoint& where);
    // Opens the drop-zone menu at a point (frame coordinates) with its entries
    // enabled for the pattern, its paste submenu offering the pieces given as
    // their indexes and names.
    void openDropZoneMenu(const VSTGUI::CPoint& where, const std::vector<std::pair<int32_t, std::string>>& pieces);
    // The search options menu, opened over its button.
    void popupSearchOptionsMenu();
    void onResultMenu(int32_t id);
    void onDropZoneMenu(int32_t id);
    void pasteFromClipboard(int32_t pieceIndex);
    void dropKnockseekPattern();
    // The pattern's events in a fresh song block the caller owns.
    MidiDrumContainer* makeBlockOf(const MidiLoop& loop, const StringList& pathParts);
    void updateImportStatus(int32_t now);
    void updateOnlineStatus(int32_t now);
    void updateDownloadSpinner(int32_t now);
    void setImportText(const std::string& text);
    void setOnlineText(const std::string& text);
    void showImportGroup(bool show);
    static void stepSpinner(VSTGUI::CAnimKnob* spinner);
    void animateInfoView(int height, const char* name);
    // The pattern block mirrors the provider's pattern: rebuilt from its loop.
    void refreshPatternBlock();
    MidiContainer* pattern() const;
    bool patternHasEvents() const;
    double patternLength() const;
    VSTGUI::CRect resultHolderRect() const;

    struct PackLookupHolder;

    GrooveBrowserBridge* bridge;
    SQLMidiDataProvider* provider;
    SQLiteDataBrowserHelper* dataSource;
    // The frame the panel was made for: the floating views live in it.
    VSTGUI::CFrame* ownerFrame;
    BitmapCache images;
    std::unique_ptr<PackLookupHolder> packLookup;
    std::vector<VSTGUI::CBitmap*> blobBitmaps;
    bool filtersDirty = false;
    bool resultsDirty = false;
    LSScrollbarDrawer* verticalScrollbarDrawer = nullptr;
    LSScrollbarDrawer* horizontalScrollbarDrawer = nullptr;
    IntervalGate statusTick {kSpinnerStepMs};
    IntervalGate onlineTick {kSpinnerStepMs};
    IntervalGate downloadTick {kSpinnerStepMs};
    MidiDrumRect* patternBlock = nullptr;
    // The song block the pattern block draws: a copy of the provider's pattern.
    DrumBlockPtr patternCopy;
    CIdMenu* visibleFilterColumnsMenu = nullptr;
    CIdMenu* visibleResultColumnsMenu = nullptr;
    bool infoViewAnimating = false;
    bool resultsRedrawPending = false;
    bool onlineErrorPending = false;
    bool onlineErrorSeen = false;
    // The catalogue worked at the last tick: the switch showed on for it.
    bool onlineWasBusy = false;

    // Child views (owned by the view tree).
    CHoverKickButtonWithText* clearAllButton = nullptr;
    VSTGUI::CView* badgePicture = nullptr;
    ContextMenu excludeMenu;
    ContextMenu resultMenu;
    CHoverOnOffButton* searchOptionsButton = nullptr;
    ContextMenu searchOptionsMenu;
    VSTGUI::CControl* historyBack = nullptr;
    VSTGUI::CControl* historyForward = nullptr;
    VSTGUI::CViewContainer* filterBar = nullptr;
    VSTGUI::CKickButton* knockseekButton = nullptr;
    ContextMenu dropZoneMenu;
    ContextMenu pasteMenu;   // in the drop zone menu's "Paste" entry
    VSTGUI::COnOffButton* dropZonePlay = nullptr;
    VSTGUI::CKickButton* dropZoneClear = nullptr;
    MidiDragRect* dragRect = nullptr;
    VerticalDivider* divider = nullptr;
    VSTGUI::COnOffButton* onlineButton = nullptr;
    VSTGUI::CKickButton* cancelImportButton = nullptr;
    VSTGUI::COnOffButton* originalTempoButton = nullptr;
    VSTGUI::CView* tempoPicture = nullptr;
    std::string tempoPictureName;
    VSTGUI::COnOffButton* tempoFactorButton = nullptr;
    VSTGUI::CSlider* velocitySlider = nullptr;
    VSTGUI::CKickButton* resetPreviewButton = nullptr;
    VSTGUI::CView* dropDragging = nullptr;
    VSTGUI::CView* dropHover = nullptr;
    VSTGUI::CViewContainer* blockArea = nullptr;
    CPosView* playhead = nullptr;
    VSTGUI::CView* emptyPatternLabel = nullptr;
    VSTGUI::CViewContainer* infoView = nullptr;
    LabelText* infoLabel = nullptr;
    VSTGUI::CAnimKnob* onlineSpinner = nullptr;
    VSTGUI::CAnimKnob* importSpinner = nullptr;
    VSTGUI::CAnimKnob* downloadSpinner = nullptr;
    CTextDisplay* importStatusText = nullptr;
    CTextDisplay* onlineStatusText = nullptr;
    VSTGUI::CView* importStatusBackground = nullptr;
    VSTGUI::CView* dragSymbolMissing = nullptr;
    VSTGUI::CView* dragSymbolOnline = nullptr;
    WebshopPopup* webshopPopup = nullptr;
    ColumnBrowser* filterBrowser = nullptr;
    BrowserHolder* filterHolder = nullptr;
    FadrelDataBrowser* resultBrowser = nullptr;
    BrowserHolder* resultHolder = nullptr;
    std::string shownImportText;
    std::string shownOnlineText;
};
