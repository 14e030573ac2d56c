// The drum-kit picture's timing functions and the widget set's animation
// targets, the latter run by the frame's animator under the headless clock.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/vstgui/view/Animator.h"
#include "platform/vstgui/view/CControl.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/CTextLabel.h"
#include "gui/widgets/ControlAnimations.h"
#include "gui/widgets/DrumTimingFunctions.h"
#include "platform/vstgui/headless/HeadlessBackend.h"

using namespace VSTGUI;
using namespace VSTGUI::Animation;

namespace {

TEST(DrumTimingFunctions, ABlinkIsATriangleOverItsLength)
{
    BlinkTimingFunction blink(400);
    const std::pair<uint32_t, float> points[] = {{0, 0.f}, {100, 0.5f}, {200, 1.f}, {300, 0.5f}, {400, 0.f}, {500, 0.f}};
    for (const auto& [ms, position] : points)
        EXPECT_FLOAT_EQ(blink.getPosition(ms), position) << ms;
    EXPECT_FALSE(blink.isDone(399));
    EXPECT_TRUE(blink.isDone(400));
}

// The animator's way with a timing function: each tick asks whether it is
// done, then where it is. Positions are grouped by the run they fall in.
std::vector<std::vector<float>> runCurve(RepeatTimingFunction& function, uint32_t& doneAt)
{
    std::vector<std::vector<float>> runs(1);
    for (uint32_t ms = 0; ms < 10000; ++ms) {
        const int32_t before = function.getRunCount();
        if (function.isDone(ms)) {
            doneAt = ms;
            return runs;
        }
        if (function.getRunCount() != before)
            runs.emplace_back();
        runs.back().push_back(function.getPosition(ms));
    }
    return runs;
}

float swingOf(const std::vector<float>& run, float centre)
{
    float widest = 0.f;
    for (const float position : run)
        widest = std::max(widest, std::fabs(position - centre));
    return widest;
}

TEST(DrumTimingFunctions, ACymbalSwingsAroundTheMiddleInShrinkingPeriodsAndDiesAway)
{
    CymbalTimingFunction cymbal(7, 1.f, new LinearTimingFunction(200), 3);
    EXPECT_EQ(cymbal.getTotalDuration(), 200u + 196u + 192u);
    EXPECT_EQ(cymbal.getPhaseOffset(), 25u);
    EXPECT_EQ(cymbal.getFirstParameter(), 7);
    // At the start: a quarter of the way to the first crest, full amplitude:
    // (sin(2 pi 25/200) + 1) / 2.
    EXPECT_NEAR(cymbal.getPosition(0), (std::sqrt(0.5f) + 1.f) / 2.f, 1e-5f);

    uint32_t doneAt = 0;
    const auto runs = runCurve(cymbal, doneAt);
    ASSERT_EQ(runs.size(), 3u);
    // Each period ends a phase offset early; they shrink by 2 %: 175 + 196 + 192.
    EXPECT_EQ(runs[0].size(), 175u);
    EXPECT_EQ(runs[1].size(), 196u);
    EXPECT_EQ(runs[2].size(), 192u);
    EXPECT_EQ(doneAt, 563u);
    EXPECT_LT(swingOf(runs[2], 0.5f), swingOf(runs[0], 0.5f) / 4.f);
    for (const auto& run : runs)
        for (const float position : run)
            ASSERT_TRUE(position >= 0.f && position <= 1.f);
}

TEST(DrumTimingFunctions, AKickPedalSwingsBetweenZeroAndItsDecayingAmplitude)
{
    KickPedalTimingFunction pedal(0, 0.8f, new LinearTimingFunction(200), 2);
    EXPECT_EQ(pedal.getPhaseOffset(), 50u);
    // It starts at its crest: (sin(pi / 2) + 1) / 2 * 0.8.
    EXPECT_NEAR(pedal.getPosition(0), 0.8f, 1e-5f);
    // A crest half a period later: the trough, 0 whatever the amplitude.
    EXPECT_NEAR(pedal.getPosition(100), 0.f, 1e-5f);
    uint32_t doneAt = 0;
    const auto runs = runCurve(pedal, doneAt);
    ASSERT_EQ(runs.size(), 2u);
    for (const auto& run : runs)
        for (const float position : run)
            ASSERT_TRUE(position >= 0.f && position <= 0.8f + 1e-6f);
    // The second period starts at 150 ms at phase 0, half way up its swing,
    // with the fourth power of the time left: 0.5 * 0.8 * (1 - 150 / 396)^4.
    EXPECT_NEAR(runs[1].front(), 0.4f * std::pow(1.f - 150.f / 396.f, 4.f), 1e-5f);
}

class AnimationRecorder : public IAnimationTargetListener
{
public:
    void animationStarted(CView*, const char* name) override { events.push_back(std::string("started ") + name); }
    void animationTicked(CView*, const char*, float) override { ++ticks; }
    void animationFinished(CView*, const char* name, bool cancelled) override
    {
        events.push_back(std::string(cancelled ? "cancelled " : "finished ") + name);
    }
    std::vector<std::string> events;
    int ticks = 0;
};

class Targets : public ::testing::Test
{
protected:
    Targets()
    {
        control = new CControl(CRect(0, 0, 10, 10));
        label = new CTextLabel(CRect(0, 20, 50, 40), "Crash");
        plain = new CView(CRect(0, 50, 10, 60));
        frame->addView(control);
        frame->addView(label);
        frame->addView(plain);
    }
    ~Targets() override { frame->forget(); }

