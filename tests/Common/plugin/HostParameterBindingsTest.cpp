// The host's automation parameters bound to parameter instances.
#include "plugin/HostParameterBindings.h"
#include "tests/Common/plugin/ParamTestSupport.h"
#include "foundation/TextStream.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using paramtest::ParamLogCapture;
using paramtest::TestParameter;

// Checks how host parameter indexes act on one registered gain parameter: setting it, reading it
// back, showing and parsing text, and storing the bindings as text. The fixture registers the
// parameter under id 40, and the tests then bind host indexes to instances of it, plain or
// reversed. Host values run from 0 to 1 over a scale of -60 to 12 dB, and a reversed index sees
// one minus the plain value.
class HostParameters : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto gain = std::make_unique<TestParameter>("Master Gain", std::make_shared<dBPFunc>(-60.0f, 12.0f, true));
        // Taken before the move below, after which the registry owns the object and this pointer
        // only observes it.
        gainParam = gain.get();
        learn.registry().add(40, std::move(gain));
    }

    void bindGain(int32_t index, int ix1, int32_t reversed)
    {
        host.bind(index, ActionBinding(std::make_unique<ParamAction>(ParamIndex{ix1, 0, 0, 0}), gainParam, 40,
                                       reversed));
    }

    MidiActionUser learn;
    // Built from learn, so it must stay declared after it.
    HostParameterBindings host{learn};
    TestParameter* gainParam = nullptr;
};

TEST_F(HostParameters, UnboundIndexesDoNothing)
{
    EXPECT_FALSE(host.apply(3, 0.5f));
    EXPECT_EQ(host.value(3), 0.0f);
    char text[32] = "x";
    // The buffer starts as "x" to show that a failed display still empties it.
    EXPECT_FALSE(host.display(3, 0.5f, text));
    EXPECT_STREQ(text, "");
    EXPECT_EQ(host.parse(3, "-6"), 0.0f);
    EXPECT_FALSE(host.apply(10, 0.5f));
    EXPECT_FALSE(host.apply(-1, 0.5f));
    EXPECT_EQ(gainParam->setCount, 0);
}

TEST_F(HostParameters, ValuesTextsAndReversalAgreeBothWays)
{
    bindGain(2, 1, 0);
    bindGain(7, 1, 1);
    EXPECT_TRUE(host.apply(2, 1.0f));
    EXPECT_NEAR(gainParam->getValue(ParamIndex{1, 0, 0, 0}), 3.981f, 0.001f);
    EXPECT_FLOAT_EQ(host.value(2), 1.0f);
    EXPECT_FLOAT_EQ(host.value(7), 0.0f);   // what index 7 wrote to get here

    char text[32];
    EXPECT_TRUE(host.display(2, 60.0f / 72.0f, text));
    EXPECT_STREQ(text, "0.0 dB");
    EXPECT_TRUE(host.display(7, 1.0f - 60.0f / 72.0f, text));
    EXPECT_STREQ(text, "0.0 dB");
    EXPECT_NEAR(host.parse(2, "0"), 60.0f / 72.0f, 1e-6f);
    EXPECT_NEAR(host.parse(7, "0"), 12.0f / 72.0f, 1e-6f);

    // A change made elsewhere reaches both host indexes, each in its own sense.
    std::vector<std::pair<int32_t, float>> reports;
    // The value passed is a gain, not a host position: 1.0 is 0 dB, so index 2 hears 60/72 and the
    // reversed index 7 hears 1 - 60/72 = 12/72.
    host.forEachBoundTo(*gainParam, ParamIndex{1, 0, 0, 0}, 1.0f,
                        [&](int32_t i, float v) { reports.emplace_back(i, v); });
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].first, 2);
    EXPECT_NEAR(reports[0].second, 60.0f / 72.0f, 1e-6f);
    EXPECT_EQ(reports[1].first, 7);
    EXPECT_NEAR(reports[1].second, 12.0f / 72.0f, 1e-6f);
    reports.clear();
    host.forEachBoundTo(*gainParam, ParamIndex{2, 0, 0, 0}, 1.0f,
                        [&](int32_t i, float v) { reports.emplace_back(i, v); });
    EXPECT_TRUE(reports.empty());   // another instance
}

TEST_F(HostParameters, TextReadsSlotsZeroToNineAndDropsOthers)
{
    ParamLogCapture log;
    // Bound beforehand to show that reading replaces the whole set: index 5 is not in the text and
    // must end up unbound.
    bindGain(5, 0, 0);
    const char* text = "12 \"Master Gain\" 0 basic {\nix1 3\n}\n"
                       "3 \"Master Gain\" 1 basic {\nix1 2\n}\n";
    paramtest::withContext(text, [&](ReaderContext& ctx) { return host.readText(ctx); });
    for (int32_t i = 0; i < host.count(); ++i)
        EXPECT_EQ(host.binding(i) != nullptr, i == 3) << i;
    EXPECT_EQ(log.errors(), "");   // slot 12 is read and dropped without a report
    TextStream out;
    host.writeText(out);
    EXPECT_EQ(out.text(), "3 \"Master Gain\" 1 basic {\nix1 2\n}\n");
}

}  // namespace
