// Sprite widgets: drawables chosen by frame (owned or borrowed), a sprite
// strip's frame set at once or animated over time, and the tally button's
// stepping.
#include "effects/gui/DrawableSpriteComponent.h"
#include "effects/gui/SpriteComponent.h"
#include "effects/gui/TallyButton.h"

#include "tests/effects/runtime/MessageLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

// Checks how three widgets choose the frame they show and who owns what they draw. The fixture
// builds the image strips handed to the sprite and the tally button, while the drawable sprite is
// filled frame by frame inside its own tests. Most checks are synchronous: set a frame or count,
// then read it back or take a snapshot. Timed animation is the exception: its steps arrive only
// while the message loop runs, so that test has to pump until the sprite reports that it has
// stopped.
class SpriteWidgets : public MessageLoopTest
{
protected:
    // A strip of `count` frames, each a 4 x 4 picture.
    static qz::SpriteStrip strip(int count)
    {
        qz::SpriteStrip result(count);
        for (int i = 0; i < count; ++i)
        {
            juce::Image picture(juce::Image::ARGB, 4, 4, true);
            // Hues lie a sixteenth apart, so frames differ in colour in strips of up to 16; frame
            // 16 would be red again, like frame 0.
            picture.clear(picture.getBounds(), juce::Colour::fromHSV(static_cast<float>(i) / 16.0f, 1.0f, 1.0f, 1.0f));
            result.setFrame(i, {qz::ScaledImage::fromImage(picture, 1), {}});
        }
        return result;
    }
};

TEST_F(SpriteWidgets, SetFrameIgnoresIndicesOutsideTheStrip)
{
    // Starting at 2 rather than 0 tells an ignored index apart from a fall back to the first
    // frame.
    qz::SpriteComponent sprite("knob", strip(3), 2);
    EXPECT_EQ(sprite.getCurrentFrame(), 2);
    for (const int index : {3, -1, 100})
    {
        sprite.setFrame(index);
        EXPECT_EQ(sprite.getCurrentFrame(), 2) << index;
    }
    sprite.setFrame(0);
    EXPECT_EQ(sprite.getCurrentFrame(), 0);
    // A start frame outside the strip gives 0, whereas setFrame with a bad index keeps the frame
    // already shown.
    qz::SpriteComponent outside("knob", strip(3), 7);
    EXPECT_EQ(outside.getCurrentFrame(), 0);
}

TEST_F(SpriteWidgets, AnimationsStepAtLeastFortyMillisecondsAndLandOnTheTarget)
{
    qz::SpriteComponent sprite("knob", strip(12), 0);
    const auto start = std::chrono::steady_clock::now();
    sprite.animateToFrame(10, 100);
    // 100 ms over 10 frames would be 10 ms a step: raised to 40.
    EXPECT_EQ(sprite.getAnimationInterval(), 40);
    std::vector<std::pair<double, int>> seen;
    ASSERT_TRUE(pumpUntil(
        [&] {
            // Sampling before the stop check makes the last sample the one that sees the animation
            // ended.
            seen.emplace_back(millisecondsSince(start), sprite.getCurrentFrame());
            return !sprite.isAnimating();
        },
        2000));
    EXPECT_EQ(sprite.getCurrentFrame(), 10);
    for (size_t i = 1; i < seen.size(); ++i)
    {
        // Equal neighbours are fine, as many polls fall between two ticks; only a step backwards
        // fails.
        EXPECT_GE(seen[i].second, seen[i - 1].second);
        if (seen[i].second == 10)
        {
            EXPECT_GE(seen[i].first, 98.0);   // the millisecond counter's own rounding
        }
        if (seen[i].first < 35.0)
        {
            EXPECT_EQ(seen[i].second, 0);     // no step before the first tick
        }
    }

    // A duration of 0 jumps within the call itself, with no pumping needed.
    sprite.animateToFrame(3, 0);
    EXPECT_EQ(sprite.getCurrentFrame(), 3);
    EXPECT_FALSE(sprite.isAnimating());
    // Down again, slowly: one frame per step of 200 / 3 ms.
    sprite.animateToFrame(0, 200);
    // 66.67 is cut to 66, which is above the 40 ms minimum and so stays.
    EXPECT_EQ(sprite.getAnimationInterval(), 66);
    ASSERT_TRUE(pumpUntil([&] { return !sprite.isAnimating(); }, 2000));
    EXPECT_EQ(sprite.getCurrentFrame(), 0);
    // The sprite already shows frame 0, so no animation starts despite the duration.
    sprite.animateToFrame(0, 100);
    EXPECT_FALSE(sprite.isAnimating());
}

