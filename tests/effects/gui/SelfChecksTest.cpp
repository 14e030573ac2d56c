// The framework's self-checks run through JUCE's own unit-test runner.
#include "effects/gui/SelfChecks.h"

#include "tests/effects/runtime/MessageLoop.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

class SelfChecks : public MessageLoopTest
{
};

// Fails once on purpose, to show the runner counts it and shuts it down.
class FailingCheck : public qz::MandatoryDebugUnitTest
{
public:
    FailingCheck() : qz::MandatoryDebugUnitTest("Failing") {}
    void runTest() override
    {
        beginTest("Failing");
        expect(true);
        expect(false, "on purpose");
    }
};

TEST_F(SelfChecks, VersionAndTapChecksPassInJucesRunner)
{
    juce::UnitTestRunner runner;
    runner.setAssertOnFailure(false);
    const auto start = std::chrono::steady_clock::now();
    runner.runTests({&qz::getCompareVersionStringsTest(), &qz::getTapDetectorTest()}, 0);
    EXPECT_GE(millisecondsSince(start), 6200.0);  // the tap check's sleeps
    ASSERT_EQ(runner.getNumResults(), 2);
    // The tap check holds on a loaded machine at the first try: it compares
    // the tempo with the clock read around the taps, not with its sleeps.
    EXPECT_EQ(runner.getResult(0)->unitTestName, "Compare version strings");
    EXPECT_EQ(runner.getResult(0)->passes, 10);
    EXPECT_EQ(runner.getResult(1)->unitTestName, "TapDetector");
    EXPECT_EQ(runner.getResult(1)->subcategoryName, "Tap detector");
    EXPECT_EQ(runner.getResult(1)->passes, 13);
    EXPECT_EQ(qz::describeTestResults(runner), "23 tests performed, 23 passed, 0 failed");

    // Both are in JUCE's list, where the dialog finds them.
    const auto& all = juce::UnitTest::getAllTests();
    EXPECT_TRUE(all.contains(&qz::getCompareVersionStringsTest()));
    EXPECT_TRUE(all.contains(&qz::getTapDetectorTest()));
}

TEST_F(SelfChecks, FailuresAreCountedAndChecksAreShutDown)
{
    FailingCheck check;
    EXPECT_FALSE(check.shutDown);
    juce::UnitTestRunner runner;
    runner.setAssertOnFailure(false);
    runner.runTests({&check}, 0);
    EXPECT_TRUE(check.shutDown);
    EXPECT_EQ(qz::describeTestResults(runner), "2 tests performed, 1 passed, 1 failed");
}

}  // namespace
