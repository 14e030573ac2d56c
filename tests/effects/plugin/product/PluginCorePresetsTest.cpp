// The core's presets: recalling and storing slots of a preset database, and
// state files. Failures leave name, dirty flag, undo history and state alone.
#include "tests/effects/plugin/product/CoreFixture.h"

#include "effects/runtime/PresetManager.h"
#include "tests/support/TestSupport.h"
#include "effects/runtime/XmlBinary.h"

#include <gtest/gtest.h>

namespace testproduct {
namespace {

using qz::PluginCore;

// Gives each test a started core and the user preset manager with at least one bank, plus helpers
// that put the core in a recognizable state and compare it before and after a failure.
class CorePresetsTest : public CoreTest
{
protected:
    CorePresetsTest()
    {
        // The core comes first: constructing the first core brings up the resources that the next
        // line asks for the manager.
        core = makeCore();
        manager = qz::getPluginResources()->getUserPresetManager();
        if (manager != nullptr && manager->getNumBanks() == 0)
            manager->insertBank(0, "Bank", "", false);
    }

    // Changes that a stored state keeps.
    void edit(float marker, float gainPosition)
    {
        // The marker goes straight to the setup, while the gain goes through the core as a
        // normalized position and so can make the core dirty.
        core->getProductSetup()->setMarker(marker);
        core->setParameterNormalizedValue(handles::gain, gainPosition, true);
    }

    // What a failure must leave as it was.
    struct Snapshot
    {
        // Taken for reason 0, whose text also carries the core's tempo and dirty flag, so a stray
        // change to those shows up too.
        std::string state;
        juce::String name;
        juce::String identifier;
        bool dirty;
        juce::StringArray undo;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot snapshot() const
    {
        return {stateText(*core, 0), core->getPresetName(), core->getPresetIdentifier(), core->isDirty(),
                core->getUndoHistory().getDescriptions()};
    }
    void markKept()
    {
        // None of these values is a default, so a failed load that reset anything would change the
        // snapshot. The gain edit is what makes the core dirty.
        edit(0.25f, 0.3f);
        core->setPresetNameAndIdentifier("Kept", "9", false);
        core->addUndoPoint("Kept edit", false);
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_TRUE(core->isDirty());
    }

