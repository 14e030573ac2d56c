// The provider as the tap recorder sees it, with a clock the test sets and a
// player that, like the groove player, lets go of its loop under its block
// lock before a hand-over returns.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "rhythmsearch/Knockseek.h"
#include "midi/MidiLoop.h"

namespace rhythmtest {

class FakeTapProvider : public KnockseekListener
{
public:
    void patternRecorded(MidiLoop* loop, MidiLoop* rawTake, bool quiet) override
    {
        calls.push_back(loop != nullptr ? "finished" : "cleared");
        if (loop != nullptr)
        {
            finishedPlay = std::make_unique<MidiLoop>();
            finishedPlay->copyFrom(*loop);
        }
        if (rawTake != nullptr)
        {
            finishedRecord = std::make_unique<MidiLoop>();
            finishedRecord->copyFrom(*rawTake);
        }
        finishedQuietly = quiet;
    }
    void setTapPlayLoop(MidiLoop* loop) override
    {
        calls.push_back(loop != nullptr ? "attach" : "detach");
        std::lock_guard<std::mutex> block(blockLock);
        player.store(loop, std::memory_order_release);
    }
    void tapRecordingChanged(MidiLoop* loop) override
    {
        calls.push_back(loop != nullptr ? "play" : "stop");
        std::lock_guard<std::mutex> block(blockLock);
        player.store(loop, std::memory_order_release);
    }
    void tapLoopUpdated(MidiLoop* loop) override
    {
        calls.push_back("analyse");
        ++handOvers;
        handedOverEvents = loop != nullptr ? loop->events.size() : 0;
        // The player must not be running the loop being cleaned up.
        playerHadHandedLoop = player.load(std::memory_order_acquire) == loop;
    }
    double getTapPosition(bool) override { return position.load(std::memory_order_acquire); }
    MidiLoop* getPatternLoop() override { return pattern.get(); }
    MidiLoop* getPatternSecondLoop() override { return source.get(); }
    double getTapGrid() override { return grid; }
    void* getTapLoopLock() override { return nullptr; }

    // The audio thread's side: one block over the loop it holds, if any.
    // Answers the events it saw (0 when the block lock was busy).
    size_t playBlock()
    {
        std::unique_lock<std::mutex> block(blockLock, std::try_to_lock);
        if (!block.owns_lock())
            return 0;
        const MidiLoop* loop = player.load(std::memory_order_acquire);
        if (loop == nullptr)
            return 0;
        size_t seen = 0;
        for (const MidiMessage& e : loop->events)
            seen += e.time >= 0.0 ? 1 : 0;
        return seen;
    }

    std::atomic<double> position {0.0};
    double grid = 0.5;
    std::unique_ptr<MidiLoop> pattern;
    std::unique_ptr<MidiLoop> source;
    std::vector<std::string> calls;
    int handOvers = 0;
    size_t handedOverEvents = 0;
    bool playerHadHandedLoop = false;
    std::unique_ptr<MidiLoop> finishedPlay;
    std::unique_ptr<MidiLoop> finishedRecord;
    bool finishedQuietly = true;
    std::atomic<MidiLoop*> player {nullptr};
    std::mutex blockLock;
};

}  // namespace rhythmtest
