// The drum pads of the test kit's picture, played by scripted clicks and
// checked with pixel probes on the generator's colour-coded pictures.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/vstgui/view/Animator.h"
#include "gui/editor/kit/HitArea.h"
#include "tests/Common/gui/editor/kit/KitPictureFixture.h"
#include "gui/editor/kit/PadAnimation.h"
#include "gui/widgets/Label.h"

using namespace VSTGUI;
using namespace kittest;

namespace {

// Snare (position 1): "Hit" is a disc of radius 24, "Rim" a ring from 26 to
// 34 px, the highlight a disc of radius 36; pixel centres lie half a pixel in.
TEST_F(KitPicture, AClickPlaysTheArticulationUnderAnOpaquePixelAndFallsThroughElsewhere)
{
    buildKit();
    struct Case
    {
        const char* what;
        int position;
        CPoint where;   // from the pad's top-left corner
        std::vector<std::string> calls;
        int backgroundPresses;
    } cases[] = {
        {"centre: the Hit disc", 1, {40, 40}, {"padHit 1 0", "padReleased 1 0"}, 0},
        {"31 px right: the Rim ring", 1, {71, 40}, {"padHit 1 1", "padReleased 1 0"}, 0},
        {"between disc and ring: the highlight", 1, {65, 40}, {"padHit 1 0", "padReleased 1 0"}, 0},
        {"only the highlight's faint edge (alpha 0)", 1, {76, 40}, {}, 1},
        {"the transparent corner", 1, {2, 2}, {}, 1},
        {"a hi-hat with trigger lists lets the editor choose", 2, {71, 40}, {"padHit 2 -1", "padReleased 2 0"}, 0},
    };
    pad(2)->addTrigger(1, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        listener.calls.clear();
        background->presses = 0;
        window->click(at(c.position, c.where.x, c.where.y));
        EXPECT_EQ(listener.calls, c.calls);
        EXPECT_EQ(background->presses, c.backgroundPresses);
    }
}

TEST_F(KitPicture, HitAreasAreOnlyHitWithAButtonOverAnOpaquePixel)
{
    buildKit();
    const HitArea* area = pad(1)->mainHitArea();
    EXPECT_FALSE(area->hitTest(CPoint(40, 40), 0));
    EXPECT_TRUE(area->hitTest(CPoint(40, 40), kLButton));
    EXPECT_FALSE(area->hitTest(CPoint(2, 2), kLButton));
    EXPECT_EQ(area->getAlphaThreshold(), CDrumPad::kMainThreshold);
    EXPECT_EQ(pad(1)->articulationHitAreas().at(1)->getTag(), 1 * 2048 + 3);
}

TEST(PadAnimationFrames, TheValuePicksAFrameOfTheStrip)
{
    struct Case
    {
        float value;
        int frames;
        int frame;
    } cases[] = {{0.f, 3, 0}, {1.f, 3, 2}, {-0.2f, 3, 0}, {0.5f, 3, 1}, {1.5f, 3, 2}, {0.5f, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(PadAnimation::frameFor(c.value, c.frames), c.frame) << c.value << " of " << c.frames;
}

TEST_F(KitPicture, ThePedalPositionFollowsTheFractionAcrossTheHitViews)
{
    buildKit();
    // Five hit views: the still picture and four pedal positions.
    CDrumPad* hihat = pad(2);
    ASSERT_EQ(hihat->hitViews().size(), 3u);
    auto* five = new CDrumPad(CRect(0, 0, 80, 80), &listener, &skin, frame, CPad::tagFor(9), nullptr);
    five->setImages(hihat->highlightImage(), nullptr, nullptr);
    for (int i = 0; i < 5; ++i)
        i == 0 ? five->setStillImage(hihat->hitImage(0), 40) : five->addHitImage(hihat->hitImage(1));
    five->createViews();
    page->addView(five);
    five->setPosition(0.5f);
    EXPECT_EQ(five->currentHitView(), 2);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(five->hitViews()[size_t(i)]->isVisible(), i == 2) << i;

    CDrumPad* tom = pad(3);   // one hit view
    tom->setPosition(0.5f);
    EXPECT_EQ(tom->currentHitView(), 0);
    EXPECT_TRUE(tom->hitViews()[0]->isVisible());
}

TEST_F(KitPicture, HitsAnimateAndFlashUnderTheClock)
{
    buildKit();
    CDrumPad* snare = pad(1);
    Animation::Animator* animator = frame->getAnimator();
    // The "Hit" region took articulation 0's place: it is the one that flashes.
    HitArea* flashed = snare->articulationHitAreas()[0];

    snare->hit(127, 1, 0);
    EXPECT_FLOAT_EQ(snare->lastHitAmplitude(), 1.f);
    snare->resetAnimation();
    backend.advance(5000);
    snare->hit(64, 2, 0);
    EXPECT_NEAR(snare->lastHitAmplitude(), 0.5039f, 1e-4);
    EXPECT_TRUE(animator->hasAnimation(snare->hitViews()[0], "Drum Hit"));
    EXPECT_FLOAT_EQ(flashed->getAlphaValue(), 1.f);
    backend.advance(100);
    EXPECT_NEAR(flashed->getAlphaValue(), 0.5f, 0.02f);
    backend.advance(100);
    EXPECT_NEAR(flashed->getAlphaValue(), CDrumPad::kRestAlpha, 1e-3);
    EXPECT_FALSE(animator->hasAnimation(flashed, "FadeOut"));

    // A weaker hit during a stronger swing only flashes.
    backend.advance(5000);
    snare->hit(102, 3, 0);   // amplitude 0.80
    backend.advance(16);
    snare->hit(38, 4, 0);    // amplitude 0.30
    EXPECT_NEAR(snare->lastHitAmplitude(), 102.f / 127.f, 1e-5);
    EXPECT_TRUE(animator->hasAnimation(flashed, "FadeOut"));
    EXPECT_FLOAT_EQ(flashed->getAlphaValue(), 1.f);

    // While the unloaded overlay fades out, a hit flashes but does not animate.
    backend.advance(20000);
    CDrumPad* tom = pad(3);
    tom->setUnloaded(true);
    tom->setUnloaded(false);
    tom->fadeOutUnloaded();
    EXPECT_TRUE(tom->isFadingUnloaded());
    tom->hit(127, 5, 0);
    EXPECT_FALSE(animator->hasAnimation(tom->hitViews()[0], "Drum Hit"));
    EXPECT_TRUE(animator->hasAnimation(tom->articulationHitAreas()[0], "FadeOut"));
    backend.advance(CDrumPad::kUnloadedFadeMs + 20);
    EXPECT_FALSE(tom->isFadingUnloaded());
    tom->hit(127, 6, 0);
    EXPECT_TRUE(animator->hasAnimation(tom->hitViews()[0], "Drum Hit"));
}

TEST_F(KitPicture, LayoutDragsStayInsideTheirBounds)
{
    buildKit(true);
    CDrumPad* snare = pad(1);
    ASSERT_TRUE(snare->getLayoutEditMode());
    // The properties button (16 x 16 at 50, 6) shown by hovering, then dragged
    // with shift and the right button far past the pad's corner.
    snare->showPropertiesButton(true);
    const CRect start = snare->propertiesButtonRect();
    ASSERT_EQ(start, CRect(50, 6, 66, 22));
    window->mouseDown(at(1, 58, 14), kRButton | kShift);
    EXPECT_EQ(listener.calls, (std::vector<std::string> {"padSelect 1"}));
    window->mouseMove(CPoint(490, 290), kRButton | kShift);
    window->mouseMove(CPoint(495, 295), kRButton | kShift);
    window->mouseUp(CPoint(495, 295), kRButton | kShift);
    const CRect moved = snare->propertiesButtonRect();
    EXPECT_EQ(moved.getTopLeft(), CPoint(50 + 80 - 58, 6 + 80 - 14));
    EXPECT_TRUE(CRect(0, 0, 80, 80).pointInside(moved.getTopLeft()));

    // The whole pad: the pointer stops 5 px inside the kit page.
    CDrumPad* tom = pad(3);
    const CRect before = tom->getViewSize();
    window->mouseDown(centre(3), kRButton | kShift);
    window->mouseMove(CPoint(-40, -40), kRButton | kShift);
    window->mouseMove(CPoint(-90, -70), kRButton | kShift);
    window->mouseUp(CPoint(-90, -70), kRButton | kShift);
    const CPoint press = centre(3);
    EXPECT_EQ(tom->getViewSize().getTopLeft(), CPoint(before.left + 5 - press.x, before.top + 5 - press.y));
}

TEST_F(KitPicture, ModifiedPressesSelectOrPlay)
{
    buildKit();
    struct Case
    {
        const char* what;
        bool selectMode;
        CButtonState buttons;
        std::vector<std::string> calls;
    } cases[] = {
        {"right click", false, kRButton, {"padSelect 1 context"}},
        {"control click", false, kControl | kLButton, {"padSelect 1 toggle context"}},
        {"control double click", false, kControl | kLButton | kDoubleClick, {"selectAllPlayedPads"}},
        {"shift and right is no context click: it plays", false, kShift | kRButton, {"padHit 1 0"}},
        {"select mode, left", true, kLButton, {"padSelect 1", "padHit 1 0"}},
        {"select mode, shift", true, kShift | kLButton, {"padSelect 1 toggle", "padHit 1 0"}},
        {"select mode, right", true, kRButton, {"padSelect 1 context", "padHit 1 0 context"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        listener.calls.clear();
        pad(1)->setSelectMode(c.selectMode);
        CPoint where = centre(1);
        pad(1)->onMouseDown(where, c.buttons);
        CPoint release = centre(1);
        pad(1)->onMouseUp(release, c.buttons & ~kRButton);
        if (!listener.calls.empty() && listener.calls.back().rfind("padReleased", 0) == 0)
            listener.calls.pop_back();
        EXPECT_EQ(listener.calls, c.calls);
    }
}

// Snare selected (its selection on top), Kick blackened, HiHat unloaded, Tom
// untouched: each centre shows its picture, a pad's corner the page.
TEST_F(KitPicture, TheKitPictureShowsEachPadsState)
{
    buildKit();
    pad(1)->setSelected(true);
    pad(0)->setBlackened(true);
    pad(2)->setUnloaded(true);
    const int tolerance = 4;   // the hit areas' 1 % highlight over every pad
    std::vector<Headless::PixelExpect> probes {
        {centre(1).x, centre(1).y, colourOf("Snare-select.png"), tolerance, "selected: -select"},
        {centre(0).x, centre(0).y, colourOf("Kick-inactive.png"), tolerance, "blackened: -inactive"},
        {centre(2).x, centre(2).y, colourOf("HiHat-grey.png"), tolerance, "unloaded: -grey"},
        // A resting strip (value 0.5) of three frames shows the middle one.
        {centre(3).x, centre(3).y, colourOf("Tom.png", 1), tolerance, "untouched: its picture"},
        {at(3, 2, 2).x, at(3, 2, 2).y, kPageColour, 0, "a pad's transparent corner"},
    };
    const auto report = window->probe(probes, "kit-picture-states");
    EXPECT_TRUE(report.passed) << report.failures << report.keptPicture;

    // The kick pedal jumps to its last frame at a hit and rests on the first.
    pad(0)->setBlackened(false);
    pad(0)->hit(127, 1, 0);
    // Beside the "Hit" disc (radius 24) the strip shows; the disc flashes on top.
    auto hit = window->probe({{at(0, 64, 40).x, at(0, 64, 40).y, colourOf("Kick.png", 2), tolerance, "struck: last frame"},
                              {centre(0).x, centre(0).y, colourOf("Kick-Hit.png"), tolerance, "the struck region flashes"}},
                             "kit-picture-kick-struck");
    EXPECT_TRUE(hit.passed) << hit.failures << hit.keptPicture;
    backend.advance(10000);
    auto rest = window->probe({{at(0, 64, 40).x, at(0, 64, 40).y, colourOf("Kick.png", 0), tolerance, "at rest: first frame"},
                               {centre(0).x, centre(0).y, colourOf("Kick.png", 0), tolerance, "the flash is over"}},
                              "kit-picture-kick-rest");
    EXPECT_TRUE(rest.passed) << rest.failures << rest.keptPicture;
}

TEST_F(KitPicture, CaptionColoursFollowHighlightAndMark)
{
    buildKit();
    CDrumPad* snare = pad(1);
    ASSERT_NE(snare->getCaptionLabel(), nullptr);
    const CColor yellow = MakeCColor(255, 255, 0), blue = MakeCColor(72, 191, 220), white = MakeCColor(255, 255, 255);
    snare->setCaptionMark(true, false);
    EXPECT_EQ(snare->getCaptionLabel()->getFontColor(), blue);
    snare->setCaptionHighlight(true, false, false);
    EXPECT_EQ(snare->getCaptionLabel()->getFontColor(), yellow);
    snare->setCaptionHighlight(false, false, false);
    EXPECT_EQ(snare->getCaptionLabel()->getFontColor(), blue);
    snare->setCaptionMark(false, false);
    EXPECT_EQ(snare->getCaptionLabel()->getFontColor(), white);
    snare->setCaptionHighlight(true, true, false);   // inherited
    EXPECT_EQ(snare->getCaptionLabel()->getFontColor(), yellow);
}

}  // namespace
