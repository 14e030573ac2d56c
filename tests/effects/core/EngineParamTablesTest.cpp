/*
 * Verifies the parameter tables kept per effect id: which ids share a table or have none, how many
 * rows an id reports, and whether the registered tables agree with those counts.
 */
#include "effects/core/EngineParamTables.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EngineParamTablesTest, SharedAndMissingTables)
{
    const EngineParamSpec* dummy = findParamSpecs(94);
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(findParamSpecs(202), dummy);
    EXPECT_EQ(std::string(dummy->name), "Dummy");
    EXPECT_EQ(std::string(dummy->unit), "");
    EXPECT_EQ(dummy->curve, 0u);
    EXPECT_EQ(dummy->minimum, 0.0f);
    EXPECT_EQ(dummy->maximum, 1.0f);
    EXPECT_EQ(findParamSpecs(84), nullptr);
    EXPECT_EQ(findParamSpecs(-1), nullptr);

    float v = 3.0f;
    // normalize takes its argument by reference and clamps it in place: 3 becomes the maximum 1,
    // and the position is 1 too.
    EXPECT_EQ(dummy->normalize(v), 1.0f);
    EXPECT_EQ(v, 1.0f);
    EXPECT_EQ(dummy->denormalize(0.25f), 0.25f);
}

TEST(EngineParamTablesTest, RowCountsPerId)
{
    struct Case
    {
        int32_t id, rows;
    };
    // A count of 0 doesn't mean an unknown id: 0 and 280 are effect types, but report no rows
    // here.
    for (const Case& c : {Case{16, 4}, Case{94, 1}, Case{144, 2}, Case{185, 45}, Case{316, 45},
                          Case{331, 131}, Case{412, 39}, Case{511, 8}, Case{10000, 48}, Case{84, 0},
                          Case{0, 0}, Case{280, 0}})
        EXPECT_EQ(engineParamRowCount(c.id), c.rows) << c.id;
}

TEST(EngineParamTablesTest, EveryRegisteredTableHasTheCountItsEngineReports)
{
    // Starting at −1 lets id 0 come first. The strict comparison below also rules out two tables
    // for one id.
    int32_t previous = -1;
    for (const EngineParamTable& table : registeredParamTables()) {
        EXPECT_GT(table.effectId, previous) << "tables are kept in id order";
        previous = table.effectId;
        // The lookup must return the registered rows themselves, not a copy.
        EXPECT_EQ(findParamSpecs(table.effectId), table.rows.data());
        const int32_t expected = engineParamRowCount(table.effectId);
        // The bass cabinets describe one row and take three.
        if (table.effectId == 282 || table.effectId == 284) {
            EXPECT_GE(int32_t(table.rows.size()), expected) << table.effectId;
        } else if (expected > 0) {
            // Tables whose id reports a count of 0 pass without a size check.
            EXPECT_EQ(int32_t(table.rows.size()), expected) << table.effectId;
        }
        for (const EngineParamSpec& row : table.rows) {
            EXPECT_NE(row.name, nullptr) << table.effectId;
            EXPECT_EQ(row.reserved, 0.0f) << table.effectId;
        }
    }
}

}  // namespace
