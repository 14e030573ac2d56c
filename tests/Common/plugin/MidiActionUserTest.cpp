// MIDI learn: which controller moves bind, how bound controllers drive their
// parameters, the binding text, and bindings swapped under a running audio
// thread.
#include "plugin/MidiActionUser.h"
#include "tests/Common/plugin/ParamTestSupport.h"
#include "foundation/TextStream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using paramtest::ParamLogCapture;
using paramtest::TestParameter;

// Feeds raw controller messages to a MidiActionUser and checks which slot they bind and which
// value they then set. A binding is armed first; further messages through the same learnOrHandle
// call either teach it a controller or drive the parameter bound to that controller. The same
// bindings are also written to text and read back. The last tests replace bindings while a block
// counter stands for the audio thread, since a replaced binding may be freed only after that
// counter has moved on.
constexpr int32_t kCC = 0xB0;
constexpr int32_t kNoteOn = 0x90;

class MidiLearn : public ::testing::Test
{
protected:
    // The raw pointers are taken before ownership moves to the registry. They stay usable because
    // the fixture keeps the registry for the whole test.
    void SetUp() override
    {
        auto volume = std::make_unique<TestParameter>("Volume");
        volumeParam = volume.get();
        learn.registry().add(20, std::move(volume));
        auto pan = std::make_unique<TestParameter>("Pan");
        panParam = pan.get();
        learn.registry().add(21, std::move(pan));
    }

    // Leaves the parameter pointer null, so arming has to find the parameter by its id. The first
    // index number lets a test tell which element of the parameter was driven.
    ActionBinding prepared(int32_t id, int ix1, bool reversed = false)
    {
        return ActionBinding(std::make_unique<ParamAction>(ParamIndex{ix1, 0, 0, 0}), nullptr, id, reversed ? 1 : 0);
    }

    MidiActionUser learn;
    TestParameter* volumeParam = nullptr;
    TestParameter* panParam = nullptr;
};

