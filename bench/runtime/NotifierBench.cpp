// The realtime-safe notifier as the audio thread sees it: the cost of one
// notify from a thread that is not the message thread, and the latency from
// notify to the handler on the message thread (median and 99th percentile
// over 10,000 notifications; the dispatcher polls every 20 ms).
#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include "effects/runtime/RealtimeSafeNotifier.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// JUCE's message loop on a thread of its own, so that the benchmark's thread
// is an ordinary (audio-like) thread.
class MessageThread
{
public:
    MessageThread()
    {
        std::atomic<bool> ready{false};
        thread = std::thread([&] {
            juce::MessageManager::getInstance();
            ready = true;
            juce::MessageManager::getInstance()->runDispatchLoop();
            juce::MessageManager::deleteInstance();
        });
        while (!ready)
            std::this_thread::yield();
    }
    ~MessageThread()
    {
        juce::MessageManager::getInstance()->stopDispatchLoop();
        thread.join();
    }

    // Runs `function` on the message thread and waits for it.
    template <typename Function>
    void call(Function function)
    {
        juce::MessageManager::getInstance()->callFunctionOnMessageThread(
            [](void* data) -> void* {
                (*static_cast<Function*>(data))();
                return nullptr;
            },
            &function);
    }

private:
    std::thread thread;
};

void BM_NotifyOffTheMessageThread(benchmark::State& state)
{
    MessageThread messageThread;
    std::unique_ptr<qz::RealtimeSafeNotifier> notifier;
    messageThread.call([&] { notifier = std::make_unique<qz::RealtimeSafeNotifier>(); });
    for (auto _ : state)
        notifier->notify();
    messageThread.call([&] { notifier.reset(); });
}
BENCHMARK(BM_NotifyOffTheMessageThread);

// Each notifier's notification time and measured latency; a notifier is
// notified again only after its last notification has surely been handled,
// so that no two notifications are coalesced.
struct TimedNotifier : qz::RealtimeSafeNotifier
{
    void handleNotification() override
    {
        const auto sent = sentAt.load(std::memory_order_acquire);
        latencies->push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
    }

    std::atomic<Clock::time_point> sentAt{};
    std::vector<double>* latencies = nullptr;  // message thread only
};

void BM_NotifyToHandlerLatency(benchmark::State& state)
{
    constexpr int kNotifications = 10000;
    constexpr int kNotifiers = 100;
    // 100 notifiers at one notification per 0.5 ms: each is reused after
    // 50 ms, well past the 20 ms poll.
    constexpr auto kSpacing = std::chrono::microseconds(500);

    MessageThread messageThread;
    std::vector<double> latencies;
    latencies.reserve(kNotifications);
    std::vector<std::unique_ptr<TimedNotifier>> notifiers;
    messageThread.call([&] {
        for (int i = 0; i < kNotifiers; ++i)
        {
            notifiers.push_back(std::make_unique<TimedNotifier>());
            notifiers.back()->latencies = &latencies;
        }
    });

    for (auto _ : state)
    {
        auto next = Clock::now();
        for (int i = 0; i < kNotifications; ++i)
        {
            std::this_thread::sleep_until(next);
            next += kSpacing;
            auto& notifier = *notifiers[static_cast<size_t>(i % kNotifiers)];
            notifier.sentAt.store(Clock::now(), std::memory_order_release);
            notifier.notify();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    std::vector<double> sorted;
    messageThread.call([&] {
        sorted = latencies;
        notifiers.clear();
    });
    std::sort(sorted.begin(), sorted.end());
    if (sorted.empty())
    {
        state.SkipWithError("no notification was handled");
        return;
    }
    state.counters["handled"] = double(sorted.size());
    state.counters["median_ms"] = sorted[sorted.size() / 2];
    state.counters["p99_ms"] = sorted[sorted.size() * 99 / 100];
    state.counters["max_ms"] = sorted.back();
}
BENCHMARK(BM_NotifyToHandlerLatency)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
