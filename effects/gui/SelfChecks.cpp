// Self-checks of version comparison and tap tempo, and their runner dialog.
#include "effects/gui/SelfChecks.h"

#include "effects/runtime/FrameworkUtilities.h"
#include "effects/runtime/MessageBoxes.h"
#include "effects/gui/TapDetector.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace qz {

namespace {

CompareVersionStringsTest compareVersionStringsTest;
TapDetectorTest tapDetectorTest;

// One tap, with readings of the detector's default clock (milliseconds) on
// either side: the time the detector took lies between them, however late a
// loaded machine woke the sleep before it.
struct TimedTap
{
    juce::int64 before = 0;
    juce::int64 after = 0;
};

TimedTap tapTimed(TapDetector& detector)
{
    TimedTap timed;
    timed.before = juce::Time::currentTimeMillis();
    detector.tap();
    timed.after = juce::Time::currentTimeMillis();
    return timed;
}

// Within [low, high], widened by 0.1 % for the detector's float arithmetic.
bool isWithin(double value, double low, double high)
{
    return value >= low * 0.999 && value <= high * 1.001;
}

// The detector's three answers for a series from first to last over gaps
// intervals, each against what the clock readings allow.
struct SeriesBounds
{
    double shortest;   // milliseconds the series may have lasted, at least
    double longest;    // and at most
    int gaps;

    SeriesBounds(const TimedTap& first, const TimedTap& last, int gapCount)
        : shortest(double(last.before - first.after)), longest(double(last.after - first.before)), gaps(gapCount)
    {
    }
    bool tapsPerSecond(double value) const { return isWithin(value, gaps * 1000.0 / longest, gaps * 1000.0 / shortest); }
    bool bpm(double value) const { return isWithin(value, gaps * 60000.0 / longest, gaps * 60000.0 / shortest); }
    bool secondsPerTap(double value) const { return isWithin(value, shortest / gaps / 1000.0, longest / gaps / 1000.0); }
};

}  // namespace

CompareVersionStringsTest::CompareVersionStringsTest() : juce::UnitTest("Compare version strings", {}) {}

void CompareVersionStringsTest::runTest()
{
    beginTest("Compare version strings");
    expect(compareVersionStrings("1.0.0", "1.0.0") == 0, {});
    expect(compareVersionStrings("2.0.0", "1.0.0") > 0, {});
    expect(compareVersionStrings("1.0.0", "2.0.0") < 0, {});
    expect(compareVersionStrings("1.0", "1.0.0") == 0, {});
    expect(compareVersionStrings("2.0", "1.15.1") > 0, {});
    expect(compareVersionStrings("1.15.1", "2.0") < 0, {});
    expect(compareVersionStrings("2.0.11", "1.15") > 0, {});
    expect(compareVersionStrings("1.15", "2.0.11") < 0, {});
    expect(compareVersionStrings("3.2.5.1", "3.2.5") > 0, {});
    expect(compareVersionStrings("", "0.0.0") == 0, {});
}

TapDetectorTest::TapDetectorTest() : juce::UnitTest("TapDetector", {}) {}

void TapDetectorTest::runTest()
{
    beginTest("Tap detector");
    TapDetector detector;
    expect(!detector.isReady(), {});

    // Taps a second apart: 1 per second, 60 BPM, had the sleeps been exact.
    const TimedTap first = tapTimed(detector);
    expect(!detector.isReady(), {});
    juce::Thread::sleep(1000);
    detector.tap();
    expect(!detector.isReady(), {});
    juce::Thread::sleep(1000);
    const SeriesBounds slow(first, tapTimed(detector), 2);
    expect(detector.isReady(), {});
    expect(slow.tapsPerSecond(detector.getTapsPerSecond()), {});
    expect(slow.bpm(detector.getBpm()), {});
    expect(slow.secondsPerTap(detector.getSecondsPerTap()), {});

    // A gap over the 3000 ms maximum starts a new series with this tap.
    juce::Thread::sleep(4000);
    const TimedTap restart = tapTimed(detector);
    expect(!detector.isReady(), {});
    juce::Thread::sleep(100);
    detector.tap();
    expect(!detector.isReady(), {});
    juce::Thread::sleep(100);
    const SeriesBounds fast(restart, tapTimed(detector), 2);
    expect(detector.isReady(), {});
    expect(fast.tapsPerSecond(detector.getTapsPerSecond()), {});
    expect(fast.bpm(detector.getBpm()), {});
    expect(fast.secondsPerTap(detector.getSecondsPerTap()), {});
}

MandatoryDebugUnitTest::MandatoryDebugUnitTest(const juce::String& testName) : juce::UnitTest(testName, {}) {}

CompareVersionStringsTest& getCompareVersionStringsTest()
{
    return compareVersionStringsTest;
}

TapDetectorTest& getTapDetectorTest()
{
    return tapDetectorTest;
}

juce::String describeTestResults(const juce::UnitTestRunner& runner)
{
    int passed = 0, failed = 0;
    for (int i = 0; i < runner.getNumResults(); ++i)
    {
        passed += runner.getResult(i)->passes;
        failed += runner.getResult(i)->failures;
    }
    return juce::String(passed + failed) + " tests performed, " + juce::String(passed) + " passed, " +
           juce::String(failed) + " failed";
}

void runSelfChecksDialog()
{
    enum Result
    {
        cancel = 0,
        runTicked = 1,
        runAll = 2
    };
    // Declared first: the window is destroyed before its look-and-feel.
    juce::LookAndFeel_V2 lookAndFeel;
    auto window = std::make_unique<juce::AlertWindow>("Perform unit tests", "Choose which unit tests to perform",
                                                      juce::MessageBoxIconType::NoIcon);
    window->setLookAndFeel(&lookAndFeel);

    const juce::Array<juce::UnitTest*>& tests = juce::UnitTest::getAllTests();
    std::vector<std::unique_ptr<juce::ToggleButton>> toggles;
    for (auto* test : tests)
    {
        auto toggle = std::make_unique<juce::ToggleButton>(test->getName());
        toggle->setSize(400, 20);
        toggle->setName({});
        window->addCustomComponent(toggle.get());
        toggles.push_back(std::move(toggle));
    }
    window->addButton("Run ALL tests", runAll);
    window->addButton("OK", runTicked);
    window->addButton("Cancel", cancel);

    const int result = window->runModalLoop();
    if (result != cancel)
    {
        juce::UnitTestRunner runner;
        if (result == runAll)
            runner.runAllTests(0);
        else
        {
            juce::Array<juce::UnitTest*> chosen;
            for (size_t i = 0; i < toggles.size(); ++i)
                if (toggles[i]->getToggleState())
                    chosen.add(tests[static_cast<int>(i)]);
            runner.runTests(chosen, 0);
        }
        getMessageBoxes().showMessage("Test results", describeTestResults(runner));
    }

    for (auto i = toggles.size(); i-- > 0;)
    {
        window->removeCustomComponent(static_cast<int>(i));
        toggles[i].reset();
    }
    window.reset();
}

}  // namespace qz
