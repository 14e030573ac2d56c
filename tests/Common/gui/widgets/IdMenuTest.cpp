// Id menus: ids aligned with entries through every way of adding and
// removing, choosing by id, check groups, sub-menu choices passed up, the
// wheel, the one-shot close report and pop-ups at a point; context and
// choice menus made from a list of entries.
#include <gtest/gtest.h>

#include "gui/widgets/CIdMenu.h"
#include "gui/widgets/ChoiceMenu.h"
#include "gui/widgets/ContextMenu.h"
#include "tests/Common/gui/widgets/WidgetFixture.h"

namespace {

using namespace VSTGUI;
using widgettest::WidgetFrame;

// Exercises menus whose entries carry ids, first as bare objects and then inside the fixture's
// window, where the backend plays the user. This helper reads the ids back in entry order, so one
// comparison checks both their values and their alignment with the entries. A pop-up's answer has
// to be set before the click or call that opens it, because the menu is answered within that call.
// ContextMenu and ChoiceMenu are handles around such a menu, and the tests look behind them
// through idMenu().
std::vector<int32_t> idsOf(const CIdMenu& menu)
{
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < menu.getNbIds(); ++i)
        ids.push_back(menu.getId(i));
    return ids;
}

TEST(CIdMenu, IdsFollowTheEntriesWhateverAddsOrRemovesThem)
{
    CIdMenu menu(CRect(0, 0, 100, 20), nullptr, 1);
    EXPECT_EQ(menu.getCurrentId(), -1);
    menu.addEntry(10, "A");
    menu.addSeparator();
    menu.addEntry(20, "B");
    // A separator takes a place in the id list too; without it, every id behind the separator
    // would belong to the wrong entry.
    EXPECT_EQ(idsOf(menu), std::vector<int32_t>({10, CIdMenu::kNoId, 20}));
    EXPECT_STREQ(menu.setCurrentById(20), "B");
    EXPECT_EQ(menu.getCurrentIndex(true), 2);
    EXPECT_EQ(menu.getCurrentId(), 20);
    // An unknown id returns null and leaves the earlier choice as it was.
    EXPECT_EQ(menu.setCurrentById(99), nullptr);
    EXPECT_EQ(menu.getCurrentIndex(true), 2);
    menu.insertSeparator(0);
    EXPECT_EQ(idsOf(menu), std::vector<int32_t>({CIdMenu::kNoId, 10, CIdMenu::kNoId, 20}));
    EXPECT_EQ(menu.getNbEntries(), 4);

    CIdMenu three(CRect(0, 0, 100, 20), nullptr, 1);
    for (int32_t id : {10, 11, 12})
        three.addEntry(id, "x");
    // Takes an index, not an id: entry 1 is the one with id 11.
    three.removeEntry(1);
    EXPECT_EQ(idsOf(three), std::vector<int32_t>({10, 12}));
    three.addEntry("kit form", -1, 0);   // id: entries after the addition
    three.addEntry("no id", 0);          // id: entries before, at index 0
    three.addTitle("Header");
    CIdMenu sub(CRect(), nullptr, 1);
    three.addSubMenu(&sub, "More", -100);   // below -99: entries before
    // Traced from {10, 12}: "kit form" is appended and gets 3, the count including itself. "no id"
    // goes to the front and also gets 3, the count before it. The header has no id, and the
    // sub-menu gets 5 for the five entries before it.
    EXPECT_EQ(idsOf(three), std::vector<int32_t>({3, 10, 12, 3, CIdMenu::kNoId, 5}));
    // Also lets go of the sub-menu while it still exists; being declared later, it is destroyed
    // before the menu that holds it.
    three.removeAllEntry();
    EXPECT_EQ(three.getNbIds(), 0);
}

