// The tree's path bars.
#include "gui/widgets/tree/TreePathBar.h"

#include <algorithm>

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CDrawContext.h"
#include "gui/widgets/tree/TreeCtrl.h"
#include "gui/widgets/tree/TreeData.h"

using namespace VSTGUI;

// --- TreeCtrlPathBarItem ------------------------------------------------------------------

TreeCtrlPathBarItem::TreeCtrlPathBarItem(TreeCtrlPathBar* bar, TreeDataItem* item)
    : CControl(CRect(), bar, kTag), bar(bar), item(item)
{
}

CBitmap* TreeCtrlPathBarItem::getIcon() const
{
    // A null item stands for the top of the tree, which has a text but no icon.
    if (!item)
        return nullptr;
    CBitmap* icon = bar->isInverted() ? item->lightIcon : item->darkIcon;
    return icon ? icon : bar->getTree()->defaultFolderIcon;
}

std::string TreeCtrlPathBarItem::getText() const
{
    return item ? item->label : kRootText;
}

// Icon and text each add one pixel of gap: a 16 pixel icon and a 40 pixel text give 58. Without a
// scheme or a context the text is not counted.
int32_t TreeCtrlPathBarItem::getPreferredWidth(CDrawContext* context) const
{
    int32_t w = 0;
    if (CBitmap* icon = getIcon())
        w += static_cast<int32_t>(icon->getWidth()) + 1;
    if (TreeCtrlTextScheme* scheme = bar->scheme(); scheme && context) {
        if (scheme->style.font)
            context->setFont(scheme->style.font);
        w += static_cast<int32_t>(context->getStringWidth(getText().c_str())) + 1;
    }
    return w;
}

void TreeCtrlPathBarItem::draw(CDrawContext* context)
{
    // A pressed item is drawn one pixel further right and down.
    const int v = value > 0.5f ? 1 : 0;
    double x = size.left + v;
    if (CBitmap* icon = getIcon()) {
        icon->draw(context, CRect(x, size.top + v, x + icon->getWidth(), size.top + v + icon->getHeight()));
        x += icon->getWidth() + 1;
    }
    TreeCtrlTextScheme* scheme = bar->scheme();
    if (scheme) {
        const int pitch = scheme->pitch;
        // The right edge moves along with the left one, so the text keeps its width while pressed.
        CRect text(x, size.top + v, size.right - (v == 0 ? 1 : 0), size.top + v + pitch);
        const CRect oldClip = context->getClipRect();
        // The label may be longer than the capped item width, so drawing is cut at the item's
        // bounds and the old clip is put back afterwards.
        context->setClipRect(size);
        if (scheme->style.font)
            context->setFont(scheme->style.font);
        // A negative style value is not read as flags. The shadow is drawn first so that the text
        // lies over it.
        if (scheme->style.style >= 0 && (scheme->style.style & 4)) {
            context->setFontColor(scheme->style.shadowColor);
            CRect shadow = text;
            shadow.offset(1, 1);
            context->drawString(getText().c_str(), shadow, kLeftText, scheme->style.antialias > 0);
        }
        context->setFontColor(scheme->style.fontColor);
        context->drawString(getText().c_str(), text, kLeftText, scheme->style.antialias > 0);
        context->setClipRect(oldClip);
    }
    setDirty(false);
}

CMouseEventResult TreeCtrlPathBarItem::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (buttons & kLButton) {
        // Remembers the value from before the press; onMouseMoved goes back to it when the pointer
        // leaves the item.
        pressValue = value;
        return onMouseMoved(where, buttons);
    }
    // Another button cancels a press that is still shown.
    if (value != 0.f) {
        value = 0.f;
        invalid();
    }
    return kMouseEventNotHandled;
}

CMouseEventResult TreeCtrlPathBarItem::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventHandled;
    // Starting from 0, the value is 1 while the pointer is inside and 0 outside, so dragging off
    // the item and releasing there makes no click.
    const float next = size.pointInside(where) ? (pressValue > 0.5f ? 0.f : 1.f) : pressValue;
    if (next != value) {
        value = next;
        invalid();
    }
    return kMouseEventHandled;
}

CMouseEventResult TreeCtrlPathBarItem::onMouseUp(CPoint&, const CButtonState&)
{
    if (value == 0.f)
        return kMouseEventHandled;
    // The value is reset before the listener is told, so the listener call is the last use of this
    // object and may lead to the bar being rebuilt.
    value = 0.f;
    invalid();
    if (listener)
        listener->valueChanged(this);
    return kMouseEventHandled;
}

