/*
 * Adds editing to a tag-group label: in-place renaming, deletion through context menus and a
 * button for new tags. A right click in onMouseDown picks the menu, and the menu's choice comes
 * back through valueChanged, which starts the text editor or tells the listener. When the editor
 * loses the keyboard, notify takes its text and commitRename applies it to whatever renameTarget
 * names. One text editor serves both the group and its tags, so renameTarget and clickedButton
 * must be set before it opens.
 */
#include "gui/browser/SQLEditLabel.h"

#include <algorithm>
#include <cstring>

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/CKickButton.h"
#include "gui/browser/TagEditContainer.h"
#include "gui/widgets/MenuChoice.h"

using namespace VSTGUI;

namespace {

// The entries of the group and tag menus.
constexpr int32_t kRenameEntry = 0;
constexpr int32_t kDeleteEntry = 1;

}  // namespace

SQLEditLabel::SQLEditLabel(const TagGroupInfo& group, TagEditContainer* owner, int labelColumn, const CRect& size,
                           CFrame* frame, CBitmap* background)
    : SQLLabel(group, owner, labelColumn, size, frame, background), editContainer(owner)
{
    auto* image = new CBitmap(CResourceDescription("new_tag_butt.png"));
    const int width = static_cast<int>(image->getWidth());
    const int height = static_cast<int>(image->getHeight()) / 2;   // off and on looks stacked
    const int left = static_cast<int>(getHeaderSize().left);
    newTagButton = new CKickButton(CRect(left, expandedHeight, left + width, expandedHeight + height), this,
                                   kNewTagTag, height, image);
    image->forget();
    addView(newTagButton);
    // The base constructor sized the label for the tags alone; this call makes room for the
    // new-tag button as well.
    expandTo(expandedHeight);
}

void SQLEditLabel::clearSelection()
{
    touchedButtons.clear();
    SQLLabel::clearSelection();
}

// With height 60 and a button 16 high the label becomes 76 high and the button starts at 60. The
// base constructor runs before the button exists and uses its own version of this method.
void SQLEditLabel::expandTo(int height)
{
    arrow->setValue(1.0f);
    invalid();
    const int buttonHeight = newTagButton ? static_cast<int>(newTagButton->getViewSize().height()) : 0;
    CRect own = getViewSize();
    own.bottom = own.top + height + buttonHeight;
    setViewSize(own);
    setMouseableArea(own);
    if (newTagButton)
    {
        CRect place = newTagButton->getViewSize();
        place.offset(0, height - place.top);
        newTagButton->setViewSize(place);
        newTagButton->setMouseableArea(place);
    }
    invalid();
}

void SQLEditLabel::collapseToHeader()
{
    // Marks the old, larger area for repainting before the label shrinks; the call at the end
    // covers the new one.
    invalid();
    CRect own = getViewSize();
    own.bottom = own.top + getHeaderSize().bottom;
    setViewSize(own);
    setMouseableArea(own);
    invalid();
}

void SQLEditLabel::valueChanged(CControl* control)
{
    if (!container)
        return;
    TagEditListener* listener = editContainer->getListener();
    switch (control->getTag())
    {
    case kTagButtonTag: {
        auto* button = static_cast<SQLTagButton*>(control);
        // A second switch takes the button out again, so the list holds the buttons switched an
        // odd number of times since it was last cleared. Unlike the base class, this case reports
        // nothing to the container.
        const auto found = std::find(touchedButtons.begin(), touchedButtons.end(), button);
        if (found == touchedButtons.end())
            touchedButtons.push_back(button);
        else
            touchedButtons.erase(found);
        selected += button->getValue() != 0.0f ? 1 : -1;
        updateHeader();
        break;
    }
    case kGroupMenuTag: {
        // A menu closed without a choice gives kNoMenuId, which matches neither entry.
        const int32_t entry = chosenMenuId(control).value_or(kNoMenuId);
        if (entry == kRenameEntry)
        {
            renameTarget = RenameTarget::group;
            startInPlaceEdit();
        }
        else if (entry == kDeleteEntry)
        {
            // The pending id is set before the listener runs, so it is already in place during
            // that call.
            editContainer->setPendingGroupId(groupId);
            if (listener)
                listener->onDeleteTagGroup(groupId);
        }
        break;
    }
    case kTagMenuTag: {
        const int32_t entry = chosenMenuId(control).value_or(kNoMenuId);
        if (entry == kRenameEntry)
        {
            renameTarget = RenameTarget::tag;
            startInPlaceEdit();
            // A tag's editor gets the keyboard here, whereas a group's editor gets it from the
            // click that onMouseDown passes on.
            if (CFrame* frame = getFrame(); frame && inPlaceEditor)
                frame->setFocusView(inPlaceEditor);
            invalid();
        }
        else if (entry == kDeleteEntry && clickedButton)
        {
            const TagInfo tag = clickedButton->getTagInfo();
            editContainer->setPendingTagId(tag.id);
            if (listener)
                listener->onDeleteTag(tag);
        }
        break;
    }
    case kNewTagTag:
        // Only the switched-on value asks for a tag; a report with value 0 does nothing.
        if (control->getValue() != 0.0f && listener)
            listener->onNewTag(groupId, "New Tag");
        break;
    case kInPlaceEditorTag:
        // The text is committed when the editor reports that it lost the
        // keyboard, which follows this change.
        control->setVisible(false);
        break;
    case kArrowTag:
        if (arrow->getValue() != 0.0f)
            expandTo(expandedHeight);
        else
            collapseToHeader();
        // The label's height has just changed, so the column is laid out again afterwards.
        container->relayoutColumn(column);
        break;
    default:
        SQLLabel::valueChanged(control);
        break;
    }
}

