// The tag edit view on the headless frame: groups in columns with new-group
// buttons in the empty ones, the genre, priority and auto-tag controls, tag
// switches that are only counted, renames committed when the editor loses
// the keyboard, the group and tag menus with factory protection, the calls
// handed to the owner, the sounds variant's controls, and the drawn view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/TagGroupInfo.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/CIdMenu.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/browser/CResizableScrollView.h"
#include "platform/vstgui/view/CKickButton.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "tests/Common/gui/browser/EditRecorder.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "platform/vstgui/headless/PixelProbes.h"
#include "gui/browser/SQLEditLabel.h"
#include "tests/Common/gui/widgets/SkinColours.h"
#include "gui/browser/SoundTagEditContainer.h"
#include "gui/browser/TagEditContainer.h"
#include "platform/vst2/VstKeyCodes.h"

using namespace VSTGUI;
using browsertest::RecordingEditListener;

namespace {

// The view is 1200 x 500: ten columns of 120 pixels, scroll height 450.
constexpr int kWidth = 1200;
constexpr int kHeight = 500;
// Ten of these make up kWidth, so column n begins at x = 120 * n; the drawn-view test picks its
// probe points that way, for example 410 for a spot in column 3.
constexpr int kColumnWidth = 120;
// Header 12 pixels, tag buttons 16 (half of "tagButton.png"), the new-tag
// button 14 (half of "new_tag_butt.png"), the new-group button 16.
constexpr int kHeader = 12;
constexpr int kButton = 16;
constexpr int kNewTag = 14;
// Together these give the heights the tests expect. A label with n tags takes 12 + 16 * n + 14
// pixels and the new-group button adds 16 below it, so three tags make a label of 74 pixels and a
// column of 90.
constexpr int kNewGroup = 16;

// Tag ids are the group id, a "0" and the index, so group "4" gets "400", "401" and so on, and
// group "Genre" gets tags named "Genre 0", "Genre 1". The factory flag goes to the group and to
// its tags alike.
TagGroupInfo editGroup(const std::string& id, const std::string& name, int tagCount, bool factory = false)
{
    TagGroupInfo group;
    group.id = id;
    group.name = name;
    group.isFactory = factory;
    for (int i = 0; i < tagCount; ++i)
        group.tags.push_back({id + "0" + std::to_string(i), name + " " + std::to_string(i), factory});
    return group;
}

// Fixture shared by the plain view and the sounds variant. View needs a constructor that takes the
// owner, the number of columns, a rectangle and the frame, because the tests build both containers
// with the same arguments.
template <typename View>
class EditViewFrame : public ::testing::Test
{
protected:
    EditViewFrame()
    {
        // The frame is 100 pixels higher than the view, which sits at its origin. View coordinates
        // and frame coordinates are therefore equal, and the drawn-view test relies on that.
        frame = new CFrame(CRect(0, 0, kWidth, 600), nullptr, nullptr);
        frame->setBackgroundColor(kBlackCColor);
        window = Headless::Backend::of(frame);
        view = new View(&owner, 10, CRect(0, 0, kWidth, kHeight), frame, nullptr);
        frame->addView(view);
    }
    // The view was added to the frame, so letting go of the frame is enough and the view must not
    // be released separately. This body runs before the members are destroyed, so the backend and
    // the owner still exist while the frame is torn down.
    ~EditViewFrame() override { frame->forget(); }