// A separator added with an id ("-" as the title) carries it, and the
// lookups by id pass it by as they pass headers.
TEST(CIdMenu, LookupsByIdFindTheFirstEntryOfTheIdAndNeverASeparatorOrHeader)
{
    CIdMenu menu(CRect(0, 0, 100, 20), nullptr, 1);
    menu.addEntry(-1, "-");
    menu.addEntry(7, "Seven");
    menu.addTitle("Header");
    menu.addEntry(-1, "Minus one");
    menu.addEntry(7, "Seven again");
    ASSERT_TRUE(menu.getEntry(0)->isSeparator());
    struct Case
    {
        int32_t id;
        int32_t index;
    };
    // Id -1 skips the separator at 0 and finds entry 3. kNoId finds nothing, although the header
    // at 2 carries it.
    for (const Case& c : {Case{7, 1}, Case{-1, 3}, Case{CIdMenu::kNoId, -1}, Case{99, -1}}) {
        EXPECT_EQ(menu.indexOfId(c.id), c.index) << c.id;
        EXPECT_EQ(menu.entryById(c.id), c.index >= 0 ? menu.getEntry(c.index) : nullptr) << c.id;
        // This also disables the entries it finds, 1 and 3, which the checks after the loop build
        // on.
        EXPECT_EQ(menu.enableEntryById(c.id, false), c.index >= 0) << c.id;
    }
    EXPECT_FALSE(menu.getEntry(1)->isEnabled());
    EXPECT_TRUE(menu.getEntry(4)->isEnabled()) << "only the first entry of an id";
    // Entry 3 was disabled in the loop above, and a disabled entry can still be checked.
    EXPECT_TRUE(menu.checkEntryById(-1, true));
    EXPECT_FALSE(menu.getEntry(0)->isChecked());
    EXPECT_TRUE(menu.getEntry(3)->isChecked());
}

TEST(CIdMenu, CheckGroupsKeepTheirChecksApartAndDisablingAnEmptyRangeDoesNothing)
{
    CIdMenu menu(CRect(0, 0, 100, 20), nullptr, 1, nullptr, nullptr,
                 COptionMenu::kCheckStyle | CIdMenu::kTracked | CIdMenu::kSeparatorGroups);
    for (int32_t id : {1, 2, 3})
        menu.addEntry(id, "first group");
    menu.addSeparator();
    for (int32_t id : {4, 5})
        menu.addEntry(id, "second group");
    // checkOnly takes an index. Index 1 is in the first group; 4 and 5 lie behind the separator at
    // 3, so checking 5 clears 4 but leaves 1 alone.
    menu.checkOnly(1);
    menu.checkOnly(4);
    menu.checkOnly(5);
    std::vector<bool> checks;
    for (int32_t i = 0; i < menu.getNbEntries(); ++i)
        checks.push_back(menu.getEntry(i)->isChecked());
    EXPECT_EQ(checks, std::vector<bool>({false, true, false, false, false, true}));

    // The second number is one past the last entry, so 2 to 2 is empty, and 0 to 2 further down
    // covers entries 0 and 1.
    menu.disableEntries(2, 2);
    for (int32_t i = 0; i < menu.getNbEntries(); ++i)
        EXPECT_TRUE(menu.getEntry(i)->isEnabled()) << i;
    menu.disableEntries(0, 2);
    EXPECT_FALSE(menu.getEntry(1)->isEnabled());
    EXPECT_TRUE(menu.getEntry(2)->isEnabled());
}

// Stores the tag and the chosen id at the moment of each report, since a menu's choice may change
// before the test looks at it.
struct Recorder : CControlListener
{
    void valueChanged(CControl* control) override
    {
        // A control that is not an id menu is recorded with -1 as its choice.
        auto* menu = dynamic_cast<CIdMenu*>(control);
        reports.push_back({control->getTag(), menu ? menu->getCurrentId() : -1});
    }
    std::vector<std::pair<int32_t, int32_t>> reports;   // tag, chosen id
};

