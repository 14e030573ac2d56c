// The list-box proxy: forwarding to its delegate, the enable switch and the
// slow second click that starts renaming, timed on the real message loop.
#include "effects/gui/ListBoxModelProxy.h"

#include "tests/effects/runtime/MessageLoop.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using qz::ListBoxModelProxy;

// Records every call as one text, e.g. "clicked 3".
struct RecordingDelegate : ListBoxModelProxy::Delegate
{
    // The count comes from a plain field, so a test can shrink the list while a click is still
    // pending.
    int getNumRows(ListBoxModelProxy&) override { return rows; }
    void paintListBoxItem(ListBoxModelProxy&, int row, juce::Graphics& g, int, int, bool) override
    {
        // Painted rows go into a list of their own, so that painting never shows up among the
        // recorded calls.
        painted.push_back(row);
        g.fillAll(juce::Colours::blue);
    }
    void selectedRowsChanged(ListBoxModelProxy&, int row) override { add("selected", row); }
    // The -1 stands for "no row": the background and drag callbacks are given no row number.
    void backgroundClicked(ListBoxModelProxy&, const juce::MouseEvent&) override { add("background", -1); }
    void listBoxItemClicked(ListBoxModelProxy&, int row, const juce::MouseEvent&) override { add("clicked", row); }
    void listBoxItemClickedAgain(ListBoxModelProxy&, int row) override
    {
        // The time is taken inside the callback. Read after pumpUntil returns, it would include
        // the polling of the loop as well.
        againAt = std::chrono::steady_clock::now();
        add("again", row);
    }
    void listBoxItemDoubleClicked(ListBoxModelProxy&, int row, const juce::MouseEvent&) override
    {
        add("double", row);
    }
    void deleteKeyPressed(ListBoxModelProxy&, int row) override { add("delete", row); }
    void returnKeyPressed(ListBoxModelProxy&, int row) override { add("return", row); }
    // The text "rows" lets a test tell a forwarded description from the void var that the
    // switched-off proxy gives.
    juce::var getDragSourceDescription(ListBoxModelProxy&, const juce::SparseSet<int>&) override
    {
        add("drag", -1);
        return "rows";
    }
    juce::String getTooltipForRow(ListBoxModelProxy&, int row) override { return "row " + juce::String(row); }

    void add(const char* what, int row) { calls.push_back(juce::String(what) + " " + juce::String(row)); }

    int rows = 8;
    std::vector<juce::String> calls;
    std::vector<int> painted;
    std::chrono::steady_clock::time_point againAt;
};

class ListBoxModelProxyTest : public MessageLoopTest
{
public:
    // The proxy is switched on explicitly, so a test that needs it off has to say so itself.
    ListBoxModelProxyTest()
    {
        proxy.setDelegate(&delegate);
        proxy.setEnabled(true);
        list.setBounds(0, 0, 100, 100);
    }

    // Makes a click at (5, 5), which lies inside the 100 x 100 list. Press time and event time are
    // the same moment and the last argument says the mouse was not dragged. A value of 2 for
    // clicks makes it the second half of a double click.
    juce::MouseEvent click(juce::ModifierKeys::Flags button, int clicks = 1)
    {
        const auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        return {source, {5.0f, 5.0f}, juce::ModifierKeys(button), juce::MouseInputSource::defaultPressure,
                juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &list, &list, now,
                {5.0f, 5.0f}, now, clicks, false};
    }
    juce::MouseEvent left() { return click(juce::ModifierKeys::leftButtonModifier); }

    // Matches the start of the text only, so a slow click on a wrong row is found as well.
    bool cameAgain() const
    {
        return std::find_if(delegate.calls.begin(), delegate.calls.end(),
                            [](const juce::String& c) { return c.startsWith("again"); }) != delegate.calls.end();
    }

    // The delegate is declared before the proxy that points to it. Members are destroyed in
    // reverse order, so the pointer stays valid for the whole life of the proxy.
    RecordingDelegate delegate;
    ListBoxModelProxy proxy;
    juce::Component list;
};

TEST_F(ListBoxModelProxyTest, ASlowSecondClickComesAfterTheDoubleClickTimeout)
{
    // The bounds below only make sense with this timeout: 495 ms is 95 ms beyond it, so a slow
    // click can no longer be half of a double click.
    ASSERT_EQ(juce::MouseEvent::getDoubleClickTimeout(), 400);
    proxy.listBoxItemClicked(3, left());
    // One click alone must not start anything, however long the loop runs.
    pump(1000);
    EXPECT_FALSE(cameAgain());
    // Taken before the click is handed over, so the time the call itself needs can lengthen the
    // measured delay but never shorten it.
    const auto second = std::chrono::steady_clock::now();
    proxy.listBoxItemClicked(3, left());
    // An assertion, because without the callback againAt keeps its initial value and the delay
    // computed from it would mean nothing.
    ASSERT_TRUE(pumpUntil([&] { return cameAgain(); }, 2000));
    const double delay = std::chrono::duration<double, std::milli>(delegate.againAt - second).count();
    EXPECT_GE(delay, 495.0);
    EXPECT_LT(delay, 800.0);
    EXPECT_EQ(delegate.calls, (std::vector<juce::String>{"clicked 3", "clicked 3", "again 3"}));
    pump(700);   // once only
    EXPECT_EQ(delegate.calls.size(), 3u);
}

