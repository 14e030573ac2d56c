// The tree control and its rows.
#include "gui/widgets/tree/TreeCtrl.h"

#include <algorithm>

#include "gui/widgets/BitmapRefs.h"
#include "gui/widgets/CDelHoverKickButton.h"
#include "platform/vstgui/draw/CDrawContext.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "platform/vstgui/view/CScrollbar.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "gui/widgets/DropItems.h"
#include "gui/widgets/LSScrollbarDrawer.h"
#include "gui/widgets/LabelSelector.h"
#include "gui/widgets/StretchableRect.h"
#include "gui/widgets/tree/TreePathBar.h"

using namespace VSTGUI;

namespace {

bool isRightClick(CButtonState buttons)
{
    const CButtonState b = buttons & ~kDoubleClick;
    return b == kRButton || b == (kLButton | kApple) || (b & kRButton);
}

int imageHeight(CBitmap* image)
{
    return image ? static_cast<int>(image->getHeight()) : 0;
}

int imageWidth(CBitmap* image)
{
    return image ? static_cast<int>(image->getWidth()) : 0;
}

const TreeCtrlTextScheme& fallbackScheme()
{
    static const TreeCtrlTextScheme scheme;
    return scheme;
}

}  // namespace

// --- TreeItem --------------------------------------------------------------------------------

TreeItem::TreeItem(TreeCtrl* tree, const CRect& size, int32_t level, TreeDataItem* item)
    : CViewContainer(size), item(item), tree(tree), level(level)
{
    item->remember();
    inverted = item->inverted;
    setTransparency(true);
    const TreeCtrlTextScheme& scheme = item->scheme ? *item->scheme : fallbackScheme();
    const int w = static_cast<int>(size.getWidth());
    const int h = static_cast<int>(size.getHeight());
    int x = level * scheme.indent + 2;
    const bool rootLook = level == 0 && scheme.rootRowImage;
    if (rootLook) {
        background = new StretchableRect(CRect(0, 0, w, h), scheme.rootRowImage);
        background->setMargins(18, 3, 3, 3);
        addView(background);
    } else if (scheme.rowImage || scheme.selectedRowImage) {
        background = new StretchableRect(CRect(0, 0, w, h), scheme.rowImage ? scheme.rowImage : scheme.selectedRowImage);
        background->setMargins(3, 3, 3, 3);
        background->setVisible(scheme.rowImage != nullptr);
        addView(background);
    }
    if (background)
        background->setMouseEnabled(false);
    const int arrowWidth = imageWidth(tree->darkArrow);
    if (!(item->leaf || item->inert || rootLook)) {
        CBitmap* arrow = inverted ? tree->lightArrow : tree->darkArrow;
        const int ah = imageHeight(arrow) / 2;
        expander = new COnOffButton(CRect(x, (h - ah) / 2, x + arrowWidth, (h - ah) / 2 + ah), this, kExpanderTag,
                                    arrow);
        addView(expander);
    }
    x += arrowWidth;
    if (item->checkable && tree->checkBoxImage) {
        const int cw = imageWidth(tree->checkBoxImage);
        const int ch = imageHeight(tree->checkBoxImage) / 2;
        checkBox = new COnOffButton(CRect(x + 1, (h - ch) / 2, x + 1 + cw, (h - ch) / 2 + ch), this, kCheckBoxTag,
                                    tree->checkBoxImage);
        checkBox->setValue(item->ticked ? 1.f : 0.f);
        addView(checkBox);
        x += cw + 5;
    }
    textStart = x;
    CBitmap* icon = inverted ? item->lightIcon : item->darkIcon;
    if (!icon && !item->inert)
        icon = item->leaf ? tree->defaultFileIcon : tree->defaultFolderIcon;
    if (rootLook || item->inert)
        icon = rootLook ? nullptr : icon;
    if (icon) {
        const int ih = imageHeight(icon);
        iconView = new CView(CRect(x, (h - ih) / 2, x + imageWidth(icon), (h - ih) / 2 + ih));
        iconView->setBackground(icon);
        iconView->setMouseEnabled(false);
        addView(iconView);
        x += imageWidth(icon);
    }
    int right = w;
    if (tree->menuImage) {
        const int mw = imageWidth(tree->menuImage);
        const int mh = imageHeight(tree->menuImage) / 3;
        menuButton = new CDelHoverKickButton(CRect(w - mw, (h - mh) / 2, w, (h - mh) / 2 + mh), this, kMenuTag, mh,
                                             tree->menuImage);
        menuButton->setVisible(false);
        addView(menuButton);
        right = w - mw;
    }
    x += level == 0 ? scheme.labelGapTop : scheme.labelGap;
    label = new SLabel(CRect(x, scheme.labelTopOffset, std::max(x, right), h), item->label.c_str(), nullptr, nullptr,
                       nullptr);
    label->setMouseEnabled(false);
    LabelStyle::applyTo(scheme.style, label);
    label->setStyle(label->getStyle());
    addView(label);
    if (tree->hoverImage) {
        hoverOverlay = new StretchableRect(CRect(0, 0, w, h), tree->hoverImage);
        hoverOverlay->setMargins(3, 3, 3, 3);
        hoverOverlay->setVisible(false);
        hoverOverlay->setMouseEnabled(false);
        addView(hoverOverlay);
    }
}

