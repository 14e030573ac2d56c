// Plug-in resources: folders checked and created (a file in the way removed
// only with the user's OK), the installation's version checked, hooks called
// in order, preferences read from "preferences.xml", both preset databases
// opened (checked by Python's sqlite3), and the global instance.
#include "effects/runtime/PluginResources.h"

#include "effects/runtime/DataFolders.h"
#include "tests/effects/runtime/MessageLoop.h"
#include "effects/runtime/PreferencesSet.h"
#include "effects/runtime/PresetManager.h"
#include "tests/effects/runtime/PresetTestSupport.h"
#include "tests/effects/runtime/PropertiesFileText.h"
#include "tests/effects/runtime/RuntimeLog.h"
#include "tests/effects/runtime/ScriptedMessageBoxes.h"
#include "effects/runtime/StuffRepository.h"
#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using testsupport::TempDir;
using testsupport::writeFile;

using qz::PluginResources;
using qz::PluginResourcesConfig;

// The members are public because lambdas in the tests reach them through a PluginResourcesTest&,
// and C++ does not let a derived class use a base's protected members through a plain base
// reference. The setup leaves an installation that initialise() accepts, so a test spells out just
// what it changes.
class PluginResourcesTest : public MessageLoopTest
{
public:
    PluginResourcesTest()
    {
        // lastErrorText() is global state, so it gets a known text here. A test can then tell "no
        // failure was reported" (still this text) from "a message was written" or "the text was
        // emptied".
        qz::lastErrorText() = "untouched";
        sharedFolder().createDirectory();
        // The folder is created first because the file goes inside it. The version equals the one
        // that versionMessage() names as the running version, so the version check passes.
        writeInstallationInfo("<installation installedVersion=\"0.20.3.3\"/>");
    }

    juce::File root() const { return juce::File(dir.path()); }
    // config() hands over just the base folder "user". The two levels below it are expected to be
    // appended by the class under test, so this path is a check of its own.
    juce::File userFolder() const { return root().getChildFile("user/Brantwick/Consolio"); }
    juce::File sharedFolder() const { return root().getChildFile("shared/Brantwick/Consolio"); }
    // The three bases lie inside the temporary directory, which keeps the real user and shared
    // folders out of the tests. The result is returned by value, so a test can chain more setters
    // onto it.
    PluginResourcesConfig config() const
    {
        return PluginResourcesConfig()
            .setBaseFolder(root().getChildFile("user"))
            .setSharedBaseFolder(root().getChildFile("shared"))
            .setCommonDocumentsBaseFolder(root().getChildFile("documents"));
    }
    void writeInstallationInfo(const std::string& text) const
    {
        writeFile(sharedFolder().getChildFile("installation-info.xml").getFullPathName().toStdString(), text);
    }

protected:
    // Members are constructed before the constructor body runs, so sharedFolder() can already be
    // used there.
    TempDir dir;
    // Stands in for the real message boxes: answers are queued before the call that asks, and the
    // boxes that appeared are collected in shown.
    ScriptedMessageBoxes boxes;
};

const std::string kCorrupted = "Installation seems to be corrupted.\nRe-run the installer to fix the problem.";

std::string versionMessage(const std::string& installed, const std::string& newer)
{
    return "Consolio cannot be loaded because this is version 0.20.3.3, while the latest version installed on your "
           "system is "
           + installed + ".\n\nRun the Consolio " + newer + " installer to fix the problem.";
}

