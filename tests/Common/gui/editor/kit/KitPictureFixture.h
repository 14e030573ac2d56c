// The test kit's picture in a headless frame: a kit page with a plain
// background under the pads that the kit layout reader builds from the
// kit's GraphicsV2 folder, a recording pad listener in place of the editor,
// and a background view that counts the presses reaching it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/widgets/BitmapCache.h"
#include "gui/editor/kit/CDrumPad.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "tools/testkit/KitGraphics.h"
#include "gui/editor/kit/KitLayout.h"
#include "gui/editor/kit/PadListener.h"
#include "tools/skingen/SkinPainter.h"
#include "tools/testkit/TestKit.h"
#include "tests/support/TestSupport.h"

namespace kittest {

using namespace VSTGUI;

// Stands in for the editor: every report as a line.
class RecordingPadListener : public PadListener
{
public:
    CMouseEventResult padHit(CPad* pad, int32_t articulation, bool contextClick, const CPoint&) override
    {
        calls.push_back("padHit " + std::to_string(CPad::positionOf(pad->getTag())) + " " + std::to_string(articulation)
                        + (contextClick ? " context" : ""));
        return hitAnswer;
    }
    void padReleased(CPad* pad, int32_t articulation) override
    {
        calls.push_back("padReleased " + std::to_string(CPad::positionOf(pad->getTag())) + " "
                        + std::to_string(articulation));
    }
    void padReleasedOutside(CPad* pad, const CPoint&) override
    {
        calls.push_back("padReleasedOutside " + std::to_string(CPad::positionOf(pad->getTag())));
    }
    void padSelect(CPad* pad, bool toggle, bool contextClick) override
    {
        calls.push_back("padSelect " + std::to_string(CPad::positionOf(pad->getTag())) + (toggle ? " toggle" : "")
                        + (contextClick ? " context" : ""));
    }
    void selectAllPlayedPads() override { calls.push_back("selectAllPlayedPads"); }
    void padHovered(CPad*) override { ++hovers; }

    // The reports other than hovering, from the first press on.
    std::vector<std::string> calls;
    int hovers = 0;
    CMouseEventResult hitAnswer = kMouseEventHandled;
};

// Counts the presses that reach the kit page's background.
class CountingBackground : public CView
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

inline const CColor kPageColour = MakeCColor(20, 30, 40);

class KitPicture : public ::testing::Test
{
protected:
    // Positions: 0 Kick (pedal, unloaded and inactive pictures), 1 Snare
    // (selection on top, grey and black pictures), 2 HiHat (pedal positions),
    // 3 Tom.
    static inline const std::vector<std::string> kPositions {"Kick", "Snare", "HiHat", "Tom"};

    KitPicture()
    {
        frame = new CFrame(CRect(0, 0, 500, 300), nullptr, nullptr);
        window = Headless::Backend::of(frame);
        page = new CViewContainer(CRect(0, 0, 500, 300));
        page->setBackgroundColor(kPageColour);
        background = new CountingBackground(CRect(0, 0, 500, 300));
        background->setTransparency(true);
        page->addView(background);
        frame->addView(page);
    }
    ~KitPicture() override { frame->forget(); }

    // Writes the test kit with its picture and reads its layout text.
    void buildKit(bool conveniences = false)
    {
        testkit::KitSpec spec;
        spec.pads = kPositions;
        spec.layers = 1;
        spec.takes = 1;
        spec.frames = 64;
        spec.graphics = true;
        ASSERT_TRUE(testkit::makeTestKit(kitDir.path(), spec));
        layout = std::make_unique<KitLayout>(setupFor(kitDir.path(), conveniences));
        ASSERT_EQ(layout->load(), 4);
    }

    KitLayout::Setup setupFor(const std::string& kitFolder, bool conveniences)
    {
        KitLayout::Setup setup;
        setup.kitFolder = kitFolder;
        for (const std::string& name : kPositions)
            setup.positions.push_back({name, {"Hit", "Rim"}});
        setup.conveniences = conveniences;
        setup.kitPage = page;
        setup.frame = frame;
        setup.listener = &listener;
        setup.images = &skin;
        setup.frameWidth = 500;
        return setup;
    }

    CDrumPad* pad(int position) const { return layout->pads().at(size_t(position)); }
    // A point of position p's pad in the frame, from its top-left corner.
    static CPoint at(int p, int x, int y) { return CPoint(testkit::padLeft(p) + x, testkit::padTop(p) + y); }
    static CPoint centre(int p) { return at(p, testkit::kPadSide / 2, testkit::kPadSide / 2); }
    // The generator's colour of frame k of a kit picture.
    static CColor colourOf(const std::string& file, int frameIndex = 0)
    {
        const skingen::Rgba c = skingen::testColour(skingen::resourceName(file), frameIndex);
        return MakeCColor(c.red, c.green, c.blue, 255);
    }

    Headless::Backend backend;
    BitmapCache skin;
    testsupport::TempDir kitDir;
    CFrame* frame;
    Headless::HeadlessFrame* window;
    CViewContainer* page;
    CountingBackground* background;
    RecordingPadListener listener;
    std::unique_ptr<KitLayout> layout;
};

}  // namespace kittest
