// Base of worker threads: a derived class implements run(); the owner starts
// it once, may ask it to stop, and joins it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include <sys/types.h>

class Thread
{
public:
    enum State : int32_t
    {
        kIdle = 0,
        kRunning = 1,
        kFinished = 2,
        kJoined = 3,
    };

    enum class Priority
    {
        Normal,
        Idle,   // at the background weight (kIdleNice): gives way to the host's threads, yet moves on when
                // every core is busy (the sample loader, the sample cache writer)
    };
    // The nice value of an Idle thread: the background weight.
    static constexpr int kIdleNice = 10;

    Thread() = default;
    // Asks a running thread to stop and joins it. run() must poll
    // stopRequested() for this to be quick: a job that never looks holds the
    // destroying thread until it ends. A derived class whose run() uses its own
    // members must call stopAndJoin() in its own destructor, because those
    // members are gone by the time this destructor runs.
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the system thread, only from state kIdle: a thread object runs
    // once. False when it ran before or the system refused.
    bool start();

    // Waits until a started thread has ended (state kJoined afterwards);
    // returns at once for a thread that never started.
    void join();

    void requestStop() { stopFlag_.store(true, std::memory_order_release); }
    bool stopRequested() const { return stopFlag_.load(std::memory_order_acquire); }
    // True when the calling thread is the run() of a Thread whose stop was
    // asked for: work that cannot see its Thread object (a database
    // statement's progress handler) ends early with it. False on any other
    // thread.
    static bool currentStopRequested();

    int32_t state() const { return state_.load(std::memory_order_acquire); }
    // What run() answered; -1 until it returned.
    int result() const { return result_.load(std::memory_order_acquire); }

    // Takes effect at once on a running thread, else when it starts. False
    // when the system refused.
    bool setPriority(Priority priority);
    // A name for debuggers and process listings (the system keeps 15 bytes).
    void setName(std::string_view name);

protected:
    virtual int run() = 0;

    void stopAndJoin();

private:
    void main();
    bool applyPriority(pid_t tid) const;
    void applyName(pid_t tid) const;

    std::mutex startLock_;
    std::mutex joinLock_;
    std::thread thread_;
    std::atomic<int32_t> state_ {kIdle};
    std::atomic<bool> stopFlag_ {false};
    std::atomic<int> result_ {-1};
    std::atomic<Priority> priority_ {Priority::Normal};
    std::atomic<pid_t> tid_ {0};   // kernel id while run() executes, else 0
    mutable std::mutex nameLock_;
    std::string name_;
};
