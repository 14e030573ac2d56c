// The path above a navigating tree: the way from the top ("Root") to the
// item the tree shows, as clickable items with arrow separators that wrap
// onto further lines; the search form shows it as a caption.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/vstgui/view/CControl.h"
#include "platform/vstgui/view/CControlListener.h"
#include "platform/vstgui/view/CViewContainer.h"

class TreeCtrl;
class TreeCtrlPathBar;
class TreeDataItem;
class TreeCtrlTextScheme;

class TreeCtrlPathBarItem : public VSTGUI::CControl
{
public:
    static constexpr int32_t kTag = 9999;
    static constexpr const char* kRootText = "Root";

    TreeCtrlPathBarItem(TreeCtrlPathBar* bar, TreeDataItem* item);

    VSTGUI::CBitmap* getIcon() const;
    std::string getText() const;
    int32_t getPreferredWidth(VSTGUI::CDrawContext* context) const;
    TreeDataItem* getItem() const { return item; }

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS(TreeCtrlPathBarItem, CControl)

private:
    TreeCtrlPathBar* bar;
    TreeDataItem* item;   // not held: the bar holds the chain
    float pressValue = 0.f;
};

class TreeCtrlPathBar : public VSTGUI::CViewContainer, public VSTGUI::CControlListener
{
public:
    TreeCtrlPathBar(TreeCtrl* tree, const VSTGUI::CRect& size, VSTGUI::CFrame* frame, bool alwaysShowTop);
    ~TreeCtrlPathBar() override;

    void setPath(TreeDataItem* item);
    void refreshItems();
    virtual void buildItems(TreeDataItem* item);
    // True when it placed the items (false when already laid out).
    virtual bool layout(VSTGUI::CDrawContext* context);
    void setInverted(bool flag);
    bool isInverted() const { return inverted; }
    void valueChanged(VSTGUI::CControl* control) override;

    TreeCtrl* getTree() const { return tree; }
    TreeCtrlTextScheme* scheme() const;
    const std::vector<TreeCtrlPathBarItem*>& getItems() const { return items; }
    const std::vector<VSTGUI::CView*>& getSeparators() const { return separators; }
    int32_t getMaxItemWidth() const { return maxItemWidth; }

    CLASS_METHODS_NOCOPY(TreeCtrlPathBar, CViewContainer)

protected:
    void addItem(TreeDataItem* item);
    // "Root", then the item's ancestors from the top down, then the item.
    void addChainItems(TreeDataItem* item);
    VSTGUI::CView* addSeparator();
    VSTGUI::CBitmap* arrow() const;

    TreeCtrl* tree;
    TreeDataItem* shown = nullptr;
    bool laidOut = false;
    bool inverted = false;
    bool alwaysShowTop;
    std::vector<TreeCtrlPathBarItem*> items;
    std::vector<VSTGUI::CView*> separators;
    int32_t maxItemWidth;
};

class TreeCtrlSearchPathBar : public TreeCtrlPathBar
{
public:
    static constexpr const char* kCaption = "Searched ";

    TreeCtrlSearchPathBar(TreeCtrl* tree, const VSTGUI::CRect& size, VSTGUI::CFrame* frame);
    ~TreeCtrlSearchPathBar() override;

    void buildItems(TreeDataItem* item) override;
    bool layout(VSTGUI::CDrawContext* context) override;
    void valueChanged(VSTGUI::CControl*) override {}

    CLASS_METHODS_NOCOPY(TreeCtrlSearchPathBar, TreeCtrlPathBar)

private:
    TreeDataItem* caption;
};
