/*
 * Turns the tag view into an editor by adding a strip of controls below the scroll area and a
 * new-group button to each column. Labels are created as edit labels, and several casts depend on
 * that. A caller fills a column by clearing it, adding labels, laying it out and then showing the
 * button again, since adding a label hides it. OK, cancel and new-group presses go straight to the
 * listener, while priority, genre, auto-tag and tag states stay in the controls until the getters
 * read them. The attribute menu helpers work on any menu passed in, so derived classes can share
 * them.
 */
#include "gui/browser/TagEditContainer.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "gui/browser/BrowserLook.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CColor.h"
#include "platform/vstgui/draw/CFontDesc.h"
#include "platform/vstgui/view/CKickButton.h"
#include "platform/vstgui/view/CParamDisplay.h"
#include "platform/vstgui/view/CTextLabel.h"
#include "gui/browser/SQLEditLabel.h"
#include "gui/widgets/MenuEntry.h"
#include "platform/vstgui/view/COptionMenu.h"

using namespace VSTGUI;

namespace {

// The strip under the columns that holds the buttons, fields and menus
// (pixels).
constexpr int kControlStrip = 50;
constexpr int kStripRowHeight = 20;
constexpr int kGenreMenuWidth = 120;
constexpr int kGenreArrowRoom = 20;   // the genre field's drop-down arrow at its right end
constexpr CColor kFieldCaption {167, 174, 184, 255};   // the skin's dim text on graphite

// A two-state image: its width and half its height, the off look above the
// on look.
CRect buttonRect(CBitmap* image, int left, int top)
{
    // The height is halved because both looks are stacked in one image: an 80 by 40 image gives an
    // 80 by 20 button.
    return CRect(left, top, left + static_cast<int>(image->getWidth()),
                 top + static_cast<int>(image->getHeight()) / 2);
}

// The caption of a field in the strip: in the field's font, dim, a few
// pixels off the field at its right.
CTextLabel* makeFieldLabel(const CRect& place, const char* text, CFontRef font)
{
    // The label is only created here; the caller has to add it to a view.
    auto* label = new CTextLabel(place, text);
    label->setTransparency(true);
    label->setFont(font);
    label->setFontColor(kFieldCaption);
    label->setHoriAlign(kRightText);
    label->setTextEndInset(CParamDisplay::kTextPadding + 2);
    return label;
}

// The button shows one half of the image at a time, so the height of the halved rectangle is also
// passed as the height of one look. The image reference is given up only after the button has
// received it.
CKickButton* makeKickButton(const char* imageName, int left, int top, CControlListener* listener, int32_t tag)
{
    CBitmap* image = browserlook::loadImage(imageName);
    const CRect place = buttonRect(image, left, top);
    auto* button = new CKickButton(place, listener, tag, static_cast<int>(place.height()), image);
    image->forget();
    return button;
}

}  // namespace

