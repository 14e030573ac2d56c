/*
 * Shows a tag group as a header with an arrow above a column of switchable tag buttons. The
 * constructor stacks the buttons and records the full height in expandedHeight, which the arrow
 * later uses to unfold the label. User clicks arrive in valueChanged, which updates the count and
 * informs the container. The methods that select or clear tags from code change the buttons and
 * the count themselves, without reporting to it. Each change of selected, total or groupName has
 * to be followed by updateHeader to become visible.
 */
#include "gui/browser/SQLLabel.h"

#include <algorithm>
#include <cstdio>

#include "gui/browser/BrowserLook.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "gui/browser/TagButtonsContainer.h"
#include "gui/widgets/Label.h"

using namespace VSTGUI;

namespace {

// The two-state images hold the off picture above the on picture.
CRect halfOf(CBitmap* image, int left, int top)
{
    // Without an image the rectangle is empty but keeps its corner.
    const int width = image ? static_cast<int>(image->getWidth()) : 0;
    const int height = image ? static_cast<int>(image->getHeight()) / 2 : 0;
    return CRect(left, top, left + width, top + height);
}

}  // namespace

SQLLabel::SQLLabel(const TagGroupInfo& group, TagButtonsContainer* owner, int labelColumn, const CRect& size,
                   CFrame* frame, CBitmap* background)
    : CViewContainer(size, frame, background)
    , tags(group.tags)
    , groupId(group.id)
    , groupName(group.name)
    , groupIsFactory(group.isFactory)
    , column(labelColumn)
    , container(owner)
{
    CBitmap* arrowImage = browserlook::loadImage("icon_arrow_black.png");
    arrow = new COnOffButton(halfOf(arrowImage, 0, 0), this, kArrowTag, arrowImage);
    arrowImage->forget();
    addView(arrow);

    const CRect arrowSize = arrow->getViewSize();
    // The header begins where the arrow ends, so the two do not overlap.
    header = new Label(CRect(arrowSize.right, 0, size.width(), size.height()), groupName.c_str(), kLeftText);
    header->setFont(kNormalFontVerySmall);
    header->setFontColor(MakeCColor(0xFF, 0xFF, 0xFF, 0xFF));
    header->setTransparency(true);
    header->setEllipsis(true);   // a long group name ends in "..." before the column's edge
    addView(header);

    // These ids are what SQLEditLabel compares a choice with: 0 renames and 1 deletes, in both
    // menus.
    groupMenu = ContextMenu::addTo(*this, this, kGroupMenuTag, {{0, "Rename Group"}, {1, "Delete Group"}});
    tagMenu = ContextMenu::addTo(*this, this, kTagMenuTag, {{0, "Rename Tag"}, {1, "Delete Tag"}});

    total = static_cast<int>(tags.size());
    // Runs down the column as the next button's top. With a header 18 high and buttons 16 high,
    // three tags start at 18, 34 and 50, and the final value is 66.
    expandedHeight = static_cast<int>(header->getViewSize().bottom);
    CBitmap* buttonImage = browserlook::loadImage("tagButton.png");
    for (const TagInfo& tag : tags)
    {
        auto* button = new SQLTagButton(halfOf(buttonImage, 0, expandedHeight), this, kTagButtonTag, tag,
                                        buttonImage);
        button->setFont(kNormalFontVerySmall);
        addView(button);
        buttons.push_back(button);
        expandedHeight = static_cast<int>(button->getViewSize().bottom);
    }
    // The buttons keep their own references to the shared image, so this one can go once the loop
    // is done.
    buttonImage->forget();

    updateHeader();
    SQLLabel::expandTo(expandedHeight);
}

void SQLLabel::clearSelection()
{
    for (SQLTagButton* button : buttons)
    {
        button->setValue(0.0f);
        button->invalid();
    }
    // All buttons are off now, so the count is set directly instead of being lowered for each one.
    selected = 0;
    updateHeader();
}

CRect SQLLabel::getHeaderSize() const
{
    return header ? header->getViewSize() : CRect();
}

// Builds, for example, "Rock (2 / 5)" from the group's name, the switched-on tags and all tags.
// groupName stays without the counts, so repeated calls do not pile them up.
void SQLLabel::updateHeader()
{
    // Two 32-bit numbers of at most 11 characters each and the 6 fixed ones need 29 bytes with the
    // terminator.
    char counts[48];
    std::snprintf(counts, sizeof counts, " (%i / %i)", selected, total);
    headerText = groupName + counts;
    header->setText(headerText.c_str());
    header->invalid();
}

// Sets the arrow to unfolded and measures height from the label's own top, so the label grows or
// shrinks at its lower edge.
void SQLLabel::expandTo(int height)
{
    arrow->setValue(1.0f);
    CRect own = getViewSize();
    own.bottom = own.top + height;
    setViewSize(own);
    setMouseableArea(own);
    invalid();
}

SQLTagButton* SQLLabel::findButton(const std::string& tagId) const
{
    for (SQLTagButton* button : buttons)
        if (button->getTagInfo().id == tagId)
            return button;
    return nullptr;
}

