// The older image panel, sprite component and minimal dialog window: what the
// panel paints and where, which drawables it deletes, when it repaints, and
// its refusal on a real-time thread; sprite bounds; the dialog's close button.
#include "effects/gui/LegacyWidgets.h"
#include "effects/runtime/RealtimeThread.h"

#include "tests/effects/runtime/ImageFixtures.h"
#include "tests/effects/runtime/MessageLoop.h"
#include "tests/effects/gui/PixelProbes.h"
#include "tests/effects/gui/RepaintCounter.h"
#include "tests/effects/runtime/RuntimeLog.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using qz::legacy::ImagePanel;
using qz::legacy::MinimalDialogWindow;
using qz::legacy::SpriteComponent;

class LegacyWidgets : public MessageLoopTest
{
protected:
    static juce::Image paintOf(juce::Component& component)
    {
        juce::Image image(juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
        juce::Graphics g(image);
        component.paintEntireComponent(g, false);
        return image;
    }

};

// A drawable that reports its deletion.
struct WatchedImageDrawable : juce::DrawableImage
{
    explicit WatchedImageDrawable(bool& deletedFlag) : deleted(deletedFlag) {}
    ~WatchedImageDrawable() override { deleted = true; }
    bool& deleted;
};

TEST_F(LegacyWidgets, AnImagePanelFitsItsPictureCentredAtItsOpacity)
{
    ImagePanel panel("panel", false);
    panel.setBounds(0, 0, 100, 100);
    EXPECT_TRUE(boxOfAlphaAbove(paintOf(panel), 0).isEmpty());
    EXPECT_EQ(panel.getPlacement().getFlags(), 36);

    // 20 x 10 scaled to fit: 100 x 50, centred vertically.
    ASSERT_TRUE(panel.setImage(solidImage(20, 10, juce::Colours::red), panel.getPlacement()));
    auto painted = paintOf(panel);
    EXPECT_EQ(boxOfAlphaAbove(painted, 128), juce::Rectangle<int>(0, 25, 100, 50));
    EXPECT_EQ(painted.getPixelAt(50, 50), juce::Colours::red);
    fixtures::keepPicture(painted, "image-panel-fitted");

    panel.setOpacity(0.5f);
    EXPECT_NEAR(paintOf(panel).getPixelAt(50, 50).getAlpha(), 128, 1);

    // The placement is writable and shows at the next paint.
    panel.getPlacement() = juce::RectanglePlacement(juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yTop
                                                    | juce::RectanglePlacement::doNotResize);
    EXPECT_EQ(boxOfAlphaAbove(paintOf(panel), 0), juce::Rectangle<int>(0, 0, 20, 10));
}

TEST_F(LegacyWidgets, AnImagePanelDeletesOnlyTheDrawablesItOwns)
{
    bool ownedDeleted = false, borrowedDeleted = false, lastDeleted = false;
    WatchedImageDrawable borrowed(borrowedDeleted);
    {
        ImagePanel panel("panel", false);
        panel.setDrawable(new WatchedImageDrawable(ownedDeleted), true, {});
        EXPECT_FALSE(ownedDeleted);
        panel.setDrawable(&borrowed, false, {});
        EXPECT_TRUE(ownedDeleted);
        panel.setDrawable(new WatchedImageDrawable(lastDeleted), true, {});
        EXPECT_FALSE(borrowedDeleted);
        // Setting the owned one again keeps it.
        panel.setDrawable(panel.getDrawable(), true, {});
        EXPECT_FALSE(lastDeleted);
    }
    EXPECT_TRUE(lastDeleted);
    EXPECT_FALSE(borrowedDeleted);

    // Children go with the panel only when asked for.
    auto* child = new juce::Component();
    juce::Component::SafePointer<juce::Component> watch(child);
    {
        ImagePanel panel("panel", true);
        panel.addChildComponent(child);
    }
    EXPECT_EQ(watch.getComponent(), nullptr);
}

TEST_F(LegacyWidgets, AnImagePanelRepaintsOnlyForANewOpacity)
{
    ImagePanel panel("panel", false);
    panel.setBounds(0, 0, 10, 10);
    panel.setVisible(true);
    auto* counter = RepaintCounter::attachTo(panel);
    counter->requests = 0;   // attaching repaints
    panel.setOpacity(1.0f);
    EXPECT_EQ(counter->requests, 0);
    panel.setOpacity(0.25f);
    EXPECT_EQ(counter->requests, 1);
    panel.setOpacity(0.25f);
    EXPECT_EQ(counter->requests, 1);
    panel.setImage(solidImage(2, 2, juce::Colours::red), {});
    EXPECT_EQ(counter->requests, 2);
}

TEST_F(LegacyWidgets, AnImagePanelRefusesDrawablesFromARealtimeThread)
{
    ImagePanel panel("panel", false);
    bool deleted = false;
    auto* drawable = new WatchedImageDrawable(deleted);
    clearErrorLog();
    bool stored = true, storedImage = true;
    std::thread audio([&] {
        const qz::ScopedRealtimeThread realtime;
        stored = panel.setDrawable(drawable, true, {});
        storedImage = panel.setImage(solidImage(2, 2, juce::Colours::red), {});
    });
    audio.join();
    EXPECT_FALSE(stored);
    EXPECT_FALSE(storedImage);
    EXPECT_EQ(panel.getDrawable(), nullptr);
    EXPECT_NE(errorLogText().find("real-time thread"), std::string::npos) << errorLogText();
    EXPECT_FALSE(deleted);   // still the caller's
    delete drawable;

    // Any other thread waits for the message thread and gets through.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        stored = panel.setImage(solidImage(2, 2, juce::Colours::red), {});
        done = true;
    });
    EXPECT_TRUE(pumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_TRUE(stored);
    EXPECT_NE(panel.getDrawable(), nullptr);
}

