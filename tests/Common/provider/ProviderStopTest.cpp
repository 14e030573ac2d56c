// How stopping and interrupting treat the user-MIDI jobs in their phases.
#include <thread>

#include <gtest/gtest.h>

#include "tests/Common/provider/ProviderFakes.h"
#include "provider/SQLMidiDataProvider.h"
#include "provider/ProviderWorkerSlots.h"

using namespace providertest;

namespace {

// A worker that runs until asked to stop.
class SpinThread : public Thread
{
public:
    // Joined here and not left to the base class, because the thread runs this class's run(),
    // which must not outlive the derived object.
    ~SpinThread() override { stopAndJoin(); }

protected:
    int run() override
    {
        while (!stopRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 1;
    }
};

// Puts a spinning thread where the provider keeps its real jobs, so that the phase number and the
// slot alone decide how a stop treats it.
class StoppableProvider : public SQLMidiDataProvider
{
public:
    using SQLMidiDataProvider::SQLMidiDataProvider;
    void startJob(bool removal, int phase)
    {
        // Stored before the thread starts, so the job is never seen running with the phase of an
        // earlier one.
        progressPhase.store(phase);
        auto thread = std::make_unique<SpinThread>();
        thread->start();
        if (removal)
            workers->userMidiRemoveThread = std::move(thread);
        else
        {
            // An import also publishes a connection, here the provider's own user connection; a
            // removal publishes none.
            publishUserMidiConnection(getUserConnection());
            workers->userMidiThread = std::move(thread);
        }
    }
    bool hasJobObject(bool removal) const
    {
        // Tests the slot, not the thread: a joined thread that still sits in its slot counts as
        // present.
        return (removal ? workers->userMidiRemoveThread : workers->userMidiThread) != nullptr;
    }
};

struct PhaseCase
{
    bool removal;
    int phase;
    bool cancels;   // the job's operation is cancelled (early phases only)
};

// ProviderFixture is already a test class, so the parameter comes from WithParamInterface;
// TestWithParam would add a second test base.
class ProviderStop : public ProviderFixture, public ::testing::WithParamInterface<PhaseCase>
{
protected:
    // The provider with its database open and the case's job running.
    void startRunningJob(StoppableProvider& provider, const PhaseCase& c)
    {
        ASSERT_EQ(provider.openDatabases(bridge.userDatabasePath(), true), 0);
        provider.startJob(c.removal, c.phase);
        ASSERT_TRUE(waitFor([&] {
            return c.removal ? provider.isUserMidiRemoveThreadRunning() : provider.isUserMidiThreadRunning();
        }));
    }
};

TEST_P(ProviderStop, StopThreadsCancelsOnlyEarlyPhasesAndJoins)
{
    const PhaseCase c = GetParam();
    StoppableProvider provider(&bridge, nullptr);
    startRunningJob(provider, c);
    // A failed ASSERT in the helper returns from the helper only, so the test has to stop itself.
    if (HasFatalFailure())
        return;
    EXPECT_FALSE(provider.isDatabaseUsable());
    provider.stopThreads();
    // SpinThread ends on its stop request, not on the cancel flag, so a job in a late phase is
    // joined while the flag stays clear.
    EXPECT_EQ(provider.isOperationCancelled(), c.cancels);
    EXPECT_FALSE(provider.hasJobObject(c.removal));
}

TEST_P(ProviderStop, InterruptQueriesJoinsButKeepsTheThreadObject)
{
    const PhaseCase c = GetParam();
    StoppableProvider provider(&bridge, nullptr);
    startRunningJob(provider, c);
    if (HasFatalFailure())
        return;
    provider.interruptQueries();
    EXPECT_EQ(provider.isOperationCancelled(), c.cancels);
    // Unlike stopThreads, interrupting leaves the finished thread in its slot, so the running
    // queries below must look at the thread's state and not at the slot.
    EXPECT_TRUE(provider.hasJobObject(c.removal));
    EXPECT_FALSE(provider.isUserMidiThreadRunning());
    EXPECT_FALSE(provider.isUserMidiRemoveThreadRunning());
}

// The pairs sit on the boundary of each job: an import is cancelled in phase 4 but not in 5, a
// removal in 3 but not in 4.
INSTANTIATE_TEST_SUITE_P(Phases, ProviderStop,
                         ::testing::Values(PhaseCase {false, 0, true}, PhaseCase {false, 4, true},
                                           PhaseCase {false, 5, false}, PhaseCase {true, 3, true},
                                           PhaseCase {true, 4, false}, PhaseCase {true, 5, false}),
                         [](const auto& info) {
                             return std::string(info.param.removal ? "remove" : "import") + "_phase_" +
                                    std::to_string(info.param.phase);
                         });

} // namespace
