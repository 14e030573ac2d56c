#include "effects/gui/TapDetector.h"

#include <algorithm>

namespace qz {
namespace {

// Smallest storage the list shrinks to, in taps.
constexpr size_t kMinimumStorage = 8;

}  // namespace

TapDetector::TapDetector(Clock clockToUse)
    : clock(clockToUse ? std::move(clockToUse) : Clock([] { return juce::Time::currentTimeMillis(); }))
{
}

void TapDetector::setNumTaps(int n)
{
    if (n < 2)
        return;
    const juce::ScopedLock scoped(lock);
    numTaps = n;
    taps.reserve(static_cast<size_t>(n) + 1);
}

void TapDetector::reset()
{
    const juce::ScopedLock scoped(lock);
    taps.clear();
}

void TapDetector::tap()
{
    const juce::int64 now = clock();
    const juce::ScopedLock scoped(lock);
    // A gap of exactly maxInterval keeps the series.
    if (! taps.empty() && now - taps.back() > maxInterval)
        taps.clear();
    taps.push_back(now);
    const auto keep = static_cast<size_t>(numTaps);
    if (taps.size() > keep)
    {
        taps.erase(taps.begin(), taps.end() - static_cast<std::ptrdiff_t>(keep));
        if (taps.size() < taps.capacity() / 2)
        {
            std::vector<juce::int64> smaller;
            smaller.reserve(std::max(kMinimumStorage, taps.size()));
            smaller.assign(taps.begin(), taps.end());
            taps.swap(smaller);
        }
    }
}

bool TapDetector::isReady() const
{
    const juce::ScopedLock scoped(lock);
    return taps.size() == static_cast<size_t>(numTaps);
}

float TapDetector::getSecondsPerTap() const
{
    const juce::ScopedLock scoped(lock);
    if (taps.size() != static_cast<size_t>(numTaps) || taps.size() < 2)
        return 0.0f;
    return static_cast<float>(taps.back() - taps.front()) / static_cast<float>(taps.size() - 1) / 1000.0f;
}

float TapDetector::getTapsPerSecond() const
{
    const juce::ScopedLock scoped(lock);
    if (taps.size() != static_cast<size_t>(numTaps) || taps.size() < 2)
        return 0.0f;
    const juce::int64 span = taps.back() - taps.front();
    // Taps in the same millisecond give no tempo rather than a division by 0.
    if (span <= 0)
        return 0.0f;
    return static_cast<float>(taps.size() - 1) * 1000.0f / static_cast<float>(span);
}

float TapDetector::getBpm() const
{
    return getTapsPerSecond() * 60.0f;
}

}  // namespace qz
