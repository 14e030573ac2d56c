/*
 * Builds a scroll view with equally wide columns and stacks tag-group labels in them from top to
 * bottom. Two parallel lists, the column views and the labels of each column, share one index, and
 * the label pointers are valid only while the column view holds the labels. Adding a label places
 * it under the last one, whereas hiding, showing or growing labels leaves gaps or overlaps until
 * relayoutColumn runs. Both paths end in fitColumn, which adjusts the scroll content. Tag switches
 * travel the other way, through the report methods to the tag listener.
 */
#include "gui/browser/TagButtonsContainer.h"
#include <algorithm>

#include "gui/browser/BrowserLook.h"
#include "gui/browser/SQLLabel.h"
#include "gui/widgets/LSScrollbarDrawer.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/view/CScrollView.h"

using namespace VSTGUI;

// A negative count is treated as 0, which leaves no columns and makes isColumn reject every index.
TagButtonsContainer::TagButtonsContainer(int count, const CRect& size, int scrollHeight, CFrame* frame,
                                         CBitmap* background)
    : CViewContainer(size, frame, background), columnCount(count > 0 ? count : 0)
{
    // The division drops the remainder: 500 pixels in 3 columns gives 166 each, with 2 pixels
    // unused at the right. The test avoids dividing by zero.
    const int columnWidth = columnCount > 0 ? static_cast<int>(size.width()) / columnCount : 0;
    const CRect scrollSize(0, 0, size.width(), scrollHeight);
    // View and content start at the same size, so there is nothing to scroll until fitColumn
    // enlarges the content.
    scrollView = new CScrollView(scrollSize, scrollSize, frame, kScrollStyle, kScrollbarWidth);
    scrollView->setTransparency(true);
    CBitmap* track = browserlook::loadImage("VertScrollbarBg.png");
    CBitmap* thumb = browserlook::loadImage("VertScrollbar.png");
    scrollDrawer = std::make_unique<LSScrollbarDrawer>(track, thumb, 4, 4, 0);
    track->forget();
    thumb->forget();
    scrollDrawer->setHiddenWhenAllShown(true);
    // The bar gets a plain pointer; the drawer itself belongs to this object's unique_ptr.
    if (CScrollbar* bar = scrollView->getVerticalScrollbar())
        bar->setDrawer(scrollDrawer.get());
    addView(scrollView);
    for (int i = 0; i < columnCount; ++i)
    {
        auto* columnView = new CViewContainer(CRect(i * columnWidth, 0, (i + 1) * columnWidth, scrollHeight), frame);
        columnView->setTransparency(true);
        scrollView->addView(columnView);
        columns.push_back(columnView);
    }
    // Gives each column its own, still empty, label list, so that any index passing isColumn is
    // valid in both lists.
    labels.resize(static_cast<size_t>(columnCount));
}

TagButtonsContainer::~TagButtonsContainer() = default;

void TagButtonsContainer::clearColumn(int column)
{
    if (!isColumn(column))
        return;
    CViewContainer* columnView = columns[static_cast<size_t>(column)];
    columnView->removeAll();
    columnView->invalid();
    // removeAll has released the labels, so their pointers must go too, or findLabel and the loops
    // over labels would follow dangling ones.
    labels[static_cast<size_t>(column)].clear();
}

// The hook through which a derived class supplies its own label type; addGroupLabel gets its
// labels from here.
SQLLabel* TagButtonsContainer::createLabel(const TagGroupInfo& group, int column, const CRect& size, CFrame* frame,
                                           CBitmap* background)
{
    return new SQLLabel(group, this, column, size, frame, background);
}

void TagButtonsContainer::addGroupLabel(int column, const TagGroupInfo& group)
{
    if (!isColumn(column))
        return;
    auto& columnLabels = labels[static_cast<size_t>(column)];
    // Hidden labels count as well, since the last one in the list is taken whatever its state. If
    // that label ends at 36, the new one starts at 36.
    const int top = columnLabels.empty() ? 0 : static_cast<int>(columnLabels.back()->getViewSize().bottom);
    const int width = static_cast<int>(columns[static_cast<size_t>(column)]->getViewSize().width());
    // 12 pixels until the label sizes itself to its buttons.
    SQLLabel* label = createLabel(group, column, CRect(0, top, width, top + 12), getFrame(), nullptr);
    label->setTransparency(true);
    columns[static_cast<size_t>(column)]->addView(label);
    columnLabels.push_back(label);
    // The bottom is read back from the label instead of using top + 12, because the label may have
    // changed its own height by now.
    fitColumn(column, static_cast<int>(label->getViewSize().bottom));
}

