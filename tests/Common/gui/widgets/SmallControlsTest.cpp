// The click-through container, the picture control and the preset menu's
// numbering.
#include "gui/widgets/SmallControls.h"
#include "tests/Common/gui/widgets/WidgetFixture.h"

namespace {

using namespace widgettest;

// Reports each press as handled, so the press ends at this view and the counts show which view
// received it.
class Counter : public CView
{
public:
    using CView::CView;
    CMouseEventResult onMouseDown(CPoint&, const CButtonState&) override
    {
        ++presses;
        return kMouseEventHandled;
    }
    int presses = 0;
};

TEST_F(WidgetFrame, ClickThroughContainerPassesClicksOnItsEmptyArea)
{
    // The order of adding matters: the container is added after this view and lies on top, so a
    // click reaches this one only if the container lets it through.
    auto* below = new Counter(CRect(0, 0, 400, 300));
    frame->addView(below);
    auto* over = new CViewContainerClickThrough(CRect(50, 50, 250, 250));
    auto* child = new Counter(CRect(10, 10, 60, 60));
    over->addView(child);
    frame->addView(over);
    window->click(CPoint(200, 200));   // the container's empty area
    EXPECT_EQ(below->presses, 1);
    // The child's rectangle is relative to the container, so in the frame it covers (60, 60) to
    // (110, 110).
    window->click(CPoint(70, 70));     // its child
    EXPECT_EQ(child->presses, 1);
    EXPECT_EQ(below->presses, 1);
}

TEST_F(WidgetFrame, PresetMenuNumbersPresetsAfterItsCommands)
{
    CPresetMenu menu(CRect(0, 0, 100, 20), nullptr, 1);
    // Entries 0 to 5 are the commands and the closing separator, so preset n is entry 6 + n.
    // "Jazz", preset 1, is therefore the checked entry 7 below.
    EXPECT_EQ(menu.firstPresetIndex(), 6);
    EXPECT_EQ(menu.deleteIndex(), 2);
    menu.addPreset("Rock");
    menu.addPreset("Jazz", true);
    menu.setCurrent(1);   // "New"
    EXPECT_EQ(menu.currentPresetNumber(), 0);
    menu.selectPresetById(1);   // no entry has id 1 among the presets: the second preset
    EXPECT_EQ(menu.currentPresetNumber(), 1);
    EXPECT_TRUE(menu.getEntry(7)->isChecked());
    menu.removeAllPresets();
    EXPECT_EQ(menu.getNbEntries(), 6);
    EXPECT_TRUE(menu.getEntry(5)->isSeparator());
}

TEST_F(WidgetFrame, PictureControlDrawsItsImageWhateverItsValue)
{
    auto* picture = new CBitmapControl(CRect(10, 10, 40, 50), nullptr, 0, image("kit_test_kick.png"));
    picture->setValue(1.0f);
    frame->addView(picture);
    auto rendered = window->render();
    // The view starts at (10, 10), so window pixel (25, 20) shows image pixel (15, 10).
    EXPECT_EQ(rendered->getPixel(25, 20), image("kit_test_kick.png")->getPixel(15, 10));
}

}  // namespace
