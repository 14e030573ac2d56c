// The loader thread's lifecycle, the pending work of a restored state, the
// Songwright block of the saved state and the dragged groove file.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "foundation/ConfigFile.h"
#include "midi/MidiDrumContainer.h"
#include "tests/support/PythonReference.h"
#include "foundation/ReaderContext.h"
#include "tests/Common/songwright/SongwrightTestKit.h"
#include "tests/support/TestSupport.h"
#include "foundation/TextStream.h"

namespace {

using swtest::FakeServices;

// Holds the loader inside its first rhythm search until the model asks it
// to stop (bounded, so a broken abort fails instead of hanging).
struct LoaderGate
{
    // The loader thread writes these and the test thread reads them while the load is still
    // running, hence the atomics.
    std::atomic<bool> entered {false};
    std::atomic<bool> sawAbort {false};
    std::atomic<int> calls {0};

    void install(FakeServices& svc, const SongwrightModel& model)
    {
        // The hook keeps the addresses of the gate and the model, so both must outlive any search
        // that runs it.
        svc.grooves.onRhythmSearch = [this, &model] {
            // Only the first search is held. The load of the next source passes straight through;
            // otherwise it would sit out the whole bound, since nobody aborts it.
            if (calls.fetch_add(1) != 0)
                return;
            entered = true;
            // The bound is 10000 sleeps of at least 1 ms, so ten seconds or more. If it runs out,
            // sawAbort stays false and the test fails on that.
            for (int i = 0; i < 10000 && !model.aborted(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            sawAbort = model.aborted();
        };
    }
    bool waitEntered()
    {
        for (int i = 0; i < 10000 && !entered; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return entered;
    }
};

struct LoaderFixture : ::testing::Test
{
    // svc is declared before model because the model is built on it. Members are destroyed in
    // reverse order, so the services still exist while the model shuts its loader down.
    FakeServices svc;
    SongwrightModel model {svc};

    LoaderFixture()
    {
        svc.grooves.add("one", "S/", "one.mid", 10);
        svc.grooves.add("two", "S/", "two.mid", 20);
    }
    bool setSource(const std::string& name)
    {
        // The loop is freed when this helper returns, so the model cannot go on using the pointer
        // it is given here.
        auto loop = swtest::sourceGroove();
        return model.setSourceGroove(loop.get(), 120.0, "/lib/S/" + name + ".mid", name, false);
    }
    bool asked(const std::string& id)
    {
        // An id in this list shows that a load got past the rhythm search to the question for
        // similar grooves. Tests look only after the results have arrived or the loader is joined,
        // so the list is not read while a load fills it.
        for (const auto& [first, limit] : svc.grooves.similarAsked)
            if (first == id)
                return true;
        return false;
    }
    static std::string stateOf(SongwrightModel& m)
    {
        TextStream out;
        m.writeState(out);
        return out.text();
    }
    // Reads a state text's first line (and the lines of its block) into m.
    static bool readState(SongwrightModel& m, const std::string& text)
    {
        ConfigFile file(text, "state");
        ReaderContext ctx(file);
        std::string line;
        if (!ctx.readLine(line))
            return false;
        // readStateEntry works on the context's current line, so the line just read is handed back
        // before the call.
        ctx.setLine(line);
        return m.readStateEntry(ctx);
    }
};

TEST_F(LoaderFixture, NewSourceDuringALoadStopsAndJoinsItBeforeTheNextStage)
{
    LoaderGate gate;
    gate.install(svc, model);
    ASSERT_TRUE(setSource("one"));
    // Without this wait the second source could arrive before the first load had reached its
    // search, and there would be nothing to abort.
    ASSERT_TRUE(gate.waitEntered());
    EXPECT_TRUE(model.isLoading());

    ASSERT_TRUE(setSource("two"));   // aborts and joins the first load

    // This is checked without any waiting: the flag can be relied on here only because setSource
    // joined the first loader before returning.
    EXPECT_TRUE(gate.sawAbort);
    ASSERT_TRUE(swtest::waitForResults(model));
    EXPECT_FALSE(asked("one"));   // the aborted load went no further
    EXPECT_TRUE(asked("two"));
    // The aborted load counts too, one opening for each source.
    EXPECT_EQ(svc.opened, 2);
    // Without a panel the source heads the Intro list.
    const auto intro = model.getPathParts(SongwrightModel::kIntro);
    ASSERT_EQ(intro.size(), 1u);
    EXPECT_EQ(intro[0], StringList("S/two.mid", '/'));
    EXPECT_EQ(model.getLabels(SongwrightModel::kIntro), std::vector<std::string>{"Source File"});
    EXPECT_EQ(model.getSourceBlock()->Name, "two");
}

TEST_F(LoaderFixture, ClosingDuringALoadJoinsTheLoader)
{
    // The gate is declared before the model so that it is destroyed after it, even when a failed
    // ASSERT leaves the test early with the loader still in the hook.
    LoaderGate gate;
    auto owned = std::make_unique<SongwrightModel>(svc);
    gate.install(svc, *owned);
    auto loop = swtest::sourceGroove();
    ASSERT_TRUE(owned->setSourceGroove(loop.get(), 120.0, "/lib/S/one.mid", "one", false));
    ASSERT_TRUE(gate.waitEntered());

    // Destroying the model has to abort the search and join the thread. The hook stores sawAbort
    // as its last act, so the check below may follow at once.
    owned.reset();

    EXPECT_TRUE(gate.sawAbort);
    EXPECT_FALSE(asked("one"));
}

TEST_F(LoaderFixture, NewSourceIsRefusedWhileResultsWaitToBeShown)
{
    ASSERT_TRUE(setSource("one"));
    ASSERT_TRUE(swtest::waitForResults(model));

    EXPECT_FALSE(setSource("two"));
    EXPECT_EQ(model.getSourceBlock()->Name, "one");

    // Results can be taken once; the second call finds none. Taking them is also what lets the
    // next source in.
    ASSERT_TRUE(model.takeResults());
    EXPECT_FALSE(model.takeResults());
    EXPECT_TRUE(setSource("two"));
    model.stopLoaderThread();
}

TEST_F(LoaderFixture, RestoredBlockWaitsUntilTheModelCanTakeIt)
{
    ASSERT_TRUE(setSource("one"));
    ASSERT_TRUE(swtest::waitForResults(model));   // the old results are not shown yet

    // The block is given two separate loops through release(), so it takes over both of them.
    auto block = std::make_unique<MidiDrumContainer>(&svc.kit, swtest::sourceGroove().release(),
                                                     swtest::sourceGroove().release(), svc.gm.get());
    block->setName("two");
    block->setBrowserPathParts(StringList("S/two.mid", '/'));
    model.setPendingBlock(std::move(block), true);

    model.update();   // refused: the earlier results wait
    EXPECT_TRUE(model.hasPendingBlock());
    ASSERT_TRUE(model.takeResults());
    // Taking the results removes the first obstacle and the busy database puts up a second, which
    // shows that either one alone keeps the block pending.
    svc.usable = false;
    model.update();   // the database is busy
    EXPECT_TRUE(model.hasPendingBlock());

    svc.usable = true;
    model.update();
    EXPECT_FALSE(model.hasPendingBlock());
    ASSERT_NE(model.getSourceBlock(), nullptr);
    EXPECT_EQ(model.getSourceBlock()->Name, "two");
    EXPECT_EQ(model.getSourceBlock()->browserPathParts, StringList("S/two.mid", '/'));
    EXPECT_EQ(svc.areaShown, 1);   // shown as the state asked
    ASSERT_TRUE(swtest::waitForResults(model));
    EXPECT_TRUE(asked("two"));
}

TEST_F(LoaderFixture, StateBlockRoundTripsAndAClearAppliesAtTheNextUsableUpdate)
{
    ASSERT_TRUE(setSource("one"));
    ASSERT_TRUE(swtest::waitForResults(model));
    ASSERT_TRUE(model.takeResults());
    const std::string saved = stateOf(model);
    // rfind with start position 0 can match only at the beginning, so this tests the prefix.
    ASSERT_EQ(saved.rfind("Songwright 0 {\n", 0), 0u) << saved;
    ASSERT_EQ(saved.substr(saved.size() - 2), "}\n");

    FakeServices otherServices;
    SongwrightModel restored {otherServices};
    ASSERT_TRUE(readState(restored, saved));
    ASSERT_TRUE(restored.hasPendingBlock());
    // A pending block is written with the state flag 1 and its own text.
    EXPECT_EQ(stateOf(restored), "Songwright 1" + saved.substr(std::string("Songwright 0").size()));
    restored.update();
    ASSERT_NE(restored.getSourceBlock(), nullptr);
    EXPECT_EQ(restored.getSourceBlock()->Name, "one");
    restored.stopLoaderThread();
    // Once the block has become the source, the flag is 0 again and the text must equal the first
    // one exactly, so nothing was lost on the way.
    EXPECT_EQ(stateOf(restored), saved);

    // "ClearSongwright 1": kept while the database is busy, then the source goes and the area shows.
    ASSERT_TRUE(readState(model, "ClearSongwright 1\n"));
    // A clear that still waits is written in place of the source's block, although the source is
    // still there. It was read with 1 but is written with 0.
    EXPECT_EQ(stateOf(model), "ClearSongwright 0\n");
    svc.usable = false;
    model.update();
    EXPECT_NE(model.getSourceBlock(), nullptr);
    svc.usable = true;
    const int shown = svc.areaShown;
    model.update();
    EXPECT_EQ(model.getSourceBlock(), nullptr);
    EXPECT_FALSE(model.hasPendingClear());
    EXPECT_EQ(svc.areaShown, shown + 1);
    EXPECT_TRUE(model.getLabels(SongwrightModel::kVerse).empty());
    // An entry name that merely begins with a known one must be refused, not matched by its
    // prefix.
    EXPECT_FALSE(readState(model, "Songwrights 1\n"));
}

TEST_F(LoaderFixture, DroppedFileBecomesTheSourceAndOneThatDoesNotLoadIsDropped)
{
    svc.unloadable.insert("/lib/S/broken.mid");
    // A file that fails to load must not stay pending or leave a source behind; the next file set
    // below is then taken normally.
    model.setPendingSourceFile("/lib/S/broken.mid", "broken");
    model.update();
    EXPECT_EQ(model.getSourceBlock(), nullptr);

    model.setPendingSourceFile("/lib/S/two.mid", "two");
    model.update();
    ASSERT_NE(model.getSourceBlock(), nullptr);
    EXPECT_EQ(model.getSourceBlock()->Name, "two");
    EXPECT_EQ(model.getSourcePath(), "/lib/S/two.mid");
    EXPECT_EQ(svc.adoptedTempi, std::vector<double>{100.0});   // the file's stored tempo
    EXPECT_EQ(svc.areaShown, 1);
    model.stopLoaderThread();
}

TEST_F(LoaderFixture, DraggedGrooveFileHas960TicksAndTheLoopsEvents)
{
    if (!testsupport::havePythonModules("mido"))
        GTEST_SKIP() << "mido is not available";
    testsupport::TempDir dir;
    // With no source set there is no groove to write, and the call reports false.
    EXPECT_FALSE(model.writeGrooveMidiFile(dir.file("none.mid"), "Groove", true));
    ASSERT_TRUE(setSource("one"));
    model.stopLoaderThread();
    ASSERT_TRUE(model.writeGrooveMidiFile(dir.file("source.mid"), "Songwright Groove", true));

    const std::string script = dir.file("read.py");
    // The script adds up the delta times into absolute ticks and skips note-ons with velocity 0,
    // which MIDI treats as note-offs.
    testsupport::writeFile(script,
                           "import sys, mido\n"
                           "m = mido.MidiFile(sys.argv[1])\n"
                           "print(m.ticks_per_beat)\n"
                           "t = 0\n"
                           "for msg in m.tracks[0]:\n"
                           "    t += msg.time\n"
                           "    if msg.type == 'track_name': print('name', msg.name)\n"
                           "    if msg.type == 'set_tempo': print('bpm', round(mido.tempo2bpm(msg.tempo)))\n"
                           "    if msg.type == 'time_signature': print('meter', msg.numerator, msg.denominator)\n"
                           "    if msg.type == 'note_on' and msg.velocity > 0: print('on', t, msg.note)\n");
    const auto result = testsupport::runCommand(std::string(testsupport::kPython) + " " +
                                                testsupport::shellQuote(script) + " " +
                                                testsupport::shellQuote(dir.file("source.mid")));
    ASSERT_EQ(result.exitCode, 0);
    // At 960 ticks per beat the notes on beats 0, 1, 2 and 3 fall at ticks 0, 960, 1920 and 2880.
    EXPECT_EQ(result.output,
              "960\nname Songwright Groove\nbpm 120\nmeter 4 4\non 0 36\non 960 38\non 1920 36\non 2880 38\n");
}

}  // namespace
