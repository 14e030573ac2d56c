// The preset manager: positions after inserts and moves, the two slot modes,
// listener calls and action messages, readers' defaults, and changes that
// fail (locked, read-only, a statement refused) without leaving a trace.
#include "effects/runtime/PresetManager.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

#include "tests/effects/runtime/MessageLoop.h"
#include "tests/effects/runtime/PresetTestSupport.h"
#include "tests/effects/runtime/RuntimeLog.h"
#include "tests/support/TestSupport.h"

namespace {

using presettest::Recorder;
using presettest::sqlite;
using Strings = std::vector<std::string>;

// Drives a preset manager on SQLite files and compares three views after a change: what the
// manager answers, what the file holds when read apart from it, and what listeners and the message
// loop received. The helpers act on whichever manager and path are current, so make() or a direct
// assignment has to come before them. A Recorder puts listener calls and arrived messages into one
// ordered list, and messages reach it only once the loop has been pumped. It has to end before the
// manager it watches is replaced.
class PresetManagerTest : public MessageLoopTest
{
protected:
    // A manager on a new file, opened for writing.
    qz::PresetManager& make(int slots, const std::string& name = "presets.db")
    {
        // Drops the old manager before its file is deleted and created again. Tests that loop come
        // back with the same name, and must neither delete a database still held open nor meet the
        // rows of the round before.
        manager.reset();
        path = dir.file(name);
        juce::File(path).deleteFile();
        // EXPECT rather than ASSERT: a failing ASSERT returns without a value, which a function
        // that returns a reference cannot do.
        EXPECT_TRUE(qz::PresetManager::createDatabase(juce::File(path)));
        manager = std::make_unique<qz::PresetManager>("Product", slots, juce::File(path));
        EXPECT_TRUE(manager->open(true, false));
        return *manager;
    }

    // The index -1 appends, so on a new file names[i] ends up at index i. A failing ASSERT leaves
    // this helper only; the calling test goes on.
    void addBanks(const Strings& names)
    {
        for (const auto& name : names)
            ASSERT_TRUE(manager->insertBank(-1, name, "", false));
    }

    // Without fixed slots: presets named by `names` with contents in `bank`.
    void addPresets(int bank, const Strings& names)
    {
        for (const auto& name : names)
        {
            // The count before the insert is the index the appended preset will get: with two
            // presets present, the new one lands at 2.
            const int index = manager->getNumPresets(bank);
            ASSERT_TRUE(manager->insertEmptyPreset(bank, -1, false));
            // Content has to come before the name, because an empty preset refuses to be renamed.
            ASSERT_TRUE(manager->setPresetContent(bank, index, presettest::stateContent("<s n=\"" + name + "\"/>"),
                                                  false));
            ASSERT_TRUE(manager->renamePreset(bank, index, name, false));
        }
    }

    // Banks A, B, C; bank 1 holds P0, P1, P2. Without fixed slots.
    void makeStandard()
    {
        make(0);
        addBanks({"A", "B", "C"});
        addPresets(1, {"P0", "P1", "P2"});
    }

    // Reads the manager's own index, not the file. A closed manager reports no banks, so the
    // result is then an empty string.
    std::string bankNames() const
    {
        std::string names;
        for (int i = 0; i < manager->getNumBanks(); ++i)
            names += (i > 0 ? "," : "") + manager->getBankName(i).toStdString();
        return names;
    }

    // An unnamed preset shows as nothing between two commas, as in "P0,,P1,P2". A single unnamed
    // preset looks the same as no presets, so tests that must tell them apart check the count too.
    std::string presetNames(int bank) const
    {
        std::string names;
        for (int i = 0; i < manager->getNumPresets(bank); ++i)
            names += (i > 0 ? "," : "") + manager->getPresetName(bank, i).toStdString();
        return names;
    }

    // The bank names in the file's order.
    std::string fileBankNames() const
    {
        // The inner SELECT sorts before group_concat joins the names. The helper's output ends its
        // rows with a newline, which is cut off so that the result compares directly with
        // bankNames().
        std::string names = sqlite(path, "SELECT group_concat(name, ',') FROM (SELECT name FROM banks ORDER BY "
                                         "bankindex);");
        return names.substr(0, names.find('\n'));
    }

    // Lets the action messages arrive.
    static void settle() { pump(30); }

    // Members are destroyed in reverse order, so the manager declared below ends while this folder
    // object still exists.
    testsupport::TempDir dir;
    // The file under test. Tests that build a database by hand assign it themselves, so that the
    // direct SQL and the manager look at the same file.
    std::string path;
    std::unique_ptr<qz::PresetManager> manager;
};

TEST_F(PresetManagerTest, InsertingABankAppendsOrShiftsTheOthers)
{
    struct Case
    {
        // The index asked for, while reported is where the bank really lands. With three banks,
        // -1, 3 and 99 all append, so the listener and the message must say 3, not the number
        // passed in.
        int index;
        const char* names;
        int reported;
    };
    const Case cases[] = {{-1, "A,B,C,N", 3}, {3, "A,B,C,N", 3}, {99, "A,B,C,N", 3}, {0, "N,A,B,C", 0},
                          {1, "A,N,B,C", 1}};
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.index);
        // A new file for each case keeps the starting order A, B, C, whatever the case before it
        // did.
        make(0, "insert" + std::to_string(n++) + ".db");
        addBanks({"A", "B", "C"});
        Recorder recorder(*manager);
        ASSERT_TRUE(manager->insertBank(c.index, "N", "", true));
        settle();
        EXPECT_EQ(bankNames(), c.names);
        EXPECT_EQ(fileBankNames(), c.names);
        // The listener call comes during insertBank, the message only when settle() runs the loop,
        // which fixes their order in the list.
        EXPECT_EQ(recorder.events(), (Strings{"bankInserted " + std::to_string(c.reported),
                                              "message pm_bi;" + std::to_string(c.reported)}));
        EXPECT_EQ(manager->getBankCreatedWith(c.reported), 5123);
    }
    EXPECT_EQ(presettest::checkFile(path, 0), "ok\n");
}