// --- TreeCtrlPathBar ---------------------------------------------------------------------------

TreeCtrlPathBar::TreeCtrlPathBar(TreeCtrl* tree, const CRect& size, CFrame* frame, bool alwaysShowTop)
    : CViewContainer(size, frame), tree(tree), alwaysShowTop(alwaysShowTop),
      maxItemWidth(static_cast<int32_t>(size.getWidth() * 2 / 5))
{
    setTransparency(true);
}

TreeCtrlPathBar::~TreeCtrlPathBar()
{
    // The item views hold raw pointers into the shown chain, so they go before the chain is
    // released.
    removeAll(true);
    if (shown)
        shown->releaseChain();
}

TreeCtrlTextScheme* TreeCtrlPathBar::scheme() const
{
    // The result can be null; the layout methods then use a pitch of 18.
    DataProvider* provider = tree ? tree->getProvider() : nullptr;
    if (!provider)
        return nullptr;
    // A provider without a path-bar look lends the rows' look for the metrics.
    TreeCtrlTextScheme* s = provider->getPathBarScheme();
    return s ? s : provider->getScheme();
}

CBitmap* TreeCtrlPathBar::arrow() const
{
    return inverted ? tree->lightArrow : tree->darkArrow;
}

void TreeCtrlPathBar::setPath(TreeDataItem* item)
{
    // The new chain is retained before the old one is released, because both may share ancestors
    // or be the same chain.
    if (item)
        item->retainChain();
    if (shown)
        shown->releaseChain();
    shown = item;
    refreshItems();
}

void TreeCtrlPathBar::refreshItems()
{
    // Both lists hold plain pointers to child views, so they are emptied before removeAll drops
    // those views.
    items.clear();
    separators.clear();
    laidOut = false;
    removeAll(true);
    // With no item shown, alwaysShowTop still gives the "Root" entry; otherwise the bar stays
    // empty and layout folds it to no height.
    if (shown || alwaysShowTop)
        buildItems(shown);
    invalid();
}

void TreeCtrlPathBar::addItem(TreeDataItem* item)
{
    auto* control = new TreeCtrlPathBarItem(this, item);
    items.push_back(control);
    // The container takes over the reference from new, so there is no forget here.
    addView(control);
}

CView* TreeCtrlPathBar::addSeparator()
{
    auto* view = new CView(CRect());
    // Clicks on an arrow must not count as clicks on an item.
    view->setMouseEnabled(false);
    separators.push_back(view);
    addView(view);
    return view;
}

void TreeCtrlPathBar::addChainItems(TreeDataItem* item)
{
    // The null item becomes the "Root" entry.
    addItem(nullptr);
    std::vector<TreeDataItem*> chain;
    for (TreeDataItem* i = item; i; i = i->parent)
        chain.push_back(i);
    // The chain was collected from the item upwards, so it is walked backwards to put the topmost
    // ancestor first.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        addItem(*it);
}

void TreeCtrlPathBar::buildItems(TreeDataItem* item)
{
    addChainItems(item);
    // One separator fewer than items: "Root" and three levels get three.
    for (size_t i = 0; i + 1 < items.size(); ++i)
        addSeparator();
}