TEST_F(PluginResourcesTest, InitialiseChecksFoldersAndInstallation)
{
    struct Case
    {
        const char* name;
        // Runs after the loop has restored the good state and before the resources are
        // constructed, so it describes one deviation from that state.
        std::function<void(PluginResourcesTest&)> arrange;
        // Holds one answer per message box, so its size is also the number of boxes the case must
        // show.
        std::vector<bool> answers;
        bool ok;
        // The failure text, from the test's folders.
        std::function<std::string(PluginResourcesTest&)> error;
    };
    // Success is expected to leave the error text alone, not to empty it.
    const auto unchanged = [](PluginResourcesTest&) { return std::string("untouched"); };
    // The parent folder has to exist before a file can be written in it. The file then takes the
    // exact name that the user folder needs.
    const auto fileInTheWay = [](PluginResourcesTest& t) {
        t.userFolder().getParentDirectory().createDirectory();
        t.userFolder().replaceWithText("not a folder");
    };
    // Cases that give no answers also assert that no box appears: a missing shared folder is
    // reported, not asked about. A missing info file and one that is not XML give the same
    // message. The version cases use another root tag than the fixture does and still reach the
    // version comparison, so the tag name does not matter. 0.20.3 counts as older than 0.20.3.3.
    const std::vector<Case> cases = {
        { "everything in place", [](PluginResourcesTest&) {}, {}, true, unchanged },
        { "file in the way, OK", fileInTheWay, { true }, true, unchanged },
        { "file in the way, Cancel", fileInTheWay, { false }, false,
          [](PluginResourcesTest& t) {
              return "Unable to create or access this folder:\n" + t.userFolder().getFullPathName().toStdString();
          } },
        { "no shared folder", [](PluginResourcesTest& t) { t.sharedFolder().deleteRecursively(); }, {}, false,
          [](PluginResourcesTest& t) {
              return "Unable to access this folder:\n" + t.sharedFolder().getFullPathName().toStdString()
                     + "\nRepeat installation to fix the problem";
          } },
        { "no installation info",
          [](PluginResourcesTest& t) { t.sharedFolder().getChildFile("installation-info.xml").deleteFile(); }, {},
          false, [](PluginResourcesTest&) { return kCorrupted; } },
        { "installation info not XML", [](PluginResourcesTest& t) { t.writeInstallationInfo("installedVersion = 0.20.3.3"); }, {},
          false, [](PluginResourcesTest&) { return kCorrupted; } },
        { "older version installed",
          [](PluginResourcesTest& t) { t.writeInstallationInfo("<i installedVersion=\"0.20.3\"/>"); }, {}, false,
          [](PluginResourcesTest&) { return versionMessage("0.20.3", "0.20.3.3"); } },
        { "newer version installed",
          [](PluginResourcesTest& t) { t.writeInstallationInfo("<i installedVersion=\"0.21\"/>"); }, {}, false,
          [](PluginResourcesTest&) { return versionMessage("0.21", "0.21"); } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Puts back whatever the previous case changed: the user folder may exist from a success,
        // the shared folder may be deleted, and the info file may be gone or rewritten. Without
        // this, results would depend on the order of the table.
        root().getChildFile("user").deleteRecursively();
        sharedFolder().createDirectory();
        writeInstallationInfo("<installation installedVersion=\"0.20.3.3\"/>");
        qz::lastErrorText() = "untouched";
        boxes.shown.clear();
        for (bool answer : c.answers)
            boxes.answer({ answer });
        c.arrange(*this);

        // Constructed inside the loop, so the instance of one case is destroyed before the next
        // case rearranges the folders.
        PluginResources resources(config());
        EXPECT_EQ(resources.initialise(), c.ok);
        EXPECT_EQ(resources.isInitialised(), c.ok);
        EXPECT_EQ(qz::lastErrorText().toStdString(), c.error(*this));
        // Catches a box too many as well as a question that was not asked.
        EXPECT_EQ(boxes.shown.size(), c.answers.size());
        if (c.ok)
        {
            EXPECT_TRUE(userFolder().isDirectory());
            ASSERT_NE(resources.getUserPresetManager(), nullptr);
            EXPECT_TRUE(resources.getUserPresetManager()->isWritable());
        }
    }
}

// Calls ensureFolder() directly, without a PluginResources object. The application name goes into
// the title; an empty name selects the general title "Warning!".
TEST_F(PluginResourcesTest, TheWarningNamesThePathAndTheApplication)
{
    const juce::File inTheWay = root().getChildFile("a file");
    struct Case
    {
        const char* application;
        const char* title;
    };
    for (const Case& c : { Case{ "Consolio", "Consolio alert!" }, Case{ "", "Warning!" } })
    {
        inTheWay.replaceWithText("x");
        boxes.shown.clear();
        boxes.answer({ false });
        EXPECT_FALSE(qz::ensureFolder(inTheWay, c.application));
        EXPECT_TRUE(inTheWay.existsAsFile()) << "Cancel keeps the file";
        // An ASSERT, since the next lines index shown[0] and would read past the end of an empty
        // list.
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].title, c.title);
        EXPECT_EQ(boxes.shown[0].message, "The following path must be a folder, but it appears to be a file "
                                          "instead:\n" + inTheWay.getFullPathName().toStdString()
                                              + "\nDelete the file and create the folder in its place?");
    }
    // The file is still there from the last refused round, so this OK has something to replace.
    boxes.answer({ true });
    EXPECT_TRUE(qz::ensureFolder(inTheWay, "Consolio"));
    EXPECT_TRUE(inTheWay.isDirectory());
}

