// How the frame routes the mouse: press answers, the pressed view's grip on
// moves and release, entered and exited under the pointer, double clicks
// from the clock, modal views, focus walking, and views that remove
// themselves while they handle an event.
#include <gtest/gtest.h>

#include "tests/platform/vstgui/view/KitFixture.h"
#include "platform/vst2/VstKeyCodes.h"

namespace kittest {
namespace {

// Sends scripted mouse events and keys through the headless window and compares what each view
// logged, in order, with the routing expected of the frame. Views are added to the frame or a
// container, which then owns them, and the log outlives them so that deletions can be checked too.
// Time matters for double clicks alone, and there the tests set the backend's clock by hand. The
// later tests change the route: a modal view, a view that removes itself in its handler, and an
// observer asked before the views.
class MouseDispatch : public KitTest
{
};

TEST_F(MouseDispatch, PressAnswersDecideWhoGetsMovesReleaseAndThePress)
{
    struct Case
    {
        CMouseEventResult topAnswer;
        bool topGetsMovesAndRelease;
        bool lowerGetsPress;
    };
    // The first answer ends the matter at the press: no drag, and nothing for the view below. The
    // second takes the drag as well. The third passes the press on to the view below.
    const Case cases[] = {
        {kMouseDownEventHandledButDontNeedMovedOrUpEvents, false, false},
        {kMouseEventHandled, true, false},
        {kMouseEventNotHandled, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.topAnswer));
        log.clear();
        auto* lower = new RecordingView(CRect(10, 10, 110, 110), "lower", log);
        auto* top = new RecordingView(CRect(10, 10, 110, 110), "top", log, c.topAnswer);
        frame->addView(lower);
        // Both views have the same rectangle; the one added last lies on top and is asked first.
        frame->addView(top);
        window->mouseDown(CPoint(50, 50));
        window->mouseMove(CPoint(60, 60), kLButton);
        window->mouseUp(CPoint(60, 60));

        const EventLog topEvents = entriesOf(log, "top ");
        EXPECT_EQ(topEvents.front(), "top down 50,50");
        // Move and release are required together, since a view under the pointer can be sent moves
        // without having taken the press.
        const bool topTracked = std::count(topEvents.begin(), topEvents.end(), "top moved 60,60") == 1
            && std::count(topEvents.begin(), topEvents.end(), "top up 60,60") == 1;
        EXPECT_EQ(topTracked, c.topGetsMovesAndRelease);
        const EventLog lowerEvents = entriesOf(log, "lower ");
        EXPECT_EQ(std::count(lowerEvents.begin(), lowerEvents.end(), "lower down 50,50") == 1, c.lowerGetsPress);
        if (c.lowerGetsPress) {   // the lower view answered 1: it has the press now
            EXPECT_EQ(std::count(lowerEvents.begin(), lowerEvents.end(), "lower up 60,60"), 1);
        }
        // Releases both views, so the next case starts with an empty frame; the deletions they log
        // are cleared at the top of the loop.
        frame->removeAll();
    }
}

TEST_F(MouseDispatch, DoubleClicksComeFromTheClockAndSurviveItsWrap)
{
    struct Case
    {
        uint32_t firstPress;   // ms on the kit's clock
        uint32_t gap;          // ms
        bool doubleClick;
    };
    // The limit set below is 400 ms, so a gap of 200 pairs and one of 500 does not. In the
    // wrapping cases the clock starts at 2^32 - 100; 200 ms later it reads 100, and the unsigned
    // difference is still 200.
    const Case cases[] = {
        {10000, 200, true},
        {10000, 500, false},
        {0xFFFFFF9Cu, 200, true},   // 100 ms before the wrap, second press after it
        {0xFFFFFF9Cu, 500, false},
    };
    frame->setDoubleClickTime(400);
    auto* view = new RecordingView(CRect(0, 0, 100, 100), "v", log);
    frame->addView(view);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.firstPress << " + " << c.gap);
        window->click(CPoint(90, 90));   // elsewhere: no earlier press pairs with the next
        backend.setNow(c.firstPress);
        window->click(CPoint(40, 40));
        EXPECT_EQ(view->lastButtons & kDoubleClick, 0);
        backend.advance(c.gap);
        window->click(CPoint(40, 40));
        EXPECT_EQ((view->lastButtons & kDoubleClick) != 0, c.doubleClick);
    }
    // A third quick press starts over.
    backend.advance(1000);
    window->click(CPoint(40, 40));
    backend.advance(100);
    window->click(CPoint(40, 40));
    backend.advance(100);
    window->click(CPoint(40, 40));
    // This press comes 100 ms after the second, well within the limit, yet stays single: a press
    // that completed a double click does not begin another.
    EXPECT_EQ(view->lastButtons & kDoubleClick, 0);
}

