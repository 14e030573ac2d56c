// A thread that runs one stored function.
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace qz {

// Runs one stored function on a thread named "FunctionThread".
class FunctionThread : public juce::Thread
{
public:
    FunctionThread();
    // Waits for a running function to return.
    ~FunctionThread() override;

    void run() override;

    // Assigned by the owner before startThread; empty: the thread ends at once.
    std::function<void()> function;
};

}  // namespace qz