    // What the owner does: every column cleared, group i into column i.
    void fill(const std::vector<TagGroupInfo>& groups)
    {
        // All ten columns are cleared, not just those about to be filled; otherwise a shorter list
        // would leave groups of an earlier fill standing in the later columns.
        for (int column = 0; column < 10; ++column)
            view->clearColumn(column);
        for (size_t i = 0; i < groups.size(); ++i)
            view->addGroupLabel(static_cast<int>(i), groups[i]);
    }
    // Gives the first label of a column. The column must hold one, because front() has no answer
    // for an empty list, so call it after fill().
    SQLEditLabel* label(int column) const { return static_cast<SQLEditLabel*>(view->getLabels(column).front()); }
    // The frame point of a place given in a label's own space.
    CPoint inLabel(SQLEditLabel* target, int x, int y) const
    {
        CPoint point(x, y);
        // localToFrame expects a point in the space of the target's parent, so the label's own
        // position is added first. For a label whose top is 74, the place (60, 5) becomes y = 79
        // before the conversion.
        point.offset(target->getViewSize().left, target->getViewSize().top);
        target->localToFrame(point);
        return point;
    }
    // The view size is already in the parent's space, so no offset is needed as in inLabel(). The
    // point is worked out on each call and follows a control that a collapse or relayout has
    // moved.
    CPoint centreOf(CView* control) const
    {
        CPoint point = control->getViewSize().getCenter();
        control->localToFrame(point);
        return point;
    }

    // Declared ahead of the other members so that it is constructed first and destroyed last; the
    // frame made in the constructor body is looked up through it.
    Headless::Backend backend;
    CFrame* frame;
    Headless::HeadlessFrame* window;
    RecordingEditListener owner;
    View* view;
};

using TagEditViewTest = EditViewFrame<TagEditContainer>;
using SoundTagEditViewTest = EditViewFrame<SoundTagEditContainer>;

}  // namespace

TEST_F(TagEditViewTest, ThreeGroupsFillThreeColumnsAndTheOthersKeepTheirNewGroupButtons)
{
    fill({editGroup("4", "Genre", 3), editGroup("5", "Style", 1), editGroup("6", "Feel", 2)});
    // Valid columns run from 0 to 9, so 10 is the first index out of range. The call must leave no
    // trace, which findLabel() confirms by the group id.
    view->addGroupLabel(10, editGroup("7", "Eleventh", 1));   // beyond the columns: not shown
    EXPECT_EQ(view->findLabel("7"), nullptr);
    for (int column = 0; column < 10; ++column)
    {
        CKickButton* button = view->getNewGroupButton(column);
        // The column is packed into the control tag above the base number: column 3 gives 343 +
        // 6144 = 6487. As 343 is below 2048, dividing the tag by 2048 yields the column again.
        EXPECT_EQ(button->getTag(), 343 + 2048 * column) << column;
        EXPECT_EQ(view->getLabels(column).size(), column < 3 ? 1u : 0u) << column;
        // A filled column hides its button but does not detach it, so the parent check that
        // follows holds for all ten columns.
        EXPECT_EQ(button->isVisible(), column >= 3) << column;
        EXPECT_EQ(button->getParentView(), view->getColumnView(column)) << column;
    }
    EXPECT_EQ(view->getNewGroupButton(5)->getViewSize(), CRect(0, 0, 100, kNewGroup));
    // An empty column is exactly as high as its new-group button, 16 pixels.
    EXPECT_EQ(view->getColumnView(5)->getViewSize().height(), kNewGroup);
    // A label ends with its new-tag button under its last tag.
    SQLEditLabel* genre = label(0);
    // Three tags put the new-tag button at 12 + 48 = 60, and with its own 14 pixels the label ends
    // at 74.
    EXPECT_EQ(genre->getNewTagButton()->getViewSize().top, kHeader + 3 * kButton);
    EXPECT_EQ(genre->getViewSize().height(), kHeader + 3 * kButton + kNewTag);
    EXPECT_EQ(genre->getNewTagButton()->getViewSize().left, genre->getHeader()->getViewSize().left);

    // A refill keeps the buttons (they are taken out before the column is
    // cleared); a column's button keeps the visibility it had.
    fill({editGroup("4", "Genre", 3)});
    // The loop also covers columns 1 and 2, which lose their groups in this refill. Their buttons
    // have to survive the clearing just as those of the columns that stayed empty.
    for (int column = 0; column < 10; ++column)
        EXPECT_EQ(view->getNewGroupButton(column)->getParentView(), view->getColumnView(column)) << column;
    EXPECT_TRUE(view->getLabels(1).empty());
}