TEST_F(PluginResourcesTest, ACommonDocumentsFolderIsCreatedOnlyWhenUsed)
{
    PluginResources unused(config());
    // Before initialise() and without the option, the getter gives an empty juce::File, not the
    // path the folder would have.
    EXPECT_EQ(unused.getCommonDocumentsFolder(), juce::File());
    ASSERT_TRUE(unused.initialise());
    // Uses exists() and not isDirectory(), so that a plain file of that name would fail the test
    // too.
    EXPECT_FALSE(root().getChildFile("documents").exists());

    // Constructed while the first object is alive, so this one is not the global instance; its
    // folders are set up all the same.
    PluginResources used(config().setUseCommonDocumentsFolder(true));
    ASSERT_TRUE(used.initialise());
    EXPECT_EQ(used.getCommonDocumentsFolder(), root().getChildFile("documents/Brantwick/Consolio"));
    EXPECT_TRUE(used.getCommonDocumentsFolder().isDirectory());
    // The maker folder is one level above the product's folder, under the user base and not under
    // the documents base.
    EXPECT_EQ(used.getMakerFolder(), root().getChildFile("user/Brantwick"));
}

// With both trees deleted, a repeated check would either recreate the user folder or fail on the
// shared one. Success with the user folder still absent shows that the second call returned early.
TEST_F(PluginResourcesTest, ASecondInitialiseAfterSuccessDoesNotTouchTheDisk)
{
    PluginResources resources(config());
    ASSERT_TRUE(resources.initialise());
    root().getChildFile("user").deleteRecursively();
    root().getChildFile("shared").deleteRecursively();

    EXPECT_TRUE(resources.initialise());
    EXPECT_FALSE(root().getChildFile("user").exists());
    EXPECT_EQ(qz::lastErrorText(), "untouched");
}

TEST_F(PluginResourcesTest, TheFirstInstanceConstructedStaysGlobal)
{
    // Guards the premise: an instance left alive elsewhere would already hold the global pointer,
    // and first could not take it.
    ASSERT_EQ(qz::getPluginResources(), nullptr);
    {
        PluginResources first(config());
        {
            // The inner scope destroys second while first lives. Its destructor must leave the
            // global pointer alone, since it does not point to second.
            PluginResources second(config());
            EXPECT_EQ(qz::getPluginResources(), &first);
        }
        EXPECT_EQ(qz::getPluginResources(), &first);
        // Being constructed is not enough: the global instance counts as ready once its
        // initialise() has succeeded.
        EXPECT_FALSE(qz::arePluginResourcesReady());
        ASSERT_TRUE(first.initialise());
        EXPECT_TRUE(qz::arePluginResourcesReady());
    }
    EXPECT_EQ(qz::getPluginResources(), nullptr);
    EXPECT_FALSE(qz::arePluginResourcesReady());
}

// Records the hooks in the order they run.
class RecordingResources : public PluginResources
{
public:
    using PluginResources::PluginResources;

    // Empty on purpose: a distinct type is enough for a dynamic_cast to show that getProductData()
    // returns what createProductData() made.
    struct Data : ProductData
    {
    };

    std::vector<std::string> calls;
    // These two flags are the return values of loadStuff() and finishInitialisation(), so a test
    // can stop the start-up at its first or its last hook.
    bool stuffLoads = true;
    bool finishes = true;

protected:
    // The comma operator records the call before the flag is returned, so a hook that refuses
    // still shows up in calls.
    bool loadStuff(qz::StuffRepository&) override { return record("loadStuff"), stuffLoads; }
    void afterStuffLoaded(qz::StuffRepository&) override { record("afterStuffLoaded"); }
    void prepareStuff(qz::StuffRepository&) override { record("prepareStuff"); }
    void addPreferences(qz::PreferencesSet& preferences) override
    {
        record("addPreferences");
        // The default of 1 differs from the 5 that a test stores, so reading 5 proves the file was
        // loaded after this hook had registered the preference.
        preferences.addPreference(7, "productSetting", 1, false);
    }
    std::unique_ptr<ProductData> createProductData() override
    {
        record("createProductData");
        return std::make_unique<Data>();
    }
    bool finishInitialisation() override { return record("finishInitialisation"), finishes; }

private:
    void record(const char* call) { calls.push_back(call); }
};