TreeItem::~TreeItem()
{
    item->forget();
}

bool TreeItem::isHovered() const
{
    return hoverOverlay && hoverOverlay->isVisible();
}

void TreeItem::updateArrowAndIcon()
{
    const bool dark = selected == inverted;
    if (expander)
        expander->setBackground(dark ? tree->darkArrow : tree->lightArrow);
    if (iconView && (item->darkIcon || item->lightIcon))
        iconView->setBackground(dark ? item->darkIcon : item->lightIcon);
    invalid();
}

void TreeItem::setSelected(bool on, bool force)
{
    if (on == selected && !force)
        return;
    selected = on;
    const TreeCtrlTextScheme& scheme = item->scheme ? *item->scheme : fallbackScheme();
    if (on) {
        if (scheme.useSelectedTextColour) {
            label->setFontColor(scheme.selectedTextColour);
        } else {
            const CColor c = scheme.style.fontColor;
            label->setFontColor(MakeCColor(255 - c.red, 255 - c.green, 255 - c.blue, 180));
        }
        CBitmap* image = level == 0 && scheme.selectedRootRowImage ? scheme.selectedRootRowImage
                                                                    : scheme.selectedRowImage;
        if (image && background) {
            background->setImages(image, nullptr, nullptr, nullptr);
            background->setVisible(true);
        } else {
            setBackgroundColor(scheme.selectionColour);
            if (background)
                background->setVisible(false);
        }
        if (menuButton)
            menuButton->setVisible(true);
        setTransparency(false);
    } else {
        LabelStyle::applyTo(scheme.style, label);
        if (background) {
            CBitmap* image = level == 0 && scheme.rootRowImage ? scheme.rootRowImage : scheme.rowImage;
            if (image)
                background->setImages(image, nullptr, nullptr, nullptr);
            background->setVisible(image != nullptr);
        }
        if (menuButton)
            menuButton->setVisible(false);
        setTransparency(true);
    }
    updateArrowAndIcon();
}

void TreeItem::refreshLook()
{
    const TreeCtrlTextScheme& scheme = item->scheme ? *item->scheme : fallbackScheme();
    LabelStyle::applyTo(scheme.style, label);
    if (selected)
        setSelected(true, true);
    invalid();
}

void TreeItem::setInverted(bool flag)
{
    inverted = flag;
    updateArrowAndIcon();
}

void TreeItem::setIcon(CBitmap* image)
{
    item->darkIcon = image;
    if (iconView)
        iconView->setBackground(image);
}

int32_t TreeItem::getPreferredWidth(CDrawContext* context)
{
    if (preferredWidth < 0 && context) {
        context->setFont(label->getFont());
        preferredWidth = static_cast<int32_t>(label->getViewSize().left + context->getStringWidth(label->getText()) + 1);
        if (menuButton)
            preferredWidth += static_cast<int32_t>(menuButton->getViewSize().getWidth()) + 2;
    }
    return preferredWidth < 0 ? static_cast<int32_t>(getViewSize().getWidth()) : preferredWidth;
}

void TreeItem::setWidth(int32_t width)
{
    CRect r = getViewSize();
    r.right = r.left + width;
    setViewSize(r);
    setMouseableArea(r);
    int right = width;
    if (menuButton) {
        CRect m = menuButton->getViewSize();
        m.offset(width - m.right, 0);
        menuButton->setViewSize(m);
        menuButton->setMouseableArea(m);
        right = static_cast<int>(m.left);
    }
    CRect l = label->getViewSize();
    l.right = std::max<double>(l.left, right);
    label->setViewSize(l);
    for (StretchableRect* s : {hoverOverlay, background}) {
        if (!s)
            continue;
        CRect b = s->getViewSize();
        b.right = width;
        s->setViewSize(b);
    }
}

void TreeItem::updateText()
{
    label->setText(item->label.c_str());
    preferredWidth = -1;
    if (tree->labelTooltipsOn())
        label->setTooltipText(item->label.c_str());
}

void TreeItem::setHovered(bool on)
{
    if (hoverOverlay) {
        hoverOverlay->setVisible(on);
        hoverOverlay->invalid();
    }
}

void TreeItem::setLabelTooltip(bool on)
{
    label->setTooltipText(on ? item->label.c_str() : nullptr);
}

CMouseEventResult TreeItem::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (item->inert)
        return kMouseEventHandled;
    const CPoint inner = toChildSpace(where);
    for (CControl* button : {static_cast<CControl*>(expander), static_cast<CControl*>(checkBox),
                             static_cast<CControl*>(menuButton)})
        if (button && button->isVisible() && button->getViewSize().pointInside(inner))
            return CViewContainer::onMouseDown(where, buttons);
    if (!(buttons & kDoubleClick) || isRightClick(buttons))
        return tree->onItemMouseDown(this, where, buttons, true);
    DataProvider* provider = tree->getProvider();
    if (provider && provider->itemActivated(item) && !item->leaf) {
        if (tree->getMode() == 1)
            tree->navigateInto(item);
        else if (expanded)
            tree->collapse(this);
        else
            tree->expand(this);
    }
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void TreeItem::valueChanged(CControl* control)
{
    DataProvider* provider = tree->getProvider();
    switch (control->getTag()) {
    case kExpanderTag:
        if (control->getValue() > 0.f)
            tree->expand(this);
        else
            tree->collapse(this);
        break;
    case kCheckBoxTag:
        item->ticked = control->getValue() > 0.f;
        if (provider)
            provider->checkChanged(item);
        break;
    case kMenuTag:
        if (control->getValue() != 0.f && provider) {
            CPoint corner(control->getViewSize().left, control->getViewSize().top);
            control->localToFrame(corner);
            if (provider->contextRequested(item, corner)) {
                tree->select(this, 0, false);
                control->setValue(0.f);
                control->invalid();
            }
        }
        break;
    default:
        break;
    }
}

