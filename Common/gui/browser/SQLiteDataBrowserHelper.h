// The data source of the groove browser's two column browsers: the filter
// columns (one tag group per column, each tag selectable or excluded) and
// the result list (one groove per row). It reads the provider's model, draws
// headers and cells, turns clicks into provider calls and builds the two
// column menus.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gui/widgets/BitmapCache.h"
#include "gui/widgets/browser/ColumnBrowser.h"
#include "gui/widgets/browser/FadrelDataBrowser.h"
#include "gui/widgets/SkinDrawing.h"

class BrowserColumnLayout;
class BrowserPageServices;
class CIdMenu;
class SQLMainPageBridge;
class SQLMidiDataProvider;
class SQLiteMidiBrowserPanel;
struct FilterColumn;
struct FilterEntry;
struct MidiEntityInfo;
struct ResultColumn;

class SQLiteDataBrowserHelper : public IColumnBrowser, public IFadrelDataBrowser
{
public:
    using Cell = std::pair<int32_t, int32_t>;   // (column, row)

    // Filter column widths of two kinds, pixels.
    static constexpr int kSignColumnWidth = 60;      // kind 2
    static constexpr int kLibraryColumnWidth = 160;  // kind 4
    static constexpr int kHeaderHeight = 21;
    static constexpr int kFilterRowHeight = 22;
    static constexpr int kResultRowHeight = 24;
    // Below this column the result widths are fixed at this many pixels.
    static constexpr int kFixedResultWidth = 20;
    static constexpr int kMinResultWidth = 25;
    // Auto-fit: a text wider than this makes the column kAutoFitCap wide.
    static constexpr int kAutoFitLimit = 240;
    static constexpr int kAutoFitCap = 250;
    // The status message sits in the column that passes this x, pixels.
    static constexpr int kMessageX = 500;
    // The seek strip: the bottom of the Name cell, pixels.
    static constexpr int kSeekStripHeight = 7;
    // Tags of the two column menus at the panel.
    static constexpr int32_t kFilterMenuTag = 4;
    static constexpr int32_t kResultMenuTag = 5;
    static constexpr const char* kResetToDefault = "Reset to Default";

    // columns: the provider's column side, which the filter columns and the
    // column menus work on.
    SQLiteDataBrowserHelper(SQLMainPageBridge* bridge, SQLMidiDataProvider* provider, BrowserColumnLayout* columns,
                            BrowserPageServices* services);
    ~SQLiteDataBrowserHelper();
    SQLiteDataBrowserHelper(const SQLiteDataBrowserHelper&) = delete;
    SQLiteDataBrowserHelper& operator=(const SQLiteDataBrowserHelper&) = delete;

    // The panel registers itself (null detaches it).
    void setBrowser(SQLiteMidiBrowserPanel* panel) { browser = panel; }
    SQLiteMidiBrowserPanel* getBrowser() const { return browser; }
    void setAddInProgress(bool state) { addInProgress = state; }

    // --- filter columns (IColumnBrowser) ---------------------------------------------
    int32_t getRowCount(int32_t column, ColumnBrowser* browser) override;
    int32_t getColumnCount(ColumnBrowser* browser) override;
    bool getColumnWidthRange(int32_t column, int& minimum, int& maximum, ColumnBrowser* browser) override;
    int getColumnWidth(int32_t column, ColumnBrowser* browser) override;
    void setColumnWidth(int32_t column, int width, ColumnBrowser* browser) override;
    void columnResized(int32_t, ColumnBrowser*) override {}
    int getHeaderHeight(ColumnBrowser*) override { return kHeaderHeight; }
    int getRowHeight(ColumnBrowser*) override { return kFilterRowHeight; }
    void getSeparator(int& width, VSTGUI::CColor& colour, ColumnBrowser* browser) override;
    void drawHeaderCell(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect, int32_t column,
                        ColumnBrowser* browser) override;
    void drawCell(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect, int32_t row, int32_t column,
                  ColumnBrowser* browser) override;
    VSTGUI::CMouseEventResult cellMouseDown(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons,
                                            int32_t row, int32_t column, ColumnBrowser* browser) override;
    VSTGUI::CMouseEventResult cellMouseMoved(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons,
                                             int32_t row, int32_t column, ColumnBrowser* browser) override;
    VSTGUI::CMouseEventResult cellMouseUp(const VSTGUI::CPoint&, const VSTGUI::CButtonState&, int32_t, int32_t,
                                          ColumnBrowser*) override
    {
        return VSTGUI::kMouseEventNotHandled;
    }
    VSTGUI::CMouseEventResult headerMouseDown(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons,
                                              int32_t column, ColumnBrowser* browser) override;
    VSTGUI::CMouseEventResult headerMouseMoved(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons,
                                               int32_t column, ColumnBrowser* browser) override;
    VSTGUI::CMouseEventResult headerMouseUp(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons,
                                            int32_t column, ColumnBrowser* browser) override;
    bool moveColumn(int32_t from, int32_t to, ColumnBrowser* browser) override;

