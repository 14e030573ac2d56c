// What a host's other threads do to a plug-in while its audio thread plays:
// a storm of parameter changes (and reads) from one thread, state saves
// (effGetChunk, bank and program in turn) from another, as a host's
// automation and its project saves do. Started before a render, stopped
// after it.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

struct AEffect;

namespace testhost {

struct ControlOptions
{
    int32_t parameterIntervalUs = 0;   // between parameter changes, microseconds; 0: no changes
    int32_t saveIntervalMs = 0;        // between state saves, milliseconds; 0: no saves
};

struct ControlCounts
{
    int64_t parameterChanges = 0;
    int64_t stateSaves = 0;            // saves that answered a chunk
    int64_t lastChunkBytes = 0;
};

class ControlThreads
{
public:
    ControlThreads() = default;
    ~ControlThreads() { stop(); }
    ControlThreads(const ControlThreads&) = delete;
    ControlThreads& operator=(const ControlThreads&) = delete;

    // Starts the threads the options ask for on an opened, started effect.
    void start(AEffect* effect, const ControlOptions& options);
    // Stops and joins them; the counts are final afterwards.
    void stop();
    ControlCounts counts() const;

private:
    void changeParameters(int32_t intervalUs);
    void saveState(int32_t intervalMs);

    AEffect* effect_ = nullptr;
    std::atomic<bool> running_{false};
    std::atomic<int64_t> parameterChanges_{0};
    std::atomic<int64_t> stateSaves_{0};
    std::atomic<int64_t> lastChunkBytes_{0};
    std::thread parameters_;
    std::thread saves_;
};

}  // namespace testhost