TEST_F(PluginResourcesTest, HooksRunInOrderAndStoredPreferencesAreRead)
{
    userFolder().createDirectory();
    // Written before initialise(), which is expected to read it. Just two keys are stored, so the
    // other preferences must show their defaults.
    writePropertiesFile(userFolder().getChildFile("preferences.xml").getFullPathName().toStdString(),
                        "<VALUE name=\"showTooltips\" val=\"false\"/><VALUE name=\"productSetting\" val=\"5\"/>");

    RecordingResources resources(config());
    // A failure in the last hook makes initialise() return false, yet the repository, product data
    // and preferences made before it stay available, as the checks below require.
    resources.finishes = false;
    EXPECT_FALSE(resources.initialise());
    EXPECT_FALSE(resources.isInitialised());
    EXPECT_EQ(resources.calls, (std::vector<std::string>{ "loadStuff", "afterStuffLoaded", "prepareStuff",
                                                          "addPreferences", "createProductData",
                                                          "finishInitialisation" }));
    EXPECT_NE(dynamic_cast<RecordingResources::Data*>(resources.getProductData()), nullptr);
    EXPECT_NE(resources.getRepository(), nullptr);

    qz::PreferencesSet* preferences = resources.getPreferences();
    ASSERT_NE(preferences, nullptr);
    // The stored false is used here, while the three preferences that follow are not in the file
    // and keep their defaults.
    EXPECT_EQ(preferences->getValue(PluginResources::showTooltipsId), juce::var(false));
    EXPECT_EQ(preferences->getValue(PluginResources::confirmOverwritingPresetId), juce::var(true));
    EXPECT_EQ(preferences->getValue(PluginResources::confirmLosingChangesId), juce::var(true));
    EXPECT_EQ(preferences->getValue(PluginResources::lastDialogDirectoryId).toString(),
              juce::File::getSpecialLocation(juce::File::userDesktopDirectory).getFullPathName());
    EXPECT_EQ(static_cast<int>(preferences->getValue(7)), 5);
    EXPECT_EQ(preferences->getFile()->getFile(), userFolder().getChildFile("preferences.xml"));

    // Not initialised: the next call runs everything again.
    resources.calls.clear();
    resources.finishes = true;
    EXPECT_TRUE(resources.initialise());
    EXPECT_EQ(resources.calls.size(), 6u);
}

// Refusing at the first hook stops the sequence, so no later hook runs and no preferences exist.
// The error text and the boxes stay untouched: the framework adds no message of its own to a
// hook's refusal.
TEST_F(PluginResourcesTest, ARefusedLoadLeavesNoRepositoryAndNoMessage)
{
    RecordingResources resources(config());
    resources.stuffLoads = false;
    EXPECT_FALSE(resources.initialise());
    EXPECT_EQ(resources.getRepository(), nullptr);
    EXPECT_EQ(resources.getPreferences(), nullptr);
    EXPECT_EQ(resources.calls, std::vector<std::string>{ "loadStuff" });
    EXPECT_EQ(qz::lastErrorText(), "untouched");
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(PluginResourcesTest, PresetDatabasesOpenAndAnEmptyUserDatabaseIsRestored)
{
    // The block closes the factory database before initialise() opens the same file. The one bank
    // it holds marks the data, so it can be recognised in the user database later.
    const juce::File factoryFile = sharedFolder().getChildFile("factory-presets.db");
    {
        ASSERT_TRUE(qz::PresetManager::createDatabase(factoryFile));
        qz::PresetManager factory("Consolio", 128, factoryFile);
        ASSERT_TRUE(factory.open(true, false));
        ASSERT_TRUE(factory.insertBank(0, "Factory Bank", "", false));
    }
    const juce::File userFile = userFolder().getChildFile("presets.db");
    userFolder().createDirectory();
    // A file of zero bytes is the state that calls for a restore here; the size check below
    // confirms that premise.
    userFile.create();
    ASSERT_EQ(userFile.getSize(), 0);

    PluginResources resources(config().setRestoreUserPresetDatabase(true));
    ASSERT_TRUE(resources.initialise());
    qz::PresetManager* user = resources.getUserPresetManager();
    qz::PresetManager* factory = resources.getFactoryPresetManager();
    ASSERT_TRUE(user->isOpen() && user->isWritable());
    ASSERT_TRUE(factory->isOpen());
    // The factory presets are open for reading while the user's are writable.
    EXPECT_FALSE(factory->isWritable());
    // The user file started out empty, so this bank can have come just from the factory file.
    EXPECT_EQ(user->getNumBanks(), 1);
    EXPECT_EQ(user->getBankName(0), "Factory Bank");
    EXPECT_EQ(presettest::checkFile(userFile.getFullPathName().toStdString(), 128), "ok\n");
}

// A user database that is absent or empty becomes a fresh one without banks, and initialise()
// succeeds in the three cases. The factory manager object exists even though there is no file for
// it to open.
TEST_F(PluginResourcesTest, MissingDatabasesGiveAFreshUserDatabaseAndAClosedFactoryOne)
{
    struct Case
    {
        const char* name;
        bool restore;
        bool emptyUserFile;
    };
    for (const Case& c : { Case{ "no user file", false, false }, Case{ "empty user file", false, true },
                           Case{ "restore without a factory file", true, true } })
    {
        SCOPED_TRACE(c.name);
        // Removes the database made in the previous round, so that "no user file" is true whatever
        // ran before.
        root().getChildFile("user").deleteRecursively();
        const juce::File userFile = userFolder().getChildFile("presets.db");
        if (c.emptyUserFile)
        {
            userFolder().createDirectory();
            userFile.create();
        }
        clearErrorLog();

        // A slot count of 16 is set here and expected again by checkFile() below, which shows that
        // the configured count reaches the new database.
        PluginResources resources(config().setRestoreUserPresetDatabase(c.restore).setPresetSlotsPerBank(16));
        ASSERT_TRUE(resources.initialise());
        EXPECT_FALSE(resources.getFactoryPresetManager()->isOpen());
        EXPECT_TRUE(resources.getUserPresetManager()->isOpen());
        EXPECT_EQ(resources.getUserPresetManager()->getNumBanks(), 0);
        EXPECT_EQ(presettest::checkFile(userFile.getFullPathName().toStdString(), 16), "ok\n");
        const bool restoreLogged = errorLogText().find("Failed restoring the user preset database: "
                                                       + userFile.getFullPathName().toStdString())
                                   != std::string::npos;
        // The failed restore is logged just where a restore was asked for; an empty user file
        // alone is no error.
        EXPECT_EQ(restoreLogged, c.restore);
    }
}

TEST_F(PluginResourcesTest, TooltipsComeAndGoWithTheSetting)
{
    PluginResources resources(config());
    // Declared after resources and therefore destroyed first. The test switches tooltips off
    // before that, so they do not outlast the look-and-feel they were given.
    juce::LookAndFeel_V2 lookAndFeel;
    EXPECT_FALSE(resources.areTooltipsEnabled());
    resources.setTooltipsEnabled(true, &lookAndFeel);
    EXPECT_TRUE(resources.areTooltipsEnabled());
    // Switching on what is already on, this time without a look-and-feel, must leave the tooltips
    // enabled.
    resources.setTooltipsEnabled(true, nullptr);
    EXPECT_TRUE(resources.areTooltipsEnabled());
    resources.setTooltipsEnabled(false, nullptr);
    EXPECT_FALSE(resources.areTooltipsEnabled());
}

}  // namespace