// --- TreeCtrlScrollView ---------------------------------------------------------------------

TreeCtrlScrollView::TreeCtrlScrollView(TreeCtrl* tree, const CRect& size, const CRect& containerSize, int32_t style,
                                       int32_t scrollbarWidth)
    : CResizableScrollView(size, containerSize, nullptr, style, scrollbarWidth, nullptr), tree(tree)
{
}

bool TreeCtrlScrollView::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                                 const CButtonState& buttons)
{
    tree->endRename();
    const float factor = axis == kMouseWheelAxisY ? TreeCtrl::kWheelVertical : TreeCtrl::kWheelHorizontal;
    setWheelStep(1);
    return CResizableScrollView::onWheel(where, axis, distance * factor, buttons);
}

// --- TreeCtrl -------------------------------------------------------------------------------------

TreeCtrl::TreeCtrl(const CRect& size, CFrame* frame, DataProvider* provider, int32_t mode, const Margins& margins,
                   int32_t scrollbarWidth)
    : CViewContainer(size, frame), provider(provider), mode(mode), margins(margins), barWidth(scrollbarWidth)
{
    setTransparency(true);
    const int w = static_cast<int>(size.getWidth());
    const int h = static_cast<int>(size.getHeight());
    lightArrow = bitmaprefs::loadImage("icon_arrow_white.png");
    darkArrow = bitmaprefs::loadImage("icon_arrow_black.png");
    checkBoxImage = bitmaprefs::loadImage("tree_check_box.png");
    defaultFileIcon = bitmaprefs::loadImage("tree_file_back.png");
    defaultFolderIcon = bitmaprefs::loadImage("tree_folder_back.png");
    hoverImage = bitmaprefs::loadImage("tree_hover_pic.png");
    menuImage = bitmaprefs::loadImage("tree_menu_pic.png");
    if (mode == 1 || mode == 2) {
        const CRect barRect(2, 0, w - 3, 0);
        pathBar = mode == 1 ? new TreeCtrlPathBar(this, barRect, nullptr, false)
                            : new TreeCtrlSearchPathBar(this, barRect, nullptr);
        addView(pathBar);
    }
    scrollView = new TreeCtrlScrollView(this, CRect(0, 0, w, h), CRect(0, 0, w, h + 200),
                                        CScrollView::kHorizontalScrollbar | CScrollView::kVerticalScrollbar |
                                            CScrollView::kDontDrawFrame | CScrollView::kAutoDragScrolling,
                                        scrollbarWidth);
    scrollView->setTransparency(true);
    scrollView->setScrollListener(this);
    auto makeDrawer = [](const char* track, const char* thumb) {
        CBitmap* trackImage = bitmaprefs::loadImage(track);
        CBitmap* thumbImage = bitmaprefs::loadImage(thumb);
        auto drawer = std::make_unique<LSScrollbarDrawer>(trackImage, thumbImage, 4, 8, 0);
        drawer->setHiddenWhenAllShown(true);   // no bar while every row is in sight
        trackImage->forget();   // the drawer keeps its own references
        thumbImage->forget();
        return drawer;
    };
    horizontalDrawer = makeDrawer("browser_scrollbox_horizontal.png", "browser_scroll_horizontal.png");
    verticalDrawer = makeDrawer("browser_scrollbox_vertical.png", "browser_scroll_vertical.png");
    if (CScrollbar* bar = scrollView->getHorizontalScrollbar())
        bar->setDrawer(horizontalDrawer.get());
    if (CScrollbar* bar = scrollView->getVerticalScrollbar())
        bar->setDrawer(verticalDrawer.get());
    content = new CViewContainer(CRect(0, 0, w - scrollbarWidth, h));
    content->setTransparency(true);
    scrollView->addView(content);
    addView(scrollView);
    rebuild();
}

TreeCtrl::~TreeCtrl()
{
    // The rows go before the images their buttons show.
    removeAll(true);
    if (navigationRoot)
        navigationRoot->releaseChain();
    for (CBitmap* image : {lightArrow, darkArrow, checkBoxImage, defaultFileIcon, defaultFolderIcon, hoverImage,
                           menuImage})
        if (image)
            image->forget();
}

int32_t TreeCtrl::pitch() const
{
    TreeCtrlTextScheme* scheme = provider ? provider->getScheme() : nullptr;
    return scheme ? scheme->pitch : 18;
}

int32_t TreeCtrl::rowGap() const
{
    TreeCtrlTextScheme* scheme = provider ? provider->getScheme() : nullptr;
    return scheme ? scheme->rowGap : 1;
}

CPoint TreeCtrl::scrollOffset() const
{
    return scrollView ? scrollView->getScrollOffset() : CPoint();
}

size_t TreeCtrl::indexOf(const TreeItem* row) const
{
    return static_cast<size_t>(std::find(rows.begin(), rows.end(), row) - rows.begin());
}

