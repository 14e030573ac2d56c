#include "platform/vstgui/x11/RunLoop.h"

#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/vstgui/view/CFrame.h"
#include "foundation/Log.h"
#include "platform/vstgui/x11/X11Backend.h"
#include "platform/vstgui/x11/X11Connection.h"
#include "platform/vstgui/x11/X11Frame.h"

namespace VSTGUI::X11 {

RunLoop::RunLoop(int periodMs)
{
    timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    if (timer < 0) {
        logError("timerfd_create failed: %s\n", std::strerror(errno));
        return;
    }
    const long nanoseconds = static_cast<long>(periodMs > 0 ? periodMs : kDefaultPeriodMs) * 1000000L;
    itimerspec period {};
    period.it_interval.tv_sec = nanoseconds / 1000000000L;
    period.it_interval.tv_nsec = nanoseconds % 1000000000L;
    period.it_value = period.it_interval;
    timerfd_settime(timer, 0, &period, nullptr);
}

RunLoop::~RunLoop()
{
    if (timer >= 0)
        close(timer);
}

bool RunLoop::run(CFrame* frame, const std::function<bool()>& keepGoing, int64_t timeoutMs)
{
    if (!frame)
        return false;
    ViewCallGuard keepFrame(frame);
    X11Frame* window = Backend::of(frame);
    const int64_t until = timeoutMs >= 0 ? Connection::nowMs() + timeoutMs : -1;
    for (;;) {
        pollfd waits[2] = {{timer, POLLIN, 0}, {window ? window->connection().fd() : -1, POLLIN, 0}};
        const int count = window && window->connection().alive() ? 2 : 1;
        int wait = 100;
        if (until >= 0)
            wait = static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(wait, until - Connection::nowMs())));
        poll(waits, static_cast<nfds_t>(count), timer >= 0 || count > 1 ? wait : 10);
        if (timer >= 0 && (waits[0].revents & POLLIN)) {
            uint64_t expirations = 0;
            [[maybe_unused]] const ssize_t got = read(timer, &expirations, sizeof(expirations));
        }
        frame->idle();
        if (keepGoing && !keepGoing())
            return true;
        if (window && (window->isCloseRequested() || !window->connection().alive()))
            return false;
        if (until >= 0 && Connection::nowMs() >= until)
            return false;
    }
}

}  // namespace VSTGUI::X11
