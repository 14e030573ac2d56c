// Taps to tempo, with a clock the test moves by hand.
#include "effects/gui/TapDetector.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// Drives the tap detector through a clock that is just a number in the fixture, so no test waits
// in real time. Each gap first advances the number and then taps, and the detector reads the time
// through the lambda it was built with. Readiness and tempo are then read from the taps it still
// holds, which persist until a reset or too long a pause.
class TapDetectorTest : public testing::Test
{
protected:
    // Taps after each gap (milliseconds since the previous tap).
    void tapAfter(std::initializer_list<juce::int64> gaps)
    {
        for (juce::int64 gap : gaps)
        {
            now += gap;
            detector.tap();
        }
    }

    // Far enough above zero that the test that steps back 2000 ms still has positive times.
    juce::int64 now = 1'000'000;
    qz::TapDetector detector{ [this] { return now; } };
};

TEST_F(TapDetectorTest, ThreeTapsHalfASecondApartGive120Bpm)
{
    tapAfter({ 0, 500 });
    EXPECT_FALSE(detector.isReady());
    EXPECT_EQ(detector.getBpm(), 0.0f);
    EXPECT_EQ(detector.getSecondsPerTap(), 0.0f);

    tapAfter({ 500 });
    ASSERT_TRUE(detector.isReady());
    EXPECT_FLOAT_EQ(detector.getBpm(), 120.0f);
    EXPECT_FLOAT_EQ(detector.getSecondsPerTap(), 0.5f);
    EXPECT_FLOAT_EQ(detector.getTapsPerSecond(), 2.0f);

    // Only the last three count: a slower first tap is forgotten.
    detector.reset();
    // The last three taps span 1000 ms over two gaps, so 0.5 s each; counting all four would give
    // 90 BPM.
    tapAfter({ 0, 1000, 500, 500 });
    EXPECT_FLOAT_EQ(detector.getBpm(), 120.0f);
}

TEST_F(TapDetectorTest, APauseLongerThanTheIntervalStartsANewSeries)
{
    struct Case
    {
        juce::int64 pause;
        bool keepsSeries;
    };
    // The limit is inclusive: exactly 3000 ms still continues the series.
    for (const Case& c : { Case{ 3000, true }, Case{ 3001, false } })
    {
        SCOPED_TRACE(c.pause);
        detector.reset();
        tapAfter({ 0, 500, 500 });
        tapAfter({ c.pause });
        // Kept: the last three taps span 500 + pause ms.
        EXPECT_EQ(detector.isReady(), c.keepsSeries);
        if (c.keepsSeries)
        {
            EXPECT_FLOAT_EQ(detector.getSecondsPerTap(), (500.0f + static_cast<float>(c.pause)) / 2000.0f);
        }
        // After a dropped series the tap that ended the pause counts as the first, so two more
        // complete the three.
        tapAfter({ 400, 400 });
        EXPECT_TRUE(detector.isReady());
        if (! c.keepsSeries)
        {
            EXPECT_FLOAT_EQ(detector.getBpm(), 150.0f);
        }
    }

    detector.setMaxInterval(100);
    detector.reset();
    // The 101 ms gap starts afresh, leaving two taps where three are needed.
    tapAfter({ 0, 101, 50 });
    EXPECT_FALSE(detector.isReady());
}

TEST_F(TapDetectorTest, TheNumberOfTapsIsAtLeastTwo)
{
    detector.setNumTaps(1);
    // A count of 1 is refused and the previous 3 stays.
    EXPECT_EQ(detector.getNumTaps(), 3);
    tapAfter({ 0, 500 });
    EXPECT_FALSE(detector.isReady());

    detector.setNumTaps(2);
    EXPECT_TRUE(detector.isReady()) << "two taps are now a measurement";
    EXPECT_FLOAT_EQ(detector.getBpm(), 120.0f);

    detector.setNumTaps(5);
    // The two earlier taps survive the change of count, so three more make five: 1250 ms over four
    // gaps, 0.3125 s.
    tapAfter({ 250, 250, 250 });
    ASSERT_TRUE(detector.isReady());
    EXPECT_FLOAT_EQ(detector.getSecondsPerTap(), (500.0f + 750.0f) / 4000.0f);
}

TEST_F(TapDetectorTest, TapsInOneMillisecondOrAClockGoingBackGiveNoTempo)
{
    // Enough taps but a span of zero: the detector is ready, yet reports 0 instead of dividing by
    // it.
    tapAfter({ 0, 0, 0 });
    ASSERT_TRUE(detector.isReady());
    EXPECT_EQ(detector.getBpm(), 0.0f);

    detector.reset();
    tapAfter({ 0, -2000, 0 });
    EXPECT_EQ(detector.getBpm(), 0.0f);
    EXPECT_LE(detector.getSecondsPerTap(), 0.0f);
}

}  // namespace