TEST_F(SpriteWidgets, TallyButtonsCountRoundTheirFrames)
{
    qz::TallyButton button("mode", strip(3));
    EXPECT_EQ(button.getSprite().getName(), "mode.sprite");
    // Both start as true, so a false can only have been written by the call below.
    bool self = true, children = true;
    button.getSprite().getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);
    button.setBounds(0, 0, 4, 4);
    EXPECT_EQ(button.getSprite().getBounds(), juce::Rectangle<int>(0, 0, 4, 4));

    // Counts wrap round the strip: 5 over 3 frames shows frame 2.
    button.setCount(5);
    button.refreshFrame();
    EXPECT_EQ(button.getSprite().getCurrentFrame(), 2);
    button.setCount(0);
    struct Case
    {
        int step, frame;
    };
    // Steps are added to a count of 0 and wrapped to a frame that is never negative: -4 leaves
    // remainder -1 in C++, which has to become 2.
    for (const auto& c : {Case{1, 1}, Case{3, 0}, Case{-1, 2}, Case{-4, 2}, Case{7, 1}})
        EXPECT_EQ(button.getFrameForStep(c.step), c.frame) << c.step;

    // A strip without frames has no frame to step to.
    qz::TallyButton empty("empty", qz::SpriteStrip(0));
    empty.setCount(4);
    EXPECT_EQ(empty.getFrameForStep(1), 0);
    EXPECT_EQ(empty.getFrameForStep(-3), 0);
    empty.refreshFrame();
    EXPECT_EQ(empty.getSprite().getCurrentFrame(), 0);
}

// Tells when it is deleted.
class WatchedRectangleDrawable : public juce::DrawableRectangle
{
public:
    // Keeps a reference, so the flag must outlive the drawable.
    explicit WatchedRectangleDrawable(bool& deletedFlag) : deleted(deletedFlag) {}
    ~WatchedRectangleDrawable() override { deleted = true; }

private:
    bool& deleted;
};

TEST_F(SpriteWidgets, ReplacingADrawableDeletesItOnlyWhenOwned)
{
    bool ownedGone = false, borrowedGone = false, lastGone = false;
    // Lives on the stack outside the inner block, so it outlasts the sprite, which must never
    // delete it.
    WatchedRectangleDrawable borrowed(borrowedGone);
    {
        qz::DrawableSpriteComponent sprite("sprite", 2, 0);
        sprite.setFrameDrawable(0, new WatchedRectangleDrawable(ownedGone), true, {}, 1.0f);
        sprite.setFrameDrawable(0, &borrowed, false, {}, 1.0f);
        EXPECT_TRUE(ownedGone);
        sprite.setFrameDrawable(0, new WatchedRectangleDrawable(lastGone), true, {}, 1.0f);
        EXPECT_FALSE(borrowedGone);
        // The sprite now ends its life holding an owned drawable in frame 0 and a borrowed one in
        // frame 1, so its destructor is tested on both.
        sprite.setFrameDrawable(1, &borrowed, false, {}, 1.0f);
        // An index outside the frames takes nothing in.
        bool strayGone = false;
        // Ownership passes even when the index is refused: the drawable is deleted at once instead
        // of leaking.
        sprite.setFrameDrawable(2, new WatchedRectangleDrawable(strayGone), true, {}, 1.0f);
        EXPECT_TRUE(strayGone);
        EXPECT_FALSE(lastGone);
    }
    EXPECT_TRUE(lastGone);
    EXPECT_FALSE(borrowedGone);
}

TEST_F(SpriteWidgets, DrawableSpritesPaintTheCurrentFrameAtItsPositionAndOpacity)
{
    qz::DrawableSpriteComponent sprite("sprite", 3, 0);
    sprite.setBounds(0, 0, 40, 40);
    juce::Image red(juce::Image::ARGB, 10, 10, true), blue(juce::Image::ARGB, 6, 20, true);
    red.clear(red.getBounds(), juce::Colours::red);
    blue.clear(blue.getBounds(), juce::Colours::blue);
    sprite.setFrameImage(0, red, {5.0f, 5.0f}, 1.0f);
    sprite.setFrameImage(1, blue, {20.0f, 2.0f}, 0.5f);
    EXPECT_EQ(sprite.getFrameBounds(1), juce::Rectangle<float>(20.0f, 2.0f, 6.0f, 20.0f));
    // The union runs from x 5 to 26 and y 2 to 22; empty frame 2 does not pull it towards the
    // origin.
    EXPECT_EQ(sprite.getFramesBounds(), juce::Rectangle<float>(5.0f, 2.0f, 21.0f, 20.0f));
    EXPECT_EQ(sprite.getFrameBounds(2), juce::Rectangle<float>());

    auto shot = sprite.createComponentSnapshot(sprite.getLocalBounds(), true, 1.0f);
    EXPECT_EQ(shot.getPixelAt(7, 7), juce::Colours::red);
    EXPECT_EQ(shot.getPixelAt(3, 3).getAlpha(), 0);
    // This point lies only in the blue frame, which is not current yet.
    EXPECT_EQ(shot.getPixelAt(22, 10).getAlpha(), 0);

    sprite.setCurrentFrame(1);
    shot = sprite.createComponentSnapshot(sprite.getLocalBounds(), true, 1.0f);
    EXPECT_EQ(shot.getPixelAt(7, 7).getAlpha(), 0);
    // Half of 255 is 127.5, hence the tolerance. The blue below stays 255 because getPixelAt
    // undoes the alpha premultiplication.
    EXPECT_NEAR(shot.getPixelAt(22, 10).getAlpha(), 128, 2);
    EXPECT_EQ(shot.getPixelAt(22, 10).getBlue(), 255);

    sprite.setCurrentFrame(2);   // no drawable: nothing
    shot = sprite.createComponentSnapshot(sprite.getLocalBounds(), true, 1.0f);
    EXPECT_EQ(shot.getPixelAt(22, 10).getAlpha(), 0);
}

}  // namespace