TEST_F(TagEditViewTest, CollapsingAndRelayoutMoveTheNewGroupButtonUnderTheLowestVisibleLabel)
{
    // The column is filled by hand because fill() puts one group into each column, and this test
    // needs two labels stacked in the same one.
    view->clearColumn(0);
    view->addGroupLabel(0, editGroup("4", "Genre", 3));
    view->addGroupLabel(0, editGroup("5", "Style", 2));
    SQLEditLabel* upper = static_cast<SQLEditLabel*>(view->getLabels(0)[0]);
    SQLEditLabel* lower = static_cast<SQLEditLabel*>(view->getLabels(0)[1]);
    const int upperHeight = kHeader + 3 * kButton + kNewTag;
    EXPECT_EQ(lower->getViewSize().top, upperHeight);

    // The click goes through the frame to the arrow, and the relayout follows without a call from
    // the test. The lower label moves up from 74 to 12, directly under the remaining header.
    window->click(centreOf(upper->getArrow()));   // collapse
    EXPECT_EQ(upper->getViewSize().height(), kHeader);
    EXPECT_EQ(lower->getViewSize().top, kHeader);
    const int lowerHeight = kHeader + 2 * kButton + kNewTag;
    // The lower label has two tags and is 12 + 32 + 14 = 58 pixels high. With the collapsed header
    // above it the button starts at 70 and the column ends at 86.
    EXPECT_EQ(view->getNewGroupButton(0)->getViewSize().top, kHeader + lowerHeight);
    EXPECT_EQ(view->getColumnView(0)->getViewSize().height(), kHeader + lowerHeight + kNewGroup);

    window->click(centreOf(upper->getArrow()));   // expand: the new-tag button shows again
    EXPECT_EQ(upper->getViewSize().height(), upperHeight);
    EXPECT_EQ(upper->getNewTagButton()->getViewSize().top, kHeader + 3 * kButton);
    EXPECT_EQ(lower->getViewSize().top, upperHeight);

    // A hidden label stays in the column but takes no room. The test asks for the layout after
    // each setVisible(), and the button then goes under the lowest label still shown: 74 while the
    // upper one is visible, 0 when none is.
    lower->setVisible(false);
    view->relayoutColumn(0);
    EXPECT_EQ(view->getNewGroupButton(0)->getViewSize().top, upperHeight);
    upper->setVisible(false);
    view->relayoutColumn(0);
    EXPECT_EQ(view->getNewGroupButton(0)->getViewSize().top, 0);
}

