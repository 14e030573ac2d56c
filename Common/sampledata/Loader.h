// The background sample loader: a thread at idle priority that runs the
// listener's load pass, again while a reload was requested during the pass.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "foundation/Lock.h"

class Loader;

class LoaderListener
{
public:
    virtual ~LoaderListener() = default;
    // One load pass (the work callback); runs on the loader thread, or on the
    // caller's thread in run-at-once mode.
    virtual void loaderPass(Loader* loader) = 0;
};

class Loader
{
public:
    Loader();
    // Stops: holds new passes back and waits for the thread.
    virtual ~Loader();
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;

    void setListener(LoaderListener* listener) { listener_.store(listener, std::memory_order_release); }

    // Starts the loader thread unless it is starting or running, or the hold
    // counter is above 0. Logs "Starting loader thread\n"; a thread the system
    // refuses logs "Cannot launch loader thread\n" to the error log. True when
    // a thread was started.
    bool start();
    // Starts the thread when a reload is requested and nothing holds it back.
    void wake();
    // Waits until the thread has ended; answers whether one ran.
    bool waitUntilEnded();

    // While the hold counter is above 0 no new load starts (nor another pass).
    void raiseHold() { hold_.fetch_add(1, std::memory_order_acq_rel); }
    void lowerHold();
    int hold() const { return hold_.load(std::memory_order_acquire); }

    // Asks for one more pass: the running thread makes it when its pass ends;
    // otherwise wake() or start() begins it.
    void requestReload() { reload_.store(true, std::memory_order_release); }
    bool reloadRequested() const { return reload_.load(std::memory_order_acquire); }

    bool running() const { return running_.load(std::memory_order_acquire); }

    // Run-at-once: the instrument runs passes itself on the calling thread.
    void setRunAtOnce(bool on) { runAtOnce_.store(on, std::memory_order_release); }
    bool runAtOnce() const { return runAtOnce_.load(std::memory_order_acquire); }
    // Runs one pass on the calling thread.
    void runPassNow();
    // Runs one pass on the calling thread when no loader thread runs and
    // nothing holds loading back, counted as running meanwhile (no thread
    // starts during it); a reload asked for during the pass wakes the thread
    // after it. False, with nothing run, otherwise.
    bool runPassIfIdle();

    // Passes run since construction (both ways).
    uint32_t passCount() const { return passes_.load(std::memory_order_acquire); }
    Lock& lock() { return lock_; }

private:
    class LoaderThread;
    void runPasses(LoaderThread& thread);
    // One pass of the listener, counted, its time and the sample memory
    // after it written to the debug log.
    void timedPass();

    Lock lock_;
    std::atomic<LoaderListener*> listener_{nullptr};
    std::atomic<bool> reload_{false};
    std::atomic<bool> running_{false};
    std::atomic<bool> runAtOnce_{false};
    std::atomic<int> hold_{0};
    std::atomic<uint32_t> passes_{0};
    std::unique_ptr<LoaderThread> thread_;
};
