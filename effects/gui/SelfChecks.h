// The framework's self-checks on JUCE's unit-test classes, and the developer
// dialog that chooses and runs them. Message thread only; nothing in the
// program runs them by itself.
#pragma once

#include <juce_core/juce_core.h>

namespace qz {

// Cases that also fix compareVersionStrings' contract.
class CompareVersionStringsTest : public juce::UnitTest
{
public:
    CompareVersionStringsTest();
    void runTest() override;
};

// Real taps on a default detector with blocking sleeps in between; holds the
// message thread for about 6.2 seconds.
class TapDetectorTest : public juce::UnitTest
{
public:
    TapDetectorTest();
    void runTest() override;
};

// A base for further checks that need to know they were shut down.
class MandatoryDebugUnitTest : public juce::UnitTest
{
public:
    explicit MandatoryDebugUnitTest(const juce::String& testName);
    void shutdown() override { shutDown = true; }

    bool shutDown = false;
};

// The process's instances, registered in JUCE's list while the module is
// loaded.
CompareVersionStringsTest& getCompareVersionStringsTest();
TapDetectorTest& getTapDetectorTest();

// "Perform unit tests": a toggle per registered test, then "Run ALL tests",
// "OK" (the ticked ones) or "Cancel"; the counts go to a "Test results" box.
void runSelfChecksDialog();

// The results box's text: "<n> tests performed, <p> passed, <f> failed".
juce::String describeTestResults(const juce::UnitTestRunner& runner);

}  // namespace qz
