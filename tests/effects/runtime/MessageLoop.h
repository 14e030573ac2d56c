// Test helper: JUCE's message loop on the test's own thread, without a
// display. The thread that runs the tests is the message thread while a
// MessageLoopTest lives.
#pragma once

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

class MessageLoopTest : public testing::Test
{
protected:
    // Runs the message loop for this long.
    static void pump(int milliseconds);
    // Runs the message loop until `done` answers true or the time is up;
    // answers `done`.
    static bool pumpUntil(const std::function<bool()>& done, int timeoutMilliseconds = 3000);

    static bool onMessageThread();

private:
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
};

// Milliseconds since `start`, as a double.
inline double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
