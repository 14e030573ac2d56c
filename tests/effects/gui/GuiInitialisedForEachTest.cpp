// Every test of this program runs with JUCE's GUI initialised, as a host
// initialises it before it makes any component, and shut down again after
// it, as MessageLoopTest does for the tests that run the message loop.
//
// Without it a component made by a plain test (a combo box reaches the
// default look and feel, which makes the Desktop) opens the X display with
// no event loop to hand its connection to. With $DISPLAY leading to a server
// that connection then lived on until the next message loop test shut JUCE
// down, and closing it unregistered an input that loop never had: a JUCE
// assertion in whichever test came next.
#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <memory>

namespace {

class GuiInitialisedForEachTest : public testing::EmptyTestEventListener
{
    // Called before the test's fixture is made and after it is gone: a
    // fixture's own initialiser nests inside this one.
    void OnTestStart(const testing::TestInfo&) override
    {
        initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    void OnTestEnd(const testing::TestInfo&) override { initialiser.reset(); }

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};

[[maybe_unused]] const bool kAppended = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new GuiInitialisedForEachTest);
    return true;
}();

}  // namespace
