#include "foundation/Thread.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include "foundation/Log.h"

namespace {

// The Thread whose run() the calling thread executes; null elsewhere.
thread_local const Thread* runningThread = nullptr;

}  // namespace

bool Thread::currentStopRequested()
{
    return runningThread != nullptr && runningThread->stopRequested();
}

Thread::~Thread()
{
    stopAndJoin();
}

void Thread::stopAndJoin()
{
    if (state() == kRunning)
        requestStop();
    join();
}

bool Thread::start()
{
    std::lock_guard lock(startLock_);
    if (state() != kIdle)
        return false;
    state_.store(kRunning, std::memory_order_release);
    try
    {
        thread_ = std::thread(&Thread::main, this);
    }
    catch (const std::system_error& error)
    {
        state_.store(kIdle, std::memory_order_release);
        logError("Cannot start thread: %s\n", error.what());
        return false;
    }
    return true;
}

void Thread::join()
{
    std::lock_guard lock(joinLock_);
    std::thread running;
    {
        std::lock_guard startGuard(startLock_);
        if (!thread_.joinable())
            return;
        running = std::move(thread_);
    }
    running.join();
    state_.store(kJoined, std::memory_order_release);
}

void Thread::main()
{
    const pid_t tid = ::gettid();
    applyName(tid);
    if (priority_.load(std::memory_order_acquire) != Priority::Normal)
        applyPriority(tid);
    tid_.store(tid, std::memory_order_release);
    runningThread = this;
    const int answer = run();
    runningThread = nullptr;
    tid_.store(0, std::memory_order_release);
    result_.store(answer, std::memory_order_release);
    state_.store(kFinished, std::memory_order_release);
}

bool Thread::setPriority(Priority priority)
{
    priority_.store(priority, std::memory_order_release);
    const pid_t tid = tid_.load(std::memory_order_acquire);
    return tid == 0 || applyPriority(tid);
}

bool Thread::applyPriority(pid_t tid) const
{
    // Idle is the normal policy at the background weight of nice 10 (what
    // nice(1) gives), not SCHED_IDLE: with every core busy, a thread of that
    // class, or at nice 19, gets so little of a processor that a kit took
    // minutes to load during a host's busy render. At nice 10 it yields to
    // the host's own threads and still loads in seconds.
    const bool idle = priority_.load(std::memory_order_acquire) == Priority::Idle;
    sched_param parameters {};
    parameters.sched_priority = 0;
    if (::sched_setscheduler(tid, SCHED_OTHER, &parameters) != 0) {
        logDebug("Thread: cannot set the normal scheduling policy: %s\n", std::strerror(errno));
        return false;
    }
    // On Linux the nice value of a process id that names a thread is that
    // thread's own; raising it needs no right, lowering it back may.
    const int nice = idle ? kIdleNice : 0;
    if (::setpriority(PRIO_PROCESS, id_t(tid), nice) == 0)
        return true;
    logDebug("Thread: cannot set nice value %d: %s\n", nice, std::strerror(errno));
    return false;
}

void Thread::setName(std::string_view name)
{
    {
        std::lock_guard lock(nameLock_);
        name_ = std::string(name.substr(0, 15));
    }
    if (const pid_t tid = tid_.load(std::memory_order_acquire); tid != 0)
        applyName(tid);
}

void Thread::applyName(pid_t tid) const
{
    std::string name;
    {
        std::lock_guard lock(nameLock_);
        name = name_;
    }
    if (name.empty())
        return;
    // The comm file of a task names any thread of this process, also from
    // another thread.
    const std::string path = "/proc/self/task/" + std::to_string(tid) + "/comm";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)!::write(fd, name.data(), name.size());
    ::close(fd);
}