TEST_F(PresetManagerTest, MovingABankShiftsTheBanksBetween)
{
    // The target is the index the bank has after the move, counted with the bank already taken out
    // of its old place.
    struct Case
    {
        int from, to;
        const char* names;
    };
    // For 1 to 3, taking B out leaves A,C,D and putting it at 3 gives A,C,D,B. For 3 to 1, D lands
    // at 1 and pushes B and C down by one.
    const Case cases[] = {{3, 1, "A,D,B,C"}, {1, 3, "A,C,D,B"}, {0, 3, "B,C,D,A"}, {3, 0, "D,A,B,C"}};
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        make(0, "move" + std::to_string(n++) + ".db");
        addBanks({"A", "B", "C", "D"});
        Recorder recorder(*manager);
        ASSERT_TRUE(manager->moveBank(c.from, c.to, true));
        settle();
        EXPECT_EQ(bankNames(), c.names);
        EXPECT_EQ(fileBankNames(), c.names);
        const std::string numbers = std::to_string(c.from) + " " + std::to_string(c.to);
        EXPECT_EQ(recorder.events(), (Strings{"bankMoved " + numbers,
                                              "message pm_bm;" + std::to_string(c.from) + ";" + std::to_string(c.to)}));
        EXPECT_EQ(presettest::checkFile(path, 0), "ok\n");
    }
}

TEST_F(PresetManagerTest, FixedSlotsAreStoredAndClearedButNeverInsertedOrDeleted)
{
    auto& m = make(128);
    addBanks({"Drums"});
    EXPECT_EQ(m.getNumPresets(0), 128);
    EXPECT_TRUE(m.isBankEmpty(0, false));
    EXPECT_FALSE(m.isBankEmpty(0, true));   // it has a name
    // Inserting the bank has already written 128 preset rows. count(contentid) skips NULL, so 0
    // means that no slot has content, and the two maxima show empty names and zero flags
    // throughout.
    EXPECT_EQ(sqlite(path, "SELECT count(*), count(contentid), max(length(name)), max(flag) FROM presets;"),
              "128|0|0|0\n");
    // With fixed slots the number of presets in a bank is constant, so inserting and deleting are
    // refused even at a valid index.
    EXPECT_FALSE(m.insertEmptyPreset(0, 0, true));
    EXPECT_FALSE(m.deletePreset(0, 0, true));

    const juce::MemoryBlock content = presettest::stateContent("<state gain=\"0.25\"/>");
    ASSERT_TRUE(m.setPresetContent(0, 5, content, false));
    EXPECT_FALSE(m.isPresetSlotEmpty(0, 5));
    EXPECT_EQ(m.getPresetName(0, 5), "");   // content under its empty name
    ASSERT_TRUE(m.renamePreset(0, 5, "Tight", false));
    ASSERT_TRUE(m.setPresetFlag(0, 5, 1, false));
    EXPECT_FALSE(m.isBankEmpty(0, false));
    juce::MemoryBlock read;
    ASSERT_TRUE(m.getPresetContent(0, 5, read));
    EXPECT_EQ(read, content);

    // The slots between shift by one to make room, 2 to 4 becoming 3 to 5, and the count stays at
    // 128.
    ASSERT_TRUE(m.movePreset(0, 5, 2, false));
    EXPECT_EQ(m.getPresetName(0, 2), "Tight");
    EXPECT_EQ(m.getNumPresets(0), 128);

    // Clearing resets name, content and flag but keeps the slot's row, which the file check for
    // 128 slots relies on.
    ASSERT_TRUE(m.clearPreset(0, 2, false));
    EXPECT_TRUE(m.isPresetSlotEmpty(0, 2));
    EXPECT_EQ(m.getPresetFlag(0, 2), 0);
    // The content row must go along with the slot's reference to it; otherwise cleared slots would
    // leave unreferenced contents behind in the file.
    EXPECT_EQ(sqlite(path, "SELECT count(*) FROM presetcontents;"), "0\n");
    EXPECT_EQ(presettest::checkFile(path, 128), "ok\n");
}

TEST_F(PresetManagerTest, PresetsWithoutFixedSlotsAreInsertedDeletedAndEmptied)
{
    auto& m = make(0);
    addBanks({"Kits"});
    addPresets(0, {"a", "b", "c"});
    // Starting from a,b,c, the insert at 0 gives ",a,b,c", the one at 2 gives ",a,,b,c", and the
    // appended one adds the last comma.
    ASSERT_TRUE(m.insertEmptyPreset(0, 0, false));
    ASSERT_TRUE(m.insertEmptyPreset(0, 2, false));
    ASSERT_TRUE(m.insertEmptyPreset(0, 99, false));   // beyond the end: appended
    EXPECT_EQ(presetNames(0), ",a,,b,c,");
    // Index 1 is "a" here, because the empty preset inserted at 0 pushed it down.
    ASSERT_TRUE(m.deletePreset(0, 1, false));
    EXPECT_EQ(presetNames(0), ",,b,c,");
    // Moves "c" from 3 to the front; the two unnamed presets and "b" each go down by one, and the
    // unnamed one at the end stays.
    ASSERT_TRUE(m.movePreset(0, 3, 0, false));
    EXPECT_EQ(presetNames(0), "c,,,b,");
    EXPECT_EQ(presettest::checkFile(path, 0), "ok\n");

    // Without fixed slots, emptying a bank removes its preset rows as well as their contents, so
    // the count drops to 0. The bank itself stays.
    ASSERT_TRUE(m.emptyBank(0, false));
    EXPECT_EQ(m.getNumPresets(0), 0);
    EXPECT_TRUE(m.isBankEmpty(0, false));
    EXPECT_EQ(sqlite(path, "SELECT count(*) FROM presets; SELECT count(*) FROM presetcontents;"), "0\n0\n");
}

