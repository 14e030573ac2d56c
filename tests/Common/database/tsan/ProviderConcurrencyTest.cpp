// The groove database provider's reader thread against the GUI thread's
// polling and stopping.
#include <thread>

#include <gtest/gtest.h>

#include "NamedMutex.h"
#include "ProviderFakes.h"
#include "SQLMidiDataProvider.h"

using namespace providertest;

TEST(ProviderConcurrency, StartStopRoundsWhileTheGuiPolls)
{
    clearProviderSettings();
    FakeBridge bridge;
    makeGrooveDatabase(bridge.coreDatabasePath(), 4);
    for (int round = 0; round < 6; ++round)
    {
        SQLMidiDataProvider provider(&bridge, nullptr);
        ASSERT_TRUE(provider.startDatabaseReader());
        // The GUI thread's status tests while the reader opens.
        for (int poll = 0; poll < 20 * (round + 1); ++poll)
        {
            provider.isDatabaseUsable();
            provider.canShowResults();
            provider.getErrorText();
            provider.getStatus();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        provider.stopThreads();
    }
    clearProviderSettings();
}

TEST(ProviderConcurrency, StopWhileTheReaderWaitsForAnotherHolder)
{
    FakeBridge bridge;
    // Another holder in this process: the reader's take fails until stopped.
    NamedMutex other;
    other.setName(bridge.mutexName, false);
    ASSERT_TRUE(other.tryCreate());
    SQLMidiDataProvider provider(&bridge, nullptr);
    ASSERT_TRUE(provider.startDatabaseReader());
    ASSERT_TRUE(waitFor([&] { return provider.hasWaitedForOtherInstance(); }));
    provider.isDatabaseLockedElsewhere();
    provider.stopThreads();
    EXPECT_FALSE(provider.isDatabaseReady());
}
