// The frame's animator, its timing functions and targets, and the kit's
// timers, all under the headless clock.
#include <gtest/gtest.h>

#include "platform/vstgui/view/Animator.h"
#include "platform/vstgui/view/CVSTGUITimer.h"
#include "tests/platform/vstgui/view/KitFixture.h"

namespace kittest {
namespace {

using namespace VSTGUI::Animation;

// Records what an animation tells its target; it changes nothing.
class RecordingTarget : public IAnimationTarget
{
public:
    // The log is held by pointer and not owned, so it must outlive the target, which may still
    // write to it when its animation is cancelled.
    explicit RecordingTarget(EventLog& log, std::string name) : log(&log), name(std::move(name)) {}
    void animationStart(CView*, const char*) override { log->push_back(name + " started"); }
    void animationTick(CView*, const char*, float position) override { lastPosition = position; ++ticks; }
    void animationFinished(CView*, const char*, bool wasCanceled) override
    {
        log->push_back(name + (wasCanceled ? " cancelled" : " finished"));
    }
    EventLog* log;
    std::string name;
    // Lies outside the range 0 to 1 of the positions, so a target that was never ticked can be
    // told from one at its start.
    float lastPosition = -1.f;
    int ticks = 0;
};

class Animations : public KitTest
{
};

TEST_F(Animations, ALinearAlphaFadeIsHalfWayAtHalfItsLengthAndEndsAtItsTarget)
{
    auto* view = new CView(CRect(0, 0, 20, 20));
    frame->addView(view);
    view->setAlphaValue(0.f);
    // The animator takes over the target and the timing function, so the test deletes neither. The
    // steps below stop at 350, 699 and 700 ms: half way, one millisecond short, and exactly at the
    // end.
    frame->getAnimator()->addAnimation(view, "fade", new AlphaValueAnimation(1.f), new LinearTimingFunction(700));
    backend.advance(350);
    EXPECT_NEAR(view->getAlphaValue(), 0.5f, 0.01f);
    backend.advance(349);
    EXPECT_LT(view->getAlphaValue(), 1.f);
    backend.advance(1);
    EXPECT_EQ(view->getAlphaValue(), 1.f);
    // A finished animation leaves the animator by itself.
    EXPECT_EQ(frame->getAnimator()->getAnimationCount(), 0u);
}

TEST_F(Animations, ANewAnimationOfTheSameNameCancelsTheOldOne)
{
    auto* view = new CView(CRect(0, 0, 20, 20));
    frame->addView(view);
    Animator* animator = frame->getAnimator();
    animator->addAnimation(view, "move", new RecordingTarget(log, "first"), new LinearTimingFunction(500));
    backend.advance(100);
    animator->addAnimation(view, "move", new RecordingTarget(log, "second"), new LinearTimingFunction(500));
    animator->addAnimation(view, "other", new RecordingTarget(log, "other"), new LinearTimingFunction(500));
    // The old animation is told of its cancellation before the new one starts, so two targets
    // never drive the same property at once. The name "other" on the same view disturbs neither.
    EXPECT_EQ(log, (EventLog {"first started", "first cancelled", "second started", "other started"}));
    EXPECT_EQ(animator->getAnimationCount(), 2u);
    // Both remaining animations were added at 100 ms and last 500 ms, so this step ends them
    // together, the later added one last.
    backend.advance(500);
    EXPECT_EQ(log.back(), "other finished");
}

TEST_F(Animations, RemovingAViewsAnimationsOrTheViewStopsThem)
{
    auto* a = new CView(CRect(0, 0, 20, 20));
    auto* b = new CView(CRect(0, 0, 20, 20));
    frame->addView(a);
    frame->addView(b);
    Animator* animator = frame->getAnimator();
    auto* aTarget = new RecordingTarget(log, "a1");
    animator->addAnimation(a, "one", aTarget, new LinearTimingFunction(500));
    animator->addAnimation(a, "two", new RecordingTarget(log, "a2"), new LinearTimingFunction(500));
    animator->addAnimation(b, "one", new RecordingTarget(log, "b1"), new LinearTimingFunction(500));
    backend.advance(100);
    // The extra reference keeps the target alive when removeAnimations releases the animator's
    // own. Without it, reading ticks afterwards would touch a deleted object; the forget() below
    // gives it back.
    aTarget->remember();   // to look at it after the animator let it go
    animator->removeAnimations(a);
    const int ticks = aTarget->ticks;
    backend.advance(100);
    EXPECT_EQ(aTarget->ticks, ticks);
    aTarget->forget();
    EXPECT_FALSE(animator->hasAnimation(a, "one"));
    EXPECT_TRUE(animator->hasAnimation(b, "one"));
    // Taking the view out of the frame cancels its animation as well, with no call to the
    // animator.
    frame->removeView(b);
    EXPECT_EQ(animator->getAnimationCount(), 0u);
    EXPECT_EQ(log, (EventLog {"a1 started", "a2 started", "b1 started", "a1 cancelled", "a2 cancelled", "b1 cancelled"}));
}

TEST(TimingFunctions, PowerAndRepeatCurves)
{
    PowerTimingFunction power(100, 2.f);
    // Half of the length raised to the power 2 gives 0.25. Beyond the length the position stays at
    // 1.
    EXPECT_FLOAT_EQ(power.getPosition(50), 0.25f);
    EXPECT_FLOAT_EQ(power.getPosition(150), 1.f);
    EXPECT_TRUE(power.isDone(100));

    // Three runs of 100 ms, the second backwards; the animator asks isDone,
    // then the position, at each tick.
    RepeatTimingFunction repeat(new LinearTimingFunction(100), 3, true);
    struct Step
    {
        uint32_t ms;
        bool done;
        float position;
    };
    // At 150 ms the second run is half done and goes backwards, giving 1 - 0.5; at 175 ms it gives
    // 1 - 0.75 = 0.25. The boundary at 100 ms still reads 1, the one at 200 ms reads 0, and the
    // third run goes forwards again.
    const Step steps[] = {{25, false, 0.25f}, {100, false, 1.f}, {150, false, 0.5f}, {175, false, 0.25f},
                          {200, false, 0.f},  {250, false, 0.5f}, {300, true, 1.f}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.ms);
        EXPECT_EQ(repeat.isDone(s.ms), s.done);
        if (!s.done) {
            EXPECT_FLOAT_EQ(repeat.getPosition(s.ms), s.position);
        }
    }
    EXPECT_EQ(repeat.getRunCount(), 3);
}

TEST_F(Animations, AViewSizeAnimationMovesTheViewAndItsMouseArea)
{
    auto* view = new CView(CRect(0, 0, 10, 10));
    frame->addView(view);
    frame->getAnimator()->addAnimation(view, "slide", new ViewSizeAnimation(CRect(100, 20, 120, 40)),
                                       new LinearTimingFunction(200));
    backend.advance(100);
    // Each edge travels on its own: half way, left is 50, top 10, right goes from 10 to 65 and
    // bottom from 10 to 25, so the view grows while it moves.
    EXPECT_EQ(view->getViewSize(), CRect(50, 10, 65, 25));
    EXPECT_EQ(view->getMouseableArea(), CRect(50, 10, 65, 25));
    backend.advance(100);
    EXPECT_EQ(view->getViewSize(), CRect(100, 20, 120, 40));
}

class CountingTarget : public CBaseObject
{
public:
    CMessageResult notify(CBaseObject* sender, const char* message) override
    {
        // Making a std::string compares the text of the message and not the address of the
        // pointer.
        if (std::string(message) != CVSTGUITimer::kMsgTimer)
            return kMessageUnknown;
        firedAt.push_back(Headless::Backend::current()->now());
        // The count is checked after the entry is added, so it is at least 1 here and a stopAfter
        // of 0 lets the timer run on. The cast relies on the sender of this message being the
        // timer.
        if (firedAt.size() == stopAfter)
            static_cast<CVSTGUITimer*>(sender)->stop();
        return kMessageNotified;
    }
    std::vector<uint32_t> firedAt;
    size_t stopAfter = 0;
};

TEST_F(Animations, TimersFireOnTimeAcrossTheClocksWrapAndMayStopThemselves)
{
    // The first firing is due 50 ms later: 16 ms lead up to zero, which leaves 34. The next two
    // follow at 84 and 134.
    backend.setNow(0xFFFFFFF0u);   // 16 ms before the wrap
    CountingTarget target;
    target.stopAfter = 3;
    CVSTGUITimer timer(&target, 50, true);
    // Long enough for twenty firings, so the three recorded ones show that stopping from inside
    // the callback takes effect.
    backend.advance(1000);
    EXPECT_EQ(target.firedAt, (std::vector<uint32_t> {34, 84, 134}));
    EXPECT_FALSE(timer.isRunning());

    // A timer that fell behind fires once, then keeps its period.
    std::vector<uint32_t> fired;
    CVSTGUITimer late([&](CVSTGUITimer*) { fired.push_back(backend.now()); }, 20);
    // The jump covers 25 periods of 20 ms, yet they yield a single firing, at the time the clock
    // jumped to; the next two come 20 and 40 ms after it.
    backend.setNow(backend.now() + 500);   // the clock jumps, as after a stall
    backend.advance(40);
    EXPECT_EQ(fired, (std::vector<uint32_t> {backend.now() - 40, backend.now() - 20, backend.now()}));
}

}  // namespace
}  // namespace kittest