TEST_F(WidgetFrame, AWheelStepBeforeTheFirstEntryKeepsItAndStillReports)
{
    Recorder owner;
    auto* menu = new CScrollMenu(CRect(10, 10, 110, 30), &owner, 4);
    menu->addTitle("Kits");
    menu->addEntry(1, "Rock");
    menu->addEntry(2, "Jazz");
    menu->addSeparator();
    menu->addEntry(3, "Funk");
    frame->addView(menu);
    // Choosing by id is silent: the single report counted below comes from the wheel step.
    menu->setCurrentById(1);
    EXPECT_TRUE(menu->onWheel(CPoint(20, 20), kMouseWheelAxisY, 1.f, 0));   // up from the first choosable
    EXPECT_EQ(menu->getCurrentId(), 1);
    ASSERT_EQ(owner.reports.size(), 1u);
    EXPECT_EQ(owner.reports[0].second, 1);
    menu->onWheel(CPoint(20, 20), kMouseWheelAxisY, -1.f, 0);
    menu->onWheel(CPoint(20, 20), kMouseWheelAxisY, -1.f, 0);   // skips the separator
    // Jazz after the first step, then Funk, passing over the separator between them.
    EXPECT_EQ(menu->getCurrentId(), 3);
    menu->onWheel(CPoint(20, 20), kMouseWheelAxisY, -1.f, 0);   // past the end: nothing chosen, still reports
    EXPECT_EQ(menu->getCurrentId(), 3);
    // One step up, two down and one past the end: each reports, whether or not the choice moved.
    EXPECT_EQ(owner.reports.size(), 4u);
    EXPECT_FALSE(menu->onWheel(CPoint(20, 20), kMouseWheelAxisX, 1.f, 0));
    // A step of zero is taken as handled but does not report, unlike a step that merely finds no
    // further entry.
    EXPECT_TRUE(menu->onWheel(CPoint(20, 20), kMouseWheelAxisY, 0.f, 0));
    EXPECT_EQ(owner.reports.size(), 4u);
}

TEST_F(WidgetFrame, AChoiceInATrackedSubMenuShowsItsTitleInTheParent)
{
    Recorder owner;
    // kSearched is what lets a lookup by id in this menu reach into its sub-menus, which
    // setCurrentById(100) relies on below.
    auto* top = new CIdMenu(CRect(10, 10, 110, 30), &owner, 7, nullptr, nullptr,
                            COptionMenu::kCheckStyle | CIdMenu::kTracked | CIdMenu::kSearched);
    auto* sub = new CIdMenu(CRect(), &owner, 7, nullptr, nullptr,
                            COptionMenu::kCheckStyle | CIdMenu::kTracked | CIdMenu::kIndependent);
    // Connects the sub-menu to its parent, so that a choice made in it is passed up.
    sub->setParentMenu(top);
    sub->addEntry(100, "Brushes");
    sub->addEntry(101, "Sticks");
    top->addEntry(1, "Plain");
    top->addSubMenu(2, sub, "Styles");
    sub->forget();   // the entry keeps it
    frame->addView(top);

    // The answer leads through entry 1 of the top menu, "Styles", to entry 1 of the sub-menu,
    // "Sticks".
    backend.answerPopup(1, {1});
    window->click(CPoint(20, 20));
    // Both menus share a listener and a tag, yet one choice must reach the owner once.
    ASSERT_EQ(owner.reports.size(), 1u);
    EXPECT_EQ(owner.reports[0].second, 101);
    EXPECT_STREQ(top->getDisplayText(), "Sticks");
    // The parent checks the entry that leads to the choice, and the sub-menu checks the choice
    // itself.
    EXPECT_TRUE(top->getEntry(1)->isChecked());
    EXPECT_FALSE(top->getEntry(0)->isChecked());
    EXPECT_TRUE(sub->getEntry(1)->isChecked());
    EXPECT_EQ(top->innermostChoice(), sub);

    // Choosing by id in the searched top finds the sub-menu's entry.
    EXPECT_STREQ(top->setCurrentById(100), "Brushes");
    // The id belongs to the sub-menu, so the parent's current index is that of the entry holding
    // it.
    EXPECT_EQ(top->getCurrentIndex(true), 1);
    // Checking the plain entry clears the independent sub-menu's checks.
    top->checkOnly(0);
    EXPECT_FALSE(top->getEntry(1)->isChecked());
    EXPECT_FALSE(sub->getEntry(0)->isChecked() || sub->getEntry(1)->isChecked());
}

