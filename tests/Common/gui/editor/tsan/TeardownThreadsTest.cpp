// The main editor's teardown under ThreadSanitizer: the instrument closes
// while the provider's reader, the Songwright loader and both changers run.
#include <gtest/gtest.h>

#include "tests/Common/gui/editor/LingeringWorkers.h"

void useStateDatabase();

TEST(TeardownThreads, ClosingTheInstrumentJoinsEveryWorkerCleanly)
{
    lingering::closeWhileEveryWorkerRuns();
    useStateDatabase();
}