TEST_F(MidiLearn, ControllerIsTakenWhenItMovesFarEnoughOrAButtonRepeats)
{
    struct Step
    {
        int32_t status, data1, data2;
        bool consumed;
        bool learningAfter;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        int32_t boundSlot;   // -1: nothing bound
    };
    // The distance counts from the first value seen, not from the previous one. After 64, both 83
    // and 45 are 19 away and wait, although they are 38 apart, and 84 binds at 20. A button that
    // repeats 127 binds without any movement. Messages without a slot are not consumed and leave
    // the learning armed.
    const Case cases[] = {
        {"CC7 64, 70, 90", {{kCC, 7, 64, true, true}, {kCC, 7, 70, true, true}, {kCC, 7, 90, true, false}}, 7},
        {"button 127 twice", {{kCC, 20, 127, true, true}, {kCC, 20, 127, true, false}}, 20},
        {"button 127 then 0", {{kCC, 21, 127, true, true}, {kCC, 21, 0, true, false}}, 21},
        {"a move of 19 waits, 20 binds", {{kCC, 9, 64, true, true}, {kCC, 9, 83, true, true},
                                          {kCC, 9, 45, true, true}, {kCC, 9, 84, true, false}}, 9},
        {"controller 126 has no slot", {{kCC, 126, 0, false, true}, {kCC, 126, 100, false, true}}, -1},
        {"notes have no slot", {{kNoteOn, 36, 100, false, true}, {kNoteOn, 36, 10, false, true}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own object, so neither a binding nor a remembered first value carries
        // over to the next.
        MidiActionUser fresh;
        fresh.registry().add(20, std::make_unique<TestParameter>("Volume"));
        fresh.armLearn(prepared(20, 2));
        for (const Step& step : c.steps) {
            EXPECT_EQ(fresh.learnOrHandle(step.status, step.data1, step.data2, 0), step.consumed);
            EXPECT_EQ(fresh.learning(), step.learningAfter);
        }
        // Walks through all slots, so a binding in a wrong slot fails as well as a missing one.
        for (int32_t slot = 0; slot < MidiActionUser::kSlotCount; ++slot) {
            const ActionBinding* b = fresh.target(slot);
            EXPECT_EQ(b != nullptr, slot == c.boundSlot) << slot;
            if (b) {
                EXPECT_EQ(b->parameterId, 20);
                EXPECT_NE(b->parameter, nullptr);   // looked up by id when armed
            }
        }
    }
}

TEST_F(MidiLearn, BoundControllerDrivesItsParameterAndReversedInverts)
{
    learn.armLearn(prepared(20, 2));
    for (int v : {64, 70, 90})
        learn.learnOrHandle(kCC, 7, v, 0);
    // The move from 0 to 50 is far enough to bind controller 10 to the reversed pan parameter.
    learn.armLearn(prepared(21, 0, true));
    for (int v : {0, 50})
        learn.learnOrHandle(kCC, 10, v, 0);
    ASSERT_FALSE(learn.learning());

    struct Row
    {
        int32_t controller, value;
        TestParameter* parameter;
        int ix1;
        float normalized;
    };
    // A value maps to value / 127, and a reversed binding to 1 minus that, so controller 10 at 0
    // gives 1.0. The index comes from the armed binding: element 2 for volume and 0 for pan.
    for (const Row& row : {Row{7, 127, volumeParam, 2, 1.0f}, Row{7, 0, volumeParam, 2, 0.0f},
                           Row{10, 0, panParam, 0, 1.0f}, Row{10, 127, panParam, 0, 0.0f}}) {
        EXPECT_TRUE(learn.learnOrHandle(kCC, row.controller, row.value, 0));
        EXPECT_FLOAT_EQ(row.parameter->normalizedAt(row.ix1), row.normalized) << row.controller << " " << row.value;
    }
    EXPECT_EQ(panParam->lastFlags, 0);   // controllers apply with flags 0
    // False tells the caller that the message was not used here. That holds for a slot without a
    // binding, for a controller beyond the slots and for a binding that was removed.
    EXPECT_FALSE(learn.learnOrHandle(kCC, 8, 64, 0));    // no binding
    EXPECT_FALSE(learn.learnOrHandle(kCC, 127, 64, 0));  // no slot
    learn.removeBinding(7);
    EXPECT_FALSE(learn.learnOrHandle(kCC, 7, 64, 0));
    EXPECT_EQ(MidiActionUser::slotLabel(7), "CC7");
}

TEST_F(MidiLearn, ArmingAgainAbortsAndAbortEndsLearning)
{
    learn.armLearn(prepared(20, 0));
    learn.learnOrHandle(kCC, 7, 10, 0);
    learn.armLearn(prepared(21, 0));   // the first value seen is forgotten too
    // Had the earlier 10 been kept, 40 would be 30 away and would bind now. Instead 40 becomes the
    // new first value, and the next 10 binds.
    EXPECT_TRUE(learn.learnOrHandle(kCC, 7, 40, 0));
    EXPECT_EQ(learn.target(7), nullptr);
    EXPECT_TRUE(learn.learnOrHandle(kCC, 7, 10, 0));
    ASSERT_NE(learn.target(7), nullptr);
    EXPECT_EQ(learn.target(7)->parameterId, 21);

    learn.armLearn(prepared(20, 0));
    learn.abortLearn();
    EXPECT_FALSE(learn.learning());
    // Aborting ends the learning but leaves existing bindings alone. Slot 7 still belongs to
    // parameter 21, so 127 moves pan to 1.0.
    EXPECT_TRUE(learn.learnOrHandle(kCC, 7, 127, 0));   // handled by the binding, not learned
    EXPECT_FLOAT_EQ(panParam->normalizedAt(0), 1.0f);
}

TEST_F(MidiLearn, BindingTextRoundTripsNamesWithBlanksAndQuotes)
{
    auto snare = std::make_unique<TestParameter>("Snare Vol");
    auto kick = std::make_unique<TestParameter>("kick");
    kick->setLearnName("Kick \"In\" Mic");
    learn.registry().add(30, std::move(snare));
    learn.registry().add(31, std::move(kick));
    learn.setSlot(1, ActionBinding(std::make_unique<ParamAction>(ParamIndex{3, 0, -1, 0}), nullptr, 30, 0));
    learn.setSlot(64, ActionBinding(std::make_unique<ParamAction>(ParamIndex{0, 2, 0, 0}), nullptr, 31, 1));
    // Set last but written second: the text follows the slot numbers and not the order of these
    // calls.
    learn.setSlot(7, ActionBinding(std::make_unique<ParamAction>(), nullptr, 20, 0));

    TextStream out;
    learn.writeBindingBlock(out);
    // A line holds slot, learn name, reversed flag and action kind, followed by the index numbers
    // that are not 0. Names with blanks are quoted and quotes inside them doubled. The -1 must be
    // written because leaving it out would read back as 0.
    EXPECT_EQ(out.text(), "1 \"Snare Vol\" 0 basic {\nix1 3\nix3 -1\n}\n"
                          "7 Volume 0 basic {\n}\n"
                          "64 \"Kick \"\"In\"\" Mic\" 1 basic {\nix2 2\n}\n");

    // A second instrument with the same parameters reads it back.
    MidiActionUser other;
    other.registry().add(20, std::make_unique<TestParameter>("Volume"));
    other.registry().add(30, std::make_unique<TestParameter>("Snare Vol"));
    auto kick2 = std::make_unique<TestParameter>("kick");
    kick2->setLearnName("Kick \"In\" Mic");
    other.registry().add(31, std::move(kick2));
    // The text carries names and no ids, so the reader has to find id 31 through the learn name,
    // not through "kick".
    paramtest::withContext(out.text(), [&](ReaderContext& ctx) { return other.readBindingBlock(ctx); });
    TextStream again;
    other.writeBindingBlock(again);
    EXPECT_EQ(again.text(), out.text());
    ASSERT_NE(other.target(64), nullptr);
    EXPECT_EQ(other.target(64)->parameterId, 31);
    EXPECT_EQ(other.target(64)->reversed, 1);
    EXPECT_EQ(other.target(64)->action->index(), (ParamIndex{0, 2, 0, 0}));
}

TEST_F(MidiLearn, BadLinesAreReportedAndTheRestIsRead)
{
    ParamLogCapture log;
    learn.setSlot(50, prepared(20, 0));   // replaced by the block: a block read replaces all
    const char* text = "3 Volume 0 basic {\nix1 1\n}\n"
                       "4 Missing 0 basic {\nix1 1\n}\n"
                       "5 Pan 1 nosuchkind {\nix1 9\n}\n"
                       "125 Pan 0 basic {\n}\n"   // the slot count itself: well formed, fills nothing
                       "126 Pan 0 basic {\n}\n"
                       "-1 Pan 0 basic {\n}\n"
                       "6 Pan 1 basic {\nix1 2\n}\n";
    paramtest::withContext(text, [&](ReaderContext& ctx) { return learn.readBindingBlock(ctx); });
    // The four are the unknown parameter, the unknown action kind, slot 126 and slot -1. Slot 125
    // equals the slot count and passes without a report but binds nothing. The index block of a
    // rejected line must be skipped too, or slot 6 would not be read properly.
    EXPECT_EQ(log.count(log.errors(), "Illegal MIDI action specification\n"), 4);
    for (int32_t slot = 0; slot < MidiActionUser::kSlotCount; ++slot)
        EXPECT_EQ(learn.target(slot) != nullptr, slot == 3 || slot == 6) << slot;
    EXPECT_EQ(learn.target(6)->action->index(), (ParamIndex{2, 0, 0, 0}));
    EXPECT_EQ(learn.target(3)->parameter, volumeParam);
}

// An action kind that counts its living copies.
class CountedAction : public ParamAction
{
public:
    explicit CountedAction(std::atomic<int>& alive) : alive_(alive) { ++alive_; }
    // Copies have to count themselves too, or the destructor would lower the count more often than
    // it was raised.
    CountedAction(const CountedAction& other) : ParamAction(other), alive_(other.alive_) { ++alive_; }
    ~CountedAction() override { --alive_; }
    const char* kindName() const override { return "counted"; }
    std::unique_ptr<ParamAction> clone() const override { return std::make_unique<CountedAction>(*this); }

private:
    std::atomic<int>& alive_;
};

TEST_F(MidiLearn, ReplacedBindingsLiveUntilTheAudioThreadPassedTwoBlocks)
{
    std::atomic<uint32_t> blocks{100};
    std::atomic<int> alive{0};
    learn.setBlockClock(&blocks);
    learn.setSlot(7, ActionBinding(std::make_unique<CountedAction>(alive), nullptr, 20, 0));
    EXPECT_EQ(alive.load(), 1);
    // Removed while the clock reads 100, so the action may be freed only once the clock reads 102.
    // The slot itself is empty at once.
    learn.removeBinding(7);
    EXPECT_EQ(learn.target(7), nullptr);
    learn.collectRetired();
    EXPECT_EQ(alive.load(), 1);   // a block that began before the swap may still apply it
    ++blocks;
    learn.collectRetired();
    EXPECT_EQ(alive.load(), 1);
    ++blocks;
    learn.collectRetired();
    EXPECT_EQ(alive.load(), 0);

    // A binding the audio thread replaced by learning waits the same way.
    learn.setSlot(7, ActionBinding(std::make_unique<CountedAction>(alive), nullptr, 20, 0));
    learn.armLearn(prepared(21, 0));
    // The step from 0 to 127 binds at the second message, so here learning replaces the old
    // binding inside learnOrHandle.
    for (int v : {0, 127})
        learn.learnOrHandle(kCC, 7, v, 0);
    EXPECT_EQ(learn.target(7)->parameterId, 21);
    learn.collectRetired();
    EXPECT_EQ(alive.load(), 1);
    // The clock goes from 102 to 104, again two blocks after the swap.
    blocks += 2;
    learn.collectRetired();
    EXPECT_EQ(alive.load(), 0);
}

// The editor replaces, reads and arms while the audio thread applies and
// learns; run under the address sanitizer this fails on any binding freed
// under the audio thread's feet. Every round waits for the audio thread to
// pass a block, so the two always overlap, however loaded the machine is.
TEST_F(MidiLearn, EditorChangesRaceTheAudioThreadSafely)
{
    std::atomic<uint32_t> blocks{0};
    // The clock is set before the thread starts, so the audio loop never runs without it.
    learn.setBlockClock(&blocks);
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        int value = 0;
        while (!stop.load(std::memory_order_acquire)) {
            for (int32_t c = 0; c < 16; ++c)
                learn.learnOrHandle(kCC, c, (value += 37) & 127, 0);
            blocks.fetch_add(1, std::memory_order_release);
        }
    });
    // Returns once the block count differs from the one read on entry. The acquire load pairs with
    // the thread's release, so the work before the count is visible here.
    auto awaitBlock = [&] {
        const uint32_t seen = blocks.load(std::memory_order_acquire);
        while (blocks.load(std::memory_order_acquire) == seen)
            std::this_thread::yield();
    };
    awaitBlock();
    for (int round = 0; round < 400; ++round) {
        // Slots 0 to 15 are the very controllers the audio thread sends, so every replacement hits
        // a binding that is in use.
        learn.setSlot(round % 16, prepared(round % 2 ? 20 : 21, round % 5));
        if (round % 7 == 0)
            learn.armLearn(prepared(20, 1));
        if (round % 11 == 0)
            learn.abortLearn();
        if (round % 13 == 0)
            paramtest::withContext("2 Volume 0 basic {\nix1 4\n}\n3 Pan 1 basic {\n}\n",
                                   [&](ReaderContext& ctx) { return learn.readBindingBlock(ctx); });
        // Replaced bindings are collected on this thread while the other keeps applying, the
        // moment at which freeing too early would show.
        learn.collectRetired();
        awaitBlock();
    }
    // The thread checks the flag between passes, so it finishes its current block before the join
    // returns.
    stop.store(true, std::memory_order_release);
    audio.join();
    // One wait before the loop and one in each of the 400 rounds require at least 401 blocks.
    EXPECT_GE(blocks.load(), 401u);
}

}  // namespace
