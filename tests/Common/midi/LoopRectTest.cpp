// Bars of groove blocks: geometry and the drawing calls.
#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <string>
#include <vector>

#include "midi/LoopRect.h"
#include "tests/Common/midi/LoopTestUtil.h"
#include "midi/MidiContainer.h"

namespace {

// Has a size but no pixels, which is enough because the recording context never looks inside a
// bitmap.
class TestBitmap : public LoopBitmap
{
public:
    TestBitmap(int w, int h) : w_(w), h_(h) {}
    int width() const override { return w_; }
    int height() const override { return h_; }

private:
    int w_, h_;
};

// One recorded drawing call. For a line, rect holds the two end points (x0, y0, x1, y1) and alpha
// holds the line width; calls without an alpha of their own record 255.
struct Call
{
    std::string what;
    PixelRect rect;
    int alpha = 0;
};

// Needed because the two classes refer to each other: an offscreen holds a recording context, and
// a recording context creates offscreens.
class RecordingContext;

class TestOffscreen : public LoopOffscreen
{
public:
    // Defined further down, as creating the inner context requires the complete RecordingContext
    // type.
    TestOffscreen(int w, int h);
    int width() const override { return w_; }
    int height() const override { return h_; }
    LoopDrawContext& context() override;

    // Records what is drawn into the offscreen picture, apart from the calls made on the outer
    // context.
    std::unique_ptr<RecordingContext> inside;
    int w_, h_;
};

class RecordingContext : public LoopDrawContext
{
public:
    void drawStretchable(const LoopBitmap*, const LoopBitmap*, const LoopBitmap*, const PixelRect& b) override
    {
        calls.push_back({"stretchable", b, 255});
    }
    void drawBitmap(const LoopBitmap&, const PixelRect& d, int, int, uint8_t alpha) override
    {
        calls.push_back({"bitmap", d, alpha});
    }
    void drawBitmapStretched(const LoopBitmap&, const PixelRect& d, uint8_t alpha) override
    {
        calls.push_back({"stretched", d, alpha});
    }
    void drawLine(int x0, int y0, int x1, int y1, LoopColour, int width) override
    {
        calls.push_back({"line", PixelRect{x0, y0, x1, y1}, width});
    }
    void drawText(std::string_view text, const PixelRect& strip, LoopColour) override
    {
        calls.push_back({"text:" + std::string(text), strip, 255});
    }
    // The raw pointer goes to the caller. last only remembers it for the test and is valid only as
    // long as the picture lives.
    LoopOffscreen* createOffscreen(int w, int h) override
    {
        auto* picture = new TestOffscreen(w, h);
        last = picture;
        return picture;
    }
    std::vector<Call> calls;
    TestOffscreen* last = nullptr;
};

TestOffscreen::TestOffscreen(int w, int h) : inside(std::make_unique<RecordingContext>()), w_(w), h_(h) {}
LoopDrawContext& TestOffscreen::context()
{
    return *inside;
}

// The keys are chosen for the drawing: 127 and 0 are the extremes, and the note on key 0 has no
// note-off. Offset comes before resizeEnd because the end is a track position: with start 2 and
// end 6 the block is 4 beats long.
MidiContainer* blockAt(double start, double end, int row)
{
    auto* block = new MidiContainer(makeLoop({on(0.0, 127), off(0.5, 127), on(1.0, 0), on(2.0, 60), off(3.0, 60)},
                                             end - start, 1)
                                        .release());
    block->setOffset(start);
    block->resizeEnd(end);
    block->row = row;
    return block;
}

PixelRect boundsOf(LoopRect& rect)
{
    return PixelRect{rect.getLeft(), rect.getTop(), rect.getRight(), rect.getBottom()};
}

}  // namespace

