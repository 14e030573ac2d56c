// The editor's two background changer threads: the amount thread computes a
// More/Less step count, the velocity thread scales the selected blocks'
// velocities. Each reports to the GUI thread through one atomic result and
// one completion flag; the GUI thread joins the thread before it reads them.
#pragma once

#include <atomic>
#include <cstdint>

#include "songtrack/ChangerSignal.h"
#include "foundation/Thread.h"

// What the changer threads run, implemented by the editor. Both calls run on
// the worker thread and must look at stopRequested() of the thread they get.
class ChangerWork
{
public:
    virtual ~ChangerWork() = default;
    virtual int32_t computeAmountSteps(const Thread& thread, double amount, int32_t index, bool flag) = 0;
    virtual void applyVelocityFactor(const Thread& thread, float factor) = 0;
    // Ends a velocity change (the worker's side: a 100 ms settle, then done).
    virtual void finishVelocityChange(const Thread& thread) = 0;
    // Completion, published with release order for the GUI thread's acquire.
    std::atomic<int32_t> amountResult {0};
    std::atomic<bool> amountDone {false};
    std::atomic<bool> velocityDone {false};
    // Counts the running changers in: an edit of the song's blocks that must
    // not overlap one (a paste) waits on it.
    ChangerSignal running;
};

class AmountChangerThread : public Thread
{
public:
    AmountChangerThread(ChangerWork* editor, double amount, int32_t index, bool flag)
        : editor(editor), amount(amount), index(index), flag(flag)
    {
        setName("mrv amount");
    }
    ~AmountChangerThread() override { stopAndJoin(); }

protected:
    int run() override
    {
        editor->running.begin();
        const int32_t steps = editor->computeAmountSteps(*this, amount, index, flag);
        editor->running.end();
        editor->amountResult.store(steps, std::memory_order_relaxed);
        editor->amountDone.store(true, std::memory_order_release);
        return 1;
    }

private:
    ChangerWork* editor;
    double amount;
    int32_t index;
    bool flag;
};

class VelocityChangerThread : public Thread
{
public:
    VelocityChangerThread(ChangerWork* editor, double factor) : editor(editor), factor(factor)
    {
        setName("mrv velocity");
    }
    ~VelocityChangerThread() override { stopAndJoin(); }

protected:
    int run() override
    {
        editor->running.begin();
        editor->applyVelocityFactor(*this, float(factor));
        editor->running.end();
        editor->finishVelocityChange(*this);
        return 1;
    }

private:
    ChangerWork* editor;
    double factor;
};