TEST_F(TagEditViewTest, GenreMenuAnswersTheChosenGenreAndOpensItsManager)
{
    view->setGenres({{"12", "Rock"}, {"3", "Jazz"}, {"7", "Latin"}});
    CIdMenu* menu = view->getGenreMenu();
    // Three genres make six entries: the no-change entry at 0, the genres at 1 to 3 and the
    // manager entry at 5. The entry in between is not checked.
    ASSERT_EQ(menu->getNbEntries(), 6);
    EXPECT_STREQ(menu->getEntry(0)->getTitle(), "Multi. (No change)");
    EXPECT_EQ(menu->getId(0), -1);
    EXPECT_EQ(menu->getId(1), 12);
    EXPECT_STREQ(menu->getEntry(5)->getTitle(), "Manage Genres...");
    EXPECT_EQ(menu->getId(5), 666);

    struct Case
    {
        int32_t entry;
        const char* genreId;
    };
    // The expected value is the id stored with the entry, not its position: entry 3 answers "7".
    // The no-change entry has id -1 and reads as an empty string, so a caller can tell it from a
    // real genre.
    for (const Case& c : {Case {0, ""}, Case {1, "12"}, Case {3, "7"}})
    {
        // The answer is queued before the click, because the click itself opens the popup and
        // takes the waiting answer.
        backend.answerPopup(c.entry);
        window->click(centreOf(menu));
        EXPECT_EQ(view->getGenreId(), c.genreId) << c.entry;
        EXPECT_FALSE(view->getAttributeManager()->isVisible());
    }
    // The manager entry is a command and not a genre. Genre 7 was chosen just before, yet the id
    // reads as empty afterwards, so the earlier choice does not survive opening the manager.
    backend.answerPopup(5);
    window->click(centreOf(menu));
    EXPECT_EQ(view->getGenreId(), "");
    EXPECT_TRUE(view->getAttributeManager()->isVisible());
    // The manager lists the same genres; its remove button of genre 7
    // removes genre 7 of kind 0.
    CViewContainer* rows = view->getAttributeManager()->getList()->getScrollContainer();
    // The rows are reached by their position in the container, so a change to how the manager
    // builds its list shifts index 5. The count and the tag, 2048 + 7 for genre 7, guard the cast
    // and the click below.
    ASSERT_EQ(rows->getNbViews(), 7);
    auto* removeSeven = static_cast<CControl*>(rows->getView(5));
    EXPECT_EQ(removeSeven->getTag(), 2055);
    window->click(centreOf(removeSeven));
    // The list holds this one call, which also shows that picking genres and opening the manager
    // reported nothing to the owner.
    EXPECT_EQ(owner.calls, std::vector<std::string> {"remove 0 7"});

    // The owner selects the common genre of the grooves, or "-1" when they
    // differ.
    view->selectGenre("3");
    EXPECT_EQ(view->getGenreId(), "3");
    view->selectGenre("-1");
    EXPECT_EQ(menu->getCurrentId(), -1);
    EXPECT_EQ(view->getGenreId(), "");

    // Genre 0 is no choice here, and a text without a number selects it.
    view->setGenres({{"0", "None"}, {"3", "Jazz"}});
    // Genre 3 is selected first so that the fall back to id 0 is a visible change. Both 0 and -1
    // read as an empty genre id in this view, even though the list has an entry with id 0.
    view->selectGenre("3");
    view->selectGenre("multi.");
    EXPECT_EQ(menu->getCurrentId(), 0);
    EXPECT_EQ(view->getGenreId(), "");
}

TEST_F(TagEditViewTest, PriorityAndAutoTagAreReadWhenTheEditEnds)
{
    EXPECT_STREQ(view->getPriorityEdit()->getText(), "0");
    view->setPriorityText("multi.");
    // A text that is no number, such as the one shown for differing values, reads as empty, so it
    // can't be mistaken for a priority.
    EXPECT_EQ(view->getPriorityText(), "");
    window->click(centreOf(view->getPriorityEdit()));
    ASSERT_TRUE(view->getPriorityEdit()->isOpenForTyping());
    // Eight backspaces are more than the six characters of "multi.", so the field is empty before
    // the 5 is typed.
    for (int i = 0; i < 8; ++i)
        window->key(0, VKEY_BACK);
    window->typeText("5");
    window->key(0, VKEY_RETURN);
    EXPECT_EQ(view->getPriorityText(), "5");

    EXPECT_FALSE(view->isAutoTagOn());
    window->click(centreOf(view->getAutoTagButton()));
    EXPECT_TRUE(view->isAutoTagOn());
    // Neither the priority edit nor the auto-tag switch calls the owner; the values wait in the
    // view until they are read from it.
    EXPECT_TRUE(owner.calls.empty());

    window->click(centreOf(view->getCancelButton()));
    window->click(centreOf(view->getOkButton()));
    EXPECT_EQ(owner.calls, (std::vector<std::string> {"cancel", "ok"}));
}