TEST_F(WidgetFrame, AOneShotMenuReportsItsCloseAndPopupMenuAtOpensWhereAsked)
{
    Recorder owner;
    auto* menu = new COneShotIdMenu(CRect(0, 0, 0, 0), &owner, 5, 2048);
    menu->addEntry(31, "Learn");
    menu->addEntry(32, "Forget");
    auto* box = new CViewContainer(CRect(100, 50, 300, 250));
    frame->addView(box);
    box->addView(menu);
    backend.answerPopup(1);
    popupMenuAt(menu, CPoint(150, 120));
    ASSERT_EQ(backend.popups().size(), 1u);
    EXPECT_EQ(backend.popups()[0].where, CPoint(150, 120));
    // The point is given in the frame's coordinates and the menu lives in the box at (100, 50), so
    // it moves to 150 - 100 = 50 and 120 - 50 = 70, still without a size.
    EXPECT_EQ(menu->getViewSize(), CRect(50, 70, 50, 70));
    ASSERT_EQ(owner.reports.size(), 2u);
    // The choice has to come before the close, because an owner may let go of the menu's context
    // on the close report.
    EXPECT_EQ(owner.reports[0], std::make_pair(5, 32));
    EXPECT_EQ(owner.reports[1].first, 2048);   // the close
    // Cancelled: only the close.
    owner.reports.clear();
    backend.cancelPopup();
    popupMenuAt(menu, CPoint(150, 120));
    ASSERT_EQ(owner.reports.size(), 1u);
    EXPECT_EQ(owner.reports[0].first, 2048);
}

TEST_F(WidgetFrame, TheOpenerSquareOpensItsMenu)
{
    Recorder owner;
    auto* menu = new CIdMenu(CRect(10, 10, 110, 30), &owner, 3);
    menu->addEntry(1, "One");
    frame->addView(menu);
    CRedirectPad* pad = menu->createOpener();
    // The square is as wide as the menu is high, 20 px, and starts at the menu's right edge.
    EXPECT_EQ(pad->getViewSize(), CRect(110, 10, 130, 30));
    backend.answerPopup(0);
    // x 120 is outside the menu, which ends at 110, so the pop-up can only come from the square.
    window->click(CPoint(120, 20));
    EXPECT_EQ(backend.popups().size(), 1u);
    EXPECT_EQ(owner.reports.size(), 1u);
    moveOpenerToLeft(menu, pad);
    // On the left the square ends where the menu begins: from 10 - 20 = -10 to 10.
    EXPECT_EQ(pad->getViewSize(), CRect(-10, 10, 10, 30));
}

// The panel's list becomes a hidden menu in the parent; the handle's changes
// reach the entries by id, and a handle without a menu does nothing.
TEST_F(WidgetFrame, AContextMenuIsMadeFromItsListAndOpensWhereAsked)
{
    Recorder owner;
    auto* box = new CViewContainer(CRect(100, 50, 300, 250));
    frame->addView(box);
    auto* icon = new CBitmap(8, 8);
    // An empty pair of braces in the list stands for a separator. The last argument ends up as the
    // menu's style.
    const ContextMenu menu = ContextMenu::addTo(*box, &owner, 9, {{4, "Copy", icon}, {}, {6, "Remove"}}, 2048);
    icon->forget();   // the entries keep it
    CIdMenu* made = menu.idMenu();
    // Ends the test here if no menu was made, as the lines below use the pointer.
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getParentView(), box);
    EXPECT_FALSE(made->isVisible());
    EXPECT_EQ(made->getStyle(), 2048);
    EXPECT_EQ(idsOf(*made), std::vector<int32_t>({4, CIdMenu::kNoId, 6}));
    EXPECT_TRUE(made->getEntry(1)->isSeparator());
    EXPECT_EQ(made->getEntry(0)->getIcon(), icon);
    EXPECT_EQ(made->getEntry(2)->getIcon(), nullptr);

    menu.setEntryTitle(6, "Remove All");
    menu.setEntryIcon(6, icon);
    menu.enableEntry(4, false);
    // An id that no entry has is passed over without touching the others.
    menu.setEntryTitle(99, "Nobody");
    menu.enableEntry(99, false);
    EXPECT_STREQ(made->getEntry(2)->getTitle(), "Remove All");
    EXPECT_EQ(made->getEntry(2)->getIcon(), icon);
    EXPECT_FALSE(made->getEntry(0)->isEnabled());
    EXPECT_TRUE(made->getEntry(2)->isEnabled());

    backend.answerPopup(2);
    menu.openAt(CPoint(150, 120));
    ASSERT_EQ(backend.popups().size(), 1u);
    EXPECT_EQ(backend.popups()[0].where, CPoint(150, 120));
    // The answer is the index 2, and the owner sees the id of that entry, 6.
    EXPECT_EQ(owner.reports, (std::vector<std::pair<int32_t, int32_t>>{{9, 6}}));

    // A default-made handle tests as false and has no menu behind it; its calls do nothing, so the
    // pop-up count stays at 1.
    const ContextMenu none;
    EXPECT_FALSE(none);
    none.enableEntry(4, false);
    none.setEntryTitle(4, "x");
    none.openAt(CPoint(150, 120));
    EXPECT_EQ(backend.popups().size(), 1u);
}

