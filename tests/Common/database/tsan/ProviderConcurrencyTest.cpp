// The groove database provider's reader thread against the GUI thread's
// polling and stopping.
#include <thread>

#include <gtest/gtest.h>

#include "NamedMutex.h"
#include "ProviderFakes.h"
#include "ProviderThreads.h"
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

namespace {

// An import that runs a few milliseconds, then lets its thread delete the
// connection the GUI thread may be interrupting.
class ShortImportProvider : public SQLMidiDataProvider
{
public:
    bool importUserMidiFolderJob(const std::string&, const std::string&, SQLMidiConnection* connection) override
    {
        for (int i = 0; i < 5 && !isOperationCancelled(); ++i)
        {
            connection->queueInsertKitPiece("Piece " + std::to_string(i));
            connection->runPendingSql(false);
        }
        return true;
    }
    void startImport()
    {
        auto copy = std::make_unique<SQLMidiConnection>(bridge_.userDatabasePath(), nullptr);
        ASSERT_EQ(copy->open(0, 0, true), 0);
        userMidiThread = std::make_unique<UserMIDIThread>(*this, std::move(copy), "/music", "Music");
        ASSERT_TRUE(userMidiThread->start());
    }
    explicit ShortImportProvider(providertest::FakeBridge& bridge) : SQLMidiDataProvider(&bridge, nullptr), bridge_(bridge) {}

private:
    providertest::FakeBridge& bridge_;
};

} // namespace

TEST(ProviderConcurrency, CancelWhileTheImportDeletesItsConnection)
{
    clearProviderSettings();
    FakeBridge bridge;
    makeGrooveDatabase(bridge.coreDatabasePath(), 4);
    ShortImportProvider provider(bridge);
    ASSERT_EQ(provider.openDatabases(bridge.userDatabasePath(), true), 0);
    for (int round = 0; round < 8; ++round)
    {
        provider.startImport();
        // The GUI thread cancels and polls while the job ends on its own.
        for (int poll = 0; poll < 10 * (round + 1); ++poll)
        {
            provider.cancelUserMidiImport();
            provider.isDatabaseUsable();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        provider.stopThreads();
    }
    provider.startBackgroundOperation();
    provider.stopThreads();
    clearProviderSettings();
}