// The base class gets the height less the strip, so the scroll area ends where the controls begin:
// a 400 pixel view scrolls in the upper 350.
TagEditContainer::TagEditContainer(TagEditListener* owner, int count, const CRect& size, CFrame* frame,
                                   CBitmap* background)
    : TagButtonsContainer(count, size, static_cast<int>(size.height()) - kControlStrip, frame, background)
    , listener(owner)
{
    const int width = static_cast<int>(size.width());
    const int height = static_cast<int>(size.height());
    const int rowTop = height - kStripRowHeight;

    okButton = makeKickButton("ok_button.png", width - 40, rowTop, this, kOkTag);
    addView(okButton);
    cancelButton = makeKickButton("cancel_button.png", width - 140, rowTop, this, kCancelTag);
    addView(cancelButton);

    const CFontRef font = getNamedFont("Arial", 11);
    auto* priorityLabel = makeFieldLabel(CRect(5, rowTop, 75, height), "Priority:", font);
    addView(priorityLabel);
    priorityEdit = new CTextEdit(CRect(75, rowTop, 115, height), this, kPriorityTag, "0");
    priorityEdit->setBackColor(kWhiteCColor);
    priorityEdit->setFontColor(kBlackCColor);
    priorityEdit->setFont(font);
    // White as its ground is, drawn in the skin's field rim.
    CBitmap* priorityField = browserlook::loadImage("tag_edit_priority_field.png");
    priorityEdit->setBackground(priorityField);
    priorityField->forget();
    addView(priorityEdit);

    CBitmap* autoTagImage = browserlook::loadImage("tag_edit_autotagbutt.png");
    autoTagButton = new COnOffButton(buttonRect(autoTagImage, 125, rowTop), this, kAutoTagTag, autoTagImage);
    autoTagImage->forget();
    autoTagButton->setValue(0.0f);
    addView(autoTagButton);

    // The genre caption and menu follow the width of the auto-tag image. If that is 60, the button
    // ends at 185, the caption spans 195 to 255 and the menu 255 to 375.
    const int afterAutoTag = static_cast<int>(autoTagButton->getViewSize().right);
    auto* genreLabel = makeFieldLabel(
        CRect(afterAutoTag + 10, rowTop, afterAutoTag + 70, rowTop + kStripRowHeight), "Genre:", font);
    addView(genreLabel);
    // A drop-down field, black as its ground is: the name at the left, clear
    // of the arrow at the right end.
    CBitmap* genreField = browserlook::loadImage("tag_edit_genre_menu.png");
    CBitmap* genreFieldOpen = browserlook::loadImage("tag_edit_genre_menu_open.png");
    genreMenu = addAttributeMenu(
        CRect(afterAutoTag + 70, rowTop, afterAutoTag + 70 + kGenreMenuWidth, rowTop + kStripRowHeight),
        kGenreMenuTag, genreField, genreFieldOpen);
    genreField->forget();
    genreFieldOpen->forget();
    genreMenu.setHoriAlign(kLeftText);
    genreMenu.setTextEndInset(kGenreArrowRoom);

    for (int column = 0; column < columnCount; ++column)
    {
        // The column number is added above the command bits, giving each button its own tag;
        // valueChanged masks it off again.
        CKickButton* button = makeKickButton("new_group_butt.png", 0, 0, this, kNewGroupTag + (column << kColumnShift));
        columns[static_cast<size_t>(column)]->addView(button);
        newGroupButtons.push_back(button);
    }

    // Added after the other controls so that it lies over them when shown. Kind 0 stands for
    // genres here.
    attributeManager = new AttributeTagsManagerView(CPoint(-60, -217), frame, listener, 0);
    addView(attributeManager);
}

// Every label of this view comes from here, which is what makes the casts to SQLEditLabel in
// protectAllFactoryTags and findEditLabel valid. An override must return that type or one derived
// from it.
SQLLabel* TagEditContainer::createLabel(const TagGroupInfo& group, int column, const CRect& size, CFrame* frame,
                                        CBitmap* background)
{
    return new SQLEditLabel(group, this, column, size, frame, background);
}

// Empties the column but keeps its new-group button, which newGroupButtons still points to. The
// visibility is left alone: a button hidden by addGroupLabel stays hidden until showNewGroupButton
// is called.
void TagEditContainer::clearColumn(int column)
{
    if (!isColumn(column))
        return;
    CKickButton* button = newGroupButtons[static_cast<size_t>(column)];
    CViewContainer* columnView = columns[static_cast<size_t>(column)];
    // Taken out with its reference kept, so that clearing the column does
    // not delete it.
    columnView->removeView(button, false);
    TagButtonsContainer::clearColumn(column);
    // With no labels left, the button returns to the top left corner of the column.
    CRect place = button->getViewSize();
    place.offset(-place.left, -place.top);
    button->setViewSize(place);
    button->setMouseableArea(place);
    columnView->addView(button);
    fitColumn(column, static_cast<int>(place.height()));
}

// The new label can cover the place where the button stands, so the button is hidden until the
// column has been laid out.
void TagEditContainer::addGroupLabel(int column, const TagGroupInfo& group)
{
    if (!isColumn(column))
        return;
    TagButtonsContainer::addGroupLabel(column, group);
    newGroupButtons[static_cast<size_t>(column)]->setVisible(false);
}

