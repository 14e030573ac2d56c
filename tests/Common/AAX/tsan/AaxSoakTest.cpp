// Marovia.aaxplugin under ThreadSanitizer: four instances render thirty
// seconds of audio, notes included, on the render thread while this thread
// opens and closes their editors in windows of a private Xvfb, sets their
// parameters and carries chunks from one to the next. Any race ends the
// program; no render call may allocate and every restored chunk must
// compare equal.
#include "tests/Common/AAX/AaxKit.h"
#include "tests/platform/vstgui/x11/XServer.h"

#include <cstdio>
#include <gtest/gtest.h>

TEST(AaxSoak, FourInstancesRenderWhileTheirEditorsParametersAndChunksChange)
{
    xtest::Xvfb xvfb;
    ASSERT_TRUE(xvfb.ok()) << xvfb.error();
    fakeaax::SoakOptions options;
    options.instances = 4;
    options.seconds = 30.0;
    options.minEditorOpens = 8;
    const fakeaax::SoakReport report = soakWithKit(MAROVIA_AAX_TSAN_LIBRARY, options);
    ASSERT_TRUE(report.ok) << report.error;
    std::printf("soak: %lld render calls, peak %.3f, %lld editor openings, %lld draws, %lld timer wakeups, "
                "%lld parameter moves, %lld chunks restored\n",
                static_cast<long long>(report.renderCalls), report.peak, static_cast<long long>(report.editorOpens),
                static_cast<long long>(report.draws), static_cast<long long>(report.timerWakeups),
                static_cast<long long>(report.parameterMoves), static_cast<long long>(report.chunksRestored));
    ASSERT_TRUE(testhost::AllocationCounter::available());
    EXPECT_EQ(report.frames, 30 * 44100);
    EXPECT_GT(report.peak, 0.0) << "the kit never sounded";
    EXPECT_EQ(report.allocatingCalls, 0) << report.allocations.allocations << " allocations, "
                                         << report.allocations.frees << " frees";
    EXPECT_GE(report.editorOpens, 8);
    EXPECT_EQ(report.editorFailures, 0) << report.error;
    EXPECT_GT(report.draws, 0);
    EXPECT_GT(report.parameterMoves, 20);
    EXPECT_GT(report.chunksRestored, 20);
    EXPECT_EQ(report.chunkFailures, 0);
    EXPECT_EQ(report.chunkMismatches, 0);
}