// Puts the editor over the header or the clicked tag, filled with the current name. It is created
// on first use and afterwards only moved, refilled and shown.
void SQLEditLabel::startInPlaceEdit()
{
    editorOpened = true;
    CRect place;
    std::string text;
    if (renameTarget == RenameTarget::group)
    {
        place = getHeaderSize();
        text = groupName;
    }
    else if (clickedButton)
    {
        place = clickedButton->getViewSize();
        text = clickedButton->getTagInfo().name;
    }
    if (inPlaceEditor)
    {
        inPlaceEditor->setText(text.c_str());
        inPlaceEditor->setViewSize(place);
        inPlaceEditor->setMouseableArea(place);
        inPlaceEditor->setVisible(true);
        inPlaceEditor->invalid();
        return;
    }
    inPlaceEditor = new CTextEdit(place, this, kInPlaceEditorTag, text.c_str());
    inPlaceEditor->setFont(kNormalFontVerySmall);
    inPlaceEditor->setFontColor(kBlackCColor);
    inPlaceEditor->setBackColor(kWhiteCColor);
    addView(inPlaceEditor);
}

// The label shows the new name before the listener hears of it. A tag rename needs clickedButton
// and does nothing without one.
void SQLEditLabel::commitRename(const std::string& text)
{
    TagEditListener* listener = editContainer->getListener();
    if (renameTarget == RenameTarget::group)
    {
        groupName = text;
        updateHeader();
        if (listener)
            listener->onRenameTagGroup(groupId, text);
    }
    else if (clickedButton)
    {
        clickedButton->setTagName(text);
        clickedButton->invalid();
        if (listener)
            listener->onRenameTag(groupId, clickedButton->getTagInfo(), text);
    }
}

CMessageResult SQLEditLabel::notify(CBaseObject* sender, const char* message)
{
    if (inPlaceEditor && sender == inPlaceEditor && message && std::strcmp(message, kMsgLooseFocus) == 0)
    {
        // The text is copied before the editor is hidden, and the rename works from that copy.
        const std::string text = inPlaceEditor->getText();
        inPlaceEditor->setVisible(false);
        commitRename(text);
    }
    return kMessageNotified;
}

CMouseEventResult SQLEditLabel::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // The mask removes modifier keys, so a right click with Shift held still counts as one.
    if ((buttons & kAllMouseButtons) != kRButton)
        return SQLLabel::onMouseDown(where, buttons);
    // localToFrame changes its argument, so it works on a copy: the menu needs frame coordinates,
    // the hit tests the label's own.
    CPoint inFrame = where;
    localToFrame(inFrame);
    const CPoint inside = toChildSpace(where);
    if (inside.y < getHeaderSize().bottom)
    {
        if (protectFactory && groupIsFactory)
            return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        // Reset before the menu opens, so that a true value afterwards can only come from this
        // menu's choice.
        editorOpened = false;
        openGroupMenu(inFrame);
        // A rename choice opened the editor over the header: the click that
        // opened the menu goes on to it and gives it the keyboard.
        if (editorOpened && inPlaceEditor)
        {
            CPoint click = inside;
            inPlaceEditor->onMouseDown(click, kLButton);
        }
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    for (SQLTagButton* button : this->buttons)
    {
        // Tags hidden by showOnlyTags are skipped, and those disabled by disableTagButton have an
        // empty mouse area.
        if (!button->isVisible() || !button->getMouseableArea().pointInside(inside))
            continue;
        // Remembered before the menu opens because valueChanged and startInPlaceEdit read it to
        // find the tag.
        clickedButton = button;
        if (protectFactory && button->getTagInfo().isFactory)
            return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        openTagMenu(inFrame);
        break;
    }
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}