// Each change with notify: its listener call, then its message; without
// notify: nothing. The file keeps its rules after every change.
TEST_F(PresetManagerTest, EveryChangeCallsTheListenersThenSendsItsMessage)
{
    using Change = std::function<bool(qz::PresetManager&, bool)>;
    struct Case
    {
        const char* name;
        // Takes the manager and the notify flag, so that one table serves the notified and the
        // silent round.
        Change change;
        const char* event;
        const char* message;
        const char* banks;
        // Compared only when the expected banks are "A,B,C". After a bank is inserted, deleted or
        // moved, index 1 is a different bank or none, so those rows leave it empty.
        const char* presetsOfBank1;
    };
    // Captured by the setPresetContent case below, and so must outlive the table.
    const juce::MemoryBlock content = presettest::stateContent("<new/>");
    const Case cases[] = {
        {"insertBank", [](auto& m, bool n) { return m.insertBank(1, "N", "", n); }, "bankInserted 1", "pm_bi;1",
         "A,N,B,C", ""},
        {"deleteBank", [](auto& m, bool n) { return m.deleteBank(1, n); }, "bankDeleted 1", "pm_bd;1", "A,C", ""},
        {"moveBank", [](auto& m, bool n) { return m.moveBank(0, 2, n); }, "bankMoved 0 2", "pm_bm;0;2", "B,C,A",
         ""},
        {"emptyBank", [](auto& m, bool n) { return m.emptyBank(1, n); }, "bankEmptied 1", "pm_be;1", "A,B,C", ""},
        {"renameBank", [](auto& m, bool n) { return m.renameBank(0, "Z", n); }, "bankChanged 0", "pm_bh;0",
         "Z,B,C", "P0,P1,P2"},
        {"setBankAllowCondition", [](auto& m, bool n) { return m.setBankAllowCondition(2, "pro", n); },
         "bankChanged 2", "pm_bh;2", "A,B,C", "P0,P1,P2"},
        {"insertEmptyPreset", [](auto& m, bool n) { return m.insertEmptyPreset(1, 1, n); }, "presetInserted 1 1",
         "pm_pi;1;1", "A,B,C", "P0,,P1,P2"},
        {"deletePreset", [](auto& m, bool n) { return m.deletePreset(1, 0, n); }, "presetDeleted 1 0", "pm_pd;1;0",
         "A,B,C", "P1,P2"},
        {"clearPreset", [](auto& m, bool n) { return m.clearPreset(1, 2, n); }, "presetChanged 1 2", "pm_ph;1;2",
         "A,B,C", "P0,P1,"},
        {"movePreset", [](auto& m, bool n) { return m.movePreset(1, 0, 2, n); }, "presetMoved 1 0 2",
         "pm_pm;1;0;2", "A,B,C", "P1,P2,P0"},
        {"renamePreset", [](auto& m, bool n) { return m.renamePreset(1, 1, "R", n); }, "presetChanged 1 1",
         "pm_ph;1;1", "A,B,C", "P0,R,P2"},
        {"setPresetContent", [&](auto& m, bool n) { return m.setPresetContent(1, 0, content, n); },
         "presetChanged 1 0", "pm_ph;1;0", "A,B,C", "P0,P1,P2"},
        {"setPresetFlag", [](auto& m, bool n) { return m.setPresetFlag(1, 2, 1, n); }, "presetChanged 1 2",
         "pm_ph;1;2", "A,B,C", "P0,P1,P2"},
        {"close", [](auto& m, bool n) { m.close(n); return true; }, "databaseClosed", "pm_dc", "", ""},
        {"open", [](auto& m, bool n) { return m.open(true, n); }, "databaseOpened", "pm_do", "A,B,C", "P0,P1,P2"},
    };
    for (const bool notify : {true, false})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (notify ? " notified" : " silent"));
            // A new standard file per case, since the expected names and numbers all assume A, B,
            // C with P0, P1, P2 in bank 1.
            makeStandard();
            Recorder recorder(*manager);
            ASSERT_TRUE(c.change(*manager, notify));
            settle();
            // The whole list is compared, so a second listener call, a missing message or the two
            // in the wrong order would fail here as well.
            EXPECT_EQ(recorder.events(), notify ? (Strings{c.event, std::string("message ") + c.message}) : Strings{});
            EXPECT_EQ(bankNames(), c.banks);
            if (std::string(c.banks) == "A,B,C")
            {
                EXPECT_EQ(presetNames(1), c.presetsOfBank1);
            }
            EXPECT_EQ(presettest::checkFile(path, 0), "ok\n");
        }
}

// Moving preset 0 of bank 2 to 5, from a thread that is not the message
// thread: the listener hears of it first, the message arrives afterwards.
TEST_F(PresetManagerTest, MovingAPresetSendsItsNumbersAfterTheListeners)
{
    auto& m = make(8);
    addBanks({"A", "B", "C"});
    ASSERT_TRUE(m.setPresetContent(2, 0, presettest::stateContent("<moved/>"), false));
    ASSERT_TRUE(m.renamePreset(2, 0, "Moved", false));
    ASSERT_TRUE(m.setPresetContent(2, 1, presettest::stateContent("<next/>"), false));
    Recorder recorder(m);
    // Set by the worker and read by the test thread while both run, hence atomic.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        EXPECT_TRUE(m.movePreset(2, 0, 5, true));
        done = true;
    });
    // The test thread has to keep pumping, because the message arrives through its loop. It waits
    // for both conditions, since the message may arrive before the worker has set done.
    ASSERT_TRUE(pumpUntil([&] { return done.load() && recorder.messages().size() == 1; }));
    worker.join();
    EXPECT_EQ(recorder.events(), (Strings{"presetMoved 2 0 5", "message pm_pm;2;0;5"}));
    // The name has travelled with the preset, which shows that the whole slot moves and not just
    // its content.
    EXPECT_EQ(m.getPresetName(2, 5), "Moved");
    EXPECT_FALSE(m.isPresetSlotEmpty(2, 0));   // the next one moved up
    EXPECT_EQ(presettest::checkFile(path, 8), "ok\n");
}