// A sub-menu made for an entry belongs to the entry alone, and a refilled
// sub-menu keeps its place in the parent.
TEST_F(WidgetFrame, AContextMenuEntryTakesItsSubMenu)
{
    Recorder owner;
    const ContextMenu sub = ContextMenu::make(&owner, 4, {{-1, "Whole Groove"}});
    const ContextMenu menu = ContextMenu::addTo(
        *frame, &owner, 3, {{0, "Copy", nullptr, false}, {-99, "Paste", nullptr, true, sub.idMenu()}});
    ASSERT_EQ(menu.idMenu()->getSubMenu(1), sub.idMenu());
    // One reference means that the entry is the sole owner: the handle counts for none, and making
    // the menu leaves none behind.
    EXPECT_EQ(sub.idMenu()->getNbReference(), 1);
    EXPECT_FALSE(menu.idMenu()->getEntry(0)->isEnabled());
    // Refilling replaces the entries inside the same menu object, so the parent's entry still
    // points to the right sub-menu.
    sub.setEntries({{-1, "Whole Groove"}, {2, "Snare"}});
    EXPECT_EQ(idsOf(*sub.idMenu()), std::vector<int32_t>({-1, 2}));
    EXPECT_EQ(sub.entryCount(), 2);
    EXPECT_EQ(menu.idMenu()->getSubMenu(1), sub.idMenu());
}

TEST(ChoiceMenu, ChoosesAndReadsByIdAndIsRefilled)
{
    const ChoiceMenu menu =
        ChoiceMenu::make(CRect(10, 10, 110, 30), nullptr, 6, {{-1, "Any"}, {}, {0, "Channel 1"}, {1, "Channel 2"}});
    CIdMenu* made = menu.idMenu();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getViewSize(), CRect(10, 10, 110, 30));
    EXPECT_EQ(made->getTag(), 6);
    // Returns the title of the entry found. An unknown id gives null and, as with 7 below, keeps
    // the current choice.
    EXPECT_STREQ(menu.select(1), "Channel 2");
    EXPECT_EQ(menu.currentId(), 1);
    EXPECT_EQ(menu.select(7), nullptr);
    EXPECT_EQ(menu.currentId(), 1);
    // Id 0 belongs to the entry at index 2, because the separator takes index 1.
    made->checkEntryById(0, true);
    EXPECT_TRUE(made->getEntry(2)->isChecked());

    // By index the separator counts: index 2 is "Channel 1".
    menu.setCurrent(2);
    EXPECT_EQ(menu.currentId(), 0);
    EXPECT_EQ(menu.view(), static_cast<CView*>(made));

    menu.setEntries({{5, "Five"}, {6, "Six"}});
    // Read through the pointer taken before the refill, which shows that the menu was kept and
    // just its entries changed.
    EXPECT_EQ(idsOf(*made), std::vector<int32_t>({5, 6}));
    EXPECT_STREQ(menu.select(6), "Six");

    const ChoiceMenu none;
    EXPECT_FALSE(none);
    // Without a menu the reading calls return null or -1, and the changing calls simply return.
    EXPECT_EQ(none.select(1), nullptr);
    EXPECT_EQ(none.currentId(), -1);
    EXPECT_EQ(none.view(), nullptr);
    none.setCurrent(0);
    none.redraw();
    none.setFontColor(kWhiteCColor);
    none.setTextEndInset(20);
    // This menu was never added to a view, so the test holds the reference and drops it last, once
    // the handle is no longer used.
    made->forget();
}

}  // namespace