TEST_F(TagEditViewTest, SwitchedTagsAreCountedAndListedButReportedToNoOne)
{
    fill({editGroup("4", "Genre", 7), editGroup("5", "Style", 2)});
    // The list has two awkward entries on purpose: "401" appears twice but counts once, and "999"
    // belongs to no button and is passed over. One tag in each group ends up switched on.
    view->showTagState({"401", "500", "401", "999"});
    SQLEditLabel* genre = label(0);
    EXPECT_EQ(genre->getHeaderText(), "Genre (1 / 7)");
    EXPECT_EQ(label(1)->getHeaderText(), "Style (1 / 2)");

    // A button counts as touched while its state differs from the one last shown. The first click
    // adds it to the list and raises the count, and the second click undoes both.
    SQLTagButton* third = genre->getButtons()[2];
    window->click(centreOf(third));
    EXPECT_EQ(genre->getHeaderText(), "Genre (2 / 7)");
    EXPECT_EQ(genre->getTouchedButtons(), std::vector<SQLTagButton*> {third});
    window->click(centreOf(third));
    EXPECT_EQ(genre->getHeaderText(), "Genre (1 / 7)");
    EXPECT_TRUE(genre->getTouchedButtons().empty());

    window->click(centreOf(genre->getButtons()[6]));
    // Both lists run across the groups in column order. Tag 401 was on from the start, 406 has
    // just been clicked and 500 belongs to the second group; 402 is back among the six unchecked
    // tags after its two clicks.
    EXPECT_EQ(view->getCheckedTagIds(), (std::vector<std::string> {"401", "406", "500"}));
    EXPECT_EQ(view->getUncheckedTagIds(), (std::vector<std::string> {"400", "402", "403", "404", "405", "501"}));
    EXPECT_TRUE(owner.calls.empty());

    // A new tag state replaces the old one and forgets the touched buttons.
    view->showTagState({"403"});
    EXPECT_EQ(view->getCheckedTagIds(), std::vector<std::string> {"403"});
    EXPECT_TRUE(genre->getTouchedButtons().empty());
    // Tag 500 is missing from the new state and is therefore switched off; a state describes all
    // groups and not just those it mentions.
    EXPECT_EQ(label(1)->getHeaderText(), "Style (0 / 2)");
}

TEST_F(TagEditViewTest, AGroupRenameCommitsOnceWhenTheEditorLosesTheKeyboard)
{
    fill({editGroup("4", "Genre", 2)});
    SQLEditLabel* genre = label(0);
    backend.answerPopup(0);   // "Rename Group"
    // The y of 5 lies inside the 12 pixels of the header, above the first tag, so the group's menu
    // opens and not a tag's.
    window->click(inLabel(genre, 60, 5), kRButton);
    ASSERT_EQ(backend.popups().size(), 1u);
    EXPECT_EQ(backend.popups()[0].titles, (std::vector<std::string> {"Rename Group", "Delete Group"}));
    CTextEdit* editor = genre->getInPlaceEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getTag(), 345);
    EXPECT_EQ(editor->getViewSize(), genre->getHeader()->getViewSize());
    ASSERT_TRUE(editor->isOpenForTyping());   // the opening click reached it
    // Eight backspaces outlast the five letters of "Genre", so the committed name consists of the
    // typed text alone.
    for (int i = 0; i < 8; ++i)
        window->key(0, VKEY_BACK);
    window->typeText("Rock 'n' Roll");
    // Typing by itself reports nothing; the rename goes out when Return ends the edit.
    EXPECT_TRUE(owner.calls.empty());
    window->key(0, VKEY_RETURN);
    EXPECT_EQ(owner.calls, std::vector<std::string> {"renameGroup 4 Rock 'n' Roll"});
    EXPECT_FALSE(editor->isVisible());
    // The label shows the new name at once, with its tag count kept behind it.
    EXPECT_EQ(genre->getHeaderText(), "Rock 'n' Roll (0 / 2)");
    // Return has already ended the edit and committed the name. Dropping the focus afterwards is a
    // second chance to commit, and the count of one shows that it is not taken.
    frame->setFocusView(nullptr);
    EXPECT_EQ(owner.calls.size(), 1u);

    // A second rename reuses the editor; an unchanged text is committed too.
    backend.answerPopup(0);
    window->click(inLabel(genre, 60, 5), kRButton);
    // The label keeps one editor for its lifetime in this test, so the pointer from the first
    // rename stays good. It is loaded with the plain name, without the count shown in the header.
    EXPECT_EQ(genre->getInPlaceEditor(), editor);
    EXPECT_STREQ(editor->getText(), "Rock 'n' Roll");
    window->key(0, VKEY_RETURN);
    EXPECT_EQ(owner.calls.back(), "renameGroup 4 Rock 'n' Roll");
    EXPECT_EQ(owner.calls.size(), 2u);
}

