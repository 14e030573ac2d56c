// The preview keyboard and its key buttons: notes sent for presses and
// releases, glides across keys, and range edges that stop before the next
// range.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/widgets/BitmapCache.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "gui/editor/kit/KeyButtons.h"
#include "gui/editor/kit/PreviewKeyboard.h"

using namespace VSTGUI;

namespace {

struct RecordingOwner : PreviewKeyboardOwner
{
    void sendNote(int32_t note, int32_t velocity, int32_t status) override
    {
        calls.push_back("note " + std::to_string(note) + " " + std::to_string(velocity) + " "
                        + std::to_string(status));
    }
    void rangeChanged(int32_t anchor, int32_t first, int32_t last, int32_t) override
    {
        calls.push_back("range " + std::to_string(anchor) + " " + std::to_string(first) + " "
                        + std::to_string(last));
    }
    void rangeChosen(int32_t anchor) override { calls.push_back("chosen " + std::to_string(anchor)); }
    std::vector<std::string> calls;
};

class KeyboardFrame : public ::testing::Test
{
protected:
    KeyboardFrame()
    {
        frame = new CFrame(CRect(0, 0, 600, 200), nullptr, nullptr);
        window = Headless::Backend::of(frame);
        // Two octaves from C3 (note 36) on MIDI channel 2, at (10, 10).
        keyboard = new CPreviewKeyboard(CRect(10, 10, 590, 190), &owner, &skin, frame, 3, 2, 2);
        frame->addView(keyboard);
    }
    ~KeyboardFrame() override { frame->forget(); }

    // The centre of key index i in the frame (low on white keys, so never on a black one).
    CPoint keyPoint(int i) const
    {
        const CRect r = keyboard->key(i)->getFrameRect();
        const bool black = (i % 12 == 1 || i % 12 == 3 || i % 12 == 6 || i % 12 == 8 || i % 12 == 10);
        return CPoint((r.left + r.right) / 2, black ? r.top + 5 : r.bottom - 5);
    }

    Headless::Backend backend;
    BitmapCache skin;
    CFrame* frame;
    Headless::HeadlessFrame* window;
    RecordingOwner owner;
    CPreviewKeyboard* keyboard;
};

TEST_F(KeyboardFrame, PressAndReleaseSendNoteOnAndOff)
{
    window->mouseDown(keyPoint(4));   // E3
    window->mouseUp(keyPoint(4));
    EXPECT_EQ(owner.calls, (std::vector<std::string> {"note 40 127 146", "note 40 0 130"}));
    EXPECT_EQ(keyboard->keyAt(keyboard->key(1)->getViewSize().getTopLeft() + CPoint(2, 2)), 37);
}

TEST_F(KeyboardFrame, AGlideReleasesTheKeyItEndsOn)
{
    window->mouseMove(keyPoint(0));
    window->mouseDown(keyPoint(0));                   // A: C3
    window->mouseMove(keyPoint(2), kLButton);         // B: D3
    window->mouseUp(keyPoint(2));
    window->mouseMove(keyPoint(4), 0);                // C: E3, no button
    EXPECT_EQ(owner.calls, (std::vector<std::string> {"note 36 127 146", "note 36 0 130", "note 38 127 146",
                                                       "note 38 0 130"}));
    EXPECT_FALSE(keyboard->key(2)->keyHeld());
    EXPECT_EQ(keyboard->key(2)->getValue(), 0.f);
}

TEST_F(KeyboardFrame, ARangeEdgeStopsOneNoteBeforeTheNextRange)
{
    keyboard->selectRange(36 + 14, 36 + 14, 36 + 16, true);   // D4 … E4
    keyboard->selectRange(36 + 2, 36 + 2, 36 + 4, true);      // D3 … E3, current
    ASSERT_EQ(keyboard->ranges().size(), 2u);
    const CRect right = keyboard->key(4)->getFrameRect();
    window->mouseDown(CPoint(right.right, right.bottom - 5), kLButton | kShift);
    window->mouseMove(keyPoint(21), kLButton | kShift);       // far past D4
    window->mouseUp(keyPoint(21), kLButton | kShift);
    int32_t first = 0;
    int32_t last = 0;
    keyboard->getSelection(first, last);
    EXPECT_EQ(first, 38);
    EXPECT_EQ(last, 36 + 13);   // C#4, one note before the range at D4
    EXPECT_EQ(owner.calls.back(), "range -99 38 49");
    // While the current range is extended no note is free.
    EXPECT_FALSE(keyboard->isNoteFree(36 + 20));
}

TEST_F(KeyboardFrame, TheResizeHotspotShowsItsCursorOnlyWithShift)
{
    CHSizeHotspot hotspot(CRect(0, 0, 8, 40));
    CPoint p(2, 2);
    hotspot.onMouseEntered(p, 0);
    EXPECT_FALSE(hotspot.isShiftHeld());
    hotspot.onMouseExited(p, 0);
    hotspot.onMouseEntered(p, kShift);
    EXPECT_TRUE(hotspot.isShiftHeld());
}

}  // namespace