// At 20 pixels per beat, beats 2 to 6 span 40 to 120. The MIDI variant is one pixel wider on the
// right. Row 0 is 75 high and the other tested rows are 65.
TEST(LoopRect, BoundsFollowTheBlockAndItsRow)
{
    struct Case
    {
        int row;
        PixelRect loopRect;
        PixelRect midiRect;
    };
    const Case cases[] = {
        {0, {40, 0, 120, 75}, {40, 0, 121, 75}},
        {1, {40, 80, 120, 145}, {40, 80, 121, 145}},
        {3, {40, 168, 120, 233}, {40, 168, 121, 233}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<MidiContainer> block(blockAt(2.0, 6.0, c.row));
        LoopRect plain(block.get(), 20.0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(boundsOf(plain), c.loopRect) << c.row;
        // Unbinds the first rectangle before another one is attached to the same block; box must
        // then point to the new one.
        block->clearGuiBox();
        MIDILoopRect notes(block.get(), 20.0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(boundsOf(notes), c.midiRect) << c.row;
        EXPECT_EQ(block->box, &notes);
        block->clearGuiBox();
    }
    std::unique_ptr<MidiContainer> empty(blockAt(2.0, 2.0, 0));
    MIDILoopRect thin(empty.get(), 20.0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // A block of zero length would have next to no width, so a minimum of 3 pixels keeps it
    // visible.
    EXPECT_EQ(thin.getRight() - thin.getLeft(), 3);
}

TEST(LoopRect, SelectionAndNamesTravelBothWays)
{
    std::unique_ptr<MidiContainer> block(blockAt(0.0, 4.0, 0));
    LoopRect rect(block.get(), 10.0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Changes made on the block show in the rectangle, and the calls on the rectangle below reach
    // the block.
    block->setSelected(true);
    EXPECT_TRUE(rect.selected);
    EXPECT_TRUE(rect.isSelectedState());
    rect.setSelected(false);
    EXPECT_FALSE(block->isSelected());
    rect.setName("Chorus");
    EXPECT_EQ(block->Name, "Chorus");
    block->setOffset(2.0);
    // Moving the block moves its rectangle at once: 2 beats at 10 pixels each.
    EXPECT_EQ(rect.getLeft(), 20);
    EXPECT_TRUE(rect.isTypeOf("LoopRect"));
    EXPECT_TRUE(rect.isTypeOf("CView"));
    // A type check accepts the class itself and its bases, but not a derived class.
    EXPECT_FALSE(rect.isTypeOf("MIDILoopRect"));
}

TEST(LoopRect, NoteMiniatureRowsAndAlpha)
{
    std::unique_ptr<MidiContainer> block(blockAt(0.0, 4.0, 0));
    auto* noteBitmap = new TestBitmap(4, 1);
    MIDILoopRect rect(block.get(), 10.0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    rect.setNoteBitmap(noteBitmap);
    // Gives up the test's own reference. The rectangle must hold one from setNoteBitmap, since it
    // still draws with the bitmap below.
    noteBitmap->forget();
    rect.drawNotes = true;
    rect.showName = true;
    block->Name = "Intro";
    RecordingContext context;
    rect.draw(context, PixelRect{0, 0, 1000, 1000});
    ASSERT_NE(context.last, nullptr);
    // Notes go into the offscreen picture, so they are found in its context. The outer context
    // sees that picture as one bitmap call.
    const auto& notes = context.last->inside->calls;
    ASSERT_EQ(notes.size(), 3u);
    // Key 127 sounds from beat 0 to 0.5, which is 0 to 5 at 10 pixels per beat, one pixel high.
    EXPECT_EQ(notes[0].rect, (PixelRect{0, 0, 5, 1}));     // highNote at the top
    // The area is 75 high and a note takes one pixel, so key 0 starts at 74.
    EXPECT_EQ(notes[1].rect.top, 74);                      // lowNote at the bottom of the area
    // 4 beats give 40 pixels, plus the extra one of the MIDI rectangle.
    EXPECT_EQ(notes[1].rect.right, 41);                    // no note-off: to the right edge
    EXPECT_EQ(notes[0].alpha, 204);
    const auto picture = std::find_if(context.calls.begin(), context.calls.end(), [](const Call& c) { return c.what == "bitmap"; });
    ASSERT_NE(picture, context.calls.end());
    EXPECT_EQ(picture->alpha, 255);
    // The name is drawn last, so it lies on top of the notes.
    EXPECT_EQ(context.calls.back().what, "text:Intro");

    block->mute = true;
    RecordingContext muted;
    rect.draw(muted, PixelRect{0, 0, 1000, 1000});
    const auto mutedPicture = std::find_if(muted.calls.begin(), muted.calls.end(), [](const Call& c) { return c.what == "bitmap"; });
    // Muting dims the finished picture as a whole, from 255 to 127.
    EXPECT_EQ(mutedPicture->alpha, 127);

    std::unique_ptr<MIDILoopRect> copy(rect.newCopy());
    EXPECT_TRUE(copy->isTypeOf("MIDILoopRect"));
    // The copy shares the rendered picture instead of drawing its own.
    EXPECT_EQ(copy->notePicture, rect.notePicture);
    copy->container = nullptr;   // the copy does not unbind the block it shares
}

// A controller holds its value until the next event, so the lane is a staircase: along to the next
// event, then straight up or down. The last value runs on to the right edge, 2 * 10 + 1 = 21.
TEST(LoopRect, ControllerLaneAsASteppedLine)
{
    auto* block = new MidiContainer(makeLoop({cc(0.0, 4, 0), cc(1.0, 4, 127)}, 2.0, 1).release());
    std::unique_ptr<MidiContainer> owner(block);
    MIDILoopRect rect(block, 10.0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    rect.controllerLane = 4;
    RecordingContext context;
    rect.draw(context, PixelRect{0, 0, 1000, 1000});
    // Only the lines are picked out, as the outer context also records other drawing calls.
    std::vector<PixelRect> lines;
    for (const Call& c : context.calls) {
        if (c.what == "line")
            lines.push_back(c.rect);
    }
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], (PixelRect{0, 75, 10, 75}));   // along at value 0
    EXPECT_EQ(lines[1], (PixelRect{10, 75, 10, 0}));   // up to 127
    EXPECT_EQ(lines[2], (PixelRect{10, 0, 21, 0}));    // on to the right edge
}
