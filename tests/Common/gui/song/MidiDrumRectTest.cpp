// The block rectangle on the colour-coded skin: repeats and their marks, cut
// marks, the label, colliding dots, part names and hits at the block's end.
#include <gtest/gtest.h>

#include "gui/widgets/BitmapCache.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "gui/song/MidiDrumRect.h"
#include "tests/Common/gui/widgets/SkinColours.h"
#include "tests/Common/gui/song/SongTestKit.h"

namespace {

using namespace VSTGUI;
using songtest::addNote;

class BlockRect : public ::testing::Test
{
protected:
    static constexpr double kPixelsPerBeat = 10.0;
    static constexpr int kTop = 20;

    BlockRect()
    {
        frame = new CFrame(CRect(0, 0, 400, 120), nullptr, nullptr);
        frame->setBackgroundColor(kWhiteCColor);
        window = Headless::Backend::of(frame);
    }
    ~BlockRect() override { frame->forget(); }

    // A block over a groove of `beats` with the given kick hits (note 36).
    MidiDrumContainer* block(double beats, std::initializer_list<double> hits)
    {
        auto* groove = new MidiLoop(4, 4);
        for (double t : hits)
            addNote(*groove, t, 36, 100, 0.05);
        groove->sortEvents();
        groove->length = beats;
        groove->lengthFinal = 1;
        MidiDrumContainer* b = songtest::blockOf(kit, gm.get(), groove);
        blocks.emplace_back(b);
        return b;
    }
    MidiDrumRect* show(MidiDrumContainer* b)
    {
        auto* rect = new MidiDrumRect(b, kPixelsPerBeat, kTop, 70, skin.getById(601), nullptr, &skin);
        rect->setNoteImage(skin.get("note_dot.png"));
        frame->addView(rect);
        picture = window->render();
        return rect;
    }
    CColor at(int x, int y) const { return picture->getPixel(x, y); }

    songtest::TestKitListener kit;
    songtest::GmVendor gm;
    Headless::Backend backend;
    BitmapCache skin;
    CFrame* frame;
    Headless::HeadlessFrame* window;
    SharedPointer<CBitmap> picture;
    std::vector<std::unique_ptr<MidiDrumContainer>> blocks;
};

TEST_F(BlockRect, ABlockTwiceItsMaterialRepeatsTheDotsWithAMark)
{
    MidiDrumContainer* b = block(8, {0.0});
    b->resizeEnd = 8;
    b->EndTime = 16;
    MidiDrumRect* rect = show(b);
    EXPECT_EQ(rect->repeatCount(), 2);
    ASSERT_EQ(rect->lastDots().size(), 1u);
    EXPECT_EQ(rect->lastDots()[0].x, 0);
    // The dots at 0 and 8 beats from the left edge, in the dot's colour.
    const CColor dot = skinColour("note_dot.png", 0);
    const int y = kTop + MidiDrumRect::kTopMargin + rect->lastDots()[0].y + 2;
    EXPECT_EQ(at(2, y), dot);
    EXPECT_EQ(at(82, y), dot);
    EXPECT_NE(at(42, y), dot);
    // The detected powerhand labels the block; without a transform: "None".
    EXPECT_EQ(rect->lastLabel(), "Kick Hit");
    b->transforms.clear();
    picture = window->render();
    EXPECT_EQ(rect->lastLabel(), "None");
}

TEST_F(BlockRect, CutMarksShowWhereTheBlockIsCut)
{
    MidiDrumContainer* b = block(8, {0.0, 4.0});
    b->StartTime = 2;
    b->EndTime = 8;
    b->RealEndTime = 8;
    MidiDrumRect* rect = show(b);
    EXPECT_TRUE(rect->leftCutShown());
    EXPECT_FALSE(rect->rightCutShown());
    const int left = rect->getViewSize().left;
    EXPECT_EQ(at(left + 2, 74), skinColour("songblock_min_left.png", 0));
}

TEST_F(BlockRect, DotsOfOneInstantMoveApartAndTheEndTakesNone)
{
    MidiDrumContainer* b = block(4, {1.0, 1.01, 3.0});
    b->EndTime = 3;
    MidiDrumRect* rect = show(b);
    ASSERT_EQ(rect->lastDots().size(), 2u);
    EXPECT_EQ(rect->lastDots()[0].x, 10);
    EXPECT_EQ(rect->lastDots()[1].x, 11);
}

TEST_F(BlockRect, ADotCrowdingTheRowAboveMovesOneRowDown)
{
    // A note area 7 pixels high with three rows of 5-pixel dots: the kick's
    // row at 0, the snare's at 1, the hi-hat's at 2.
    auto* groove = new MidiLoop(4, 4);
    for (auto [t, note] : {std::pair{1.0, 36}, {1.04, 38}, {3.0, 42}})
        addNote(*groove, t, note, 100, 0.01);
    groove->sortEvents();
    groove->length = 4;
    groove->lengthFinal = 1;
    MidiDrumContainer* b = songtest::blockOf(kit, gm.get(), groove);
    blocks.emplace_back(b);
    auto* rect = new MidiDrumRect(b, kPixelsPerBeat, kTop, MidiDrumRect::kTopMargin + MidiDrumRect::kBottomMargin + 7,
                                  skin.getById(601), nullptr, &skin);
    rect->setNoteImage(skin.get("note_dot.png"));
    frame->addView(rect);
    picture = window->render();
    struct Expected
    {
        int x, y, note;
    };
    const Expected expected[] = {{10, 0, 36}, {10, 2, 38}, {30, 2, 42}};
    ASSERT_EQ(rect->lastDots().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        EXPECT_EQ(rect->lastDots()[i].note, expected[i].note) << i;
        EXPECT_EQ(rect->lastDots()[i].x, expected[i].x) << i;
        EXPECT_EQ(rect->lastDots()[i].y, expected[i].y) << i;
    }
}

TEST_F(BlockRect, PartNamesFollowTheType)
{
    MidiDrumContainer* b = block(4, {0.0});
    b->type = 3;
    MidiDrumRect* rect = show(b);
    EXPECT_EQ(rect->lastPartName(), "Pre Chorus");
    b->type = 9;
    picture = window->render();
    EXPECT_EQ(rect->lastPartName(), "");
}

TEST_F(BlockRect, NoteAreaExcludesTheTopThreePixels)
{
    MidiDrumRect* rect = show(block(4, {0.0}));
    const CRect r = rect->getViewSize();
    EXPECT_FALSE(rect->hitsNoteArea(CPoint(r.left + 5, r.top + 2)));
    EXPECT_TRUE(rect->hitsNoteArea(CPoint(r.left + 5, r.top + 3)));
    EXPECT_FALSE(rect->hitsNoteArea(CPoint(r.right, r.top + 10)));
}

}  // namespace
