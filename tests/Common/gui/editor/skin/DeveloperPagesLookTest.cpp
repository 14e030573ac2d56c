// The developer's pages and dialogs in the product's skin, with a groove
// library installed as a fresh install has one: the query page's grid and
// run button, the Copy Tags dialog and the preset builder's preset menus. The
// texts read (4.5:1), sit inside their boxes with the skin's padding, and the
// menus are drawn as the skin's drop-down fields. MAROVIA_KEEP_PNG keeps the
// pictures.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "database/SQLMidiConnection.h"
#include "foundation/PathUtil.h"
#include "gui/browser/TagsManager.h"
#include "gui/editor/main/EditorDatabase.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/presets/PresetBuilder.h"
#include "gui/widgets/CIdMenu.h"
#include "gui/widgets/Label.h"
#include "platform/vst2/AudioEffect.h"
#include "platform/vst2/VstOpcodes.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "platform/vstgui/headless/PixelProbes.h"
#include "platform/vstgui/view/CControl.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/CKickButton.h"
#include "platform/vstgui/view/CScrollView.h"
#include "platform/vstgui/view/CTextLabel.h"
#include "plugin/ProductFolders.h"
#include "plugin/Mrv2Editor.h"
#include "plugin/Zod2Idiz.h"
#include "provider/SQLMidiDataProvider.h"
#include "tests/Common/gui/editor/GeneratedGrooveLibrary.h"
#include "tests/Common/gui/editor/skin/EditorInProductSkin.h"
#include "tests/Common/gui/editor/skin/MainEditorEntry.h"
#include "tests/Common/gui/editor/skin/TextContrast.h"
#include "tests/support/TestSupport.h"
#include "tools/testhost/TestHost.h"
#include "tools/testkit/TestKit.h"

// A namespace of its own: the test program is built in unity batches.
namespace developerlook {

using namespace VSTGUI;

constexpr int kPadding = 4;

using skintest::kLeastContrast;

// With "Conveniences" on and the generated groove library merged, as a
// developer who installed it meets the instrument.
class DeveloperPagesLook : public skintest::EditorInProductSkin
{
protected:
    DeveloperPagesLook()
    {
        conveniences = true;
        withGrooveLibrary = true;
    }
    void SetUp() override
    {
        EditorInProductSkin::SetUp();
        closeModalPages();
    }
    void TearDown() override
    {
        if (host.effect())
            instrument()->setSetting("Conveniences", "0");
        EditorInProductSkin::TearDown();
    }