    // --- result list (IFadrelDataBrowser) -------------------------------------------
    int32_t getRowCount(FadrelDataBrowser* browser) override;
    int32_t getColumnCount(FadrelDataBrowser* browser) override;
    int32_t getFixedColumnCount(FadrelDataBrowser* browser) override;
    bool getColumnWidthRange(int32_t column, int& minimum, int& maximum, FadrelDataBrowser* browser) override;
    int getColumnWidth(int32_t column, FadrelDataBrowser* browser) override;
    void setColumnWidth(int32_t column, int width, FadrelDataBrowser* browser) override;
    int getHeaderHeight(FadrelDataBrowser*) override { return kHeaderHeight; }
    int getRowHeight(FadrelDataBrowser*) override { return kResultRowHeight; }
    void getSeparator(int& width, VSTGUI::CColor& colour, FadrelDataBrowser* browser) override;
    void drawHeaderCell(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect, int32_t column,
                        FadrelDataBrowser* browser) override;
    void drawCell(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect, int32_t row, int32_t column,
                  FadrelDataBrowser* browser) override;
    VSTGUI::CMouseEventResult cellMouseDown(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons,
                                            int32_t row, int32_t column, FadrelDataBrowser* browser) override;
    VSTGUI::CMouseEventResult cellMouseMoved(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons,
                                             int32_t row, int32_t column, FadrelDataBrowser* browser) override;
    VSTGUI::CMouseEventResult cellMouseUp(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons,
                                          int32_t row, int32_t column, FadrelDataBrowser* browser) override;
    VSTGUI::CMouseEventResult headerMouseDown(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons,
                                              int32_t column, FadrelDataBrowser* browser) override;
    VSTGUI::CMouseEventResult headerMouseUp(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons,
                                            int32_t column, FadrelDataBrowser* browser) override;
    int32_t headerDoubleClick(int32_t column, FadrelDataBrowser* browser) override;
    int32_t keyDown(const VstKeyCode&, FadrelDataBrowser*) override { return -1; }
    void selectionChanged(FadrelDataBrowser* browser) override;
    void editDone(int32_t, int32_t, const char*, FadrelDataBrowser*) override {}
    void moveColumn(int32_t from, int32_t to, FadrelDataBrowser* browser) override;

    // --- further operations ------------------------------------------------------------
    // The text of a result cell (also its tooltip and its width measure).
    std::string resultCellText(int32_t column, int32_t row);
    int sumOfColumnWidths(FadrelDataBrowser* view);
    bool isOverHeaderBadge(const VSTGUI::CPoint& where, int32_t column, ColumnBrowser* view);
    void seekInSelectedRow(const VSTGUI::CPoint& where, int32_t row, int32_t column, FadrelDataBrowser* view);

    // Tags of a filter column: selected (and shown), excluded, shown, the shown ones.
    int selectedCount(int32_t column) const;
    int excludedCount(int32_t column) const;
    int visibleCount(int32_t column) const;
    std::vector<FilterEntry*> visibleTags(int32_t column) const;

    // The column menus: created on the first call and hung into the panel's
    // search options menu, then ticked for the visible columns.
    void updateFilterColumnsMenu();
    void updateResultColumnsMenu();
    CIdMenu* getFilterColumnsMenu() const { return filterMenu; }
    CIdMenu* getResultColumnsMenu() const { return resultMenu; }
    // Updates the menu and opens it at a point of the frame.
    void popUpFilterColumnsMenu(const VSTGUI::CPoint& where);
    void popUpResultColumnsMenu(const VSTGUI::CPoint& where);
    // A choice in one of them: the chosen entry's id (the menu's value).
    void onFilterColumnsMenuChoice(int32_t id);
    void onResultColumnsMenuChoice(int32_t id);
    // The Exclude menu's entry was chosen for the menu cell.
    void onExcludeMenuChoice();

    // The text a filter cell shows ("Any" of a genre column reads "Unknown").
    std::string filterCellText(int32_t column, int32_t row) const;
    // The group of a tag in the "Type" column; -1 for an empty name.
    static int typeGroupOf(const std::string& name);
    // "Bars" text of a length in beats and a signature text.
    static std::string barsText(const std::string& lengthText, const std::string& signature);

