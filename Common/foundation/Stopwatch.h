// Elapsed wall time for progress and time-outs, and sleeping.
#pragma once

#include <chrono>

class Stopwatch
{
public:
    // Records the current time of the monotonic high-resolution clock.
    void start() { started_ = std::chrono::steady_clock::now(); }

    // Whole seconds since start(); the milliseconds part (0..999) goes to *ms
    // when given.
    int elapsed(int* ms) const;

private:
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

// Sleeps for at least the given milliseconds (negative counts as 0), also
// when signals interrupt the sleep.
void sleepMs(int milliseconds);
