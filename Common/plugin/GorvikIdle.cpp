// Idle for the instances of the process: the host's idle calls where a legacy
// host supplies them, else one process-wide thread that idles every listed
// instance every 20 ms under the instance's dispatcher lock (an instance the
// host is busy with is left for the next tick).
#include "plugin/Gorvik.h"

#include "foundation/Log.h"
#include "foundation/Thread.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

class IdleThread : public Thread
{
public:
    IdleThread() { setName("marovia idle"); }
    ~IdleThread() override { stopAndJoin(); }

protected:
    int run() override;
};

// The idle list (newest first) and the thread. The list lock is held while a
// tick idles the instances, so an instance that leaves the list knows that no
// tick is inside it afterwards.
std::recursive_mutex gIdleLock;
std::vector<Gorvik*> gIdleList;
std::unique_ptr<IdleThread> gIdleThread;
bool gIdleThreadLive = false;   // the thread runs its loop (under gIdleLock)

int IdleThread::run()
{
    while (!stopRequested()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(Gorvik::kIdlePeriodMs));
        if (stopRequested())
            break;
        Gorvik::idleTimerTick();
        std::lock_guard<std::recursive_mutex> guard(gIdleLock);
        if (gIdleList.empty()) {
            gIdleThreadLive = false;   // the timer is killed with the last instance
            return 0;
        }
    }
    std::lock_guard<std::recursive_mutex> guard(gIdleLock);
    gIdleThreadLive = false;
    return 0;
}

// A host that exits without closing its instances leaves the thread running
// into the static teardown, where what its ticks touch goes away: it is
// stopped and joined first. Made once, after the log and the list exist, so
// that it goes before them.
struct IdleThreadAtExit
{
    ~IdleThreadAtExit()
    {
        std::unique_ptr<IdleThread> running;
        {
            std::lock_guard<std::recursive_mutex> guard(gIdleLock);
            if (gIdleThread)
                gIdleThread->requestStop();
            running = std::move(gIdleThread);
        }
        if (running)
            running->join();
    }
};

// Starts the thread when none runs (gIdleLock held). A thread that ended is
// joined first; it no longer touches the list.
void startIdleThread()
{
    static IdleThreadAtExit stopAtExit;
    if (gIdleThreadLive)
        return;
    if (gIdleThread) {
        gIdleThread->join();
        gIdleThread.reset();
    }
    gIdleThread = std::make_unique<IdleThread>();
    gIdleThreadLive = gIdleThread->start();
    if (!gIdleThreadLive) {
        logError("Could not start the idle thread\n");
        gIdleThread.reset();
    }
}

}  // namespace

bool Gorvik::needIdle()
{
    return requestIdle();
}

bool Gorvik::requestIdle()
{
    logDebug("1needIdle %d\n", supplyIdleAnswer);
    if (gLegacyHostFlag.load(std::memory_order_acquire)) {
        logDebug("n2eedIdle\n");
        if (supplyIdleAnswer == 0) {
            logDebug("ne3edIdle\n");
            supplyIdleAnswer = canHostDo("supplyIdle") == 1 ? 1 : -1;
            logDebug("nee4dIdle %d\n", supplyIdleAnswer);
        }
        if (supplyIdleAnswer == 1)
            return AudioEffectX::needIdle();
    }
    logDebug("need5Idle\n");
    std::lock_guard<std::recursive_mutex> guard(gIdleLock);
    if (idleRegistered.load(std::memory_order_acquire))
        return false;
    logDebug("needI6dle\n");
    idleRegistered.store(1, std::memory_order_release);
    gIdleList.insert(gIdleList.begin(), this);
    startIdleThread();
    return false;
}

void Gorvik::idleTimerTick()
{
    std::lock_guard<std::recursive_mutex> guard(gIdleLock);
    for (size_t i = 0; i < gIdleList.size();) {
        Gorvik* instance = gIdleList[i];
        if (!instance->dispatchLock.tryEnter()) {
            ++i;   // the host is inside this instance: idle it at the next tick
            continue;
        }
        const int32_t keep = instance->fxIdle();
        instance->dispatchLock.leave();
        if (keep == 0) {
            instance->idleRegistered.store(0, std::memory_order_release);
            gIdleList.erase(gIdleList.begin() + long(i));
        } else {
            ++i;
        }
    }
}

bool Gorvik::idleTimerRunning()
{
    std::lock_guard<std::recursive_mutex> guard(gIdleLock);
    return gIdleThreadLive;
}

void Gorvik::retireFromIdle()
{
    std::unique_ptr<IdleThread> finished;
    {
        std::lock_guard<std::recursive_mutex> guard(gIdleLock);
        auto it = std::find(gIdleList.begin(), gIdleList.end(), this);
        if (it != gIdleList.end())
            gIdleList.erase(it);
        idleRegistered.store(0, std::memory_order_release);
        if (gIdleList.empty() && gIdleThread && sInstanceCount <= 1) {
            // The last instance goes: the thread must be gone before the
            // library that holds its code can be unloaded.
            gIdleThread->requestStop();
            finished = std::move(gIdleThread);
        }
    }
    if (finished)
        finished->join();   // outside the list lock: the thread takes it to end
}

int32_t Gorvik::fxIdle()
{
    if (!firstIdleSeen) {
        logDebug("First Idle\n");
        firstIdleSeen = 1;
    }
    flushAudioLog();
    return 0;
}
