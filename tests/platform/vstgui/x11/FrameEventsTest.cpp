// The frame's own event work in a real window under Xvfb: an animation's last
// picture, pointer moves on either side of a release, and copies from a
// worker thread while windows open and close.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/vstgui/view/AnimationTargets.h"
#include "platform/vstgui/view/AnimationTimingFunctions.h"
#include "platform/vstgui/view/Animator.h"
#include "foundation/Clipboard.h"
#include "tests/platform/vstgui/probe/PixelProbe.h"
#include "tests/platform/vstgui/x11/X11Fixture.h"

namespace x11test {
namespace {

using namespace VSTGUI::Animation;

// Paints the view's background grey by the position: 0 black, 1 white. It
// changes the view on ticks only, as a view that follows a timing curve does.
class GreyByPosition : public IAnimationTarget
{
public:
    void animationStart(CView*, const char*) override {}
    void animationTick(CView* view, const char*, float position) override
    {
        const auto level = static_cast<uint8_t>(position * 255.f + 0.5f);
        static_cast<CViewContainer*>(view)->setBackgroundColor(MakeCColor(level, level, level));
        view->invalid();
    }
    void animationFinished(CView*, const char*, bool) override {}
};

TEST_F(X11Test, AnAnimationEndsOnItsFinalPictureInTheWindow)
{
    openFrame(CRect(0, 0, 100, 80));
    auto* box = new CViewContainer(CRect(10, 10, 60, 60));
    box->setBackgroundColor(kBlackCColor);
    frame->addView(box);
    settle();
    frame->getAnimator()->addAnimation(box, "fade", new GreyByPosition, new LinearTimingFunction(150));
    ASSERT_TRUE(pumpUntil([&] { return frame->getAnimator()->getAnimationCount() == 0; }, 3000));
    pump(50);
    xtest::Client client;
    const auto seen = client.capture(window->window(), CRect(0, 0, 100, 80));
    EXPECT_TRUE(probe::probePixels(*seen, {{35, 35, kWhiteCColor, 0, "the box at the animation's end"}}, "x11-animation-end"));
}

// Notes what the pointer did to it: "down x,y", "move x,y held", "up x,y".
class PointerLog : public CView
{
public:
    explicit PointerLog(const CRect& size) : CView(size) {}
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState&) override
    {
        events.push_back("down " + at(where));
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override
    {
        events.push_back("move " + at(where) + ((buttons & kLButton) ? " held" : ""));
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState&) override
    {
        events.push_back("up " + at(where));
        return kMouseEventHandled;
    }
    static std::string at(const CPoint& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
    std::vector<std::string> events;
};

TEST_F(X11Test, MovesQueuedAfterAReleaseStayAfterIt)
{
    openFrame(CRect(0, 0, 200, 150));
    auto* log = new PointerLog(CRect(0, 0, 200, 150));
    frame->addView(log);
    ASSERT_TRUE(xdotool({"mousemove", "--sync", "20", "20"}));
    settle();
    log->events.clear();
    // All of it is queued before the frame reads any.
    ASSERT_TRUE(xdotool({"mousedown", "1", "mousemove", "--sync", "60", "60", "mouseup", "1", "mousemove", "--sync", "100",
                         "100", "mousemove", "--sync", "120", "110"}));
    pump(200);
    const std::vector<std::string> expected = {"down 20,20", "move 60,60 held", "up 60,60", "move 120,110"};
    EXPECT_EQ(log->events, expected);
}

TEST_F(X11Test, CopiesFromAWorkerGoOnWhileWindowsOpenAndClose)
{
    openFrame(CRect(0, 0, 100, 80));
    settle();
    std::atomic<bool> stop {false};
    std::atomic<int> copies {0};
    std::thread worker([&] {
        while (!stop) {
            copyTextToClipboard("groove " + std::to_string(copies.load()), nullptr);
            ++copies;
        }
    });
    // Other editors open and close meanwhile (each a frame of the backend).
    for (int round = 0; round < 20; ++round) {
        auto* other = new CFrame(CRect(0, 0, 50, 40), nullptr, nullptr);
        other->idle();
        frame->idle();
        other->forget();
    }
    stop = true;
    worker.join();
    EXPECT_GT(copies.load(), 0);
    // A copy made while another editor was the newest one went to that
    // editor; with it closed, the next copy from a worker reaches this one.
    const std::string last = "groove after " + std::to_string(copies.load());
    std::thread([&] { copyTextToClipboard(last, nullptr); }).join();
    ASSERT_TRUE(pumpUntil([&] { return frame->getClipboardText() == last; }));
}

}  // namespace
}  // namespace x11test
