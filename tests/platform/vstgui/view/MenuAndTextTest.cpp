// Pop-up menus answered by script, and text fields typed into.
#include <gtest/gtest.h>

#include "platform/vstgui/view/COptionMenu.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "tests/platform/vstgui/view/KitFixture.h"
#include "platform/vst2/VstKeyCodes.h"

namespace kittest {
namespace {

// Exercises two controls that finish their work through callbacks: a menu whose pop-up is answered
// from a queue of scripted choices, and a text field that keeps typed text apart from its
// committed text. Value changes arrive at this listener, which stores the control's pointer, while
// the loss of focus travels as a message to the field's container. The two containers below differ
// in their reaction: one records the message, the other removes the field while it is still
// sending. Answers must be queued before the menu is opened.
class Reporter : public CControlListener
{
public:
    void valueChanged(CControl* control) override { reported.push_back(control); }
    std::vector<CControl*> reported;
};

// A container that records the messages its children send.
class NotifiedContainer : public CViewContainer
{
public:
    using CViewContainer::CViewContainer;
    CMessageResult notify(CBaseObject* sender, const char* message) override
    {
        messages.push_back(message);
        // Copies the text at the moment of the notice, which lets a test prove that the commit
        // came before the message. The cast gives null for senders that are not text fields, and
        // their text is skipped.
        if (auto* edit = dynamic_cast<CTextEdit*>(sender))
            textAtNotice = edit->getText();
        return kMessageNotified;
    }
    std::vector<std::string> messages;
    std::string textAtNotice;
};

// A container that takes its text field away as soon as the field reports
// that it lost the focus, as list cell editors do.
class ClosingContainer : public CViewContainer
{
public:
    using CViewContainer::CViewContainer;
    CMessageResult notify(CBaseObject* sender, const char* message) override
    {
        if (std::string(message) != kMsgLooseFocus)
            return kMessageUnknown;
        // The text is copied first because the removal below may release the last reference the
        // container side holds. Clearing the focus here re-enters the frame while the field is
        // still in the middle of losing it.
        text = static_cast<CTextEdit*>(sender)->getText();
        getFrame()->setFocusView(nullptr);
        removeView(static_cast<CView*>(static_cast<CTextEdit*>(sender)), true);
        return kMessageNotified;
    }
    std::string text;
};

class Menus : public KitTest
{
protected:
    Menus()
    {
        menu = new COptionMenu(CRect(10, 10, 110, 30), &reporter, 77);
        // The "-T" prefix makes the entry a title and is not shown: the pop-up lists it as "Kit".
        // A lone "-" makes a separator with an empty title.
        menu->addEntry("-TKit");                                   // 0 title
        menu->addEntry("Kick");                                    // 1
        cymbals = new COptionMenu(CRect(), nullptr, 78);
        for (const char* name : {"Crash", "Ride", "China", "Splash", "Bell", "Stack", "Swish"})
            cymbals->addEntry(name);
        menu->addEntry(cymbals, "Cymbals");                        // 2 opens the sub-menu
        cymbals->forget();                                         // the entry holds it now
        menu->addEntry("-");                                       // 3 separator
        // Index -1 appends, so the entry becomes number 4.
        menu->addEntry("Snare", -1, CMenuItem::kDisabled);         // 4
        frame->addView(menu);
    }
    Reporter reporter;
    COptionMenu* menu;
    COptionMenu* cymbals;
};

TEST_F(Menus, AScriptedChoiceInASubMenuReturnsThatSubMenuAndIndex)
{
    // The braces hold the path of sub-menu entries to walk, the first argument the index at its
    // end: entry 2 opens the cymbals, where index 5 is "Stack".
    backend.answerPopup(5, {2});
    window->click(CPoint(20, 20), kRButton);
    int32_t index = -1;
    EXPECT_EQ(menu->getLastItemMenu(index), cymbals);
    EXPECT_EQ(index, 5);
    EXPECT_EQ(cymbals->getCurrentIndex(), 5);
    EXPECT_STREQ(cymbals->getCurrent()->getTitle(), "Stack");
    // The report names the sub-menu in which the choice was made, not the menu that was clicked.
    EXPECT_EQ(reporter.reported, std::vector<CControl*> {cymbals});
    ASSERT_EQ(backend.popups().size(), 1u);
    EXPECT_EQ(backend.popups()[0].titles, (std::vector<std::string> {"Kit", "Kick", "Cymbals", "", "Snare"}));
    EXPECT_EQ(backend.popups()[0].where, CPoint(10, 30));   // under the menu
    EXPECT_EQ(frame->getFocusView(), nullptr);              // the focus went back

    // Without a path the index counts in the opened menu itself, and the menu's value becomes that
    // index.
    backend.answerPopup(1);
    const PopupChoice choice = menu->popup();
    EXPECT_EQ(choice.menu, menu);
    EXPECT_EQ(menu->getValue(), 1.f);
}

TEST_F(Menus, TitlesSeparatorsDisabledEntriesAndCancelChooseNothing)
{
    // A known current entry, so that a refused choice which changed it would show.
    menu->setCurrent(1);
    // In turn the title, the entry that opens the sub-menu, the separator, the disabled entry, and
    // an index past the last one, which is 4.
    for (const int32_t entry : {0, 2, 3, 4, 9})
        backend.answerPopup(entry);
    backend.cancelPopup();
    // Six rounds use up the five answers and the cancel, one for each popup().
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(menu->popup().menu, nullptr);
    }
    EXPECT_TRUE(reporter.reported.empty());
    EXPECT_EQ(menu->getCurrentIndex(), 1);
    EXPECT_EQ(menu->getCurrentIndex(false), 1);   // no separator before it
}

TEST_F(Menus, CheckStyleMarksTheCurrentEntryAndFlagsMarkTheirOwn)
{
    menu->setStyle(COptionMenu::kCheckStyle);
    menu->setCurrent(1);
    EXPECT_TRUE(menu->isCheckEntry(1));
    EXPECT_FALSE(menu->isCheckEntry(2));
    cymbals->checkEntry(3, true);
    // Clears the mark set on entry 3 as it sets its own.
    cymbals->checkEntryAlone(4);
    EXPECT_FALSE(cymbals->isCheckEntry(3));
    EXPECT_TRUE(cymbals->isCheckEntry(4));
    EXPECT_TRUE(menu->removeEntry(0));
    EXPECT_EQ(menu->getCurrentIndex(), 0);   // the current entry moved up with the list
}

class TextFields : public KitTest
{
protected:
    TextFields()
    {
        page = new NotifiedContainer(CRect(0, 0, 400, 300));
        edit = new CTextEdit(CRect(20, 20, 220, 40), &reporter, 5, "Snare");
        page->addView(edit);
        frame->addView(page);
    }
    Reporter reporter;
    NotifiedContainer* page;
    CTextEdit* edit;
};

TEST_F(TextFields, TypingThenAPressElsewhereCommitsAndTellsTheContainer)
{
    window->click(CPoint(30, 30));
    ASSERT_TRUE(edit->isOpenForTyping());
    EXPECT_EQ(frame->getFocusView(), edit);
    window->key(0, VKEY_BACK);
    window->key(0, VKEY_BACK);
    // Two backspaces turn "Snare" into "Sna"; the typed characters make it "Snare 2".
    window->typeText("re 2");
    EXPECT_STREQ(edit->getText(), "Snare");   // not before the commit
    window->click(CPoint(300, 200));
    EXPECT_FALSE(edit->isOpenForTyping());
    EXPECT_STREQ(edit->getText(), "Snare 2");
    // The press elsewhere commits once: a single report, and a single message to the container.
    EXPECT_EQ(reporter.reported, std::vector<CControl*> {edit});
    EXPECT_EQ(page->messages, std::vector<std::string> {"LooseFocus"});
    EXPECT_EQ(page->textAtNotice, "Snare 2");
}

TEST_F(TextFields, EditingKeysMoveTheCaretAndEscapeRestores)
{
    struct Case
    {
        std::vector<unsigned char> keys;   // virtual keys, then "X" is typed
        const char* typed;
    };
    // The caret starts behind the last letter, so two steps left put the X between "Sna" and "re".
    // In the fourth case End undoes the moves before it, and backspace then takes the "e".
    const Case cases[] = {
        {{VKEY_HOME}, "XSnare"},
        {{VKEY_HOME, VKEY_DELETE}, "Xnare"},
        {{VKEY_LEFT, VKEY_LEFT}, "SnaXre"},
        {{VKEY_HOME, VKEY_RIGHT, VKEY_END, VKEY_BACK}, "SnarX"},
        {{VKEY_SPACE}, "Snare X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Needed in each round, because Escape closes the field and the next case must start from
        // "Snare" again.
        frame->setFocusView(edit);
        for (const unsigned char key : c.keys)
            EXPECT_TRUE(window->key(0, key));
        window->typeText("X");
        EXPECT_EQ(edit->getTypedText(), c.typed);
        window->key(0, VKEY_ESCAPE);
        EXPECT_STREQ(edit->getText(), "Snare");
    }
    EXPECT_TRUE(reporter.reported.empty());                   // nothing committed
    EXPECT_EQ(page->messages.size(), std::size(cases));       // yet each closing was told
    frame->setFocusView(edit);
    window->typeText("!");
    window->key(0, VKEY_RETURN);
    EXPECT_STREQ(edit->getText(), "Snare!");
    EXPECT_EQ(frame->getFocusView(), nullptr);
}

TEST_F(TextFields, TheTextHoldsAtMost255BytesNeverCutInsideACharacter)
{
    frame->setFocusView(edit);
    window->key(0, VKEY_END);
    // Five backspaces, one for each letter of "Snare", leave the field empty for the long text.
    for (int i = 0; i < 5; ++i)
        window->key(0, VKEY_BACK);
    window->typeText(std::string(300, 'a'));
    EXPECT_EQ(edit->getTypedText().size(), 255u);
    window->key(0, VKEY_RETURN);
    EXPECT_EQ(std::string(edit->getText()), std::string(255, 'a'));

    // One byte is still free after the 254 letters, but filling it would leave half a character,
    // so both bytes are dropped.
    edit->setText(std::string(254, 'b') + "\xC3\xA9");   // 256 bytes: the two-byte é does not fit
    EXPECT_EQ(std::string(edit->getText()), std::string(254, 'b'));
}

TEST_F(TextFields, APressSentByCodeOpensTypingAndATextToValueFunctionSetsTheValue)
{
    edit->setMax(100.f);
    edit->setStringToValueFunction([](std::string_view text, float& value, CParamDisplay*) {
        // The length test comes first because size() - 2 would wrap round for a shorter text; it
        // also refuses a bare "ms". For "250ms" the part before the unit, "250", is parsed into
        // value, and the maximum of 100 then limits it.
        return text.size() > 2 && text.substr(text.size() - 2) == "ms"
            && CParamDisplay(CRect()).valueOfText(text.substr(0, text.size() - 2), value);
    });
    // The point lies outside the field's rectangle: a press handed straight to the field opens it
    // wherever it points.
    CPoint origin(0, 0);
    EXPECT_EQ(edit->onMouseDown(origin, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_TRUE(edit->isOpenForTyping());
    edit->setText("");
    window->typeText("250ms");
    window->key(0, VKEY_RETURN);
    EXPECT_EQ(edit->getValue(), 100.f);   // kept inside the range
}

TEST_F(TextFields, AFieldReleasedByItsContainerWhileItLosesTheFocusLivesUntilThatIsOver)
{
    auto* cell = new ClosingContainer(CRect(0, 100, 200, 140));
    auto* cellEdit = new CTextEdit(CRect(0, 0, 100, 20), &reporter, 9, "row 3");
    cell->addView(cellEdit);
    frame->addView(cell);
    frame->setFocusView(cellEdit);
    window->typeText("!");
    // The field may be gone once this returns, so cellEdit must not be used below; the checks read
    // the copy in the container and count the report without following its pointer.
    window->click(CPoint(300, 250));   // elsewhere: commit, notice, removal
    EXPECT_EQ(cell->text, "row 3!");
    EXPECT_EQ(cell->getNbViews(), 0);
    EXPECT_EQ(frame->getFocusView(), nullptr);
    EXPECT_EQ(reporter.reported.size(), 1u);
}

}  // namespace
}  // namespace kittest