bool TreeCtrlPathBar::layout(CDrawContext* context)
{
    // A finished layout stands until refreshItems clears the flag. It is not done while building
    // because measuring the text takes a draw context.
    if (laidOut)
        return false;
    CRect me = getViewSize();
    if (items.empty()) {
        me.bottom = me.top;
        setViewSize(me);
        setMouseableArea(me);
        laidOut = true;
        return true;
    }
    TreeCtrlTextScheme* s = scheme();
    const int p = s ? s->pitch : 18;
    const double right = me.getWidth();
    CBitmap* a = arrow();
    const double aw = a ? a->getWidth() : 0;
    // The separator view is half as high as the arrow image.
    const double ah = a ? a->getHeight() / 2 : 0;
    double x = 0, y = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        // An item gets at most two fifths of the width the bar was created with, 120 of 300
        // pixels.
        const double w = std::min<double>(items[i]->getPreferredWidth(context), maxItemWidth);
        // An item at the start of a line is not wrapped even if it is too wide, as that would only
        // leave an empty line. In a bar 300 wide, an item of 60 at x 250 moves to the next line.
        if (x + w >= right && x > 0) {
            x = 0;
            y += p;
        }
        const CRect r(x, y, x + w, y + p);
        items[i]->setViewSize(r);
        items[i]->setMouseableArea(r);
        if (i + 1 < items.size() && i < separators.size()) {
            // An arrow that does not fit behind its item opens the next line, and the next item
            // follows it there. With a width of 300, an item ending at 290 and an arrow of 10, 301
            // is not below 300, so the arrow wraps.
            if (x + w + aw + 1 < right) {
                x += w + 1;
            } else {
                x = 0;
                y += p;
            }
            separators[i]->setViewSize(CRect(x, y, x + aw, y + ah));
            separators[i]->setBackground(a);
            x += aw + 1;
        } else {
            x += w + 1;
        }
    }
    // The height covers the last line too: two lines at pitch 18 give 36.
    me.bottom = me.top + y + p;
    setViewSize(me);
    setMouseableArea(me);
    laidOut = true;
    return true;
}

void TreeCtrlPathBar::setInverted(bool flag)
{
    inverted = flag;
    // Only the arrows need exchanging; the items choose their icon anew at each draw.
    for (CView* separator : separators)
        separator->setBackground(arrow());
    invalid();
}

void TreeCtrlPathBar::valueChanged(CControl* control)
{
    auto* item = dynamic_cast<TreeCtrlPathBarItem*>(control);
    // For the "Root" entry the item passed on is null.
    if (item && tree)
        tree->navigateInto(item->getItem());
}

// --- TreeCtrlSearchPathBar --------------------------------------------------------------------------

TreeCtrlSearchPathBar::TreeCtrlSearchPathBar(TreeCtrl* tree, const CRect& size, CFrame* frame)
    : TreeCtrlPathBar(tree, size, frame, true), caption(new TreeDataItem)
{
    caption->label = kCaption;
    caption->leaf = true;
    caption->scheme = scheme();
    caption->level = 0;
    // The base constructor builds no items, and a virtual call from there would not reach this
    // class. The call here runs this class's buildItems, which needs the caption to exist.
    refreshItems();
}

TreeCtrlSearchPathBar::~TreeCtrlSearchPathBar()
{
    // The caption's view points at the caption item, so the views go first. The base destructor
    // then finds no views left.
    removeAll(true);
    caption->forget();
}

void TreeCtrlSearchPathBar::buildItems(TreeDataItem* item)
{
    // The caption is an ordinary bar item placed before "Root", so it takes part in wrapping like
    // the others.
    auto* control = new TreeCtrlPathBarItem(this, caption);
    items.push_back(control);
    addView(control);
    addChainItems(item);
    // A separator after each item but the caption and the last.
    for (size_t i = 1; i + 1 < items.size(); ++i)
        addSeparator();
}

bool TreeCtrlSearchPathBar::layout(CDrawContext* context)
{
    if (laidOut)
        return false;
    CRect me = getViewSize();
    TreeCtrlTextScheme* s = scheme();
    const int p = s ? s->pitch : 18;
    const double right = me.getWidth();
    CBitmap* a = arrow();
    const double aw = a ? a->getWidth() : 0;
    const double ah = a ? a->getHeight() / 2 : 0;
    double x = 0, y = 0;
    size_t separator = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const double w = std::min<double>(items[i]->getPreferredWidth(context), maxItemWidth);
        if (x + w >= right && x > 0) {
            x = 0;
            y += p;
        }
        items[i]->setViewSize(CRect(x, y, x + w, y + p));
        // The search form only displays the path, so its items take no clicks.
        items[i]->setMouseEnabled(false);
        x += w + 1;
        // Separators need their own counter because the caption has none: separator 0 follows item
        // 1.
        if (i > 0 && i + 1 < items.size() && separator < separators.size()) {
            // Here x already includes the gap after the item. An arrow that would reach the right
            // edge starts the next line.
            if (x + aw >= right) {
                x = 0;
                y += p;
            }
            separators[separator]->setViewSize(CRect(x, y, x + aw, y + ah));
            separators[separator]->setBackground(a);
            ++separator;
            x += aw + 1;
        }
    }
    me.bottom = me.top + (items.empty() ? 0 : y + p);
    setViewSize(me);
    setMouseableArea(me);
    laidOut = true;
    return true;
}
