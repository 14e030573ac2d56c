// Turns a series of button taps into a tempo: the last numTaps taps, a gap
// longer than maxInterval starting a new series.
#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace qz {

class TapDetector
{
public:
    // Milliseconds on a steady clock.
    using Clock = std::function<juce::int64()>;

    // The clock defaults to juce::Time::currentTimeMillis.
    explicit TapDetector(Clock clock = {});
    TapDetector(const TapDetector&) = delete;
    TapDetector& operator=(const TapDetector&) = delete;

    // Ignored below 2.
    void setNumTaps(int n);
    int getNumTaps() const noexcept { return numTaps; }
    void setMaxInterval(int milliseconds) { maxInterval = milliseconds; }
    int getMaxInterval() const noexcept { return maxInterval; }

    void reset();
    // Records a tap now.
    void tap();

    // The list holds exactly numTaps taps.
    bool isReady() const;
    // 0 until ready.
    float getSecondsPerTap() const;
    float getTapsPerSecond() const;
    float getBpm() const;

private:
    int numTaps = 3;
    int maxInterval = 3000;  // milliseconds
    Clock clock;
    juce::CriticalSection lock;
    std::vector<juce::int64> taps;  // milliseconds, oldest first
};

}  // namespace qz