TreeItem* TreeCtrl::makeRow(TreeDataItem* item, int32_t level, int32_t top, TreeItem* parentRow)
{
    const int w = static_cast<int>(getViewSize().getWidth());
    const CRect r(margins.left, top, w - barWidth - margins.right, top + pitch() - rowGap());
    auto* row = new TreeItem(this, r, level, item);
    row->parentRow = parentRow;
    if (labelTooltips)
        row->setLabelTooltip(true);
    content->addView(row);
    return row;
}

void TreeCtrl::removeRowView(TreeItem* row)
{
    if (row == highlightedRow)
        highlightedRow = nullptr;
    if (row == selectedRow)
        selectedRow = nullptr;
    content->removeView(row, true);
}

void TreeCtrl::removeAttachedView()
{
    if (!attachedView)
        return;
    const int32_t h = static_cast<int32_t>(attachedView->getViewSize().getHeight());
    const int32_t top = static_cast<int32_t>(attachedView->getViewSize().top);
    content->removeView(attachedView, true);
    attachedView = nullptr;
    moveRowsBelow(top + 1, -(h - pitch()), nullptr);
    if (selectedRow)
        selectedRow->setVisible(true);
}

void TreeCtrl::rebuild()
{
    clearHighlight();
    for (TreeItem* row : rows)
        content->removeView(row, true);
    rows.clear();
    if (attachedView) {
        content->removeView(attachedView, true);
        attachedView = nullptr;
    }
    selectedRow = nullptr;
    if (!provider)
        return;
    provider->selectionCleared();
    std::vector<TreeDataItem*> items = navigationRoot ? provider->getChildren(navigationRoot)
                                                      : provider->getRootItems(rootKind);
    int32_t top = 0;
    for (TreeDataItem* item : items) {
        rows.push_back(makeRow(item, 0, top, nullptr));
        item->forget();
        top += pitch();
    }
    updateContentSize();
    invalid();
}

void TreeCtrl::moveRowsBelow(int32_t fromTop, int32_t by, const TreeItem* except)
{
    for (TreeItem* row : rows) {
        if (row == except || row->getViewSize().top < fromTop)
            continue;
        CRect r = row->getViewSize();
        r.offset(0, by);
        row->setViewSize(r);
        row->setMouseableArea(r);
    }
    if (attachedView && attachedView->getViewSize().top >= fromTop) {
        CRect r = attachedView->getViewSize();
        r.offset(0, by);
        attachedView->setViewSize(r);
    }
}

void TreeCtrl::addRowsAfter(size_t index, const std::vector<TreeDataItem*>& items, int32_t top, int32_t level,
                            TreeItem* parentRow)
{
    size_t at = index + 1;
    for (TreeDataItem* item : items) {
        TreeItem* row = makeRow(item, level, top, parentRow);
        item->forget();
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at++), row);
        top += pitch();
    }
}

void TreeCtrl::expand(TreeItem* row)
{
    if (!row || row->getItem()->leaf || !provider)
        return;
    row->expanded = true;
    if (row->expander)
        row->expander->setValue(1.f);
    std::vector<TreeDataItem*> children = provider->getChildren(row->getItem());
    const int32_t shift = pitch() * static_cast<int32_t>(children.size());
    const int32_t rowTop = static_cast<int32_t>(row->getViewSize().top);
    moveRowsBelow(rowTop + 1, shift, row);
    int32_t first = rowTop + pitch();
    if (row == selectedRow && attachedView)
        first = static_cast<int32_t>(attachedView->getViewSize().bottom);
    addRowsAfter(indexOf(row), children, first, row->getLevel() + 1, row);
    updateContentSize();
}

void TreeCtrl::collapse(TreeItem* row)
{
    if (!row)
        return;
    row->expanded = false;
    if (row->expander)
        row->expander->setValue(0.f);
    const size_t index = indexOf(row);
    size_t end = index + 1;
    while (end < rows.size() && rows[end]->getLevel() > row->getLevel())
        ++end;
    const int32_t removed = static_cast<int32_t>(end - index - 1);
    bool selectedInside = false;
    for (size_t i = index + 1; i < end; ++i) {
        selectedInside = selectedInside || rows[i] == selectedRow;
        removeRowView(rows[i]);
    }
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(index + 1), rows.begin() + static_cast<std::ptrdiff_t>(end));
    if (selectedInside && (!row->isSelected() || reselectNotifies)) {
        deselectAll();
        row->setSelected(true, false);
        selectedRow = row;
        if (attachedView) {
            content->removeView(attachedView, true);
            attachedView = nullptr;
        }
        if (provider)
            provider->selectionChanged(row->getItem(), true);
    }
    moveRowsBelow(static_cast<int32_t>(row->getViewSize().top) + 1, -removed * pitch(), row);
    updateContentSize();
    fitWidthToContent(nullptr);
}

void TreeCtrl::expandSelected()
{
    if (selectedRow)
        expand(selectedRow);
}

void TreeCtrl::deselectAll()
{
    for (TreeItem* row : rows)
        row->setSelected(false, false);
}