TEST_F(TagEditViewTest, TagAndGroupMenusRenameAndDeleteThroughTheOwner)
{
    fill({editGroup("4", "Genre", 3), editGroup("5", "Style", 1)});
    SQLEditLabel* genre = label(0);
    SQLTagButton* second = genre->getButtons()[1];

    backend.answerPopup(0);   // "Rename Tag"
    window->click(centreOf(second), kRButton);
    EXPECT_EQ(backend.popups().back().titles, (std::vector<std::string> {"Rename Tag", "Delete Tag"}));
    EXPECT_EQ(second->getValue(), 0.0f);   // a right click switches nothing
    CTextEdit* editor = genre->getInPlaceEditor();
    ASSERT_NE(editor, nullptr);
    // The editor lies exactly over the button being renamed, whereas a group rename places it over
    // the header.
    EXPECT_EQ(editor->getViewSize(), second->getViewSize());
    EXPECT_STREQ(editor->getText(), "Genre 1");
    ASSERT_TRUE(editor->isOpenForTyping());
    // Nothing is deleted first, so the character lands at the end and "Genre 1" becomes "Genre
    // 1!".
    window->typeText("!");
    window->key(0, VKEY_RETURN);
    // The record carries the group id, the tag id and then the new name twice; the old name does
    // not appear in it.
    EXPECT_EQ(owner.calls, std::vector<std::string> {"renameTag 4 401 Genre 1! Genre 1!"});
    EXPECT_EQ(second->getTagInfo().name, "Genre 1!");

    backend.answerPopup(1);   // "Delete Tag"
    window->click(centreOf(genre->getButtons()[2]), kRButton);
    // The id of the tag to delete can still be read from the view after the menu has closed. The
    // group menu does the same through getPendingGroupId().
    EXPECT_EQ(view->getPendingTagId(), "402");
    backend.answerPopup(1);   // "Delete Group"
    window->click(inLabel(label(1), 60, 5), kRButton);
    EXPECT_EQ(view->getPendingGroupId(), "5");
    window->click(centreOf(genre->getNewTagButton()));
    window->click(centreOf(view->getNewGroupButton(4)));
    // Called directly, without a click, this must produce the same kind of report as the new-tag
    // button, with the group id given by the caller.
    view->newTagInGroup("5");
    // The full list fixes the order of the reports as well. The new-group report names no column,
    // although the button of column 4 was clicked.
    EXPECT_EQ(owner.calls, (std::vector<std::string> {"renameTag 4 401 Genre 1! Genre 1!", "deleteTag 402",
                                                      "deleteGroup 5", "newTag 4 New Tag", "newGroup New Group",
                                                      "newTag 5 New Tag"}));
}

TEST_F(TagEditViewTest, FactoryGroupsAndTagsOpenNoMenuWhenProtected)
{
    fill({editGroup("4", "Factory", 2, true), editGroup("5", "Mine", 2, false)});
    view->protectAllFactoryTags();
    EXPECT_TRUE(label(0)->isFactoryProtected());
    // No popup answer is queued for these two clicks, since no menu may open for a protected group
    // or its tags.
    window->click(inLabel(label(0), 60, 5), kRButton);
    window->click(centreOf(label(0)->getButtons()[0]), kRButton);
    EXPECT_TRUE(backend.popups().empty());
    // Protection suppresses the menu, not the click: the label still remembers which button was
    // hit.
    EXPECT_EQ(label(0)->getClickedButton(), label(0)->getButtons()[0]);

    // Each expected menu gets its own cancel beforehand. The popup is opened and recorded but
    // nothing is chosen, so the owner's list can stay empty to the end.
    backend.cancelPopup();
    window->click(inLabel(label(1), 60, 5), kRButton);
    backend.cancelPopup();
    window->click(centreOf(label(1)->getButtons()[1]), kRButton);
    EXPECT_EQ(backend.popups().size(), 2u);

    // Making this one label editable lifts its protection, and the same right click that did
    // nothing before now opens the third popup.
    label(0)->setFactoryEditable(true);
    backend.cancelPopup();
    window->click(inLabel(label(0), 60, 5), kRButton);
    EXPECT_EQ(backend.popups().size(), 3u);
    EXPECT_TRUE(owner.calls.empty());
}

