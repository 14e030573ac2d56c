// The editor's small views and readers: the hover label, the on/off button
// hit only where its look is opaque, and the saved-state reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/widgets/BitmapCache.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/editor/popups/EditorReaders.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "foundation/ReaderContext.h"
#include "gui/editor/popups/SmallEditorViews.h"

using namespace VSTGUI;

namespace {

struct Clicks : CControlListener
{
    void valueChanged(CControl* control) override { tags.push_back(control ? control->getTag() : -1); }
    std::vector<int32_t> tags;
};

TEST(MouseOverLabel, HoverSwapsColoursAndClicksReachTheListenerOnly)
{
    Headless::Backend backend;
    CFrame* frame = new CFrame(CRect(0, 0, 200, 100), nullptr, nullptr);
    Clicks clicks;
    auto* withListener = new MouseOverLabel(CRect(0, 0, 100, 20), "Open", kLeftText, nullptr, &clicks, 7);
    auto* without = new MouseOverLabel(CRect(0, 40, 100, 60), "Close", kLeftText, nullptr, nullptr, 8);
    frame->addView(withListener);
    frame->addView(without);
    const CColor normal = MakeCColor(10, 20, 30);
    const CColor hover = MakeCColor(200, 100, 50);
    withListener->setFontColor(normal);
    withListener->setHoverColour(hover);
    CPoint p(5, 5);
    for (int round = 0; round < 2; ++round) {
        withListener->onMouseEntered(p, 0);
        EXPECT_EQ(withListener->getFontColor(), hover);
        withListener->onMouseExited(p, 0);
        EXPECT_EQ(withListener->getFontColor(), normal);
    }
    EXPECT_EQ(withListener->onMouseDown(p, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    CPoint q(5, 45);
    EXPECT_EQ(without->onMouseDown(q, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(clicks.tags, (std::vector<int32_t> {7}));
    frame->forget();
}

TEST(HitCOnOffButton, IsHitOnlyWhereItsLookIsOpaque)
{
    Headless::Backend backend;
    BitmapCache skin;
    CBitmap* image = skin.get("kit_test_alpha.png");   // two 40 x 40 discs, 4-px margin
    HitCOnOffButton button(CRect(10, 10, 50, 50), nullptr, 1, image);
    EXPECT_TRUE(button.hitTest(CPoint(30, 30)));
    EXPECT_FALSE(button.hitTest(CPoint(11, 11)));    // a transparent corner
    EXPECT_FALSE(button.hitTest(CPoint(60, 30)));    // outside
}

struct SavedState : SavedStateParser
{
    int readSavedStateEntry(ReaderContext& ctx) override
    {
        lines.push_back(ctx.keyword() + " " + ctx.nextText());
        return 1;
    }
    std::vector<std::string> lines;
};

TEST(MVSaveReader, HandsEveryLineOfTheChunkToTheEditor)
{
    SavedState state;
    EXPECT_EQ(MVSaveReader::readSavedState(state, "Zoom 2\n# kept\nPage \"Mixer view\"\n"), 1);
    EXPECT_EQ(state.lines, (std::vector<std::string> {"Zoom 2", "# kept", "Page Mixer view"}));
}

}  // namespace