void TreeCtrl::select(TreeItem* row, CButtonState buttons, bool notify)
{
    if (rangeSelection && selectedRow && row && (buttons & kShift)) {
        if (provider)
            provider->selectionCleared();
        const size_t a = indexOf(selectedRow), b = indexOf(row);
        const size_t from = std::min(a, b), to = std::max(a, b);
        for (size_t i = 0; i < rows.size(); ++i) {
            TreeItem* r = rows[i];
            const bool end = i == from || i == to;
            const bool inside = (i > from && i < to) || (end && r->getLevel() == selectedRow->getLevel());
            if (inside) {
                const bool was = r->isSelected();
                r->setSelected(true, false);
                if (!was && provider)
                    provider->itemAddedToSelection(r->getItem());
            } else {
                r->setSelected(false, false);
            }
        }
        removeAttachedView();
        return;
    }
    if (row && row == selectedRow && row->isSelected() && !reselectNotifies)
        return;
    for (TreeItem* r : rows)
        if (r != row)
            r->setSelected(false, false);
    if (row)
        row->setSelected(true, false);
    removeAttachedView();
    selectedRow = row;
    if (provider)
        provider->selectionChanged(row ? row->getItem() : nullptr, notify);
}

void TreeCtrl::scrollRowVisible(TreeItem* row)
{
    if (row && scrollView)
        scrollView->makeRectVisible(row->getViewSize());
}

void TreeCtrl::selectFirst()
{
    if (rows.empty())
        return;
    select(rows.front(), 0, true);
    scrollRowVisible(rows.front());
}

void TreeCtrl::selectSibling(int direction)
{
    if (!selectedRow)
        return;
    const int32_t level = selectedRow->getLevel();
    const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(rows.size());
    for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(indexOf(selectedRow)) + direction; i >= 0 && i < count;
         i += direction) {
        if (rows[i]->getLevel() < level)
            return;
        if (rows[i]->getLevel() == level) {
            select(rows[i], 0, true);
            scrollRowVisible(rows[i]);
            return;
        }
    }
}

void TreeCtrl::selectPreviousSibling()
{
    selectSibling(-1);
}

void TreeCtrl::selectNextSibling()
{
    selectSibling(1);
}

bool TreeCtrl::openPath(const StringList& names, bool refresh, bool recollapse, bool selectIt)
{
    clearHighlight();
    for (TreeItem* r : rows)
        r->setSelected(false, false);
    selectedRow = nullptr;
    bool found = false;
    size_t depth = 0;
    for (size_t i = 0; i < rows.size() && depth < names.size(); ++i) {
        TreeItem* row = rows[i];
        if (row->getLevel() < static_cast<int32_t>(depth))
            break;
        if (row->getLevel() != static_cast<int32_t>(depth) || row->getItem()->label != names[depth])
            continue;
        if (depth + 1 < names.size()) {
            if (row->isExpanded() && recollapse)
                collapse(row);
            ++depth;
            if (!row->isExpanded())
                expand(row);
            continue;
        }
        if (selectIt)
            select(row, 0, false);
        if (refresh && row->isExpanded()) {
            collapse(row);
            expand(row);
        }
        scrollRowVisible(row);
        found = true;
        break;
    }
    invalid();
    return found;
}

TreeItem* TreeCtrl::findPathRow(const std::string& path, bool expandOnTheWay, bool recollapse, bool refresh)
{
    std::string rest = path;
    for (size_t i = 0; i < rows.size(); ++i) {
        TreeItem* row = rows[i];
        const std::string& label = row->getItem()->label;
        if (rest == label) {
            if (refresh && row->isExpanded()) {
                collapse(row);
                expand(row);
            }
            return row;
        }
        if (rest.size() > label.size() && rest.compare(0, label.size(), label) == 0 && rest[label.size()] == '/') {
            rest.erase(0, label.size() + 1);
            if (expandOnTheWay) {
                if (row->isExpanded() && recollapse)
                    collapse(row);
                if (!row->isExpanded())
                    expand(row);
            } else if (!row->isExpanded()) {
                return nullptr;
            }
        }
    }
    return nullptr;
}

bool TreeCtrl::openPathString(const std::string& path, bool refresh, bool recollapse, bool selectIt)
{
    clearHighlight();
    for (TreeItem* r : rows)
        r->setSelected(false, false);
    selectedRow = nullptr;
    TreeItem* row = findPathRow(path, true, recollapse, refresh);
    if (row) {
        if (selectIt)
            select(row, 0, false);
        scrollRowVisible(row);
    }
    invalid();
    return row != nullptr;
}

bool TreeCtrl::openIndexPath(const std::vector<int32_t>& indices, bool refresh, bool recollapse, bool selectIt)
{
    clearHighlight();
    size_t depth = 0;
    int32_t counted = 0;
    for (size_t i = 0; i < rows.size() && depth < indices.size(); ++i) {
        TreeItem* row = rows[i];
        if (row->getLevel() < static_cast<int32_t>(depth))
            break;
        if (row->getLevel() != static_cast<int32_t>(depth))
            continue;
        if (counted++ != indices[depth])
            continue;
        if (depth + 1 < indices.size()) {
            if (row->isExpanded() && recollapse)
                collapse(row);
            if (!row->isExpanded())
                expand(row);
            ++depth;
            counted = 0;
            continue;
        }
        if (selectIt)
            select(row, 0, false);
        if (refresh && row->isExpanded()) {
            collapse(row);
            expand(row);
        }
        scrollRowVisible(row);
        invalid();
        return true;
    }
    invalid();
    return false;
}