TEST_F(PresetManagerTest, ChangesThatChangeNothingAnswerAsTheyShouldAndStaySilent)
{
    makeStandard();
    ASSERT_TRUE(manager->insertBank(-1, "Empty", "", false));
    auto& m = *manager;
    // Held by pointer so that it can end before make() below replaces the manager it listens to.
    auto recorder = std::make_unique<Recorder>(m);
    // Setting a value that is already there answers true. The four calls here repeat the current
    // name, condition, name and flag.
    EXPECT_TRUE(m.renameBank(0, "A", true));
    EXPECT_TRUE(m.setBankAllowCondition(0, "", true));
    EXPECT_TRUE(m.renamePreset(1, 0, "P0", true));
    EXPECT_TRUE(m.setPresetFlag(1, 0, 0, true));
    EXPECT_FALSE(m.emptyBank(3, true));     // nothing to empty
    // A move onto its own index answers false, unlike a rename to the same name.
    EXPECT_FALSE(m.moveBank(1, 1, true));
    EXPECT_FALSE(m.movePreset(1, 2, 2, true));
    // Cleared silently first, so that the notified call below meets a slot that is already empty:
    // it answers true but reports nothing.
    ASSERT_TRUE(m.clearPreset(1, 0, false));
    EXPECT_TRUE(m.clearPreset(1, 0, true));   // already empty
    // An empty preset takes neither a name nor a flag.
    EXPECT_FALSE(m.renamePreset(1, 0, "X", true));
    EXPECT_FALSE(m.setPresetFlag(1, 0, 1, true));
    settle();
    // The calls above, except the silent clear, asked for notification, so an empty list means
    // that nothing counted as a change.
    EXPECT_EQ(recorder->events(), Strings{});
    recorder.reset();

    // A fixed-slot bank whose slots are all empty cannot be emptied either.
    auto& fixed = make(4, "fixed.db");
    addBanks({"F"});
    EXPECT_FALSE(fixed.emptyBank(0, true));
    // One filled slot is enough for the bank to be emptied. Afterwards the bank still has its four
    // slots, unlike a bank without fixed slots, which would have none.
    ASSERT_TRUE(fixed.setPresetContent(0, 3, presettest::stateContent("<x/>"), false));
    EXPECT_TRUE(fixed.emptyBank(0, false));
    EXPECT_TRUE(fixed.isBankEmpty(0, false));
    EXPECT_EQ(fixed.getNumPresets(0), 4);
}

// Readers of a closed manager, and of numbers outside the index, answer their
// defaults; changes with such numbers answer false and say why.
TEST_F(PresetManagerTest, ReadersAnswerDefaultsWhenClosedOrOutOfRange)
{
    using Reader = std::function<std::string(const qz::PresetManager&, int, int)>;
    // Turns the answers into strings so that one loop can compare readers of different types;
    // booleans become "0" or "1". Bank readers come first and ignore the preset index.
    const std::pair<const char*, Reader> readers[] = {
        {"getBankName", [](auto& m, int b, int) { return m.getBankName(b).toStdString(); }},
        {"getBankCreatedWith", [](auto& m, int b, int) { return std::to_string(m.getBankCreatedWith(b)); }},
        {"isBankAllowed", [](auto& m, int b, int) { return std::to_string(m.isBankAllowed(b)); }},
        {"getBankAllowCondition", [](auto& m, int b, int) { return m.getBankAllowCondition(b).toStdString(); }},
        {"isBankEmpty", [](auto& m, int b, int) { return std::to_string(m.isBankEmpty(b, false)); }},
        {"getNumPresets", [](auto& m, int b, int) { return std::to_string(m.getNumPresets(b)); }},
        {"isPresetSlotEmpty", [](auto& m, int b, int p) { return std::to_string(m.isPresetSlotEmpty(b, p)); }},
        {"getPresetName", [](auto& m, int b, int p) { return m.getPresetName(b, p).toStdString(); }},
        {"getPresetFlag", [](auto& m, int b, int p) { return std::to_string(m.getPresetFlag(b, p)); }},
        {"getPresetId", [](auto& m, int b, int p) { return std::to_string(m.getPresetId(b, p)); }},
        {"getPresetContent", [](auto& m, int b, int p) {
             // Only the success flag is compared here, not the bytes.
             juce::MemoryBlock out;
             return std::to_string(m.getPresetContent(b, p, out));
         }},
    };
    // Parallel to readers: entry r belongs to reader r, so the two tables have to be changed
    // together.
    const char* const defaults[] = {"", "-1", "0", "", "1", "0", "1", "", "0", "-1", "0"};

    makeStandard();
    // This flag and the condition below give bank 1 and its preset 0 values that differ from the
    // defaults. Otherwise the loop could not tell a real answer from a default.
    ASSERT_TRUE(manager->setPresetFlag(1, 0, 1, false));
    ASSERT_TRUE(manager->setBankAllowCondition(1, "x", false));
    // Two banks outside 0 to 2, then two presets outside 0 to 2 in the existing bank 1.
    const std::pair<int, int> outside[] = {{-1, 0}, {3, 0}, {1, -1}, {1, 3}};
    for (size_t r = 0; r < std::size(readers); ++r)
    {
        SCOPED_TRACE(readers[r].first);
        const auto& read = readers[r].second;
        // Depends on the table's order: entries 0 to 5 read a bank, those from 6 on read a preset.
        // A new bank reader must go in before isPresetSlotEmpty, and this limit must move with it.
        const bool readsAPreset = r >= 6;
        EXPECT_NE(read(*manager, 1, 0), defaults[r]);   // a real answer first
        // Pairs with bank 1 are wrong only in the preset index, so a bank reader would rightly
        // give a real answer for them and is left out.
        for (const auto& [bank, preset] : outside)
            if (readsAPreset || bank != 1)
            {
                EXPECT_EQ(read(*manager, bank, preset), defaults[r]) << bank << "/" << preset;
            }
    }
    // findPreset is the reverse of getPresetId. Both outputs start at -1, so a match shows that
    // the call filled them in.
    int bank = -1, preset = -1;
    const juce::int64 id = manager->getPresetId(1, 2);
    EXPECT_TRUE(manager->findPreset(id, bank, preset));
    EXPECT_EQ(std::make_pair(bank, preset), std::make_pair(1, 2));

    // Clears what earlier calls logged, so that the texts searched for below come from these
    // refusals.
    clearErrorLog();
    EXPECT_FALSE(manager->deleteBank(3, true));
    EXPECT_FALSE(manager->renamePreset(1, 3, "x", true));
    // A move needs an existing target: 3 is refused with three presets, whereas an insert at that
    // index would append. In the same way moveBank refuses -1, which insertBank takes as the end.
    EXPECT_FALSE(manager->movePreset(1, 0, 3, true));
    EXPECT_FALSE(manager->moveBank(-1, 0, true));
    // Bank 0 exists but holds no presets, so here it is the preset index that is out of range.
    EXPECT_FALSE(manager->setPresetContent(0, 0, juce::MemoryBlock(), true));
    EXPECT_NE(errorLogText().find("deleteBank refused, there is no bank 3"), std::string::npos);
    EXPECT_NE(errorLogText().find("renamePreset refused, there is no preset 3 in bank 1"), std::string::npos);
    EXPECT_EQ(bankNames(), "A,B,C");

    manager->close(false);
    EXPECT_EQ(manager->getNumBanks(), 0);
    EXPECT_EQ(manager->getUserVersion(), -1);
    // The id was valid a moment ago, but a closed manager has no index left to find it in.
    EXPECT_FALSE(manager->findPreset(id, bank, preset));
    for (size_t r = 0; r < std::size(readers); ++r)
        EXPECT_EQ(readers[r].second(*manager, 1, 0), defaults[r]) << readers[r].first;
    EXPECT_FALSE(manager->insertBank(0, "x", "", true));
    EXPECT_FALSE(manager->writeUserVersion(3));

    // Read-only: readers answer, changes do not.
    ASSERT_TRUE(manager->open(false, false));
    // The same manager object is opened again after close(), and it loads the rows anew.
    EXPECT_EQ(manager->getPresetName(1, 2), "P2");
    EXPECT_FALSE(manager->isWritable());
    EXPECT_FALSE(manager->renameBank(0, "x", true));
}