    // Marks, for the panel and for tests.
    Cell getHoverCell() const { return hoverCell; }
    Cell getMenuCell() const { return menuCell; }
    bool isHeaderBadgeHovered() const { return headerBadgeHovered; }
    bool isHeaderBadgePressed() const { return headerBadgePressed; }
    int32_t getHeaderBadgeColumn() const { return headerBadgeColumn; }
    int32_t getResultInsertPosition() const { return resultInsertPosition; }
    // Where result columns shown from the menu go (2: after the two fixed columns).
    void setResultInsertPosition(int32_t position) { resultInsertPosition = position; }
    const std::string& getTooltipText() const { return tooltipText; }
    bool isDragGroove() const { return dragGroove; }
    bool isDragOnline() const { return dragOnline; }
    bool isDragMissing() const { return dragMissing; }

private:
    static bool isRightClick(VSTGUI::CButtonState buttons);
    FilterColumn* visibleFilterColumn(int32_t column) const;
    FilterEntry* filterTag(int32_t column, int32_t row) const;
    ResultColumn* resultColumn(int32_t column) const;
    const MidiEntityInfo* resultRow(int32_t row) const;
    bool isKnockseekSearch() const;
    bool isOnlineRow(const MidiEntityInfo& row) const;
    bool isNotDownloaded(const MidiEntityInfo& row) const;
    bool isSelectedRow(int32_t row) const;
    void selectResult(bool load);
    bool isDownloading() const;
    bool isDatabaseIdle() const;
    bool conveniences() const;
    void invalidFilterCell(ColumnBrowser* view, const Cell& cell);
    void invalidResultCell(FadrelDataBrowser* view, int32_t row, int32_t column);
    void selectRow(int32_t row, FadrelDataBrowser* view);
    void relayoutFilters();
    void relayoutResults();
    void sortBy(int32_t column);
    bool isOnDropDownArrow(const VSTGUI::CPoint& where, int32_t row, int32_t column, FadrelDataBrowser* view) const;
    void openRowMenu(const VSTGUI::CPoint& where, int32_t row, FadrelDataBrowser* view);
    void clickPlayCell(int32_t row, FadrelDataBrowser* view);
    void clickWebshopCell(int32_t row, int32_t column, FadrelDataBrowser* view);
    void toggleFavourite(int32_t row, int32_t column, FadrelDataBrowser* view);
    void updateMultiSelection(VSTGUI::CButtonState buttons, int32_t row);
    void drawHeaderTitle(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect, const std::string& title,
                         const VSTGUI::CColor& colour);
    void drawResultMessage(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect, int32_t column);
    void drawRowBackground(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect, int32_t column, bool selected);
    void drawSpecialCell(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect, int32_t row, int32_t column,
                         bool selected);

    SQLMainPageBridge* bridge;
    SQLMidiDataProvider* provider;
    BrowserColumnLayout* columnLayout;
    SQLiteMidiBrowserPanel* browser = nullptr;
    bool headerBadgeHovered = false;
    bool headerBadgePressed = false;
    int32_t headerBadgeColumn = -1;
    Cell menuCell {-1, -1};
    Cell hoverCell {-1, -1};
    int32_t resultInsertPosition = 2;
    int32_t resultHoverColumn = -1;
    int32_t resultHoverRow = -1;
    bool dragGroove = false;
    bool dragOnline = false;
    bool dragMissing = false;
    std::string tooltipText;
    bool arrowHovered = false;
    bool addInProgress = false;

    BitmapCache images;
    struct Images
    {
        VSTGUI::CBitmap *headerBackground, *headerSelected, *headerWebshop, *divider, *sortUp, *sortDown;
        VSTGUI::CBitmap *countBadge, *dropDownArrow, *tagMenu, *tagSeparator, *tagHover, *tagMarker, *antiTagMarker;
        VSTGUI::CBitmap *onlineOnly, *buy, *buyHover, *star, *webshop;
        VSTGUI::CBitmap *selectedStartOffline, *selectedStartOnline, *selectedMiddle, *selectedEnd;
        VSTGUI::CBitmap *hoverStart, *hoverMiddle, *hoverEnd;
        VSTGUI::CBitmap *intensity, *intensityInverted, *intensityStroke, *intensityStrokeInverted;
        VSTGUI::CBitmap *play, *missingFile, *starFilled, *starEmpty, *starHover, *loopMarker, *loopMarkerBackground;
    } image {};
    // Nine-part offsets of the row pieces: start, middle, end.
    const NinePartMargins startPiece {4, 0, 0, 0};
    const NinePartMargins middlePiece {2, 0, 2, 0};
    const NinePartMargins endPiece {0, 0, 4, 0};
    const NinePartMargins markerMargins {5, 0, 5, 0};
    const NinePartMargins tagMarkerMargins {3, 0, 3, 0};

    // The column menus' own references; the search options menu holds its own.
    void releaseColumnMenus();

    CIdMenu* filterMenu = nullptr;   // in the panel's view tree once built
    CIdMenu* resultMenu = nullptr;
    BrowserPageServices* services;
};