void TreeCtrl::reloadAndOpen(const std::string& path)
{
    clearHighlight();
    if (mode == 1 && navigationRoot)
        navigateInto(nullptr);
    else
        rebuild();
    openPathString(path, false, false, true);
}

StringList TreeCtrl::getItemPath(const TreeDataItem* item, bool skipLeaf) const
{
    StringList list;
    for (const TreeDataItem* i = item; i; i = i->parent) {
        if (i == item && skipLeaf && i->leaf)
            continue;
        list.insertFront(i->label);
    }
    return list;
}

StringList TreeCtrl::getSelectedPath() const
{
    return selectedRow ? getItemPath(selectedRow->getItem(), false) : StringList();
}

void TreeCtrl::highlightAt(const CPoint& framePoint)
{
    CPoint p = framePoint;
    content->frameToLocal(p);
    p = p - content->getChildOffset();
    if (highlightedRow) {
        if (highlightedRow->getViewSize().pointInside(p))
            return;
        highlightedRow->setHovered(false);
        highlightedRow = nullptr;
    }
    for (TreeItem* row : rows) {
        CRect r = row->getViewSize();
        r.top -= 1;
        r.bottom += 1;
        r.right += 1;
        if (r.pointInside(p)) {
            highlightedRow = row;
            break;
        }
    }
    if (!highlightedRow && !rows.empty())
        highlightedRow = rows.back();
    if (highlightedRow)
        highlightedRow->setHovered(true);
}

void TreeCtrl::clearHighlight()
{
    if (highlightedRow)
        highlightedRow->setHovered(false);
    highlightedRow = nullptr;
}

bool TreeCtrl::handleDrop(const std::string& text, const CPoint& where, int32_t first, int32_t second, int32_t extra,
                          const StringList* names)
{
    if (!provider)
        return true;
    if (highlightedRow) {
        TreeDataItem* item = highlightedRow->getItem();
        provider->itemDropped(item, text, getItemPath(item, true), first, second, extra);
        return true;
    }
    CPoint p = where;
    p.offset(0, scrollOffset().y);   // the tree's coordinates to the content's
    if (scrollView)
        p.offset(-scrollView->getViewSize().left, -scrollView->getViewSize().top);
    TreeItem* hit = nullptr;
    for (TreeItem* row : rows)
        if (row->getViewSize().pointInside(p))
            hit = row;
    TreeDataItem* item = hit ? hit->getItem() : nullptr;
    StringList path = names ? *names : (item ? getItemPath(item, true) : StringList());
    provider->itemDropped(item, text, path, first, second, extra);
    return true;
}

void TreeCtrl::setAttachedView(CView* view)
{
    removeAttachedView();
    if (selectedRow && view) {
        const CRect r = selectedRow->getViewSize();
        const int32_t h = static_cast<int32_t>(view->getViewSize().getHeight());
        CRect placed(0, r.top, view->getViewSize().getWidth(), r.top + h);
        moveRowsBelow(static_cast<int32_t>(r.top) + 1, h - pitch(), selectedRow);
        view->setViewSize(placed);
        view->remember();
        content->addView(view);
        attachedView = view;
        selectedRow->setVisible(false);
    } else if (selectedRow) {
        selectedRow->setVisible(true);
    }
    updateContentSize();
}

CRect TreeCtrl::getSelectedRowRect() const
{
    if (!selectedRow)
        return CRect();
    CRect r = selectedRow->getViewSize();
    r.offset(getViewSize().left - scrollOffset().x, getViewSize().top - scrollOffset().y);
    return r;
}

void TreeCtrl::beginRename()
{
    if (!selectedRow)
        return;
    if (CScrollbar* bar = scrollView->getHorizontalScrollbar()) {
        bar->setValue(1.f);
        scrollView->valueChanged(bar);
    }
    CRect r = selectedRow->getViewSize();
    scrollView->makeRectVisible(CRect(r.left + selectedRow->getTextStart(), r.top,
                                      r.left + selectedRow->getTextStart() + 1, r.bottom));
    CRect editRect = r;
    editRect.left = r.left + selectedRow->getLabel()->getViewSize().left;
    const double visibleRight = scrollOffset().x + scrollView->getViewSize().getWidth() - barWidth;
    editRect.right = std::min<double>(editRect.right, visibleRight);
    if (editRect.getWidth() < kMinRenameWidth)
        editRect.left = editRect.right - kMinRenameWidth;
    // From the content's coordinates to the tree's, where the field lives.
    editRect.offset(scrollView->getViewSize().left - scrollOffset().x, scrollView->getViewSize().top - scrollOffset().y);
    // One field serves every rename: it is made once and shown again.
    if (!renameEditor) {
        renameEditor = new CTextEdit(editRect, nullptr, kRenameTag, selectedRow->getItem()->label.c_str());
        addView(renameEditor);
    }
    renameEditor->setViewSize(editRect);
    renameEditor->setMouseableArea(editRect);
    renameEditor->setText(selectedRow->getItem()->label.c_str());
    renameEditor->setHoriAlign(kLeftText);
    if (TreeCtrlTextScheme* scheme = provider ? provider->getScheme() : nullptr)
        if (scheme->style.font)
            renameEditor->setFont(scheme->style.font);
    renameEditor->setFontColor(MakeCColor(0, 0, 0, 255));
    renameEditor->setBackColor(MakeCColor(255, 255, 255, 255));
    renameEditor->setVisible(true);
    renameEditor->takeFocus();
    if (CFrame* frame = getFrame())
        frame->setFocusView(renameEditor);
}