TEST_F(TagEditViewTest, TheDrawnViewShowsItsControlsGroupsAndSwitchedTags)
{
    fill({editGroup("4", "Genre", 3), editGroup("5", "Style", 2), editGroup("6", "Feel", 1)});
    view->setGenres({{"1", "Rock"}});
    view->showTagState({"401"});
    const int tagX = 100;   // right of the tag's caption
    const CRect ok = view->getOkButton()->getViewSize();
    const CRect cancel = view->getCancelButton()->getViewSize();
    const CRect autoTag = view->getAutoTagButton()->getViewSize();
    // The tag probes sit at the middle of the first two buttons, y 20 and 36; image 1 is expected
    // for the second because tag 401 is on. Column 2 ends at 42 with its new-tag button, so y 50
    // must stay black where its hidden new-group button would be.
    const auto report = window->probe(
        {
            {tagX, kHeader + kButton / 2, skinColour("tagButton.png", 0), 1, "tag switched off"},
            {tagX, kHeader + kButton + kButton / 2, skinColour("tagButton.png", 1), 1, "tag switched on"},
            {40, kHeader + 3 * kButton + 3, skinColour("new_tag_butt.png", 0), 1, "new-tag button under the tags"},
            {3 * kColumnWidth + 50, 8, skinColour("new_group_butt.png", 0), 1, "new-group button of column 3"},
            {9 * kColumnWidth + 50, 8, skinColour("new_group_butt.png", 0), 1, "new-group button of column 9"},
            {2 * kColumnWidth + 50, kHeader + kButton + kNewTag + 8, kBlackCColor, 1, "nothing under column 2"},
            // Right of the frame number each test image carries in its corner.
            {static_cast<int>(ok.right) - 4, static_cast<int>(ok.bottom) - 4, skinColour("ok_button.png", 0), 1, "OK"},
            {static_cast<int>(cancel.right) - 4, static_cast<int>(cancel.bottom) - 4,
             skinColour("cancel_button.png", 0), 1, "Cancel"},
            {static_cast<int>(autoTag.right) - 4, static_cast<int>(autoTag.bottom) - 4,
             skinColour("tag_edit_autotagbutt.png", 0), 1, "auto-tag switched off"},
            // The white field is drawn on a picture of its own (the skin's field rim).
            {112, kHeight - 3, skinColour("tag_edit_priority_field.png", 0), 1, "priority field"},
        },
        "tag-edit-view");
    EXPECT_TRUE(report.passed) << report.failures << report.keptPicture;
    // OK spans x 1160 to 1196 and Cancel 1060 to 1150, which leaves a gap of 10 pixels between
    // them.
    EXPECT_EQ(ok, CRect(kWidth - 40, kHeight - 20, kWidth - 4, kHeight));
    EXPECT_EQ(cancel, CRect(kWidth - 140, kHeight - 20, kWidth - 50, kHeight));
    EXPECT_EQ(view->getPriorityEdit()->getViewSize(), CRect(75, kHeight - 20, 115, kHeight));
    EXPECT_EQ(view->getGenreMenu()->getViewSize(),
              CRect(autoTag.right + 70, kHeight - 20, autoTag.right + 190, kHeight));
    // The header's white text lies right of the arrow.
    const auto picture = window->render();
    Headless::keepIfAsked(*picture, "tag-edit-view");
    // This proves that something other than the black background was drawn beside the arrow, not
    // which words it shows.
    EXPECT_FALSE(Headless::inkBounds(*picture, CRect(12, 0, 120, kHeader), kBlackCColor, 40).isEmpty());
}

