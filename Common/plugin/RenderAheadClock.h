// Tells a host that renders ahead of real time while a kit loads: the wall
// clock and the frames processed since the first block of the load.
//
// Thread rule: the audio thread only (the step before a block enters the
// engine).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

class RenderAheadClock
{
public:
    // No load runs: the next load starts a new measurement.
    void stop() { running_ = false; }

    // Counts a block of `frames` at `rate` Hz, `now` on the steady clock.
    // True when the audio processed since the first block is ahead of the
    // clock by more than a quarter of a second or four blocks: a host in real
    // time asks for a block when about that much audio has played, so it is
    // never more than a block or two ahead.
    bool blockIsAhead(int32_t frames, double rate, std::chrono::steady_clock::time_point now)
    {
        if (!running_) {
            running_ = true;
            since_ = now;
            frames_ = 0;
        }
        frames_ += frames;
        const double ahead = double(frames_) / rate - std::chrono::duration<double>(now - since_).count();
        return ahead > std::max(0.25, 4.0 * double(frames) / rate);
    }

private:
    bool running_ = false;
    std::chrono::steady_clock::time_point since_{};
    int64_t frames_ = 0;
};
