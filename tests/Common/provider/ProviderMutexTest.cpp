// The session-wide database mutex held by another process.
#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "tests/Common/provider/ProviderFakes.h"
#include "foundation/Registry.h"
#include "provider/SQLMidiDataProvider.h"

using namespace providertest;

namespace {

using ProviderMutex = ProviderFixture;

TEST_F(ProviderMutex, ReaderWaitsForTheOtherInstanceThenOpensWithoutScanning)
{
    MutexHolder holder(bridge.mutexName, 2000);
    ASSERT_TRUE(holder.held());
    registryWrite(1, "LastScanSuccessful", "0");
    SQLMidiDataProvider provider(&bridge, nullptr);
    ASSERT_TRUE(provider.startDatabaseReader());
    ASSERT_TRUE(waitFor([&] { return provider.hasWaitedForOtherInstance(); }));
    EXPECT_FALSE(provider.isDatabaseReady());
    holder.wait();
    ASSERT_TRUE(waitFor([&] { return provider.isDatabaseReady(); }));
    EXPECT_EQ(provider.getStatus(), 0);
    EXPECT_TRUE(provider.hasWaitedForOtherInstance());
    EXPECT_EQ(registryRead(1, "LastScanSuccessful").value_or(""), "1");
    provider.stopThreads();
}

TEST_F(ProviderMutex, DatabaseIsUnavailableWhileAnotherInstanceHoldsTheMutex)
{
    // The cache window is stepped on a clock of the test's own: a slow fork
    // on a loaded machine cannot age the cached answer.
    auto now = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
    bridge.mutex.setClock([now] { return *now; });
    const auto step = [&](std::chrono::milliseconds by) { *now += by; };

    SQLMidiDataProvider provider(&bridge, nullptr);
    provider.openAndScan(true);
    ASSERT_TRUE(provider.isDatabaseReady());
    bool heldHere = true;
    EXPECT_FALSE(provider.testDatabaseMutex(heldHere));

    MutexHolder holder(bridge.mutexName, 10000);
    ASSERT_TRUE(holder.held());
    // Up to the end of the cache window the cached answer stands...
    step(SessionDatabaseMutex::kTestCacheTime - std::chrono::milliseconds(1));
    EXPECT_FALSE(provider.testDatabaseMutex(heldHere));
    EXPECT_FALSE(provider.isDatabaseLockedElsewhere());
    // ...and from its end the holder is seen.
    step(std::chrono::milliseconds(1));
    EXPECT_TRUE(provider.isDatabaseLockedElsewhere());
    // isDatabaseAvailable also needs the load finished, which is the idle
    // step's work; the lock alone keeps it false here.
    EXPECT_FALSE(provider.isDatabaseAvailable());
    EXPECT_FALSE(provider.isDatabaseUsable());

    // A holder that dies frees the mutex; the cached answer outlives it for
    // the window.
    holder.kill();
    EXPECT_TRUE(provider.isDatabaseLockedElsewhere());
    step(SessionDatabaseMutex::kTestCacheTime);
    EXPECT_FALSE(provider.isDatabaseLockedElsewhere());
    EXPECT_TRUE(bridge.mutex.take(nullptr, nullptr));
    bridge.mutex.release();
    bridge.mutex.setClock(nullptr);
}

TEST_F(ProviderMutex, StopThreadsDuringTheWaitReturnsPromptly)
{
    MutexHolder holder(bridge.mutexName, 10000);
    ASSERT_TRUE(holder.held());
    SQLMidiDataProvider provider(&bridge, nullptr);
    ASSERT_TRUE(provider.startDatabaseReader());
    ASSERT_TRUE(waitFor([&] { return provider.hasWaitedForOtherInstance(); }));
    const auto start = std::chrono::steady_clock::now();
    provider.stopThreads();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_FALSE(provider.isDatabaseReady());
    EXPECT_EQ(provider.getUserConnection(), nullptr);
}

TEST_F(ProviderMutex, RepeatedStartStopRoundsAreClean)
{
    for (int round = 0; round < 8; ++round)
    {
        SQLMidiDataProvider provider(&bridge, nullptr);
        ASSERT_TRUE(provider.startDatabaseReader());
        if (round % 2 == 1)
            waitFor([&] { return provider.isDatabaseReady(); });
        provider.stopThreads();
        bool heldHere = true;
        std::this_thread::sleep_for(SessionDatabaseMutex::kTestCacheTime);
        EXPECT_FALSE(provider.testDatabaseMutex(heldHere)) << "round " << round;
    }
}

} // namespace
