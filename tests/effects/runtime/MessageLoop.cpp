/*
 * Runs JUCE's dispatch loop in slices of 5 ms between checks of `done`, so a condition that
 * already holds returns without pumping and a timeout can overrun slightly.
 */
#include "tests/effects/runtime/MessageLoop.h"

void MessageLoopTest::pump(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

bool MessageLoopTest::pumpUntil(const std::function<bool()>& done, int timeoutMilliseconds)
{
    const auto start = std::chrono::steady_clock::now();
    while (!done())
    {
        if (millisecondsSince(start) > timeoutMilliseconds)
            return false;
        pump(5);
    }
    return true;
}

bool MessageLoopTest::onMessageThread()
{
    return juce::MessageManager::getInstance()->isThisTheMessageThread();
}
