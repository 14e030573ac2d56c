/*
 * Keeps a list of the running timers and fires those whose due time has come when fireDueTimers is
 * called. start and stop add and remove a timer, and nextDueTime tells a waiting loop how long it
 * may sleep. The list holds plain pointers, so the destructor must stop the timer.
 */
#include "platform/vstgui/view/CVSTGUITimer.h"

#include <algorithm>
#include <vector>

#include "platform/vstgui/view/CView.h"
#include "platform/vstgui/view/IPlatformFrame.h"

namespace VSTGUI {

namespace {
// The running timers, in the order they were started (GUI thread only).
std::vector<CVSTGUITimer*>& runningTimers()
{
    static std::vector<CVSTGUITimer*> timers;
    return timers;
}
}  // namespace

CVSTGUITimer::CVSTGUITimer(CBaseObject* target, uint32_t periodMs, bool doStart)
    : target(target), period(std::max<uint32_t>(1, periodMs))
{
    if (doStart)
        start();
}

CVSTGUITimer::CVSTGUITimer(std::function<void(CVSTGUITimer*)> callback, uint32_t periodMs, bool doStart)
    : callback(std::move(callback)), period(std::max<uint32_t>(1, periodMs))
{
    if (doStart)
        start();
}

CVSTGUITimer::~CVSTGUITimer()
{
    stop();
}

bool CVSTGUITimer::start()
{
    nextFire = getPlatformTicks() + period;
    // Starting a running timer only moves its due time; a second entry would fire it twice.
    if (!running) {
        running = true;
        runningTimers().push_back(this);
    }
    return true;
}

bool CVSTGUITimer::stop()
{
    if (!running)
        return false;
    running = false;
    auto& timers = runningTimers();
    timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
    return true;
}

void CVSTGUITimer::setFireTime(uint32_t periodMs)
{
    period = std::max<uint32_t>(1, periodMs);
    if (running)
        start();
}

void CVSTGUITimer::fire(uint32_t now)
{
    // Counting from the planned time avoids drift. With period 100 and due time 1000, firing at
    // 1030 gives 1100; firing at 1250 finds 1100 already past and gives 1350.
    nextFire += period;
    if (ticksReached(now, nextFire))
        nextFire = now + period;   // fell behind: no burst of late firings
    if (callback)
        callback(this);
    else if (target) {
        ViewCallGuard keepTarget(target);
        target->notify(this, kMsgTimer);
    }
}

void CVSTGUITimer::fireDueTimers()
{
    const uint32_t now = getPlatformTicks();
    // Handlers may start or stop timers, which changes the list, so the loop walks a copy. A timer
    // started here waits for the next call.
    const std::vector<CVSTGUITimer*> snapshot = runningTimers();
    for (CVSTGUITimer* timer : snapshot) {
        // A timer that an earlier one stopped or destroyed is no longer listed.
        auto& timers = runningTimers();
        if (std::find(timers.begin(), timers.end(), timer) == timers.end())
            continue;
        if (!ticksReached(now, timer->nextFire))
            continue;
        ViewCallGuard keepTimer(timer);
        timer->fire(now);
    }
}

bool CVSTGUITimer::nextDueTime(uint32_t& due)
{
    const uint32_t now = getPlatformTicks();
    bool any = false;
    uint32_t soonest = 0;   // ms from now
    for (const CVSTGUITimer* timer : runningTimers()) {
        // Waits are compared instead of tick values, since the 32-bit clock wraps; the unsigned
        // difference stays right across the wrap.
        const uint32_t wait = ticksReached(now, timer->nextFire) ? 0 : timer->nextFire - now;
        if (!any || wait < soonest)
            soonest = wait;
        any = true;
    }
    if (any)
        due = now + soonest;
    return any;
}

}  // namespace VSTGUI
