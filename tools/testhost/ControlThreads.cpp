/*
 * Runs up to two worker threads against one effect, sharing the running_ flag and a few atomic
 * counters with the caller. start raises the flag before it creates a thread, because each loop
 * tests it first; stop lowers it and joins. The effect must stay valid until stop returns.
 */
#include "tools/testhost/ControlThreads.h"

#include "platform/vst2/AEffect.h"
#include "platform/vst2/VstOpcodes.h"

#include <chrono>

namespace testhost {

void ControlThreads::start(AEffect* effect, const ControlOptions& options)
{
    // Ends an earlier run first: assigning to a std::thread that is still joinable calls
    // std::terminate.
    stop();
    effect_ = effect;
    if (effect_ == nullptr)
        return;
    running_.store(true, std::memory_order_release);
    if (options.parameterIntervalUs > 0 && effect_->numParams > 0 && effect_->setParameter != nullptr)
        parameters_ = std::thread([this, us = options.parameterIntervalUs] { changeParameters(us); });
    if (options.saveIntervalMs > 0 && (effect_->flags & effFlagsProgramChunks) != 0)
        saves_ = std::thread([this, ms = options.saveIntervalMs] { saveState(ms); });
}

void ControlThreads::stop()
{
    // The loops look at the flag once per round, so the joins can take as long as a sleep interval
    // plus the call in progress.
    running_.store(false, std::memory_order_release);
    if (parameters_.joinable())
        parameters_.join();
    if (saves_.joinable())
        saves_.join();
}

// The counters are not reset by start, so they add up over several runs. While the threads run,
// the three loads are not one consistent snapshot.
ControlCounts ControlThreads::counts() const
{
    ControlCounts c;
    c.parameterChanges = parameterChanges_.load(std::memory_order_relaxed);
    c.stateSaves = stateSaves_.load(std::memory_order_relaxed);
    c.lastChunkBytes = lastChunkBytes_.load(std::memory_order_relaxed);
    return c;
}

void ControlThreads::changeParameters(int32_t intervalUs)
{
    // Every parameter in turn, each to a value of a fixed pseudo-random
    // sequence (the run repeats), read back as a host's automation lane does.
    uint32_t state = 0x2545F491u;
    int32_t index = 0;
    while (running_.load(std::memory_order_acquire)) {
        state = state * 1664525u + 1013904223u;   // Numerical Recipes' LCG
        // The upper 24 bits fit a float exactly, so the value is at least 0 and stays below 1.
        const float value = float(state >> 8) / float(1u << 24);
        effect_->setParameter(effect_, index, value);
        if (effect_->getParameter != nullptr)
            effect_->getParameter(effect_, index);
        // start creates this thread only when numParams is above 0, which keeps the modulo valid.
        index = (index + 1) % effect_->numParams;
        parameterChanges_.fetch_add(1, std::memory_order_relaxed);
        std::this_thread::sleep_for(std::chrono::microseconds(intervalUs));
    }
}

void ControlThreads::saveState(int32_t intervalMs)
{
    for (int32_t program = 0; running_.load(std::memory_order_acquire); program ^= 1) {
        void* data = nullptr;
        // index 0: the whole bank, 1: the current program.
        const intptr_t bytes = effect_->dispatcher(effect_, effGetChunk, program, 0, &data, 0.0f);
        if (bytes > 0 && data != nullptr) {
            stateSaves_.fetch_add(1, std::memory_order_relaxed);
            lastChunkBytes_.store(bytes, std::memory_order_relaxed);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
    }
}

}  // namespace testhost