bool TreeCtrl::renameSelected(const std::string& name)
{
    if (!selectedRow || !provider)
        return false;
    TreeDataItem* item = selectedRow->getItem();
    if (!provider->renameItem(item, name))
        return false;
    selectedRow->updateText();
    const size_t index = indexOf(selectedRow);
    for (size_t i = index + 1; i < rows.size() && rows[i]->getLevel() > selectedRow->getLevel(); ++i)
        provider->rebaseItemPath(item, rows[i]->getItem());
    invalid();
    return true;
}

void TreeCtrl::endRename()
{
    if (renameEditor && renameEditor->isOpenForTyping())
        renameEditor->looseFocus();
}

CMessageResult TreeCtrl::notify(CBaseObject* sender, const char* message)
{
    if (sender == renameEditor && message && std::string(message) == kMsgLooseFocus) {
        const std::string text = renameEditor->getText();
        renameEditor->setVisible(false);
        if (CFrame* frame = getFrame(); frame && frame->getFocusView() == renameEditor)
            frame->setFocusView(nullptr);
        renameSelected(text);
        return kMessageNotified;
    }
    return CViewContainer::notify(sender, message);
}

void TreeCtrl::setLabelTooltips(bool on)
{
    labelTooltips = on;
    for (TreeItem* row : rows)
        row->setLabelTooltip(on);
}

void TreeCtrl::setTextColour(const CColor& colour)
{
    for (TreeItem* row : rows) {
        if (TreeCtrlTextScheme* scheme = row->getItem()->scheme)
            scheme->style.fontColor = colour;
        row->refreshLook();
    }
    if (provider)
        provider->setTextColour(colour);
    if (pathBar)
        pathBar->invalid();
}

void TreeCtrl::setInverted(bool flag)
{
    for (TreeItem* row : rows) {
        row->getItem()->inverted = flag;
        row->setInverted(flag);
        row->refreshLook();
    }
    if (pathBar)
        pathBar->setInverted(flag);
    if (provider)
        provider->setInverted(flag);
}

void TreeCtrl::setHorizontalScrollbarMargins(int left, int top, int right, int bottom)
{
    if (CScrollbar* bar = scrollView->getHorizontalScrollbar())
        bar->setInsets(CRect(left, top, right, bottom));
}

void TreeCtrl::setVerticalScrollbarMargins(int left, int top, int right, int bottom)
{
    if (CScrollbar* bar = scrollView->getVerticalScrollbar())
        bar->setInsets(CRect(left, top, right, bottom));
}

void TreeCtrl::fitScrollViewToHeight()
{
    CRect r = scrollView->getViewSize();
    r.bottom = r.top + getViewSize().getHeight();
    scrollView->setViewSize(r);
    scrollView->setMouseableArea(r);
    scrollView->invalid();
}

void TreeCtrl::setContentHeight(int32_t height)
{
    const CRect c = scrollView->getContainerSize();
    scrollView->setContainerSize(CRect(0, 0, c.getWidth(), height), true);
}

void TreeCtrl::updateContentSize()
{
    int32_t bottom = rows.empty() ? 0 : static_cast<int32_t>(rows.back()->getViewSize().bottom);
    if (attachedView)
        bottom = std::max(bottom, static_cast<int32_t>(attachedView->getViewSize().bottom));
    const CRect c = content->getViewSize();
    CRect inner(0, 0, c.getWidth(), bottom);
    scrollView->setContainerSize(inner, true);
    content->setViewSize(inner);
    content->setMouseableArea(inner);
    invalid();
}

void TreeCtrl::fitWidthToContent(CDrawContext* context)
{
    int32_t width = static_cast<int32_t>(scrollView->getViewSize().getWidth()) - barWidth;
    for (TreeItem* row : rows)
        width = std::max(width, row->getPreferredWidth(context) + margins.left + margins.right);
    if (width == static_cast<int32_t>(content->getViewSize().getWidth()))
        return;
    CRect c = scrollView->getContainerSize();
    c.right = c.left + width;
    scrollView->setContainerSize(c, true);
    CRect inner = content->getViewSize();
    inner.right = inner.left + width;
    content->setViewSize(inner);
    content->setMouseableArea(inner);
    for (TreeItem* row : rows)
        row->setWidth(width - margins.right - margins.left);
    invalid();
}

void TreeCtrl::navigateInto(TreeDataItem* item)
{
    if (mode == 1) {
        if (item == navigationRoot) {
            select(nullptr, 0, true);
            return;
        }
        if (item)
            item->retainChain();
        if (navigationRoot)
            navigationRoot->releaseChain();
        navigationRoot = item;
        if (pathBar)
            pathBar->setPath(item);
        rebuild();
    } else if (mode == 2 && pathBar) {
        pathBar->setPath(item);
    }
    invalid();
}

bool TreeCtrl::isPathVisible(const std::string& path) const
{
    if (path.size() < 2)
        return false;
    return const_cast<TreeCtrl*>(this)->findPathRow(path, false, false, false) != nullptr;
}