    // The developer's notices (the scratch home's inserts) that open by themselves.
    void closeModalPages()
    {
        for (int i = 0; i < 4 && editor()->getModalPage(); ++i)
            editor()->closeModalPage();
    }
    static CRect inWindow(CView* view)
    {
        const CRect r = view->getViewSize();
        CPoint topLeft = r.getTopLeft();
        view->localToFrame(topLeft);
        return CRect(topLeft.x, topLeft.y, topLeft.x + r.getWidth(), topLeft.y + r.getHeight());
    }
    // Where the view's text inks: the pixels that change when it is drawn
    // without its text.
    template <typename SetText>
    CRect textInk(const CRect& area, SetText setText)
    {
        const auto with = window()->render();
        setText(false);
        const auto without = window()->render();
        setText(true);
        return skintest::changedBounds(*with, *without, area, 24);
    }
};

// The query page with a query's rows: the run button says what it does, the
// grid's header and cells read, and each cell's text keeps the padding.
TEST_F(DeveloperPagesLook, TheQueryPagesGridReadsAndItsTextsKeepThePadding)
{
    testsupport::writeFile(appendPathComponent(ProductFolders::writeableDocPath(), "customQuery.txt"),
                           "-s\nSELECT ID, Name FROM GENRE ORDER BY ID LIMIT 12;\n");
    // The developer's query tab, right of the mixer tab, in sight on the top bar.
    CControl* tab = nullptr;
    for (int32_t i = 0; i < frame()->getNbViews() && !tab; ++i)
        if (auto* control = dynamic_cast<CControl*>(frame()->getView(i));
            control && control->getTag() == Mrv2MainEditor::kTagQueryTab)
            tab = control;
    ASSERT_NE(tab, nullptr);
    const auto withTab = window()->render();
    tab->setVisible(false);
    const auto withoutTab = window()->render();
    tab->setVisible(true);
    int shown = 0;
    for (int y = 9; y < 42; ++y)
        for (int x = 585; x < 607; ++x)
            shown += Headless::near(withTab->getPixel(x, y), withoutTab->getPixel(x, y), 8) ? 0 : 1;
    EXPECT_GT(shown, 100) << "the tab is drawn over the top bar";
    click(585 + 11, 9 + 16);
    ASSERT_TRUE(editor()->getQueryGrid()->getParentView()->isVisible()) << "the tab shows the query page";
    closeModalPages();
    const CustomQueryResult result = editor()->runCustomQuery();
    ASSERT_FALSE(result.cells.empty()) << result.status;
    idle(3);
    CScrollView* grid = editor()->getQueryGrid();
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(grid->isVisible());
    std::string poor = poorTexts("query_page", frame());
    EXPECT_EQ(poor, "");

    std::vector<Label*> cells;
    std::function<void(CViewContainer*)> collect = [&](CViewContainer* container) {
        for (int32_t i = 0; i < container->getNbViews(); ++i) {
            if (auto* cell = dynamic_cast<Label*>(container->getView(i)))
                cells.push_back(cell);
            else if (auto* inner = dynamic_cast<CViewContainer*>(container->getView(i)))
                collect(inner);
        }
    };
    collect(grid);
    ASSERT_GE(cells.size(), 4u);
    for (Label* cell : {cells[0], cells[2], cells[3]}) {
        const std::string text = cell->getText();
        const CRect box = inWindow(cell);
        const CRect ink = textInk(box, [&](bool on) {
            cell->setText(on ? text.c_str() : "");
            cell->invalid();
        });
        ASSERT_FALSE(ink.isEmpty()) << text;
        EXPECT_GE(ink.left, box.left + kPadding) << text;
    }
}

// The Copy Tags dialog as the browser's database menu opens it: its titles
// and status read on the dialog, and its two library menus are the skin's
// drop-down fields with their names inside them.
TEST_F(DeveloperPagesLook, TheCopyTagsDialogReadsAndItsMenusAreDropDownFields)
{
    SQLMidiDataProvider* provider = editor()->getDatabase()->provider();
    ASSERT_NE(provider, nullptr);
    SQLMidiConnection* user = provider->getActiveConnection();
    ASSERT_NE(user, nullptr);
    auto* dialog = new TagsManager(user, 163, 164);
    editor()->openModalPage(dialog);
    idle(3);
    ASSERT_NE(dialog->getFromMenu(), nullptr);
    dialog->getStatusLabel()->setText(TagsManager::kSameLibraryText);
    dialog->getStatusLabel()->invalid();
    EXPECT_EQ(poorTexts("copy_tags", dynamic_cast<CViewContainer*>(editor()->getModalView())), "");
    for (CIdMenu* menu : {dialog->getFromMenu(), dialog->getToMenu()}) {
        EXPECT_NE(menu->getBackground(), nullptr) << "drawn as a drop-down field";
        EXPECT_NE(menu->getBackgroundWhenOpen(), nullptr);
    }
    editor()->closeModalPage();
}

// The preset builder's three preset menus: drop-down fields with the arrow
// at their right end and the preset's name inside, padded, clear of the arrow.
TEST_F(DeveloperPagesLook, ThePresetBuildersPresetMenusAreDropDownFields)
{
    click(205 + 46, 9 + 18);   // the drums page
    closeModalPages();
    window()->mouseDown(CPoint(5, 620), kLButton);   // the builder's hidden zone
    window()->mouseUp(CPoint(5, 620), kLButton);
    idle(3);
    CPresetBuilder* panel = editor()->getPresetBuilder();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    std::vector<COptionMenu*> menus;
    for (int32_t i = 0; i < panel->getNbViews(); ++i)
        if (auto* menu = dynamic_cast<COptionMenu*>(panel->getView(i)); menu && menu->getViewSize().top < 32)
            menus.push_back(menu);
    ASSERT_EQ(menus.size(), 3u) << "the kit, mix and combined preset menus";
    const auto shown = window()->render();
    Headless::keepIfAsked(*shown, "skin_dev_preset_menus");
    for (COptionMenu* menu : menus) {
        const CRect box = inWindow(menu);
        SCOPED_TRACE(std::to_string(int(box.left)) + ", " + std::to_string(int(box.top)));
        // The field: a dark well with a light arrow near its right end.
        const CColor inside = shown->getPixel(int(box.left) + 2, int(box.bottom) - 3);
        EXPECT_LT(inside.red + inside.green + inside.blue, 3 * 40) << "a dark well";
        int arrow = 0;
        for (int y = int(box.top) + 3; y < int(box.bottom) - 3; ++y)
            for (int x = int(box.right) - 16; x < int(box.right) - 4; ++x) {
                const CColor c = shown->getPixel(x, y);
                arrow += c.red + c.green + c.blue > 3 * 110 ? 1 : 0;
            }
        EXPECT_GE(arrow, 4) << "the drop-down arrow";
        const auto* asIdMenu = dynamic_cast<CIdMenu*>(menu);
        const std::string text = asIdMenu && asIdMenu->getDisplayText() ? asIdMenu->getDisplayText()
                                 : menu->getCurrent()                    ? menu->getCurrent()->getTitle()
                                                                         : "";
        ASSERT_FALSE(text.empty());
        const CRect ink = textInk(box, [&](bool on) {
            menu->setStyle(on ? menu->getStyle() & ~kNoTextStyle : menu->getStyle() | kNoTextStyle);
            menu->invalid();
        });
        ASSERT_FALSE(ink.isEmpty()) << text;
        EXPECT_GE(ink.left, box.left + kPadding) << text;
        EXPECT_LE(ink.right, box.right - 16) << text << ": clear of the arrow";
    }
}

}  // namespace developerlook
