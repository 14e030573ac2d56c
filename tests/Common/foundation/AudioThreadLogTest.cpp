// The audio thread's log ring: lines wait for the flush on another thread,
// and a full ring counts what it drops.
#include "foundation/AudioThreadLog.h"
#include "tests/Common/foundation/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

TEST(AudioThreadLog, LinesWaitForTheFlushAndOverflowIsCounted)
{
    LogCapture log;
    AudioThreadLog audioLog;
    audioLog.post("Max Voice count %d\n", 12);
    EXPECT_EQ(audioLog.pending(), 1);
    EXPECT_EQ(log.debug().find("Max Voice count"), std::string::npos);
    EXPECT_EQ(audioLog.flush(), 1);
    EXPECT_NE(log.debug().find("Max Voice count 12\n"), std::string::npos);
    for (int i = 0; i < AudioThreadLog::kSlots + 5; ++i)
        audioLog.post("line %d\n", i);
    EXPECT_EQ(audioLog.dropped(), 5u);
    EXPECT_EQ(audioLog.flush(), AudioThreadLog::kSlots);
    EXPECT_NE(log.debug().find("Audio thread log: 5 lines dropped\n"), std::string::npos);
}
