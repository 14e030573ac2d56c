// The editor's small views and readers: the hover label, the on/off button
// hit only where its look is opaque, the drum chooser's pad under a point,
// and the saved-state reader.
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
#include "gui/editor/kit/CPad.h"
#include "tests/Common/gui/editor/kit/KitPictureFixture.h"
#include "tests/support/TestSupport.h"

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

// The button's look written by Python (not by our drawing code): 4 x 4
// pixels of one look above the other, opaque but for one pixel of alpha 37
// and one of alpha 40 in the off look.
void writeAlphaLook(const testsupport::TempDir& folder)
{
    ASSERT_TRUE(testsupport::writePngByPython(folder.path() + "/alpha_look.png", 4, 8, true,
                                              "(200, 120, 40, 37 if (x,y)==(1,1) else 40 if (x,y)==(2,2) else 255)"));
}

TEST(HitCOnOffButton, APixelOfAlphaBelowFortyLetsTheClickThrough)
{
    Headless::Backend backend;
    testsupport::TempDir folder;
    writeAlphaLook(folder);
    BitmapCache images;
    CBitmap* look = images.get("alpha_look.png", folder.path().c_str());
    ASSERT_EQ(look->getHeight(), 8);
    CFrame* frame = new CFrame(CRect(0, 0, 40, 40), nullptr, nullptr);
    auto* below = new kittest::CountingBackground(CRect(0, 0, 40, 40));
    frame->addView(below);
    Clicks clicks;
    frame->addView(new HitCOnOffButton(CRect(10, 10, 14, 14), &clicks, 5, look));
    auto* window = Headless::Backend::of(frame);
    window->click(CPoint(11, 11));   // alpha 37
    EXPECT_EQ(below->presses, 1);
    EXPECT_TRUE(clicks.tags.empty());
    window->click(CPoint(12, 12));   // alpha 40
    EXPECT_EQ(below->presses, 1);
    EXPECT_EQ(clicks.tags, std::vector<int32_t>({5}));
    frame->forget();
}

// The chooser answers the first kit pad, in the order added, that shows, is
// hit and takes the mouse at the point; other views there do not count.
TEST(DrumChooserView, FindsTheFirstShownMouseEnabledPadHitAtThePoint)
{
    Headless::Backend backend;
    CFrame* frame = new CFrame(CRect(0, 0, 200, 200), nullptr, nullptr);
    auto* chooser = new DrumChooserView(CRect(0, 0, 200, 200), frame, nullptr, nullptr);
    frame->addView(chooser);
    auto pad = [&](const CRect& r) {
        auto* view = new CPad(r, nullptr, nullptr, frame, CPad::tagFor(0), nullptr);
        chooser->addView(view);
        return view;
    };
    chooser->addView(new CView(CRect(0, 0, 200, 200)));   // not a pad
    CPad* hidden = pad(CRect(0, 0, 100, 100));
    hidden->setVisible(false);
    CPad* clear = pad(CRect(0, 0, 100, 100));
    clear->setAlphaValue(0.f);
    CPad* deaf = pad(CRect(0, 0, 100, 100));
    deaf->setMouseEnabled(false);
    CPad* first = pad(CRect(20, 20, 100, 100));
    pad(CRect(0, 0, 120, 120));   // also hit, but added later
    EXPECT_EQ(chooser->findPadAt(CPoint(50, 50)), first);
    EXPECT_EQ(chooser->findPadAt(CPoint(10, 10)), chooser->getView(5));
    EXPECT_EQ(chooser->findPadAt(CPoint(150, 150)), nullptr);
    frame->forget();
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