namespace {

// $DISPLAY leads nowhere while the fixture lives, whatever the program was
// started with: made before JUCE's initialiser, so that the display JUCE
// opens at its first window is none.
class DisplayNowhere
{
public:
    DisplayNowhere()
    {
        // The text is copied into saved first, because the pointer from getenv() may become
        // invalid once setenv() changes the variable.
        if (const char* display = std::getenv("DISPLAY"))
            saved = display;
        setenv("DISPLAY", ":65535", 1);   // no server answers there
    }
    // Bases are destroyed in the reverse of their listed order, so in NoDisplay this runs after
    // the MessageLoopTest part has gone. A variable that was not set is removed again, not left as
    // an empty string.
    ~DisplayNowhere()
    {
        if (saved)
            setenv("DISPLAY", saved->c_str(), 1);
        else
            unsetenv("DISPLAY");
    }
    // A copy would restore the variable a second time, at the end of its own life.
    DisplayNowhere(const DisplayNowhere&) = delete;
    DisplayNowhere& operator=(const DisplayNowhere&) = delete;

private:
    // Without a value, DISPLAY was not set at the start, which differs from being set to an empty
    // text.
    std::optional<std::string> saved;
};

// Without a display the native box cannot ask: the answer is Cancel, the
// file stays and the reason is logged.
class NoDisplay : private DisplayNowhere, public MessageLoopTest
{
};

// This fixture has no ScriptedMessageBoxes, so ensureFolder() reaches the native message box.
// Checking the content, not just the existence, shows that the file was not rewritten either.
TEST_F(NoDisplay, AFileInTheWayIsKeptWhenNoOneCanBeAsked)
{
    testsupport::TempDir dir;
    const juce::File inTheWay(juce::String(dir.file("folder")));
    inTheWay.replaceWithText("keep me");
    clearErrorLog();
    EXPECT_FALSE(qz::ensureFolder(inTheWay, "Consolio"));
    EXPECT_EQ(inTheWay.loadFileAsString(), "keep me");
    EXPECT_NE(errorLogText().find("No display for the message box \"Consolio alert!\""), std::string::npos)
        << errorLogText();
}

}  // namespace