TEST_F(PresetManagerTest, AvailabilityFollowsTheEvaluator)
{
    struct NoPro : qz::PresetManager::AllowConditionEvaluator
    {
        // Refuses the one condition "pro"; an empty condition or any other text is allowed.
        bool isAllowed(const juce::String& condition) override { return condition != "pro"; }
    };
    makeStandard();
    ASSERT_TRUE(manager->setBankAllowCondition(2, "pro", false));
    EXPECT_TRUE(manager->isBankAllowed(2));   // no evaluator: every bank
    Recorder recorder(*manager);
    manager->setAllowConditionEvaluator(new NoPro);
    EXPECT_FALSE(manager->isBankAllowed(2));
    EXPECT_TRUE(manager->isBankAllowed(1));
    // With an evaluator in place, a new condition can change availability, so this one call
    // reports both the availability and the bank.
    ASSERT_TRUE(manager->setBankAllowCondition(1, "pro", true));
    EXPECT_FALSE(manager->isBankAllowed(1));
    manager->setAllowConditionEvaluator(nullptr);
    EXPECT_TRUE(manager->isBankAllowed(1));
    settle();
    // Availability sends no message of its own.
    EXPECT_EQ(recorder.events(), (Strings{"banksAvailabilityChanged", "banksAvailabilityChanged", "bankChanged 1",
                                          "banksAvailabilityChanged", "message pm_bh;1"}));
}

// Another connection holding the file's lock: the reserved lock refuses the
// first write, the shared lock refuses the commit. Either way the change
// answers false, sends nothing and leaves the file and the index as they were.
TEST_F(PresetManagerTest, ChangesUnderAnotherConnectionsLockFailWithoutATrace)
{
    using Change = std::function<bool(qz::PresetManager&)>;
    // BEGIN IMMEDIATE takes SQLite's reserved lock at once. The second needs its BEGIN, because
    // outside a transaction the shared lock would be gone as soon as the SELECT had finished.
    const char* const locks[] = {"BEGIN IMMEDIATE", "BEGIN; SELECT count(*) FROM banks"};
    for (const char* lockStatement : locks)
    {
        SCOPED_TRACE(lockStatement);
        makeStandard();
        auto& m = *manager;
        // The documents are made while the file is still free, so that the XML inserts below can
        // be refused only for the lock and not for want of input.
        std::unique_ptr<juce::XmlElement> bankDocument(m.createBankXml(1, false));
        std::unique_ptr<juce::XmlElement> presetDocument(m.createPresetXml(1, 0, false));
        const std::string factoryPath = dir.file("factory.db");
        qz::PresetManager factory("Product", 0, juce::File(factoryPath));
        // The folder outlives a round, so the second lock finds the factory file already there and
        // only opens it.
        if (!juce::File(factoryPath).exists())
        {
            ASSERT_TRUE(qz::PresetManager::createDatabase(juce::File(factoryPath)));
            ASSERT_TRUE(factory.open(true, false));
            ASSERT_TRUE(factory.insertBank(0, "Factory", "", false));
            factory.close(false);
        }
        ASSERT_TRUE(factory.open(false, false));

        // The changes ask for notification, so that the empty event list below means something.
        // mergeNewBanks answers a number, and the comparison with 0 turns its negative failure
        // value into false.
        const std::pair<const char*, Change> changes[] = {
            {"insertBank", [](auto& m) { return m.insertBank(0, "N", "", true); }},
            {"deleteBank", [](auto& m) { return m.deleteBank(1, true); }},
            {"moveBank", [](auto& m) { return m.moveBank(0, 2, true); }},
            {"emptyBank", [](auto& m) { return m.emptyBank(1, true); }},
            {"renameBank", [](auto& m) { return m.renameBank(0, "Z", true); }},
            {"setBankAllowCondition", [](auto& m) { return m.setBankAllowCondition(0, "c", true); }},
            {"insertEmptyPreset", [](auto& m) { return m.insertEmptyPreset(1, 0, true); }},
            {"deletePreset", [](auto& m) { return m.deletePreset(1, 1, true); }},
            {"clearPreset", [](auto& m) { return m.clearPreset(1, 1, true); }},
            {"movePreset", [](auto& m) { return m.movePreset(1, 0, 2, true); }},
            {"renamePreset", [](auto& m) { return m.renamePreset(1, 0, "R", true); }},
            {"setPresetContent",
             [](auto& m) { return m.setPresetContent(1, 0, presettest::stateContent("<n/>"), true); }},
            {"setPresetFlag", [](auto& m) { return m.setPresetFlag(1, 0, 1, true); }},
            {"insertBankFromXml", [&](auto& m) { return m.insertBankFromXml(0, *bankDocument, "", true); }},
            {"insertPresetFromXml",
             [&](auto& m) { return m.insertPresetFromXml(true, 1, 0, *presetDocument, "", true); }},
            {"mergeNewBanks", [&](auto& m) { return m.mergeNewBanks(factory, 5123, true) >= 0; }},
            {"writeUserVersion", [](auto& m) { return m.writeUserVersion(9); }},
        };

        // A raw connection of its own keeps the lock for as long as its transaction is open,
        // across the whole list of changes.
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, lockStatement, nullptr, nullptr, nullptr), SQLITE_OK);
        // Taken once the lock is held, so that any later difference could only come from the
        // refused changes.
        const std::string before = presettest::fileBytes(path);
        Recorder recorder(m);
        for (const auto& [name, change] : changes)
            EXPECT_FALSE(change(m)) << name;
        settle();
        EXPECT_EQ(recorder.events(), Strings{});
        EXPECT_EQ(presettest::fileBytes(path), before);
        EXPECT_EQ(bankNames(), "A,B,C");
        EXPECT_EQ(presetNames(1), "P0,P1,P2");
        // Still the value of a newly created file: the attempt to write 9 left nothing behind.
        EXPECT_EQ(m.getUserVersion(), 0);
        // Ends the transaction and with it the lock; only then can the file check and the closing
        // changes go through.
        ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);

        EXPECT_EQ(presettest::checkFile(path, 0), "ok\n");
        EXPECT_TRUE(m.renameBank(0, "Z", true));   // usable again once the lock is gone
        // The same merge that failed under the lock now adds the one bank of the factory file.
        EXPECT_EQ(m.mergeNewBanks(factory, 5123, false), 1);
    }
}