TEST_F(MouseDispatch, ThePressedViewKeepsTheDragWhileViewsUnderThePointerAreEnteredAndExited)
{
    frame->addView(new RecordingView(CRect(0, 0, 100, 100), "A", log));
    frame->addView(new RecordingView(CRect(100, 0, 200, 100), "B", log));
    window->mouseMove(CPoint(20, 20));
    window->mouseDown(CPoint(20, 20));
    // x = 150 is past A's edge at 100 and inside B, with the button still held since the press on
    // A.
    window->mouseMove(CPoint(150, 30), kLButton);
    window->mouseUp(CPoint(150, 30));
    window->mouseMove(CPoint(300, 200));

    // A hears that the pointer left it, and still gets the move and the release outside its
    // rectangle because it took the press.
    EXPECT_EQ(entriesOf(log, "A "),
              (EventLog {"A entered 20,20", "A moved 20,20", "A down 20,20", "A exited 150,30", "A moved 150,30", "A up 150,30"}));
    // B is entered but sent no move or release: those belong to A until the button is up.
    EXPECT_EQ(entriesOf(log, "B "), (EventLog {"B entered 150,30", "B exited 300,200"}));
}

TEST_F(MouseDispatch, EventPointsAreInTheSpaceOfTheViewsContainer)
{
    auto* outer = new CViewContainer(CRect(50, 40, 250, 240));
    auto* inner = new CViewContainer(CRect(10, 20, 110, 120));
    inner->addView(new RecordingView(CRect(5, 5, 50, 50), "deep", log));
    outer->addView(inner);
    frame->addView(outer);

    // Each sum is the offset of outer, then of inner, then the point inside inner. The view gets
    // (7, 9), measured from inner's corner and not from its own at (5, 5).
    window->click(CPoint(50 + 10 + 7, 40 + 20 + 9));
    EXPECT_EQ(entriesOf(log, "deep down"), EventLog {"deep down 7,9"});
    CPoint p(7, 9);
    EXPECT_EQ(inner->getView(0)->localToFrame(p), CPoint(67, 69));
    // Relies on the line above having changed p in place to (67, 69); taking off the containers'
    // offset of (60, 60) brings back (7, 9). The two checks cannot be swapped.
    EXPECT_EQ(inner->getView(0)->frameToLocal(p), CPoint(7, 9));
}

TEST_F(MouseDispatch, AModalViewTakesEveryPressAndTabWalksOnlyItsFocusViews)
{
    // Covers the whole frame and wants the focus, so it would catch presses and tabs if the modal
    // view let them through.
    auto* outside = new RecordingView(CRect(0, 0, 400, 300), "outside", log);
    outside->setWantsFocus(true);
    frame->addView(outside);
    auto* page = new CViewContainer(CRect(100, 100, 300, 200));
    RecordingView* fields[3];
    for (int i = 0; i < 3; ++i) {
        fields[i] = new RecordingView(CRect(10 + 60 * i, 10, 60 + 60 * i, 40), "field" + std::to_string(i), log);
        fields[i]->setWantsFocus(true);
        page->addView(fields[i]);
    }
    ASSERT_TRUE(frame->setModalView(page));
    auto* second = new CViewContainer(CRect());
    EXPECT_FALSE(frame->setModalView(second));   // one at a time: not adopted
    // The refused view still belongs to the test, which has to release it.
    second->forget();

    EXPECT_EQ(window->mouseDown(CPoint(20, 20)), kMouseEventNotHandled);
    window->mouseUp(CPoint(20, 20));
    EXPECT_TRUE(entriesOf(log, "outside").empty());
    window->click(CPoint(100 + 10 + 5, 100 + 10 + 5));
    EXPECT_EQ(entriesOf(log, "field0 down"), EventLog {"field0 down 15,15"});

    const unsigned char tab = VKEY_TAB;
    EXPECT_TRUE(window->key(0, tab));
    EXPECT_EQ(frame->getFocusView(), fields[0]);
    window->key(0, tab);
    window->key(0, tab);
    EXPECT_EQ(frame->getFocusView(), fields[2]);
    window->key(0, tab);
    EXPECT_EQ(frame->getFocusView(), fields[0]);   // round again, never outside
    window->key(0, tab, MODIFIER_SHIFT);
    // Shift walks backwards, and from the first field that means round to the last.
    EXPECT_EQ(frame->getFocusView(), fields[2]);
    // A click alone brings no takeFocus here. The two pairs come from the first tab in and the
    // second out, then the fourth tab round again and the shifted one away.
    EXPECT_EQ(entriesOf(log, "field0 "), (EventLog {"field0 down 15,15", "field0 up 15,15", "field0 takeFocus", "field0 looseFocus",
                                                     "field0 takeFocus", "field0 looseFocus"}));

    // Taking the modal view out hands its reference back, unreleased.
    ASSERT_TRUE(frame->setModalView(nullptr));
    EXPECT_EQ(page->getParentView(), nullptr);
    EXPECT_EQ(frame->getFocusView(), nullptr);
    window->click(CPoint(20, 20));
    EXPECT_EQ(entriesOf(log, "outside down").size(), 1u);
    page->forget();
}