TEST_F(SoundTagEditViewTest, TheSoundsVariantAddsItsMenusManagersAndSizeFields)
{
    const int h = kHeight;
    // The extra controls form a second row above the bottom one: both rows are 20 pixels high,
    // with 10 pixels between them. The two size fields share an edge at x 95.
    EXPECT_EQ(view->getKitpieceMenu()->getViewSize(), CRect(195, h - 50, 315, h - 30));
    EXPECT_EQ(view->getManufacturerMenu()->getViewSize(), CRect(450, h - 20, 570, h));
    EXPECT_EQ(view->getToolMenu()->getViewSize(), CRect(450, h - 50, 570, h - 30));
    EXPECT_EQ(view->getHeightEdit()->getViewSize(), CRect(65, h - 50, 95, h - 30));
    EXPECT_EQ(view->getWidthEdit()->getViewSize(), CRect(95, h - 50, 125, h - 30));
    EXPECT_EQ(view->getHeightEdit()->getTag(), 359);
    EXPECT_EQ(view->getWidthEdit()->getTag(), 360);
    EXPECT_STREQ(view->getWidthEdit()->getText(), "0");
    EXPECT_EQ(view->getKitpieceMenu()->getTag(), 352);
    EXPECT_EQ(view->getManufacturerMenu()->getTag(), 350);
    EXPECT_EQ(view->getToolMenu()->getTag(), 351);

    // The genre menu has no "Multi. (No change)"; id 0 is a value here.
    view->setGenres({{"0", "None"}, {"4", "Rock"}});
    // Two genres and two further entries make four. The plain view adds three to its genres, the
    // third being the no-change entry.
    EXPECT_EQ(view->getGenreMenu()->getNbEntries(), 4);
    view->selectGenre("0");
    // The plain view reads id 0 as an empty string; this variant has to hand it back as it is.
    EXPECT_EQ(view->getGenreId(), "0");

    view->setKitpieces({{"2", "Snare"}, {"5", "Kick"}});
    view->setManufacturers({{"1", "Maker"}});
    view->setTools({{"3", "Brushes"}});
    // With n items the manager entry sits at index n + 1, so it is 3 for the two kitpieces and 2
    // for the single manufacturer and tool.
    EXPECT_STREQ(view->getKitpieceMenu()->getEntry(3)->getTitle(), "Manage Kitpieces...");
    EXPECT_STREQ(view->getManufacturerMenu()->getEntry(2)->getTitle(), "Manage Manufacturers...");
    EXPECT_STREQ(view->getToolMenu()->getEntry(2)->getTitle(), "Manage Tools...");
    view->selectKitpiece("5");
    EXPECT_EQ(view->getKitpieceId(), "5");
    view->selectKitpiece("none");   // -1: no entry has it, the choice stays
    EXPECT_EQ(view->getKitpieceId(), "5");
    // No tool has been selected, and filling the menu must not count as a choice.
    EXPECT_EQ(view->getToolId(), "");

    struct Case
    {
        CIdMenu* menu;
        int32_t manageEntry;
        AttributeTagsManagerView* manager;
        int32_t kind;
    };
    // Each row ties a menu to its own manager and kind. The kinds do not follow the order of the
    // rows, so a mix-up between two managers would show.
    for (const Case& c : {Case {view->getKitpieceMenu(), 3, view->getKitpieceManager(), 3},
                          Case {view->getManufacturerMenu(), 2, view->getManufacturerManager(), 1},
                          Case {view->getToolMenu(), 2, view->getToolManager(), 2}})
    {
        EXPECT_EQ(c.manager->getKind(), c.kind);
        // Checked before the click, this also shows that the managers opened in earlier rounds did
        // not bring this one up.
        EXPECT_FALSE(c.manager->isVisible());
        backend.answerPopup(c.manageEntry);
        window->click(centreOf(c.menu));
        EXPECT_TRUE(c.manager->isVisible()) << c.kind;
        EXPECT_FALSE(view->getAttributeManager()->isVisible());
    }
    // Each manager reports its own kind.
    auto* newTool = static_cast<CControl*>(view->getToolManager()->getList()->getScrollContainer()->getView(2));
    window->click(centreOf(newTool));
    EXPECT_EQ(owner.calls, std::vector<std::string> {"new 2"});
}
