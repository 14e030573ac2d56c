/*
 * Checks how RackSlotArray places, moves and drops rows. A test fills its own array with rows from
 * slotWithId, whose fields are computed from the id, so a row can be recognised wherever it ends
 * up. delayCleared then tells whether a row's delay memory was zeroed on the way. insertAt and
 * removeAt answer false for an index they refuse.
 */
#include "effects/dsp/RackSlotArray.h"

#include <gtest/gtest.h>

#include "foundation/Log.h"

namespace {

using dsp::RackSlot;
using dsp::RackSlotArray;

RackSlot slotWithId(int32_t id)
{
    RackSlot s;
    s.engineId = id;
    // A made-up address, distinct for each id (3 gives 0x1030). It is there to be compared;
    // nothing in these tests may dereference it.
    s.engine = reinterpret_cast<EffectEngine*>(uintptr_t(0x1000 + id * 16));
    s.heldPeak = 0.5f * float(id);
    s.metering = id % 2 == 0;
    s.sideChain = id % 3 == 0;
    s.sideChainLevel = 0.25f * float(id);
    s.latency = id;
    s.delayPosition = id % 32;
    // Non-zero on purpose: if insertAt copied the delay memory along with the row, delayCleared
    // would return false.
    for (float& v : s.delayMemory)
        v = 1.0f;
    return s;
}

bool delayCleared(const RackSlot& s)
{
    for (float v : s.delayMemory)
        if (v != 0.0f)
            return false;
    return true;
}

TEST(RackSlotArrayTest, GrowsBy32RowsKeepingOrder)
{
    RackSlotArray rows;
    EXPECT_EQ(rows.allocatedRows(), 0);
    for (int32_t i = 0; i < 33; ++i)
        ASSERT_TRUE(rows.insertAt(i, slotWithId(i)));
    EXPECT_EQ(rows.size(), 33);
    // The first 32 rows fill one block; the 33rd needs a second one, hence 64.
    EXPECT_EQ(rows.allocatedRows(), 64);
    for (int32_t i = 0; i < 33; ++i) {
        EXPECT_EQ(rows[i].engineId, i);
        EXPECT_TRUE(delayCleared(rows[i]));
    }
}

TEST(RackSlotArrayTest, InsertingMovesLaterRowsUp)
{
    RackSlotArray rows;
    rows.insertAt(0, slotWithId(1));
    rows.insertAt(1, slotWithId(3));
    rows[1].delayMemory[5] = 2.0f;
    rows.insertAt(1, slotWithId(2));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].engineId, 1);
    EXPECT_EQ(rows[1].engineId, 2);
    EXPECT_EQ(rows[2].engineId, 3);
    EXPECT_EQ(rows[2].engine, slotWithId(3).engine);
    EXPECT_TRUE(delayCleared(rows[2]));  // moved rows lose their delay memory
    // Appending at count moves nothing.
    rows[2].delayMemory[0] = 3.0f;
    rows.insertAt(3, slotWithId(4));
    EXPECT_EQ(rows[2].delayMemory[0], 3.0f);
    EXPECT_EQ(rows[3].engineId, 4);
}

TEST(RackSlotArrayTest, RemovingMovesLaterRowsDownWithTheirFields)
{
    RackSlotArray rows;
    for (int32_t i = 0; i < 4; ++i)
        rows.insertAt(i, slotWithId(i + 1));
    // Row 2 holds id 3. Removing row 1 moves it down, and this mark must not travel with it.
    rows[2].delayMemory[7] = 4.0f;
    ASSERT_TRUE(rows.removeAt(1));
    ASSERT_EQ(rows.size(), 3);
    // For id 3: heldPeak 1.5, metering false, sideChain true, sideChainLevel 0.75, latency 3.
    // delayPosition keeps its 3 even though the delay memory is zeroed.
    const RackSlot moved = slotWithId(3);
    EXPECT_EQ(rows[1].engineId, 3);
    EXPECT_EQ(rows[1].engine, moved.engine);
    EXPECT_EQ(rows[1].heldPeak, moved.heldPeak);
    EXPECT_EQ(rows[1].metering, moved.metering);
    EXPECT_EQ(rows[1].sideChain, moved.sideChain);
    EXPECT_EQ(rows[1].sideChainLevel, moved.sideChainLevel);
    EXPECT_EQ(rows[1].latency, moved.latency);
    EXPECT_EQ(rows[1].delayPosition, moved.delayPosition);
    EXPECT_TRUE(delayCleared(rows[1]));
    EXPECT_EQ(rows[2].engineId, 4);
}

TEST(RackSlotArrayTest, RemovingTheOnlyRowLeavesItsMemoryAlone)
{
    RackSlotArray rows;
    rows.insertAt(0, slotWithId(9));
    rows[0].delayMemory[1] = 6.0f;
    ASSERT_TRUE(rows.removeAt(0));
    EXPECT_EQ(rows.size(), 0);
    EXPECT_EQ(rows.allocatedRows(), 32);  // never shrinks
    EXPECT_FALSE(rows.removeAt(0));       // empty: nothing happens
}

TEST(RackSlotArrayTest, IndexesOutsideTheRowsChangeNothing)
{
    setConsoleMode(true);
    RackSlotArray rows;
    EXPECT_FALSE(rows.insertAt(1, slotWithId(1)));
    EXPECT_FALSE(rows.insertAt(-1, slotWithId(1)));
    rows.insertAt(0, slotWithId(1));
    rows.insertAt(1, slotWithId(2));
    // With two rows, index 2 is valid for insertAt, where it appends, but not for removeAt.
    EXPECT_FALSE(rows.removeAt(2));
    EXPECT_FALSE(rows.removeAt(-1));
    EXPECT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].engineId, 2);
    setConsoleMode(false);
}

}  // namespace