class SelfRemovingView : public RecordingView
{
public:
    using RecordingView::RecordingView;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override
    {
        RecordingView::onMouseDown(where, buttons);
        // Gives up the container's reference; the writes below would land in freed memory if
        // nothing else held the view.
        getParentView()->removeView(this, true);
        // Still alive: the dispatch holds it until this handler has returned.
        name_ = "still here";
        lastButtons = buttons;
        return kMouseEventHandled;
    }
    std::string name_;
};

TEST_F(MouseDispatch, AViewThatRemovesItselfInItsHandlerIsReleasedAfterTheDispatch)
{
    auto* view = new SelfRemovingView(CRect(0, 0, 100, 100), "self", log);
    frame->addView(view);
    // Makes the view the one under the pointer as well, so the frame has to forget it both as
    // pressed and as hovered.
    window->mouseMove(CPoint(10, 10));
    EXPECT_EQ(window->mouseDown(CPoint(10, 10)), kMouseEventHandled);
    // The deletion is logged by the time mouseDown() returns, so view must not be used from here
    // on.
    EXPECT_EQ(log.back(), "self deleted");
    // The frame forgot it: the move and release go nowhere.
    window->mouseMove(CPoint(20, 20), kLButton);
    window->mouseUp(CPoint(20, 20));
    // An event sent to the removed view would have added an entry behind its deletion.
    EXPECT_EQ(log.back(), "self deleted");
    EXPECT_EQ(frame->getNbViews(), 0);
}

class Observer : public IMouseObserver
{
public:
    CMouseEventResult onMouseDown(CFrame*, const CPoint& where, const CButtonState&) override
    {
        presses.push_back(where);
        // Not handled lets the press go on to the views; the other answer ends it here, with no
        // drag to follow.
        return swallow ? kMouseDownEventHandledButDontNeedMovedOrUpEvents : kMouseEventNotHandled;
    }
    void onMouseEntered(CView*, CFrame*) override { ++entered; }
    std::vector<CPoint> presses;
    bool swallow = false;
    int entered = 0;
};

TEST_F(MouseDispatch, TheMouseObserverSeesEveryPressFirstAndMaySwallowIt)
{
    frame->addView(new RecordingView(CRect(0, 0, 100, 100), "v", log));
    Observer observer;
    frame->setMouseObserver(&observer);
    window->mouseMove(CPoint(5, 5));
    window->click(CPoint(5, 5));
    observer.swallow = true;
    window->click(CPoint(6, 6));
    EXPECT_EQ(observer.presses, (std::vector<CPoint> {CPoint(5, 5), CPoint(6, 6)}));
    // The first move enters the view, and the later clicks stay inside it, so the count remains
    // one.
    EXPECT_EQ(observer.entered, 1);
    EXPECT_EQ(entriesOf(log, "v down"), EventLog {"v down 5,5"});
    // The observer is a local that dies before the fixture releases the frame, so it has to be
    // taken out first.
    frame->setMouseObserver(nullptr);
}

}  // namespace
}  // namespace kittest