// A statement refused halfway through a change (here by a trigger) rolls back
// the statements before it as well.
TEST_F(PresetManagerTest, AStatementFailingHalfwayRollsTheWholeChangeBack)
{
    struct Case
    {
        // The middle part of a CREATE TRIGGER statement: when it fires, on what, and optionally
        // for which row. A WHEN clause refuses one row and lets the others of the same change
        // through.
        const char* trigger;
        std::function<bool(qz::PresetManager&)> change;
    };
    const Case cases[] = {
        {"BEFORE DELETE ON banks", [](auto& m) { return m.deleteBank(1, true); }},
        {"BEFORE DELETE ON presetcontents",
         [](auto& m) { return m.setPresetContent(1, 0, presettest::stateContent("<n/>"), true); }},
        {"BEFORE UPDATE OF bankindex ON banks", [](auto& m) { return m.insertBank(0, "N", "", true); }},
        {"BEFORE INSERT ON presets WHEN NEW.presetindex = 2",
         [](auto& m) { return m.insertBank(-1, "N", "", true); }},
        {"BEFORE UPDATE OF presetindex ON presets WHEN NEW.presetindex = 2",
         [](auto& m) { return m.movePreset(1, 0, 2, true); }},
        {"BEFORE DELETE ON presets WHEN OLD.name = 'P0'", [](auto& m) { return m.emptyBank(1, true); }},
    };
    // Sorting by id gives both snapshots the same row order, and hex() turns the content blobs
    // into text that can be compared.
    const std::string rows = "SELECT * FROM banks ORDER BY bankid; SELECT * FROM presets ORDER BY presetid;"
                             "SELECT contentid, hex(content) FROM presetcontents ORDER BY contentid;";
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.trigger);
        makeStandard();
        // Closed so that the rows and the trigger can be written from outside, and so that the
        // manager opens a file that already has the trigger.
        manager->close(false);
        // Only a manager with fixed slots inserts preset rows along with a bank, so this trigger
        // would never fire in the standard setup.
        if (juce::String(c.trigger).contains("INSERT ON presets"))
        {
            manager = std::make_unique<qz::PresetManager>("Product", 4, juce::File(path));
            // The old presets were made without fixed slots and do not fit four slots per bank;
            // the three banks stay.
            sqlite(path, "DELETE FROM presets; DELETE FROM presetcontents;");
        }
        // RAISE(ABORT) undoes only the statement that fired the trigger and leaves the transaction
        // open. Undoing the statements before it is therefore up to the manager, which is what
        // this test looks at.
        sqlite(path, std::string("CREATE TRIGGER refuse") + std::to_string(n++) + " " + c.trigger
                         + " BEGIN SELECT RAISE(ABORT, 'refused'); END;");
        ASSERT_TRUE(manager->open(true, false));
        const std::string before = sqlite(path, rows);
        const std::string names = bankNames();
        Recorder recorder(*manager);
        clearErrorLog();
        EXPECT_FALSE(c.change(*manager));
        settle();
        EXPECT_EQ(recorder.events(), Strings{});
        EXPECT_EQ(sqlite(path, rows), before);
        EXPECT_EQ(bankNames(), names);
        // The trigger's own error text must reach the log.
        EXPECT_NE(errorLogText().find("refused"), std::string::npos);
    }
}

