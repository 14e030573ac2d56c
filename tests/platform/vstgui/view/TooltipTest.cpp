// Hover tooltips: shown after the pointer rested 1000 ms, kept 5000 ms,
// hidden at once by the wheel, with the view's own copy of the text.
#include <gtest/gtest.h>

#include <memory>

#include "platform/vstgui/view/CTextLabel.h"
#include "tests/platform/vstgui/view/KitFixture.h"

namespace kittest {
namespace {

class Tooltips : public KitTest
{
protected:
    Tooltips()
    {
        frame->setTooltipsEnabled(true);
        view = new CView(CRect(50, 50, 150, 100));
        frame->addView(view);
    }
    std::string shownText() const
    {
        auto* label = dynamic_cast<CTextLabel*>(frame->getTooltipLabel());
        return label ? label->getText() : "(none)";
    }
    CView* view;
};

TEST_F(Tooltips, ShowAfterOneSecondOfRestHideFiveSecondsLaterAndAtOnceOnTheWheel)
{
    view->setTooltipText("Crash cymbal");
    window->mouseMove(CPoint(60, 60));
    backend.advance(500);
    window->mouseMove(CPoint(70, 60));   // moving on: the rest starts again
    backend.advance(999);
    EXPECT_EQ(shownText(), "(none)");
    backend.advance(1);
    EXPECT_EQ(shownText(), "Crash cymbal");
    // Drawn on top at the next idle, below the pointer, in its own colours.
    const CRect place = frame->getTooltipLabel()->getViewSize();
    EXPECT_EQ(place.top, 80);
    backend.advance(10);
    EXPECT_EQ(window->surface().getPixel(place.left + 2, place.top + 2), MakeCColor(255, 255, 187));
    backend.advance(4989);
    EXPECT_EQ(shownText(), "Crash cymbal");
    backend.advance(1);
    EXPECT_EQ(shownText(), "(none)");
    backend.advance(3000);
    EXPECT_EQ(shownText(), "(none)");   // not again until the pointer moves on

    window->mouseMove(CPoint(71, 61));
    backend.advance(1000);
    ASSERT_EQ(shownText(), "Crash cymbal");
    window->wheel(CPoint(71, 61), 1.f);
    EXPECT_EQ(shownText(), "(none)");
}

TEST_F(Tooltips, TheTextOutlivesTheStringItWasSetFromAndTheClocksWrap)
{
    backend.setNow(0xFFFFFE00u);   // 512 ms before the wrap
    auto source = std::make_unique<std::string>("Ride bell, hit near the cup");
    view->setTooltipText(source->c_str());
    source.reset();
    window->mouseMove(CPoint(60, 60));
    backend.advance(999);
    EXPECT_EQ(shownText(), "(none)");
    backend.advance(1);
    EXPECT_EQ(shownText(), "Ride bell, hit near the cup");
    backend.advance(5000);
    EXPECT_EQ(shownText(), "(none)");
}

TEST_F(Tooltips, LeavingTheViewOrDisablingTooltipsShowsNothing)
{
    view->setTooltipText("Kick");
    window->mouseMove(CPoint(60, 60));
    backend.advance(600);
    window->mouseMove(CPoint(300, 250));   // off the view
    backend.advance(2000);
    EXPECT_EQ(shownText(), "(none)");
    frame->setTooltipsEnabled(false);
    window->mouseMove(CPoint(60, 60));
    backend.advance(2000);
    EXPECT_EQ(shownText(), "(none)");
}

}  // namespace
}  // namespace kittest
