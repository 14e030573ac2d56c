// The process-wide shared effect resources: one instance, the key table, the
// load budget.
#include "effects/runtime/PluginCatalog.h"
#include "effects/chain/SharedRes.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <typeinfo>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// The first two keys share id 10000, so an id does not lead back to a single key. The instance
// fetched here is left alive when the test ends.
TEST(SharedRes, KeyTableAndBudget)
{
    const SharedRes& shared = *SharedRes::getInstance();
    EXPECT_EQ(shared.idForKey("TA_MASTER"), 10000);
    EXPECT_EQ(shared.idForKey("TA_GLOBAL"), 10000);
    EXPECT_EQ(shared.idForKey("TA_REVHALL"), 127);
    EXPECT_EQ(shared.idForKey("tube_screamer"), 0);
    EXPECT_TRUE(shared.hasKey("TA_DUMMY"));
    EXPECT_FALSE(shared.hasKey("TA_SE5"));
    // Lookup is case-sensitive: TA_DUMMY is found, the same letters in lower case are not.
    EXPECT_FALSE(shared.hasKey("ta_dummy"));
    EXPECT_EQ(shared.idForKey("TA_SE5"), SharedRes::kUnknownKeyId);
    // 21.8 (the inverse reverb) x 4 x 5 + 7.
    EXPECT_FLOAT_EQ(shared.getLoadBudget(), 443.0f);
}

TEST(SharedRes, OneInstanceUntilDeletedThenAFreshOne)
{
    SharedRes* first = SharedRes::getInstance();
    EXPECT_EQ(SharedRes::getInstance(), first);
    // Initialising while an instance exists reports success and keeps that instance, as the next
    // line checks.
    EXPECT_TRUE(SharedRes::initialise());
    EXPECT_EQ(SharedRes::getInstance(), first);
    // One plain version-2 look-and-feel, the same for every control while the instance lives.
    const juce::LookAndFeel_V2& look = first->getLookAndFeel();
    EXPECT_TRUE(typeid(look) == typeid(juce::LookAndFeel_V2));
    EXPECT_EQ(&SharedRes::getInstance()->getLookAndFeel(), &look);
    EXPECT_TRUE(SharedRes::deleteInstance());
    // Deleting again with nothing left still reports success, so callers need not check first.
    EXPECT_TRUE(SharedRes::deleteInstance());
    // From the first deletion on, first and look dangle and must not be used. The new pointer is
    // not compared with the old one, since the allocator may hand out the same address again.
    SharedRes* second = SharedRes::getInstance();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getCatalog().getNumEffects(), 88);
    EXPECT_EQ(second->idForKey("TA_REVHALL"), 127);
}

TEST(SharedRes, InstancesStartingTogetherShareOne)
{
    // Drops any instance an earlier test left behind, so that the threads below compete to create
    // it.
    SharedRes::deleteInstance();
    constexpr int kThreads = 6;
    std::atomic<int> ready{0};
    std::vector<SharedRes*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            // Each thread reports in, then spins until all six have, which brings the getInstance
            // calls close together.
            ready.fetch_add(1);
            while (ready.load() < kThreads)
                std::this_thread::yield();
            // Each thread writes only its own element of a vector sized beforehand, so no lock is
            // needed; the joins make the results visible.
            seen[static_cast<size_t>(t)] = SharedRes::getInstance();
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (SharedRes* instance : seen)
        EXPECT_EQ(instance, seen.front());
    // Six null pointers would pass the equality loop too.
    EXPECT_NE(seen.front(), nullptr);
}

}  // namespace