// An id that is not in this group is ignored.
void SQLLabel::selectTag(const std::string& tagId)
{
    SQLTagButton* button = findButton(tagId);
    if (!button)
        return;
    // Only a switch from off to on counts: a tag listed twice in the
    // selection must not count twice.
    if (button->getValue() == 0.0f)
        ++selected;
    button->setValue(1.0f);
    button->invalid();
    updateHeader();
}

void SQLLabel::disableTagButton(const std::string& tagId)
{
    // The button stays visible and keeps its value and its place in the count; it merely gets no
    // clicks. showOnlyTags sets the mouse area again, so a tag that must stay disabled has to be
    // disabled after that call.
    if (SQLTagButton* button = findButton(tagId))
        button->setMouseableArea(CRect(0, 0, 0, 0));
}

void SQLLabel::renameTagButton(const std::string& tagId, const std::string& name)
{
    if (SQLTagButton* button = findButton(tagId))
    {
        button->setTagName(name);
        button->invalid();
    }
}

// A second call with the same id changes nothing, so neither the total nor the column gets a
// duplicate.
void SQLLabel::addTagButton(const std::string& tagId, const std::string& name)
{
    if (findButton(tagId))
        return;
    ++total;
    // The new button goes under the last one, or directly under the header in an empty group.
    const int top = buttons.empty() ? static_cast<int>(header->getViewSize().bottom)
                                    : static_cast<int>(buttons.back()->getViewSize().bottom);
    CBitmap* buttonImage = browserlook::loadImage("tagButton.png");
    // Tags made in the tag editor are stored as factory tags.
    auto* button = new SQLTagButton(halfOf(buttonImage, 0, top), this, kTagButtonTag, TagInfo {tagId, name, true},
                                    buttonImage);
    buttonImage->forget();
    button->setFont(kNormalFontVerySmall);
    addView(button);
    buttons.push_back(button);
    expandedHeight = static_cast<int>(button->getViewSize().bottom);
    // This call is virtual: in an edit label it also moves the new-tag button below the added tag.
    expandTo(expandedHeight);
    updateHeader();
}

void SQLLabel::setGroupName(const std::string& name)
{
    groupName = name;
    updateHeader();
}

// Closes the gaps left by hidden tags. With a header 18 high and buttons 16 high, showing the
// first and third of three tags puts them at 18 and 34 and makes the label 50 high. Hidden tags
// keep their switch state and still count.
void SQLLabel::showOnlyTags(const std::vector<TagInfo>& shown)
{
    int y = static_cast<int>(header->getViewSize().bottom);
    for (SQLTagButton* button : buttons)
    {
        button->invalid();
        const std::string id = button->getTagInfo().id;
        const bool wanted = std::any_of(shown.begin(), shown.end(), [&](const TagInfo& t) { return t.id == id; });
        if (!wanted)
        {
            button->setVisible(false);
            continue;
        }
        CRect place = button->getViewSize();
        place.offset(0, y - place.top);
        button->setViewSize(place);
        button->setMouseableArea(place);
        button->setVisible(true);
        y = static_cast<int>(place.bottom);
    }
    CRect own = getViewSize();
    own.bottom = own.top + y;
    setViewSize(own);
    setMouseableArea(own);
    invalid();
}

// Goes by the switch state alone, so hidden tags are included.
std::vector<TagInfo> SQLLabel::getSwitchedOnTags() const
{
    std::vector<TagInfo> on;
    for (SQLTagButton* button : buttons)
        if (button->getValue() != 0.0f)
            on.push_back(button->getTagInfo());
    return on;
}

std::vector<TagInfo> SQLLabel::getSwitchedOffTags() const
{
    std::vector<TagInfo> off;
    for (SQLTagButton* button : buttons)
        if (button->getValue() == 0.0f)
            off.push_back(button->getTagInfo());
    return off;
}

void SQLLabel::valueChanged(CControl* control)
{
    if (!container)
        return;
    if (control->getTag() == kTagButtonTag)
    {
        auto* button = static_cast<SQLTagButton*>(control);
        const bool on = button->getValue() != 0.0f;
        // The button already has its new value here, so the count moves by one in the matching
        // direction.
        selected += on ? 1 : -1;
        updateHeader();
        const TagInfo tag = button->getTagInfo();
        container->reportTagNameSwitched(tag.name, on);
        container->reportTagSwitched(groupId, tag, on);
    }
    else if (control->getTag() == kArrowTag)
    {
        invalid();
        CRect own = getViewSize();
        // The header starts at the label's top, so its bottom edge serves as the folded height.
        own.bottom = own.top + (arrow->getValue() != 0.0f ? expandedHeight : header->getViewSize().bottom);
        setViewSize(own);
        setMouseableArea(own);
        invalid();
        // Comes after the resize so that the column is arranged with the new height.
        container->relayoutColumn(column);
    }
}

void SQLLabel::openGroupMenu(const CPoint& inFrame)
{
    groupMenu.openAt(inFrame);
}

void SQLLabel::openTagMenu(const CPoint& inFrame)
{
    tagMenu.openAt(inFrame);
}