    Headless::Backend backend;
    CFrame* frame = new CFrame(CRect(0, 0, 100, 100), nullptr, nullptr);
    Animator* animator = frame->getAnimator();
    CControl* control;
    CTextLabel* label;
    CView* plain;
    AnimationRecorder listener;
};

TEST_F(Targets, ACancelledControlValueAnimationStaysAtItsLastTickAndTellsNoOne)
{
    control->setValue(0.2f);
    animator->addAnimation(control, "fade", new ControlValueAnimation(1.f, false, &listener), new LinearTimingFunction(100));
    backend.advance(50);
    EXPECT_NEAR(control->getValue(), 0.6f, 1e-5f);
    animator->removeAnimation(control, "fade");
    EXPECT_NEAR(control->getValue(), 0.6f, 1e-5f);
    EXPECT_EQ(listener.events, std::vector<std::string> {"started fade"});
    EXPECT_GT(listener.ticks, 0);

    // With force-end a cancelled one ends at the target and tells.
    animator->addAnimation(control, "fade", new ControlValueAnimation(0.f, true, &listener), new LinearTimingFunction(100));
    backend.advance(30);
    animator->removeAnimation(control, "fade");
    EXPECT_EQ(control->getValue(), 0.f);
    EXPECT_EQ(listener.events.back(), "cancelled fade");

    // Run to its end it takes the target; on a plain view nothing happens.
    animator->addAnimation(control, "up", new ControlValueAnimation(0.9f, false, &listener), new LinearTimingFunction(100));
    animator->addAnimation(plain, "up", new ControlValueAnimation(0.9f, false, &listener), new LinearTimingFunction(100));
    backend.advance(100);
    EXPECT_FLOAT_EQ(control->getValue(), 0.9f);
    EXPECT_EQ(listener.events, (std::vector<std::string> {"started fade", "started fade", "cancelled fade", "started up",
                                                          "started up", "finished up"}));
}

TEST_F(Targets, APositionAnimationShowsTheTimingFunctionItself)
{
    animator->addAnimation(control, "blink", new ControlValuePosAnimation(0.f, false, &listener),
                           new BlinkTimingFunction(400));
    backend.advance(100);
    EXPECT_FLOAT_EQ(control->getValue(), 0.5f);
    backend.advance(100);
    EXPECT_FLOAT_EQ(control->getValue(), 1.f);
    backend.advance(200);
    EXPECT_FLOAT_EQ(control->getValue(), 0.f);   // ends at its target, 0
}

TEST_F(Targets, AColorAnimationBlendsTheLabelsFontColourAndAlwaysTellsItsListener)
{
    label->setFontColor(MakeCColor(0, 0, 0));
    animator->addAnimation(label, "glow", new ColorAnimation(MakeCColor(200, 100, 51), false, &listener),
                           new LinearTimingFunction(100));
    backend.advance(50);
    EXPECT_EQ(label->getFontColor(), MakeCColor(100, 50, 25));   // whole parts of each channel
    animator->removeAnimation(label, "glow");
    EXPECT_EQ(label->getFontColor(), MakeCColor(100, 50, 25));
    EXPECT_EQ(listener.events, (std::vector<std::string> {"started glow", "cancelled glow"}));

    animator->addAnimation(label, "glow", new ColorAnimation(MakeCColor(10, 20, 30), false, &listener),
                           new LinearTimingFunction(100));
    backend.advance(100);
    EXPECT_EQ(label->getFontColor(), MakeCColor(10, 20, 30));
    EXPECT_EQ(listener.events.back(), "finished glow");
}

}  // namespace