TEST_F(LegacyWidgets, SpriteBoundsJoinTheFramesThatHaveAPicture)
{
    SpriteComponent sprite("sprite", 3, 0);
    sprite.setFrameImage(0, solidImage(10, 10, juce::Colours::red), {0.0f, 0.0f}, 1.0f);
    sprite.setFrameImage(1, solidImage(4, 4, juce::Colours::blue), {5.0f, 20.0f}, 1.0f);
    EXPECT_EQ(sprite.getFramesBounds(), juce::Rectangle<float>(0.0f, 0.0f, 10.0f, 24.0f));
    EXPECT_EQ(sprite.getFrameBounds(1), juce::Rectangle<float>(5.0f, 20.0f, 4.0f, 4.0f));
    EXPECT_TRUE(sprite.getFrameBounds(2).isEmpty());

    sprite.setBounds(0, 0, 30, 30);
    sprite.setCurrentFrame(1);
    EXPECT_EQ(boxOfAlphaAbove(paintOf(sprite), 0), juce::Rectangle<int>(5, 20, 4, 4));
    sprite.setCurrentFrame(2);
    EXPECT_TRUE(boxOfAlphaAbove(paintOf(sprite), 0).isEmpty());
}

TEST_F(LegacyWidgets, TheDialogCloseButtonEndsTheForemostModalComponentWith77)
{
    MinimalDialogWindow window("dialog", juce::Colours::grey, juce::DocumentWindow::closeButton, false);
    EXPECT_EQ(window.getBorderThickness(), juce::BorderSize<int>(0));
    window.closeButtonPressed();   // nothing is modal: nothing happens

    juce::Component first, second;
    int firstResult = -1, secondResult = -1;
    first.enterModalState(false, juce::ModalCallbackFunction::create([&](int r) { firstResult = r; }));
    second.enterModalState(false, juce::ModalCallbackFunction::create([&](int r) { secondResult = r; }));
    window.closeButtonPressed();
    EXPECT_TRUE(pumpUntil([&] { return secondResult != -1; }));
    EXPECT_EQ(secondResult, 77);
    EXPECT_EQ(firstResult, -1);
    EXPECT_TRUE(first.isCurrentlyModal());
    first.exitModalState(0);
    pump(50);
}

}  // namespace
