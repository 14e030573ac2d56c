// A tree of rows over a data provider: children fetched when a row expands
// and dropped when it collapses, single and range selection, activation by
// double click, context requests, hover highlight, drops, renaming in place,
// opening paths of names, and an optional path bar.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vstgui/view/CControlListener.h"
#include "gui/widgets/browser/CResizableScrollView.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "gui/widgets/tree/TreeData.h"

namespace VSTGUI {
class COnOffButton;
class CTextEdit;
}
class CDelHoverKickButton;
class LSScrollbarDrawer;
class SLabel;
class StretchableRect;
class TreeCtrl;
class TreeCtrlPathBar;

class TreeItem : public VSTGUI::CViewContainer, public VSTGUI::CControlListener
{
public:
    static constexpr int32_t kExpanderTag = 1;
    static constexpr int32_t kCheckBoxTag = 2;
    static constexpr int32_t kMenuTag = 4;

    TreeItem(TreeCtrl* tree, const VSTGUI::CRect& size, int32_t level, TreeDataItem* item);
    ~TreeItem() override;

    void setSelected(bool on, bool force);
    void refreshLook();
    void setInverted(bool flag);
    void setIcon(VSTGUI::CBitmap* image);
    int32_t getPreferredWidth(VSTGUI::CDrawContext* context);
    void setWidth(int32_t width);
    void updateText();
    void setHovered(bool on);
    void setLabelTooltip(bool on);

    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    void valueChanged(VSTGUI::CControl* control) override;

    TreeDataItem* getItem() const { return item; }
    int32_t getLevel() const { return level; }
    bool isExpanded() const { return expanded; }
    bool isSelected() const { return selected; }
    bool isHovered() const;
    SLabel* getLabel() const { return label; }
    VSTGUI::COnOffButton* getExpander() const { return expander; }
    int32_t getTextStart() const { return textStart; }

    CLASS_METHODS_NOCOPY(TreeItem, CViewContainer)

    TreeItem* parentRow = nullptr;
    bool expanded = false;

private:
    friend class TreeCtrl;
    void updateArrowAndIcon();

    TreeDataItem* item;
    TreeCtrl* tree;
    SLabel* label = nullptr;
    int32_t level;
    bool selected = false;
    bool inverted = false;
    VSTGUI::COnOffButton* expander = nullptr;
    VSTGUI::COnOffButton* checkBox = nullptr;
    CDelHoverKickButton* menuButton = nullptr;
    VSTGUI::CView* iconView = nullptr;
    StretchableRect* hoverOverlay = nullptr;
    StretchableRect* background = nullptr;
    int32_t preferredWidth = -1;
    int32_t textStart = 0;
};

class TreeCtrlScrollView : public VSTGUI::CResizableScrollView
{
public:
    TreeCtrlScrollView(TreeCtrl* tree, const VSTGUI::CRect& size, const VSTGUI::CRect& containerSize, int32_t style,
                       int32_t scrollbarWidth);
    bool onWheel(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis, const float& distance,
                 const VSTGUI::CButtonState& buttons) override;
    CLASS_METHODS_NOCOPY(TreeCtrlScrollView, CResizableScrollView)

private:
    TreeCtrl* tree;
};

class TreeCtrl : public VSTGUI::CViewContainer, public VSTGUI::CResizableScrollViewListener
{
public:
    static constexpr int32_t kRenameTag = 3;
    static constexpr int kWheelVertical = 17;     // pixels per wheel step
    static constexpr int kWheelHorizontal = 12;   // pixels per wheel step
    static constexpr int kMinRenameWidth = 50;    // pixels

    struct Margins
    {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
    };

    TreeCtrl(const VSTGUI::CRect& size, VSTGUI::CFrame* frame, DataProvider* provider, int32_t mode,
             const Margins& margins, int32_t scrollbarWidth);
    ~TreeCtrl() override;

    void rebuild();
    void expand(TreeItem* row);
    void collapse(TreeItem* row);
    void expandSelected();
    void select(TreeItem* row, VSTGUI::CButtonState buttons, bool notify);
    void clearSelection() { select(nullptr, 0, false); }
    void selectFirst();
    void selectPreviousSibling();
    void selectNextSibling();
    bool openPath(const StringList& names, bool refresh, bool recollapse, bool selectIt);
    bool openPathString(const std::string& path, bool refresh, bool recollapse, bool selectIt);
    bool openIndexPath(const std::vector<int32_t>& indices, bool refresh, bool recollapse, bool selectIt);
    void reloadAndOpen(const std::string& path);
    StringList getSelectedPath() const;
    StringList getItemPath(const TreeDataItem* item, bool skipLeaf) const;
    void highlightAt(const VSTGUI::CPoint& framePoint);
    void clearHighlight();
    bool handleDrop(const std::string& text, const VSTGUI::CPoint& where, int32_t first, int32_t second,
                    int32_t extra, const StringList* names);
    void setAttachedView(VSTGUI::CView* view);
    VSTGUI::CRect getSelectedRowRect() const;
    void beginRename();
    bool renameSelected(const std::string& name);
    void endRename();
    void setLabelTooltips(bool on);
    void setTextColour(const VSTGUI::CColor& colour);
    void setInverted(bool flag);
    void setHorizontalScrollbarMargins(int left, int top, int right, int bottom);
    void setVerticalScrollbarMargins(int left, int top, int right, int bottom);
    void fitScrollViewToHeight();
    void setContentHeight(int32_t height);
    void updateContentSize();
    void fitWidthToContent(VSTGUI::CDrawContext* context);
    void navigateInto(TreeDataItem* item);
    bool isPathVisible(const std::string& path) const;
    bool refreshPath(const std::string& path, bool selectIt);
    void appendRootItem(TreeDataItem* item);
    TreeItem* insertRowAfter(TreeItem* row, TreeDataItem* item);
    TreeItem* removeRow(TreeItem* row);
    void clear();