bool TreeCtrl::refreshPath(const std::string& path, bool selectIt)
{
    if (path.size() < 2)
        return false;
    TreeItem* row = findPathRow(path, false, false, true);
    if (row && selectIt)
        select(row, 0, false);
    return row != nullptr;
}

void TreeCtrl::appendRootItem(TreeDataItem* item)
{
    const int32_t top = rows.empty() ? 0 : static_cast<int32_t>(rows.back()->getViewSize().bottom) + rowGap();
    rows.push_back(makeRow(item, 0, top, nullptr));
    item->forget();
    updateContentSize();
}

TreeItem* TreeCtrl::insertRowAfter(TreeItem* row, TreeDataItem* item)
{
    if (!row)
        return nullptr;
    const int32_t top = static_cast<int32_t>(row->getViewSize().top) + pitch();
    moveRowsBelow(top, pitch(), nullptr);
    const int32_t level = item->level - (navigationRoot ? navigationRoot->level + 1 : 0);
    TreeItem* made = makeRow(item, level, top, row);
    item->forget();
    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(indexOf(row) + 1), made);
    updateContentSize();
    return made;
}

TreeItem* TreeCtrl::removeRow(TreeItem* row)
{
    if (!row)
        return nullptr;
    const size_t index = indexOf(row);
    if (index >= rows.size())
        return nullptr;
    size_t end = index + 1;
    while (end < rows.size() && rows[end]->getLevel() > row->getLevel())
        ++end;
    bool selectedGone = false;
    for (size_t i = index; i < end; ++i)
        selectedGone = selectedGone || rows[i] == selectedRow;
    if (selectedGone) {
        deselectAll();
        selectedRow = nullptr;
        if (provider)
            provider->selectionChanged(nullptr, false);
    }
    const int32_t top = static_cast<int32_t>(row->getViewSize().top);
    const int32_t removed = static_cast<int32_t>(end - index);
    for (size_t i = index; i < end; ++i)
        removeRowView(rows[i]);
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(index), rows.begin() + static_cast<std::ptrdiff_t>(end));
    moveRowsBelow(top, -removed * pitch(), nullptr);
    updateContentSize();
    return index < rows.size() ? rows[index] : nullptr;
}

void TreeCtrl::clear()
{
    clearHighlight();
    for (TreeItem* row : rows)
        content->removeView(row, true);
    rows.clear();
    selectedRow = nullptr;
    if (attachedView) {
        content->removeView(attachedView, true);
        attachedView = nullptr;
    }
    if (provider)
        provider->selectionCleared();
    updateContentSize();
}

void TreeCtrl::draw(CDrawContext* context)
{
    drawRect(context, getViewSize());
}

void TreeCtrl::drawRect(CDrawContext* context, const CRect& updateRect)
{
    if (pathBar && pathBar->layout(context)) {
        CRect r = scrollView->getViewSize();
        const double barBottom = pathBar->getViewSize().bottom;
        r.top = pathBar->getViewSize().getHeight() > 0 ? barBottom + 4 : 0;
        scrollView->setViewSize(r);
        scrollView->setMouseableArea(r);
    }
    CViewContainer::drawRect(context, updateRect);
    TreeCtrlTextScheme* barScheme = provider ? provider->getPathBarScheme() : nullptr;
    if (scrollView->getViewSize().top > 0 && barScheme) {
        const CRect me = getViewSize();
        const double y = me.top + scrollView->getViewSize().top - 2;
        context->setFrameColor(barScheme->style.fontColor);
        context->setLineWidth(1);
        context->setLineStyle(kLineOnOffDash);
        context->setDrawMode(kAliasing);
        context->drawLine(CPoint(me.left + 2, y), CPoint(me.right - 4, y));
        context->setLineStyle(kLineSolid);
    }
    fitWidthToContent(context);
}

CMouseEventResult TreeCtrl::onItemMouseDown(TreeItem* row, const CPoint& where, CButtonState buttons, bool armDrag)
{
    if (isRightClick(buttons)) {
        CPoint p = where;
        row->localToFrame(p);
        if (!provider || !provider->contextRequested(row->getItem(), p))
            return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        select(row, 0, false);
        return kMouseEventHandled;
    }
    select(row, buttons, true);
    if (armDrag)
        dragArmed = true;
    return kMouseEventHandled;
}

CMouseEventResult TreeCtrl::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (dragArmed && selectedRow && provider) {
        dragging = true;
        CPoint p = where;
        localToFrame(p);
        dragArmed = provider->dragMoved(p, selectedRow->getItem());
        return kMouseEventHandled;
    }
    dragging = false;
    return CViewContainer::onMouseMoved(where, buttons);
}

CMouseEventResult TreeCtrl::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    if (dragging && provider && selectedRow) {
        CPoint p = where;
        localToFrame(p);
        provider->dragEnded(p, selectedRow->getItem());
    }
    dragging = false;
    dragArmed = false;
    return CViewContainer::onMouseUp(where, buttons);
}

bool TreeCtrl::onDrop(CDragContainer* drag, const CPoint& where)
{
    if (dragging || !acceptDrops)
        return false;
    DropItemList items = readDropItems(drag);
    if (items.size() == 0)
        return true;
    CPoint p = where;
    p.offset(-getViewSize().left, -getViewSize().top);
    const DropItem& first = items.front();
    handleDrop(first.path, p, first.start, first.end, 0, nullptr);
    return true;
}