// Only makes the button visible; relayoutColumn must have placed it under the labels beforehand.
void TagEditContainer::showNewGroupButton(int column)
{
    if (!isColumn(column))
        return;
    CKickButton* button = newGroupButtons[static_cast<size_t>(column)];
    button->setVisible(true);
    button->invalid();
}

// Places the new-group button right below the lowest visible label, or at the top if there is
// none. With labels ending at 70 and a button 20 high, the button spans 70 to 90.
void TagEditContainer::relayoutColumn(int column)
{
    if (!isColumn(column))
        return;
    TagButtonsContainer::relayoutColumn(column);
    int top = 0;
    for (SQLLabel* label : labels[static_cast<size_t>(column)])
        if (label->isVisible())
            top = std::max(top, static_cast<int>(label->getViewSize().bottom));
    CKickButton* button = newGroupButtons[static_cast<size_t>(column)];
    CRect place = button->getViewSize();
    place.offset(-place.left, top - place.top);
    // Redrawn before and after the move, so that both the old and the new area are repainted.
    button->invalid();
    button->setViewSize(place);
    button->setMouseableArea(place);
    button->invalid();
    // The base class fitted the column to the labels alone; this second fit makes room for the
    // button, which could otherwise be cut off.
    fitColumn(column, static_cast<int>(place.bottom));
}

void TagEditContainer::valueChanged(CControl* control)
{
    // The mask removes the column number, so the new-group buttons of all columns reach the same
    // case.
    switch (control->getTag() & kCommandMask)
    {
    case kOkTag:
        // A kick button reports both its press and its fall back to zero. Testing for a non-zero
        // value makes one click count once, here and in the next two cases.
        if (control->getValue() != 0.0f && listener)
            listener->onEndTagEdit(true);
        break;
    case kCancelTag:
        if (control->getValue() != 0.0f && listener)
            listener->onEndTagEdit(false);
        break;
    case kNewGroupTag:
        if (control->getValue() != 0.0f && listener)
            listener->onNewTagGroup("New Group");
        break;
    case kGenreMenuTag:
        if (genreMenu.currentId() == kManageId)
            showManager(attributeManager);
        break;
    default:
        // The priority, the auto-tag switch and the tags are read when the
        // edit ends.
        break;
    }
}

// The entries passed in come first, then the values, an empty entry and the manage entry. The
// vector is taken by value, so appending does not touch the caller's list.
void TagEditContainer::refillAttributeMenu(const ChoiceMenu& menu, const AttributeValues& values,
                                           const char* manageTitle, std::vector<MenuEntry> entries)
{
    // Menu ids are 32 bits wide, so larger ones are capped: 3000000000 becomes 2147483647 instead
    // of wrapping to a negative number.
    for (const auto& [id, name] : values)
        entries.push_back(
            {static_cast<int32_t>(std::min<int64_t>(AttributeTagsManagerView::integerOfId(id), INT32_MAX)), name});
    entries.push_back({});
    entries.push_back({kManageId, manageTitle});
    menu.setEntries(entries);
    menu.redraw();
}

// Creates the menu empty and adds its view to this container; the caller must not add it again and
// has to fill it with refillAttributeMenu.
ChoiceMenu TagEditContainer::addAttributeMenu(const CRect& place, int32_t tag, CBitmap* field, CBitmap* fieldOpen)
{
    const ChoiceMenu made = ChoiceMenu::make(place, this, tag, {}, field, fieldOpen);
    made.setFont(getNamedFont("Arial", 11));
    made.setFontColor(kWhiteCColor);
    made.optionMenu()->setBackColor(kBlackCColor);
    addView(made.view());
    return made;
}

void TagEditContainer::selectAttributeById(const ChoiceMenu& menu, const std::string& id, int32_t fallback)
{
    menu.select(leadingInteger(id, fallback));
    menu.redraw();
}

// Gives an empty string for the manage entry, which is a command and not a value, and for ids
// under the limit. With a limit of 1, id 7 gives "7" and id 0 gives an empty string.
std::string TagEditContainer::chosenAttributeId(const ChoiceMenu& menu, int32_t lowestId)
{
    const int32_t id = menu.currentId();
    return id >= lowestId && id != kManageId ? std::to_string(id) : std::string();
}