    std::unique_ptr<Core> core;
    // Not owned. It belongs to the plug-in resources, which go away with the last registered core,
    // so it must not be used after the core is reset.
    qz::PresetManager* manager = nullptr;
};

TEST_F(CorePresetsTest, AnEmptySlotLoadsTheDefaultStateUnderTheSlotsName)
{
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->isPresetSlotEmpty(0, 3));
    // Starting from an edited, renamed and dirty core means each check below needs the load to
    // have replaced something.
    markKept();
    EXPECT_EQ(core->loadPreset(*manager, 0, 3), "");
    // The expected text comes from a newly built setup. It matches only if the core adds no
    // attributes of its own for this reason.
    EXPECT_EQ(stateText(*core, PluginCore::kReasonOther),
              ProductSetup().createState(PluginCore::kReasonOther)->toString(
                  juce::XmlElement::TextFormat().singleLine()).toStdString());
    EXPECT_EQ(core->getPresetName(), manager->getPresetName(0, 3));
    EXPECT_EQ(core->getPresetIdentifier(), juce::String(manager->getPresetId(0, 3)));
    EXPECT_FALSE(core->isDirty());
    // The array holds one string: the load replaces the history, so "Kept edit" is gone and the
    // slot's name is the only point.
    EXPECT_EQ(core->getUndoHistory().getDescriptions(), juce::StringArray(manager->getPresetName(0, 3)));
    EXPECT_EQ(render(*core), 0.0f) << "the default marker plays";
}

TEST_F(CorePresetsTest, AStoredSlotLoadsBackCleanWithItsNameAndIdentifier)
{
    ASSERT_NE(manager, nullptr);
    edit(0.5f, 0.3f);
    RecordingListener heard;
    // Attached after the edit, so the single "dirty" event counted below is the store clearing the
    // flag, not the edit setting it.
    core->addListener(&heard);
    ASSERT_TRUE(core->storePresetAs(*manager, 0, 2, "Punchy"));
    EXPECT_EQ(manager->getPresetName(0, 2), "Punchy");
    // The identifier is read back from the manager, and the core must have taken over the same
    // one.
    const juce::String identifier(manager->getPresetId(0, 2));
    EXPECT_EQ(core->getPresetName(), "Punchy");
    EXPECT_EQ(core->getPresetIdentifier(), identifier);
    EXPECT_FALSE(core->isDirty());
    EXPECT_EQ(heard.count("dirty"), 1);
    EXPECT_EQ(heard.count("name"), 1);
    const std::string stored = stateText(*core, PluginCore::kReasonOther);

    // Changes the marker, gain, name and identifier, so that the load has to bring each of them
    // back.
    edit(0.125f, 0.9f);
    core->setPresetNameAndIdentifier("Other", "1", true);
    EXPECT_EQ(core->loadPreset(*manager, 0, 2), "");
    EXPECT_EQ(stateText(*core, PluginCore::kReasonOther), stored);
    EXPECT_EQ(core->getPresetName(), "Punchy");
    EXPECT_EQ(core->getPresetIdentifier(), identifier);
    EXPECT_FALSE(core->isDirty());
    EXPECT_EQ(core->getUndoHistory().getDescriptions(), juce::StringArray("Punchy"));
    // The block is rendered with zero input, so the sample heard is the marker of the stored
    // state.
    EXPECT_EQ(render(*core), 0.5f);

    // Storing again keeps the slot's name.
    edit(0.75f, 0.1f);
    // No name is passed here, unlike storePresetAs, so the slot's present name has to survive the
    // new content.
    ASSERT_TRUE(core->storePreset(*manager, 0, 2));
    EXPECT_EQ(manager->getPresetName(0, 2), "Punchy");
    EXPECT_FALSE(core->isDirty());
    core->removeListener(&heard);
}

TEST_F(CorePresetsTest, AFailedLoadOrStoreKeepsNameDirtyFlagAndHistory)
{
    ASSERT_NE(manager, nullptr);
    // A slot whose content is no state.
    const juce::MemoryBlock garbage("not a state", 11);
    // The 11 bytes are the text without its terminating zero. A slot with content has to be
    // parsed, whereas an empty one would load the default state and succeed.
    ASSERT_TRUE(manager->setPresetContent(0, 4, garbage, false));
    ASSERT_TRUE(manager->renamePreset(0, 4, "Broken", false));
    // A database opened read-only, and one never opened.
    const juce::File readOnlyFile = resourcesRoot().getChildFile("read-only.db");
    ASSERT_TRUE(qz::PresetManager::createDatabase(readOnlyFile));
    {
        // The writer lives in its own block so that it is destroyed before the same file is opened
        // read-only. It adds bank 0 so that the later store has a bank to aim at.
        qz::PresetManager writer("Consolio", 8, readOnlyFile);
        ASSERT_TRUE(writer.open(true, false));
        ASSERT_TRUE(writer.insertBank(0, "Factory", "", false));
    }
    qz::PresetManager readOnly("Consolio", 8, readOnlyFile);
    ASSERT_TRUE(readOnly.open(false, false));
    // open is not called on this one, so both loading and storing through it must fail.
    qz::PresetManager closed("Consolio", 8, resourcesRoot().getChildFile("never-opened.db"));

    markKept();
    const Snapshot before = snapshot();
    // loadPreset reports failure with a non-empty text and success with an empty one; the store
    // calls answer a bool instead.
    EXPECT_NE(core->loadPreset(*manager, 0, 4), "");
    EXPECT_EQ(snapshot(), before) << "unreadable content";
    EXPECT_NE(core->loadPreset(closed, 0, 0), "");
    EXPECT_EQ(snapshot(), before) << "a closed manager";
    EXPECT_FALSE(core->storePresetAs(readOnly, 0, 0, "Mine"));
    EXPECT_EQ(snapshot(), before) << "a read-only manager";
    // The slot's name is still empty, so the refused store did not get as far as writing it.
    EXPECT_EQ(readOnly.getPresetName(0, 0), "");
    EXPECT_FALSE(core->storePreset(closed, 0, 0));
    EXPECT_EQ(snapshot(), before) << "a closed manager";

    // A database that takes the content but refuses the name (a trigger):
    // the slot keeps both, the state stored before and its name.
    edit(0.5f, 0.6f);
    // This store has to come before the trigger exists, since it sets the slot's name.
    ASSERT_TRUE(core->storePresetAs(*manager, 0, 5, "First"));
    juce::MemoryBlock stored;
    ASSERT_TRUE(manager->getPresetContent(0, 5, stored));
    // Moves the core away from what slot 5 holds. Otherwise the second store would write the same
    // content, and a missing rollback would go unnoticed.
    markKept();
    const Snapshot kept = snapshot();
    const std::string database = manager->getFile().getFullPathName().toStdString();
    // Uses the sqlite3 command line tool on the database file the manager works with. The trigger
    // aborts only updates of the name column, so an update of the content alone still goes
    // through.
    ASSERT_EQ(testsupport::runCommand("sqlite3 " + testsupport::shellQuote(database) + " "
                                      + testsupport::shellQuote("CREATE TRIGGER no_names BEFORE UPDATE OF name ON "
                                                                "presets BEGIN SELECT RAISE(ABORT, 'no'); END;"))
                  .exitCode,
              0);
    EXPECT_FALSE(core->storePresetAs(*manager, 0, 5, "Second"));
    EXPECT_EQ(snapshot(), kept) << "a name the database refuses";
    juce::MemoryBlock after;
    ASSERT_TRUE(manager->getPresetContent(0, 5, after));
    // Compared byte for byte: the content written before the name was refused must have been taken
    // back.
    EXPECT_TRUE(after == stored);
    EXPECT_EQ(manager->getPresetName(0, 5), "First");
}

TEST_F(CorePresetsTest, StateFilesLoadOrFailWithTheirTextAndNoChange)
{
    // Hides the fixture's member of the same name; within this test, folder is the directory
    // holding the state files.
    const juce::File folder = resourcesRoot().getChildFile("files");
    folder.createDirectory();
    const juce::File empty = folder.getChildFile("empty.state");
    // Creates a file of zero bytes, for the case that expects "it is empty".
    empty.create();
    const juce::File noState = folder.getChildFile("text.state");
    noState.replaceWithText("plain words");
    markKept();
    const Snapshot before = snapshot();
    struct Case
    {
        juce::File file;
        juce::String error;
    };
    const juce::String missing = folder.getChildFile("missing.state").getFullPathName();
    // One case for each way a file can be unusable: a directory, a missing file, an empty file and
    // unreadable content. Each must give its exact text, and "From File" and "5" must not stick.
    for (const Case& c :
         {Case{folder, "Cannot load from \"" + folder.getFullPathName() + "\" because it is a directory"},
          Case{juce::File(missing), "Cannot load from \"" + missing + "\" because it does not exist"},
          Case{empty, "Cannot load from \"" + empty.getFullPathName() + "\" because it is empty"},
          Case{noState, "The state data is not a readable state"}})
    {
        SCOPED_TRACE(c.file.getFullPathName().toStdString());
        const juce::Result result = core->loadStateFromFile(c.file, "From File", "5");
        EXPECT_TRUE(result.failed());
        EXPECT_EQ(result.getErrorMessage(), c.error);
        EXPECT_EQ(snapshot(), before);
    }

    // A state written by the core itself.
    juce::MemoryBlock bytes;
    core->getProductSetup()->setMarker(0.625f);
    core->getStateAsBinary(bytes, PluginCore::kReasonOther);
    const juce::File good = folder.getChildFile("good.state");
    ASSERT_TRUE(good.replaceWithData(bytes.getData(), bytes.getSize()));
    // Set back to 0 after saving, so the 0.625 heard at the end can come only from the file. 0.625
    // is exact in binary, which allows the exact comparison.
    core->getProductSetup()->setMarker(0.0f);
    const juce::Result result = core->loadStateFromFile(good, "From File", "5");
    EXPECT_TRUE(result.wasOk()) << result.getErrorMessage();
    EXPECT_EQ(core->getPresetName(), "From File");
    EXPECT_EQ(core->getPresetIdentifier(), "5");
    EXPECT_FALSE(core->isDirty());
    EXPECT_EQ(core->getUndoHistory().getDescriptions(), juce::StringArray("From File"));
    EXPECT_EQ(render(*core), 0.625f);
}

}  // namespace
}  // namespace testproduct