// Closes the gaps left by hidden labels. With heights of 30, 20 (hidden) and 40, the visible
// labels land at 0 and 30, and the column becomes 70 high. Hidden labels keep their old place.
void TagButtonsContainer::relayoutColumn(int column)
{
    if (!isColumn(column))
        return;
    const auto& columnLabels = labels[static_cast<size_t>(column)];
    int y = 0;
    for (SQLLabel* label : columnLabels)
    {
        if (!label->isVisible())
            continue;
        CRect place = label->getViewSize();
        // Moves the label vertically only, keeping its height and horizontal position.
        place.offset(0, y - place.top);
        label->setViewSize(place);
        label->setMouseableArea(place);
        label->invalid();
        y = static_cast<int>(place.bottom);
    }
    // Stays 0 when no label is visible, which folds the column to no height.
    int bottom = 0;
    for (auto it = columnLabels.rbegin(); it != columnLabels.rend(); ++it)
        if ((*it)->isVisible())
            bottom = std::max(bottom, static_cast<int>((*it)->getViewSize().bottom));
    fitColumn(column, bottom);
}

// With the content and column both starting at 0 and a content height of 300, a height of 420
// enlarges the content to 420. A later call with 200 leaves the content at 420 and shortens only
// the column view.
void TagButtonsContainer::fitColumn(int column, int height)
{
    if (!isColumn(column))
        return;
    CViewContainer* columnView = columns[static_cast<size_t>(column)];
    CRect content = scrollView->getContainerSize();
    const int needed = static_cast<int>(content.top + columnView->getViewSize().top) + height;
    if (content.height() < needed)
    {
        content.bottom = content.top + needed;
        scrollView->setContainerSize(content, true);
        scrollView->invalid();
    }
    CRect place = columnView->getViewSize();
    place.bottom = place.top + height;
    columnView->setViewSize(place);
    columnView->setMouseableArea(place);
    columnView->invalid();
    invalid();
}

// Searches hidden labels too and returns the first match, going column by column; null means the
// group has no label.
SQLLabel* TagButtonsContainer::findLabel(const std::string& groupId) const
{
    for (const auto& columnLabels : labels)
        for (SQLLabel* label : columnLabels)
            if (label->getGroupId() == groupId)
                return label;
    return nullptr;
}

// The result tells whether the group has a label, not whether the tag was found in it.
bool TagButtonsContainer::selectTagInGroup(const std::string& groupId, const std::string& tagId)
{
    SQLLabel* label = findLabel(groupId);
    if (label)
        label->selectTag(tagId);
    return label != nullptr;
}

void TagButtonsContainer::addTagToGroup(const std::string& groupId, const std::string& tagId, const std::string& name)
{
    if (SQLLabel* label = findLabel(groupId))
    {
        label->addTagButton(tagId, name);
        // Another button can make the label higher, so the labels below have to move. The call is
        // virtual, letting a derived class move its own views as well.
        relayoutColumn(label->getColumn());
    }
}

void TagButtonsContainer::renameTagInGroup(const std::string& groupId, const std::string& tagId,
                                           const std::string& name)
{
    if (SQLLabel* label = findLabel(groupId))
        label->renameTagButton(tagId, name);
}

void TagButtonsContainer::renameGroupLabel(const std::string& groupId, const std::string& name)
{
    if (SQLLabel* label = findLabel(groupId))
        label->setGroupName(name);
}

void TagButtonsContainer::showGroupTags(const std::string& groupId, const std::vector<TagInfo>& tags)
{
    SQLLabel* label = findLabel(groupId);
    // A group that is already visible keeps its present buttons; call hideAllLabels first to apply
    // a new tag list. Nothing is moved here, so relayoutColumn has to follow.
    if (!label || label->isVisible())
        return;
    label->showOnlyTags(tags);
    label->setVisible(true);
}

void TagButtonsContainer::hideAllLabels()
{
    for (const auto& columnLabels : labels)
        for (SQLLabel* label : columnLabels)
        {
            // Marked for redraw while still visible, so that the area it covered is repainted
            // without it.
            label->invalid();
            label->setVisible(false);
        }
}

void TagButtonsContainer::clearAllSelections()
{
    for (const auto& columnLabels : labels)
        for (SQLLabel* label : columnLabels)
            label->clearSelection();
}

// Without a listener the switch is silently dropped; nothing is stored for later.
void TagButtonsContainer::reportTagSwitched(const std::string& groupId, const TagInfo& tag, bool switchedOn)
{
    if (!tagListener)
        return;
    if (switchedOn)
        tagListener->addSelectedTag(groupId, tag);
    else
        tagListener->removeSelectedTag(groupId, tag);
}

void TagButtonsContainer::reportTagNameSwitched(const std::string& name, bool switchedOn)
{
    if (!tagListener)
        return;
    if (switchedOn)
        tagListener->addSelectedTagName(name);
    else
        tagListener->removeSelectedTagName(name);
}
