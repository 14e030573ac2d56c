// The block rectangle on the colour-coded skin: its place (edges, rows, the
// narrowest block, the size animation), repeats and their marks, cut marks,
// the label, colliding dots, part names, hits at the block's end and which
// rectangle a block is bound to.
#include <gtest/gtest.h>

#include "gui/widgets/BitmapCache.h"
#include "platform/vstgui/view/Animator.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "gui/song/MidiDrumRect.h"
#include "tests/Common/gui/widgets/SkinColours.h"
#include "tests/Common/songtrack/SongTestKit.h"

namespace {

using namespace VSTGUI;
using songtest::addNote;

// Draws blocks into a headless frame and checks both what the rectangle reports and the pixels.
// `block` makes the material, the test adjusts its fields, and `show` puts a rectangle over it and
// takes the first picture. Later changes need another render before the picture or the `last...`
// values reflect them.
class BlockRect : public ::testing::Test
{
public:
    using Picture = SharedPointer<CBitmap>;

protected:
    // With 10 pixels per beat a beat converts to x by a factor of ten: beat 4 is at 40.
    static constexpr double kPixelsPerBeat = 10.0;
    static constexpr int kTop = 20;

    BlockRect()
    {
        // The backend is a member and therefore exists before the frame is created here.
        frame = new CFrame(CRect(0, 0, 400, 240), nullptr, nullptr);
        // White stands for "nothing drawn": the span checks take any other colour for the bar.
        frame->setBackgroundColor(kWhiteCColor);
        window = Headless::Backend::of(frame);
    }
    // Runs before the members are destroyed, so the frame is released while the blocks, the skin
    // and the backend its rectangles use still exist.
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
        // The fixture takes ownership; the returned pointer is for adjusting the block and stays
        // valid until the test ends.
        blocks.emplace_back(b);
        return b;
    }
    MidiDrumRect* show(MidiDrumContainer* b)
    {
        auto* rect = new MidiDrumRect(b, kPixelsPerBeat, kTop, 70, skin.getById(601), nullptr, &skin);
        rect->setNoteImage(skin.get("note_dot.png"));
        frame->addView(rect);
        // Drawing fills in the dots, the label and the part name that the tests query, so it has
        // to happen before they look.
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
    // A snapshot of the last render, which does not follow later changes by itself.
    SharedPointer<CBitmap> picture;
    std::vector<std::unique_ptr<MidiDrumContainer>> blocks;
};

// The bar shows exactly over [left, right) on the row at y.
void expectBarSpan(const BlockRect::Picture& picture, int left, int right, int y)
{
    // The right edge is exclusive: for a span of 20 to 61, pixel 60 is coloured and pixel 61 is
    // white.
    EXPECT_NE(picture->getPixel(left, y), kWhiteCColor) << left;
    EXPECT_NE(picture->getPixel(right - 1, y), kWhiteCColor) << right - 1;
    EXPECT_EQ(picture->getPixel(right, y), kWhiteCColor) << right;
    // A bar starting at 0 has no pixel to its left to look at.
    if (left > 0)
    {
        EXPECT_EQ(picture->getPixel(left - 1, y), kWhiteCColor) << left - 1;
    }
}

TEST_F(BlockRect, ThePlaceFollowsTheBlockItsRowAndIsAtLeastThreePixelsWide)
{
    struct Case
    {
        double start, end;
        int row;
        CRect expected;   // 10 pixels per beat, row 0 from kTop, 70 high
    };
    // Beats 2 to 6 give 20 to 60, plus one pixel: 61. Row 0 is 70 high; the rows below are 60 high
    // and start 44 apart, at 80, 124 and 168, so neighbours among them overlap by 16 pixels.
    const Case cases[] = {
        {2, 6, 0, CRect(20, kTop, 61, kTop + 70)},     // one pixel past the end
        {2, 2, 0, CRect(20, kTop, 23, kTop + 70)},     // nothing long: 3 pixels
        {2, 2.05, 0, CRect(20, kTop, 23, kTop + 70)},  // one pixel long: still 3
        {2, 6, 1, CRect(20, 80, 61, 140)},
        {2, 6, 2, CRect(20, 124, 61, 184)},
        {2, 6, 3, CRect(20, 168, 61, 228)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end << " row " << c.row);
        MidiDrumContainer* b = block(8, {});
        b->Offset = c.start;
        // EndTime counts from the block's start, not from the song's: 6 less 2 is 4.
        b->EndTime = c.end - c.start;
        b->row = c.row;
        MidiDrumRect* rect = show(b);
        EXPECT_EQ(rect->getViewSize(), c.expected);
        EXPECT_EQ(rect->getMouseableArea(), c.expected);
        EXPECT_EQ(rect->getRight(), c.expected.right);
        EXPECT_EQ(rect->getBottom(), c.expected.bottom);
        expectBarSpan(picture, c.expected.left, c.expected.right, c.expected.top + 30);
        // Takes the bar out of the frame, or it would show up in the next case's picture.
        frame->removeView(rect);
    }
}

TEST_F(BlockRect, AResizeMovesTheEdgeLinearlyOverTwoHundredMilliseconds)
{
    MidiDrumContainer* b = block(8, {});
    MidiDrumRect* rect = show(b);
    ASSERT_EQ(rect->getViewSize().right, 81);
    // Qualified because the block's own data member `resizeEnd` hides the base class function of
    // that name.
    ASSERT_TRUE(b->LoopContainer::resizeEnd(4.0));
    EXPECT_TRUE(frame->getAnimator()->hasAnimation(rect, "Loop Size Animation"));
    EXPECT_EQ(rect->getViewSize().right, 81);
    // The edge goes from 81 to 41, 40 pixels in 200 ms: 61 at half time, 51 after 150 ms and 41 at
    // the end.
    backend.advance(100);
    EXPECT_EQ(rect->getViewSize().right, 61);
    EXPECT_EQ(rect->getMouseableArea().right, 61);
    picture = window->render();
    expectBarSpan(picture, 0, 61, kTop + 30);
    backend.advance(50);
    EXPECT_EQ(rect->getViewSize().right, 51);
    backend.advance(50);
    EXPECT_EQ(rect->getViewSize(), CRect(0, kTop, 41, kTop + 70));
    EXPECT_EQ(rect->getRight(), 41);
    // A finished animation removes itself from the animator.
    EXPECT_EQ(frame->getAnimator()->getAnimationCount(), 0u);
    picture = window->render();
    expectBarSpan(picture, 0, 41, kTop + 30);
}

TEST_F(BlockRect, ABlockTwiceItsMaterialRepeatsTheDotsWithAMark)
{
    MidiDrumContainer* b = block(8, {0.0});
    // Eight beats of material in a block of 16 make two passes.
    b->resizeEnd = 8;
    b->EndTime = 16;
    MidiDrumRect* rect = show(b);
    EXPECT_EQ(rect->repeatCount(), 2);
    // The list holds the dots of one pass; the repeat is drawn from the same entry 80 pixels
    // further right.
    ASSERT_EQ(rect->lastDots().size(), 1u);
    EXPECT_EQ(rect->lastDots()[0].x, 0);
    // The dots at 0 and 8 beats from the left edge, in the dot's colour.
    const CColor dot = skinColour("note_dot.png", 0);
    // Dot positions count from the note area, below the top margin; 2 more pixels reach into the
    // dot.
    const int y = kTop + MidiDrumRect::kTopMargin + rect->lastDots()[0].y + 2;
    EXPECT_EQ(at(2, y), dot);
    EXPECT_EQ(at(82, y), dot);
    EXPECT_NE(at(42, y), dot);
    // The detected powerhand labels the block; without a transform: "None".
    EXPECT_EQ(rect->lastLabel(), "Kick Hit");
    // The label is worked out while drawing, so the cleared list shows after the next render.
    b->transforms.clear();
    picture = window->render();
    EXPECT_EQ(rect->lastLabel(), "None");
}

TEST_F(BlockRect, CutMarksShowWhereTheBlockIsCut)
{
    MidiDrumContainer* b = block(8, {0.0, 4.0});
    // Starting at 2 hides the first two beats, which marks the left side. The end equals
    // RealEndTime, so nothing is cut on the right.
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
    // At 10 pixels per beat both 1.0 and 1.01 fall on x 10, and the second dot moves to 11. The
    // hit at 3.0 lies exactly on the block's end and gets no dot.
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
    // 1.0 and 1.04 share x 10, but unlike two hits of one piece these notes are in different rows.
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
    // The snare's row 1 is too close to the kick's dot at 0, so it goes to 2 and keeps its x. The
    // hi-hat is already at 2 and has no neighbour, so it stays.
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
    // 9 has no part name, which gives an empty text.
    b->type = 9;
    picture = window->render();
    EXPECT_EQ(rect->lastPartName(), "");
}

TEST_F(BlockRect, NoteAreaExcludesTheTopThreePixels)
{
    MidiDrumRect* rect = show(block(4, {0.0}));
    const CRect r = rect->getViewSize();
    // The first three pixel rows, 0 to 2, are outside and row 3 is inside; the right edge no
    // longer belongs to the area.
    EXPECT_FALSE(rect->hitsNoteArea(CPoint(r.left + 5, r.top + 2)));
    EXPECT_TRUE(rect->hitsNoteArea(CPoint(r.left + 5, r.top + 3)));
    EXPECT_FALSE(rect->hitsNoteArea(CPoint(r.right, r.top + 10)));
}

// A block shown by two rectangles (the song track and the Songwright's source
// box) belongs to the one that bound it last; only that one lets it go.
TEST_F(BlockRect, ABlockIsBoundToTheRectangleThatBoundItLast)
{
    MidiDrumContainer* first = block(4, {0.0});
    MidiDrumContainer* second = block(4, {1.0});
    MidiDrumRect* track = show(first);
    MidiDrumRect* source = show(second);

    // Binding redirects the block's `box` to `source`, though `track` had bound it before.
    source->bindBlock(first);
    EXPECT_EQ(source->block(), first);
    EXPECT_EQ(first->box, source);
    track->bindBlock(first);
    EXPECT_EQ(first->box, track);

    // `box` points to `track` by now, so `source` must leave it alone when it lets go.
    source->unbindBlock();
    EXPECT_EQ(first->box, track);
    track->unbindBlock();
    EXPECT_EQ(first->box, nullptr);
    // Unbinding clears the block's link to the rectangle; the rectangle still remembers its block.
    EXPECT_EQ(track->block(), first);
}

}  // namespace
