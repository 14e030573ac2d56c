// The organ's render, events and parameter changes allocate nothing, on a
// loaded data folder from its generator.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "tools/testhost/AllocationCounter.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TestSupport.h"
#include "effects/engines/organ/ToneWheelOrgan.h"

namespace {

TEST(ToneWheelOrganRealtimeTest, RenderEventsAndParametersAllocateNothing)
{
    ASSERT_TRUE(testhost::AllocationCounter::available());
    if (!testsupport::havePythonModules("numpy scipy.io"))
        GTEST_SKIP() << "numpy or scipy missing";
    testsupport::TempDir dir;
    ASSERT_EQ(std::system(("/usr/bin/python3 " + testsupport::sourceDir() + "/tools/organdata/make_organ_data.py "
                           + dir.file("organ"))
                              .c_str()),
              0);
    ToneWheelOrgan organ;
    organ.setSampleRate(48000.0f);
    ASSERT_EQ(organ.loadData(dir.file("organ")), 0);
    const std::vector<ToneWheelEvent> chord = {{1, 60, 0, 0}, {1, 64, 0, 5}, {1, 67, 0, 40}, {0, 60, 0, 90}};
    const std::vector<ToneWheelEvent> release = {{0, 64, 0, 0}, {0, 67, 0, 0}, {1, 300, 0, 0}};
    std::vector<float> out(1000);
    testhost::AllocationScope scope;
    for (int32_t index = 0; index < 33; ++index)
        organ.setParameter(index, 0.7f);
    organ.render(out.data(), 1000, int32_t(chord.size()), chord.data());
    organ.render(out.data(), 7, int32_t(release.size()), release.data());
    organ.render(out.data(), 333, 0, nullptr);
    EXPECT_EQ(scope.stop().allocations, 0u);
}

}  // namespace
