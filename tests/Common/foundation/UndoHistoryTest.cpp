/*
 * Exercises an undo history through a small object that writes its state as text and reads it
 * back. A push stores the object's state as it is at that moment, so the tests push first and
 * change the value afterwards, and a pop then yields the earlier state. The first test follows
 * entries through renaming, popping, restoring and the dropping of redo entries. The second fills
 * the history past its limit, with steps that are runs of entries whose first one has continues at
 * 0.
 */
#include "foundation/UndoHistory.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/ConfigFile.h"
#include "foundation/TextStream.h"

namespace {

// A counter whose state text is "value <n>".
class Counter : public UndoObject
{
public:
    int value = 0;
    // The kind is written into the text too, so a popped state shows which kind the push handed
    // over.
    void writeUndoState(TextStream& out, uint32_t kind) override { out << "value " << value << " kind " << kind << '\n'; }
    void readUndoState(ConfigFile& text, uint32_t) override
    {
        std::string line;
        text.readLine(line);
        // Skips the six characters of "value "; stoi then stops at the space before "kind", so
        // "value 1 kind 3" gives 1. A shorter or non-numeric line makes substr or stoi throw.
        value = std::stoi(line.substr(6));
    }
};

}  // namespace

TEST(UndoHistory, EntriesRestoreTheStateTheyRecorded)
{
    Counter counter;
    UndoHistory& history = counter.undoHistory();
    // Pushed while the value is still 0; the second push records 1. That is why the pop below
    // restores 1 although the counter has reached 2 by then.
    history.push(counter, 3, true, false, "Set 1");
    counter.value = 1;
    history.push(counter, 3, true, false, "Set 2");
    counter.value = 2;
    EXPECT_EQ(history.undoCount(), 2u);
    EXPECT_EQ(history.lastEntryName(), "Set 2");
    history.renameLastEntry("Set two");

    // Saved before the pop, while the counter still holds 2. The pop after it still returns "Set
    // two", so pushing a redo entry leaves the undo entries alone.
    history.pushRedo(counter, 3, false, "Redo");
    UndoEntry entry = history.popUndo();
    EXPECT_EQ(entry.description, "Set two");
    EXPECT_EQ(entry.state, "value 1 kind 3\n");
    EXPECT_EQ(entry.kind, 3u);
    ConfigFile text(entry.state, "Undo");
    counter.readUndoState(text, entry.kind);
    EXPECT_EQ(counter.value, 1);
    EXPECT_EQ(history.redoCount(), 1u);

    // The third argument decides what happens to redo entries: false keeps the one pushed above,
    // true drops it.
    history.push(counter, 3, false, false, "Keep redo");
    EXPECT_EQ(history.redoCount(), 1u);
    history.push(counter, 3, true, false, "Drop redo");
    EXPECT_EQ(history.redoCount(), 0u);

    history.clear();
    // Popping an empty history is allowed: it returns an entry of kind 0xFFFFFFFF with empty
    // texts, which a caller can test for.
    const UndoEntry none = history.popUndo();
    EXPECT_EQ(none.kind, 0xFFFFFFFFu);
    EXPECT_EQ(none.description, "");
    EXPECT_EQ(none.state, "");
    EXPECT_EQ(history.popRedo().kind, 0xFFFFFFFFu);
    EXPECT_EQ(history.lastEntryName(), "");
}

// Steps of one to three entries: the oldest whole step goes once 100 are kept.
TEST(UndoHistory, KeepsAtMostOneHundredStepsOfSeveralEntries)
{
    Counter counter;
    UndoHistory& history = counter.undoHistory();
    size_t entries = 0;
    for (int step = 0; step < 130; ++step)
    {
        // Sizes cycle through 1, 2 and 3, so a limit that counted entries instead of steps would
        // give different totals.
        const int size = step % 3 + 1;
        for (int i = 0; i < size; ++i)
        {
            counter.value = step * 10 + i;
            // The first entry of a step passes false and the rest pass true, which ties them to
            // the entry before.
            history.push(counter, 0, true, i > 0, "step " + std::to_string(step));
            ++entries;
        }
        // Entries with continues at 0 start a step, so counting them counts steps, not entries.
        size_t steps = 0;
        for (const UndoEntry& e : history.undoEntries())
            steps += e.continues == 0;
        EXPECT_EQ(steps, std::min<size_t>(step + 1, 100)) << "after step " << step;
        EXPECT_EQ(history.undoEntries().front().continues, 0) << "a step is never cut in half";
    }
    // Steps 30 … 129 are left, whole.
    EXPECT_EQ(history.undoEntries().front().description, "step 30");
    // Step 30 has 30 % 3 + 1 = 1 entry, recorded at value 30 * 10 + 0 = 300.
    EXPECT_EQ(history.undoEntries().front().state, "value 300 kind 0\n");
    size_t expected = 0;
    // Steps 30 to 128 are 33 cycles of six entries, 198, and step 129 adds one: 199 of the 259
    // pushed.
    for (int step = 30; step < 130; ++step)
        expected += step % 3 + 1;
    EXPECT_EQ(history.undoCount(), expected);
    EXPECT_LT(history.undoCount(), entries);
}