TEST_F(ListBoxModelProxyTest, ActionsBetweenTheClicksCancelTheSlowClick)
{
    // Each action comes between the two left clicks on row 3 (or, for the
    // double click, right after the second).
    using Action = std::function<void(ListBoxModelProxyTest&)>;
    // An action left as nullptr becomes an empty std::function. Calling one throws, so the loop
    // tests each before use.
    struct Case
    {
        const char* name;
        Action between, after;
    };
    const auto right = juce::ModifierKeys::rightButtonModifier;
    // Only the event says 2 clicks; the test still has to call listBoxItemDoubleClicked itself, as
    // the list box would.
    const auto leftDouble = [](ListBoxModelProxyTest& t) { return t.click(juce::ModifierKeys::leftButtonModifier, 2); };
    const Case cases[] = {
        {"double click", nullptr, [&](auto& t) { t.proxy.listBoxItemDoubleClicked(3, leftDouble(t)); }},
        {"right click", [&](auto& t) { t.proxy.listBoxItemClicked(3, t.click(right)); }, nullptr},
        {"click on another row", [](auto& t) { t.proxy.listBoxItemClicked(4, t.left()); }, nullptr},
        {"selection", [](auto& t) { t.proxy.selectedRowsChanged(3); }, nullptr},
        {"scrolling", [](auto& t) { t.proxy.listWasScrolled(); }, nullptr},
        {"background", [](auto& t) { t.proxy.backgroundClicked(t.left()); }, nullptr},
        {"return key", [](auto& t) { t.proxy.returnKeyPressed(3); }, nullptr},
        {"switched off and on", [](auto& t) { t.proxy.setEnabled(false), t.proxy.setEnabled(true); }, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases share one delegate, so an "again" from an earlier case would otherwise fail
        // this one.
        delegate.calls.clear();
        proxy.listBoxItemClicked(3, left());
        if (c.between)
            c.between(*this);
        proxy.listBoxItemClicked(3, left());
        if (c.after)
            c.after(*this);
        // This wait goes 300 ms beyond the 400 ms double-click timeout, time enough for a click
        // that is still pending to arrive.
        pump(700);
        EXPECT_FALSE(cameAgain());
        // Each case ends with a click on row 3. Scrolling makes the proxy forget it, as the
        // scrolling case shows; otherwise the first click of the next case could count as a second
        // one.
        proxy.listWasScrolled();
    }
}

TEST_F(ListBoxModelProxyTest, ARowThatWentAwayGetsNoSlowClick)
{
    proxy.listBoxItemClicked(3, left());
    proxy.listBoxItemClicked(3, left());
    // The list shrinks after the second click, while the slow click is pending. With 3 rows the
    // last is row 2, so row 3 is the first that no longer exists, and the proxy has to look at the
    // count again when the time is up.
    delegate.rows = 3;
    pump(700);
    EXPECT_FALSE(cameAgain());
}

TEST_F(ListBoxModelProxyTest, ForwardsEveryActionWithItself)
{
    proxy.selectedRowsChanged(2);
    proxy.backgroundClicked(left());
    proxy.listBoxItemDoubleClicked(1, left());
    proxy.deleteKeyPressed(5);
    proxy.returnKeyPressed(6);
    // The empty set of rows is enough, as the delegate does not look at it.
    EXPECT_EQ(proxy.getDragSourceDescription({}), juce::var("rows"));
    EXPECT_EQ(proxy.getTooltipForRow(7), "row 7");
    // Row count and tooltip are checked by their results alone, since the delegate does not record
    // them; that is why the list below has six entries for eight calls.
    EXPECT_EQ(proxy.getNumRows(), 8);
    EXPECT_EQ(delegate.calls, (std::vector<juce::String>{"selected 2", "background -1", "double 1", "delete 5",
                                                         "return 6", "drag -1"}));
}

TEST_F(ListBoxModelProxyTest, WhileDisabledNothingButPaintingReachesTheDelegate)
{
    proxy.setEnabled(false);
    // A real list box with the proxy as its model. At 10 pixels a row its 100 pixels have room for
    // 10 rows, two more than the delegate has.
    juce::ListBox box("presets", &proxy);
    box.setRowHeight(10);
    box.setBounds(0, 0, 50, 100);
    box.updateContent();
    // Two clicks, keys, selection and a drag request: nothing arrives.
    proxy.listBoxItemClicked(3, left());
    proxy.listBoxItemClicked(3, left());
    proxy.selectedRowsChanged(3);
    proxy.deleteKeyPressed(3);
    proxy.returnKeyPressed(3);
    proxy.backgroundClicked(left());
    proxy.listBoxItemDoubleClicked(3, left());
    // A void var instead of the delegate's "rows", so no drag can start from a disabled list.
    EXPECT_TRUE(proxy.getDragSourceDescription({}).isVoid());
    EXPECT_TRUE(proxy.getTooltipForRow(3).isEmpty());
    pump(700);
    EXPECT_TRUE(delegate.calls.empty());

    // The box still paints its 8 rows, and only those, in the delegate's colour.
    const auto image = box.createComponentSnapshot(box.getLocalBounds());
    // The probes lie at mid-height of a row: y = 5 is in row 0, y = 75 in row 7 (70 to 79), and y
    // = 85 would be in row 8, which does not exist.
    EXPECT_EQ(image.getPixelAt(10, 5), juce::Colours::blue);
    EXPECT_EQ(image.getPixelAt(10, 75), juce::Colours::blue);
    EXPECT_NE(image.getPixelAt(10, 85), juce::Colours::blue);
    // JUCE may ask a model to paint rows past its last one to fill the box, so the proxy has to
    // hold those back from the delegate.
    for (int row : delegate.painted)
        EXPECT_LT(row, 8);
    // Without this the loop above would also pass if nothing had been painted.
    EXPECT_FALSE(delegate.painted.empty());
    box.setModel(nullptr);
}

} // namespace