void TagEditContainer::showManager(AttributeTagsManagerView* manager)
{
    manager->setVisible(true);
    manager->invalid();
}

void TagEditContainer::setGenres(const AttributeValues& genres)
{
    refillAttributeMenu(genreMenu, genres, "Manage Genres...", {{kNoChangeId, "Multi. (No change)"}});
    attributeManager->setValues(genres);
}

std::string TagEditContainer::getGenreId() const
{
    // Ids below 1, "Multi. (No change)" among them, give no genre.
    return chosenAttributeId(genreMenu, 1);
}

// Replaces the whole selection. The ids carry no group, so each label is offered the full list,
// including ids that belong to other groups.
void TagEditContainer::showTagState(const std::vector<std::string>& tagIds)
{
    for (const auto& columnLabels : labels)
        for (SQLLabel* label : columnLabels)
        {
            label->clearSelection();
            for (const std::string& id : tagIds)
                label->selectTag(id);
        }
}

void TagEditContainer::setPriorityText(const std::string& text)
{
    // Kept for comparison, so that getPriorityText can tell an edited text from the one set here.
    initialPriority = text;
    priorityEdit->setText(text.c_str());
    priorityEdit->setVisible(true);
    priorityEdit->invalid();
}

// Reads an optional sign and the digits after it, ignoring the rest: "-12abc" gives -12. Empty
// text, "abc" and a lone "-" give the fallback.
int32_t TagEditContainer::leadingInteger(const std::string& text, int32_t fallback)
{
    size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative || (!text.empty() && text[0] == '+'))
        at = 1;
    if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at])))
        return fallback;
    int64_t value = 0;
    // Capping after each digit keeps the 64-bit value from overflowing however long the text is;
    // 99999999999 ends as 2147483647. The cast matters because isdigit is undefined for negative
    // char values.
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
        value = std::min<int64_t>(value * 10 + (text[at] - '0'), INT32_MAX);
    return static_cast<int32_t>(negative ? -value : value);
}

// Text without a number falls back to id 0, which is below the lowest id that getGenreId accepts
// in this class.
void TagEditContainer::selectGenre(const std::string& id)
{
    selectAttributeById(genreMenu, id, 0);
}

// An empty result means the priority was not changed. Typing the initial text again counts as
// unchanged too.
std::string TagEditContainer::getPriorityText() const
{
    const std::string text = priorityEdit->getText();
    return text == initialPriority ? std::string() : text;
}

bool TagEditContainer::isAutoTagOn() const
{
    return autoTagButton->getValue() > 0.5f;
}

// Collects column by column and label by label, hidden labels included. An id listed by several
// labels appears several times.
std::vector<std::string> TagEditContainer::tagIdsOf(bool switchedOn) const
{
    std::vector<std::string> ids;
    for (const auto& columnLabels : labels)
        for (SQLLabel* label : columnLabels)
            for (const TagInfo& tag : switchedOn ? label->getSwitchedOnTags() : label->getSwitchedOffTags())
                ids.push_back(tag.id);
    return ids;
}

std::vector<std::string> TagEditContainer::getCheckedTagIds() const
{
    return tagIdsOf(true);
}

std::vector<std::string> TagEditContainer::getUncheckedTagIds() const
{
    return tagIdsOf(false);
}

// Only passes the request on; no button is added here, so the view stays as it is until
// addTagToGroup or a refill.
void TagEditContainer::newTagInGroup(const std::string& groupId)
{
    if (listener)
        listener->onNewTag(groupId, "New Tag");
}

// Affects only the labels present now; labels added later need another call.
void TagEditContainer::protectAllFactoryTags()
{
    for (const auto& columnLabels : labels)
        for (SQLLabel* label : columnLabels)
            static_cast<SQLEditLabel*>(label)->setFactoryEditable(false);
}

SQLEditLabel* TagEditContainer::findEditLabel(const std::string& groupId) const
{
    // A null result from findLabel stays null through the cast, so callers have to check for it.
    return static_cast<SQLEditLabel*>(findLabel(groupId));
}