// Root writes read-only files, so the checks run in a child process as an
// unprivileged user when the tests run as root. The child answers with the
// number of the first check that failed, 0 when all held.
int runUnprivileged(const std::string& folder, const std::function<int()>& body)
{
    // The codes 100 to 102 and 200 come from this function itself, so a body has to use other
    // numbers, and none above 255, because an exit status keeps only eight bits.
    if (geteuid() == 0)
    {
        const uid_t nobody = 65534;
        // Only the owner of a file may change its mode, and the bodies call chmod, so the folder
        // and the files directly in it are handed to the child's user.
        if (chown(folder.c_str(), nobody, nobody) != 0)
            return 100;
        for (const auto& entry : juce::File(folder).findChildFiles(juce::File::findFiles, false))
            if (chown(entry.getFullPathName().toRawUTF8(), nobody, nobody) != 0)
                return 101;
    }
    const pid_t child = fork();
    if (child == 0)
    {
        // The group goes first: once the user id has been dropped, the process may no longer
        // change its group.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(102);
        // _exit skips the exit handlers and the buffered output copied from the parent, which
        // would otherwise run or be written twice. A failed EXPECT in the child would not reach
        // the parent's results either, hence the number.
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    // 200 stands for a child that did not exit normally, for example one ended by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

TEST_F(PresetManagerTest, AReadOnlyFileOrFolderRefusesEveryChange)
{
    makeStandard();
    // An open SQLite connection must not be carried across a fork, so the manager ends here and
    // each child opens one of its own.
    manager.reset();
    chmod(dir.path().c_str(), 0755);

    // The file made read-only before opening: it opens for reading only.
    const int fileCase = runUnprivileged(dir.path(), [&] {
        if (chmod(path.c_str(), 0444) != 0)
            return 1;
        const std::string before = presettest::fileBytes(path);
        qz::PresetManager m("Product", 0, juce::File(path));
        Recorder recorder(m);
        // Asking for writing still succeeds on the read-only file; isWritable() then tells that
        // only reading is possible.
        if (!m.open(true, false))
            return 2;
        if (m.isWritable())
            return 3;
        if (m.insertBank(0, "N", "", true) || m.renameBank(0, "Z", true) || m.deletePreset(1, 0, true))
            return 4;
        if (!recorder.events().empty() || presettest::fileBytes(path) != before || m.getPresetName(1, 2) != "P2")
            return 5;
        // Makes the file writable again, because the folder case below needs a manager that can
        // write.
        return chmod(path.c_str(), 0644) == 0 ? 0 : 6;
    });
    EXPECT_EQ(fileCase, 0);

    // The folder made read-only after opening: no journal can be written, so
    // no change can begin writing.
    const int folderCase = runUnprivileged(dir.path(), [&] {
        const std::string before = presettest::fileBytes(path);
        qz::PresetManager m("Product", 0, juce::File(path));
        Recorder recorder(m);
        // The file itself is writable here, so the manager opens for writing and the refusal shows
        // only when a change begins.
        if (!m.open(true, false) || !m.isWritable())
            return 11;
        if (chmod(dir.path().c_str(), 0555) != 0)
            return 12;
        // The || chain stops at the first change that answers true, so false means that all five
        // were tried and refused.
        const bool anyAnswered = m.insertBank(0, "N", "", true) || m.deleteBank(1, true) || m.emptyBank(1, true)
                                 || m.setPresetContent(1, 0, presettest::stateContent("<n/>"), true)
                                 || m.movePreset(1, 0, 2, true);
        // Restored before the results are judged, so that the returns below leave a folder that
        // can be written to again.
        chmod(dir.path().c_str(), 0755);
        if (anyAnswered)
            return 13;
        if (!recorder.events().empty() || presettest::fileBytes(path) != before || m.getNumBanks() != 3)
            return 14;
        return 0;
    });
    EXPECT_EQ(folderCase, 0);
    // Gives the folder back to root, undoing the change of owner made for the children.
    if (geteuid() == 0)
        chown(dir.path().c_str(), 0, 0);
    EXPECT_EQ(presettest::checkFile(path, 0), "ok\n");
}

// Rows that break the rules (an index outside the list, an index taken twice,
// a preset of a bank that does not exist) are skipped and logged; the rest
// close up, and changes still put rows where they belong.
TEST_F(PresetManagerTest, RowsBreakingTheRulesAreSkippedOnLoad)
{
    path = dir.file("broken.db");
    ASSERT_TRUE(qz::PresetManager::createDatabase(juce::File(path)));
    // Four bank rows allow the indexes 0 to 3. 'First' at 0 and 'Second' at 2 are kept, 'Twin'
    // repeats 2, and 'Far' at 9 is outside. The presets of bank 1 follow the same pattern with 0,
    // 3, 3 and 7.
    sqlite(path, "INSERT INTO banks VALUES (1, 0, 'First', 5123, ''), (2, 2, 'Second', 5123, ''),"
                 " (3, 2, 'Twin', 5123, ''), (4, 9, 'Far', 5123, '');"
                 "INSERT INTO presetcontents VALUES (1, x'01'), (2, x'02'), (3, x'03'), (4, x'04');"
                 "INSERT INTO presets VALUES (1, 1, 0, 'a', 0, 1), (2, 1, 3, 'b', 0, 2), (3, 1, 3, 'b twin', 0, 3),"
                 " (4, 1, 7, 'far', 0, 4), (5, 77, 0, 'orphan', 0, NULL), (6, 2, 0, 'second', 0, NULL);");
    clearErrorLog();
    manager = std::make_unique<qz::PresetManager>("Product", 0, juce::File(path));
    ASSERT_TRUE(manager->open(true, false));
    EXPECT_EQ(bankNames(), "First,Second");
    // The gap closes on load: 'b' was stored at 3 and now answers at 1.
    EXPECT_EQ(presetNames(0), "a,b");
    EXPECT_EQ(manager->getNumPresets(1), 1);
    const std::string log = errorLogText();
    // The log names a bank by its id in the file, not by its index: bank 1 here is 'First', which
    // the manager shows at index 0.
    for (const char* skipped : {"('Twin') has the index 2", "('Far') has the index 9",
                                "('b twin') of bank 1 at index 3", "('far') of bank 1 at index 7",
                                "('orphan') of bank 77"})
        EXPECT_NE(log.find(skipped), std::string::npos) << skipped;

    ASSERT_TRUE(manager->insertBank(-1, "Last", "", false));
    EXPECT_EQ(bankNames(), "First,Second,Last");
    ASSERT_TRUE(manager->moveBank(1, 0, false));
    // Compares only the first 12 characters, "Second,First", which are the two banks that changed
    // places.
    EXPECT_EQ(bankNames().substr(0, 12), "Second,First");
    ASSERT_TRUE(manager->insertEmptyPreset(0 + 1, -1, false));   // bank First, now at 1
    EXPECT_EQ(manager->getNumPresets(1), 3);

    // Fixed slots: a slot without a row reads as empty and cannot be stored.
    path = dir.file("short.db");
    ASSERT_TRUE(qz::PresetManager::createDatabase(juce::File(path)));
    // Rows for the slots 0, 2 and 4 only. With four slots the valid indexes are 0 to 3, so 1 and 3
    // have no row, and the count of 4 below comes from the slot setting, not from the rows.
    sqlite(path, "INSERT INTO banks VALUES (1, 0, 'Short', 5123, '');"
                 "INSERT INTO presets VALUES (1, 1, 0, '', 0, NULL), (2, 1, 2, '', 0, NULL), (3, 1, 4, '', 0, NULL);");
    manager = std::make_unique<qz::PresetManager>("Product", 4, juce::File(path));
    ASSERT_TRUE(manager->open(true, false));
    EXPECT_EQ(manager->getNumPresets(0), 4);
    EXPECT_TRUE(manager->isPresetSlotEmpty(0, 1));
    EXPECT_FALSE(manager->setPresetContent(0, 1, presettest::stateContent("<x/>"), false));
    EXPECT_TRUE(manager->setPresetContent(0, 2, presettest::stateContent("<x/>"), false));
}

// A scripted run of every kind of change, then Python's sqlite3 module checks
// the file the manager left.
TEST_F(PresetManagerTest, TheFileKeepsItsRulesThroughEveryKindOfChange)
{
    for (const int slots : {0, 16})
    {
        SCOPED_TRACE(slots);
        auto& m = make(slots, "script" + std::to_string(slots) + ".db");
        const auto content = [](int i) { return presettest::stateContent("<s i=\"" + juce::String(i) + "\"/>"); };
        // Even numbers go to the front and odd ones to the end, so the banks finish in the order
        // 4, 2, 0, 1, 3. The numbers used from here on are positions, not the digits in the names.
        for (int b = 0; b < 5; ++b)
            ASSERT_TRUE(m.insertBank(b % 2 == 0 ? 0 : -1, "Bank " + juce::String(b), "", true));
        for (int b = 0; b < 5; ++b)
            for (int p = 0; p < 6; ++p)
            {
                if (slots == 0)
                {
                    // At p = 3 the insert at 0 pushes the earlier presets down, so index 3 holds
                    // P2, which is then overwritten as P3. Bank 0 ends as an unnamed preset, P0,
                    // P1, P3, P4, P5, and index p exists at each step.
                    ASSERT_TRUE(m.insertEmptyPreset(b, p % 3 == 0 ? 0 : -1, true));
                }
                ASSERT_TRUE(m.setPresetContent(b, p, content(b * 10 + p), true));
                ASSERT_TRUE(m.renamePreset(b, p, "P" + juce::String(b * 10 + p), true));
            }
        ASSERT_TRUE(m.setPresetContent(1, 1, content(99), true));   // replaces a content
        // The two moves together swap the presets at 4 and 5 and touch the ones before them on the
        // way, first down by one and then back.
        ASSERT_TRUE(m.movePreset(2, 5, 0, true));
        ASSERT_TRUE(m.movePreset(2, 0, 4, true));
        ASSERT_TRUE(m.clearPreset(3, 2, true));
        // From 4,2,0,1,3 the moves give 3,4,2,0,1 and then 4,2,0,3,1. The delete below takes out
        // Bank 0 and leaves four.
        ASSERT_TRUE(m.moveBank(4, 0, true));
        ASSERT_TRUE(m.moveBank(0, 3, true));
        ASSERT_TRUE(m.deleteBank(2, true));
        ASSERT_TRUE(m.emptyBank(0, true));
        if (slots == 0)
        {
            ASSERT_TRUE(m.deletePreset(1, 3, true));
            ASSERT_TRUE(m.insertEmptyPreset(1, 2, true));
        }
        // Reads bank 1 into a document and inserts it at 1 again, which brings the number of banks
        // back to five.
        std::unique_ptr<juce::XmlElement> bank(m.createBankXml(1, true));
        ASSERT_TRUE(m.insertBankFromXml(1, *bank, "", true));
        std::unique_ptr<juce::XmlElement> preset(m.createPresetXml(1, 1, false));
        // The presets of bank 1 are printed on failure, since which preset stands at index 1
        // depends on the steps above.
        ASSERT_NE(preset, nullptr) << presetNames(1);
        ASSERT_TRUE(m.insertPresetFromXml(false, 3, 1, *preset, "", true));
        EXPECT_EQ(m.getNumBanks(), 5);
        EXPECT_EQ(presettest::checkFile(path, slots), "ok\n");
    }
}

// Readers on another thread while the message thread changes the file.
TEST_F(PresetManagerTest, ReadersOnOtherThreadsSeeAConsistentIndex)
{
    auto& m = make(0);
    addBanks({"A", "B"});
    addPresets(0, {"x", "y"});
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!stop)
        {
            // The writer may change the index between asking for a count and reading a preset, so
            // the numbers can be stale. The answers are ignored; what counts is that the calls
            // return.
            for (int b = 0; b < m.getNumBanks(); ++b)
                for (int p = 0; p < m.getNumPresets(b); ++p)
                {
                    juce::MemoryBlock out;
                    m.getPresetContent(b, p, out);
                    m.getPresetName(b, p);
                }
            ++reads;
        }
    });
    // Each round goes from A,B to N,A,B, then to A,B,N and back to A,B, so the final order is
    // known however the threads interleave.
    for (int i = 0; i < 20; ++i)
    {
        ASSERT_TRUE(m.insertBank(0, "N", "", false));
        ASSERT_TRUE(m.moveBank(0, 2, false));
        ASSERT_TRUE(m.deleteBank(2, false));
    }
    stop = true;
    reader.join();
    // The counter goes up after a full pass over the banks, so the reader has finished at least
    // one before it was stopped.
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(bankNames(), "A,B");
}

}  // namespace