    void draw(VSTGUI::CDrawContext* context) override;
    void drawRect(VSTGUI::CDrawContext* context, const VSTGUI::CRect& updateRect) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    bool onDrop(VSTGUI::CDragContainer* drag, const VSTGUI::CPoint& where) override;
    VSTGUI::CMessageResult notify(VSTGUI::CBaseObject* sender, const char* message) override;
    void beforeScroll(VSTGUI::CScrollbar*) override {}
    void afterScroll(VSTGUI::CScrollbar*) override {}

    // From the rows.
    VSTGUI::CMouseEventResult onItemMouseDown(TreeItem* row, const VSTGUI::CPoint& where,
                                              VSTGUI::CButtonState buttons, bool armDrag);

    DataProvider* getProvider() const { return provider; }
    const std::vector<TreeItem*>& getRows() const { return rows; }
    TreeItem* getSelectedRow() const { return selectedRow; }
    TreeItem* getHighlightedRow() const { return highlightedRow; }
    TreeDataItem* getNavigationRoot() const { return navigationRoot; }
    TreeCtrlPathBar* getPathBar() const { return pathBar; }
    VSTGUI::CTextEdit* getRenameEditor() const { return renameEditor; }
    TreeCtrlScrollView* getScrollView() const { return scrollView; }
    VSTGUI::CViewContainer* getContent() const { return content; }
    const Margins& getMargins() const { return margins; }
    int32_t getMode() const { return mode; }
    bool labelTooltipsOn() const { return labelTooltips; }
    // The pitch of the provider's rows (18 without a scheme).
    int32_t pitch() const;
    int32_t rowGap() const;
    int32_t scrollbarWidth() const { return barWidth; }

    VSTGUI::CBitmap* lightArrow = nullptr;
    VSTGUI::CBitmap* darkArrow = nullptr;
    VSTGUI::CBitmap* checkBoxImage = nullptr;
    VSTGUI::CBitmap* defaultFileIcon = nullptr;
    VSTGUI::CBitmap* defaultFolderIcon = nullptr;
    VSTGUI::CBitmap* hoverImage = nullptr;
    VSTGUI::CBitmap* menuImage = nullptr;

    bool dragging = false;
    bool dragArmed = false;
    bool acceptDrops = true;
    bool rangeSelection = false;
    bool reselectNotifies = false;
    int32_t rootKind = 0;

private:
    TreeItem* makeRow(TreeDataItem* item, int32_t level, int32_t top, TreeItem* parentRow);
    void addRowsAfter(size_t index, const std::vector<TreeDataItem*>& items, int32_t top, int32_t level,
                      TreeItem* parentRow);
    void moveRowsBelow(int32_t fromTop, int32_t by, const TreeItem* except);
    void removeRowView(TreeItem* row);
    size_t indexOf(const TreeItem* row) const;
    void scrollRowVisible(TreeItem* row);
    // The row of a "/"-separated path among the visible rows.
    TreeItem* findPathRow(const std::string& path, bool expandOnTheWay, bool recollapse, bool refresh);
    void deselectAll();
    // The nearest row of the selected row's level before (-1) or after (+1) it.
    void selectSibling(int direction);
    void removeAttachedView();
    VSTGUI::CPoint scrollOffset() const;

    DataProvider* provider;
    std::vector<TreeItem*> rows;
    VSTGUI::CViewContainer* content = nullptr;
    TreeCtrlScrollView* scrollView = nullptr;
    std::unique_ptr<LSScrollbarDrawer> horizontalDrawer;
    std::unique_ptr<LSScrollbarDrawer> verticalDrawer;
    TreeItem* selectedRow = nullptr;
    TreeItem* highlightedRow = nullptr;
    TreeDataItem* navigationRoot = nullptr;
    VSTGUI::CView* attachedView = nullptr;
    VSTGUI::CTextEdit* renameEditor = nullptr;
    TreeCtrlPathBar* pathBar = nullptr;
    int32_t mode;
    bool labelTooltips = false;
    Margins margins;
    int32_t barWidth;
};
