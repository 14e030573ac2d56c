// The event loop of our own programs (guiview, the tests): a timerfd ticks
// the frame's idle every period, and X input wakes it at once; the loop runs
// on the thread that opened the frame until its window is closed or the
// caller's condition says stop. A plug-in needs none: the host's effEditIdle
// drives the frame.
#pragma once

#include <cstdint>
#include <functional>

namespace VSTGUI {
class CFrame;
}

namespace VSTGUI::X11 {

class RunLoop
{
public:
    static constexpr int kDefaultPeriodMs = 10;

    explicit RunLoop(int periodMs = kDefaultPeriodMs);
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // Runs until the window is closed, until keepGoing (asked after every
    // pass) answers false, or until timeoutMs passes (negative: no limit).
    // Answers whether keepGoing stopped it (true) or not.
    bool run(CFrame* frame, const std::function<bool()>& keepGoing = {}, int64_t timeoutMs = -1);

private:
    int timer = -1;
};

}  // namespace VSTGUI::X11
