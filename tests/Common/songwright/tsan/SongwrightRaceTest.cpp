// The panel's side of a load: polling progress, lists and flags while the
// loader fills the lists, and replacing a running load with a new source.
#include <gtest/gtest.h>

#include <string>

#include "tests/Common/songwright/SongwrightTestKit.h"

namespace {

TEST(SongwrightRace, PanelPollsWhileTheLoaderFillsAndNewSourcesReplaceLoads)
{
    swtest::FakeServices svc;
    auto& g = svc.grooves;
    std::vector<std::string> all;
    for (int i = 0; i < 20; ++i) {
        const std::string id = "r" + std::to_string(i);
        g.add(id, i % 2 ? "G/VERSE/" : "G/CHORUS/", id + ".mid", i);
        all.push_back(id);
    }
    g.add("src", "S/", "src.mid", 5);
    g.similar[{"src", 0}] = all;
    g.similar[{"src", 1}] = {"r1", "r2"};
    SongwrightModel model {svc};

    for (int round = 0; round < 4; ++round) {
        auto loop = swtest::sourceGroove();
        // A second source at once replaces the load just started, unless that
        // load has finished already: its results then wait to be taken first.
        ASSERT_TRUE(model.setSourceGroove(loop.get(), 120.0, "/lib/S/src.mid", "src", false));
        if (!model.setSourceGroove(loop.get(), 120.0, "/lib/S/src.mid", "src", false)) {
            ASSERT_TRUE(model.resultsReady());
        }
        size_t seen = 0;
        for (int i = 0; i < 20000 && !model.resultsReady(); ++i) {
            seen += model.getLabels(round % SongwrightModel::kKindCount).size();
            EXPECT_LE(model.getProgress(), 1.0f);
            (void)model.isLoading();
        }
        ASSERT_TRUE(swtest::waitForResults(model));
        EXPECT_FALSE(model.getLabels(SongwrightModel::kChorus).empty());
        EXPECT_TRUE(model.takeResults());
        (void)seen;
    }
    model.stopLoaderThread();
}

}  // namespace
