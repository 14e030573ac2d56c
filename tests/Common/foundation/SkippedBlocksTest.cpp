// The report of skipped audio blocks: one error-log line per counter that
// grew, each skip reported once, a counter gone from the list after its end.
#include "foundation/TryLockOrSkip.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/Common/foundation/LogCapture.h"

namespace {

TEST(SkippedBlocks, IdleReportsWhatEachCounterGainedOnce)
{
    LogCapture log;
    SkippedBlocks player("player blocks skipped");
    SkippedBlocks convolver("convolver blocks held still");
    std::optional<SkippedBlocks> gone;
    gone.emplace("blocks of a counter that ended");
    for (int i = 0; i < 3; ++i)
        player.add();
    gone->add();
    gone.reset();

    EXPECT_EQ(SkippedBlocks::reportAll(), 3u);
    EXPECT_EQ(log.errors(), "Audio thread: 3 player blocks skipped\n");

    EXPECT_EQ(SkippedBlocks::reportAll(), 0u);   // nothing new
    convolver.add();
    player.add();
    EXPECT_EQ(SkippedBlocks::reportAll(), 2u);
    const std::string errors = log.errors();
    EXPECT_NE(errors.find("Audio thread: 1 player blocks skipped\n"), std::string::npos);
    EXPECT_NE(errors.find("Audio thread: 1 convolver blocks held still\n"), std::string::npos);
    EXPECT_EQ(errors.find("ended"), std::string::npos);
}

}  // namespace
