// The settings window and the database views on a headless 900 x 660 frame:
// a real instrument (made in process by the test host), a groove provider
// whose user database and state the tests set, and a fake editor that
// records what the views ask of it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/vst2/AudioEffect.h"
#include "platform/vstgui/view/CControl.h"
#include "platform/vstgui/view/CFrame.h"
#include "foundation/ConfigFile.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "kit/MountInfo.h"
#include "provider/ProviderScanProgress.h"
#include "foundation/Registry.h"
#include "database/SQLMidiConnection.h"
#include "provider/SQLMidiDataProvider.h"
#include "gui/settings/SettingsHost.h"
#include "gui/widgets/ShellOpener.h"
#include "tools/testhost/TestHost.h"
#include "tests/support/TestSupport.h"
#include "foundation/Thread.h"
#include "plugin/InstrumentFactory.h"
#include "plugin/Zod2Idiz.h"
#include "provider/ProviderWorkerSlots.h"

namespace settingstest {

using namespace VSTGUI;

// Has the form of a plug-in entry point, so the test host can load the instrument without a
// library file. A failed creation is passed on as null rather than dereferenced.
inline AEffect* settingsInstrumentEntry(audioMasterCallback host)
{
    AudioEffect* effect = createInstrument(host);
    return effect != nullptr ? effect->getAeffect() : nullptr;
}

// A user-MIDI job that runs until it is asked to stop.
class RunningJob : public Thread
{
public:
    // Joined here and not left to the base class, because run() belongs to this class and must
    // have ended before this part of the object is destroyed.
    ~RunningJob() override { stopAndJoin(); }

protected:
    int run() override
    {
        // Checks about once a millisecond, so stopping takes little time and the wait does not
        // load a processor.
        while (!stopRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 1;
    }
};

// The real provider with its database lock and its two user MIDI jobs replaced. A job records its
// arguments instead of touching the database, and a test calls stopJob() before reading those
// records, because they are written on the job's thread.
class SettingsProvider : public SQLMidiDataProvider
{
public:
    SettingsProvider() : SQLMidiDataProvider(nullptr, nullptr)
    {
        // Puts the provider in the state after loading, without a load having run.
        databaseReady.store(true);
        loadPending.store(false);
    }
    // The job is joined while the records it writes to and the overrides it calls still exist.
    ~SettingsProvider() override { stopJob(); }
    bool testDatabaseMutex(bool& heldHere) override
    {
        // The lock is reported as held neither elsewhere nor by this process.
        heldHere = false;
        return false;
    }
    // No other instance: the jobs hold the session's database at once.
    bool takeDatabaseMutex(const Thread*) override { return true; }
    void releaseDatabaseMutex() override {}
    // A fresh user database at path with the libraries (path, version: empty
    // for a user folder).
    bool useDatabase(const std::string& path, const std::vector<std::pair<std::string, std::string>>& libraries)
    {
        // Installed only once it is filled, so a failure on the way returns false and leaves the
        // previous connection in use.
        auto connection = std::make_unique<SQLMidiConnection>(path, nullptr);
        if (connection->open(0, 0, true) != 0)
            return false;
        int id = 1;
        for (const auto& [folder, version] : libraries)
        {
            // "Lib/04@INSTALLED_PACK" gives "04@INSTALLED_PACK". Without a slash the search result
            // plus one wraps to 0, and the whole text is the name.
            const std::string name = folder.substr(folder.find_last_of('/') + 1);
            // The values are bound, so quotes in a path need no care. The name also serves as the
            // formatted name.
            connection->setPendingStatement("INSERT INTO LIBRARY(ID, Name, FormattedName, Path, Version) VALUES(?,?,?,?,?)",
                                            {std::to_string(id++), name, name, folder, version});
            if (connection->runPendingSql(false) != 0)
                return false;
        }
        // Read after the inserts, or the cached list would lack the new libraries.
        connection->libraries = connection->getLibraries();
        replaceUserConnection(std::move(connection));
        // A plain pointer to the connection just installed; set any earlier, it would refer to the
        // one being replaced.
        activeConnection = userConnection.get();
        return true;
    }
    void startJob(int phase)
    {
        // Phase and running state are set before the thread starts, so a view asking at once sees
        // a busy provider.
        progressPhase.store(phase);
        setOperationRunning(true);
        auto job = std::make_unique<RunningJob>();
        job->start();
        // Takes the slot of the real user MIDI job. Moving the pointer leaves the running object
        // where it is; a RunningJob already in the slot is stopped and joined.
        workers->userMidiThread = std::move(job);
    }
    // Emptying the slot destroys the thread object, and a RunningJob waits for its thread there.
    // Does nothing when the slot is empty.
    void stopJob() { workers->userMidiThread.reset(); }
    void setProgress(int phase, int counted, int added)
    {
        // Sets the numbers only; no job is started, so a view can be checked at a fixed point of
        // progress.
        progressPhase.store(phase);
        countedFileCount.store(counted);
        importedFileCount.store(added);
    }
    void setPacks(int toMerge, int merged, const std::string& name, bool scanning)
    {
        scanProgress->librariesToMerge.store(toMerge);
        scanProgress->librariesMerged.store(merged);
        setCurrentLibraryName(name);
        scanProgress->scanningForChanges.store(scanning);
    }
    void setStatusCode(int code) { status.store(code); }

    // The lists a sync job would bring the database in line with.
    bool syncUserMidiFoldersJob(std::vector<MountInfo>& mounts, const std::vector<MountInfo>& allMounts,
                                SQLMidiConnection*) override
    {
        // Copies, since the caller's lists need not outlive the job.
        syncedEnabled = mounts;
        syncedAll = allMounts;
        // Tells a sync with empty lists from no sync at all.
        ++syncs;
        return true;
    }
    bool importUserMidiFolderJob(const std::string& folder, const std::string& name, SQLMidiConnection*) override
    {
        // Folder and name in one text, such as "/music|Dash", so a test can compare whole calls.
        imports.push_back(folder + "|" + name);
        return true;
    }

    std::vector<MountInfo> syncedEnabled, syncedAll;
    std::vector<std::string> imports;
    int syncs = 0;
};

// One object plays the editor, the control listener and the shell opener. Tests fill in the state
// it answers with and afterwards read the calls it recorded.
class FakeSettingsHost : public SettingsHost, public CControlListener, public ShellOpener
{
public:
    CControlListener* getControlListener() override { return this; }
    int32_t getIdleTicks() override { return ticks; }
    ShellOpener* getShellOpener() override { return this; }
    int32_t getKnobModeSetting() override { return knobSetting; }
    int32_t getHostKnobMode() override { return hostKnobMode; }
    bool setKnobMode(int32_t mode) override
    {
        // Recorded before the range check, so a refused mode shows up as well: 3 is recorded and
        // returns false, and knobSetting keeps its value.
        knobModeCalls.push_back(mode);
        if (mode < -1 || mode > 2)
            return false;
        knobSetting = mode;
        return true;
    }
    void saveKnobMode() override { ++knobSaves; }
    void setMidiOutEnabled(bool on) override { midiOutCalls.push_back(on); }
    void showAlert(const std::string& text) override { alerts.push_back(text); }
    std::vector<std::string> chooseFolders(const std::string& title) override
    {
        dialogTitles.push_back(title);
        // Answers at once without a dialog. The same folders come back on each call until a test
        // changes them.
        return chosen;
    }
    const MountInfoList& getUserLibraries() override { return userLibraries; }
    // Needs folders to be set; the fixture does this in SetUp().
    MidiFolderPaths& midiFolderPaths() override { return *folders; }
    GrooveDatabaseProgress* getDatabaseProgress() override { return provider; }
    UserMidiLibrary* getUserMidiLibrary() override { return provider; }
    void reloadDatabases() override { ++restarts; }
    void askRebuildDatabase() override { ++rebuildQuestions; }
    void valueChanged(CControl* control) override { commands.push_back(control->getTag()); }
    bool shellOpen(const char* target, const char*) override
    {
        opened.push_back(target);
        return true;
    }

    int32_t ticks = 0;
    int32_t knobSetting = -1;
    int32_t hostKnobMode = 2;
    // Not owned. It serves both as the progress source and as the user MIDI library.
    SQLMidiDataProvider* provider = nullptr;
    MidiFolderPaths* folders = nullptr;  // the instrument's, when the test has one
    MountInfoList userLibraries;
    std::vector<std::string> chosen;
    std::vector<int32_t> knobModeCalls;
    int knobSaves = 0;
    std::vector<bool> midiOutCalls;
    std::vector<std::string> alerts;
    std::vector<std::string> dialogTitles;
    std::vector<int32_t> commands;
    std::vector<std::string> opened;
    int restarts = 0;
    int rebuildQuestions = 0;
};

// The order of setting up and tearing down matters here: the instrument reads the folder from the
// registry when it is made, and the views, jobs and databases must be gone before it is unloaded.
class SettingsFixture : public ::testing::Test
{
protected:
    // The key the instrument reads its folders from.
    static constexpr const char* kInstrumentKey = "SOFTWARE/Brantwick/Grandelle/Marovia";

    void SetUp() override
    {
        midiFolder = place.file("Midi");
        std::filesystem::create_directories(midiFolder);
        // Written before the instrument is loaded, so that it starts on the temporary folder.
        registryWrite(1, "MidiPath", midiFolder.c_str(), kInstrumentKey);
        ASSERT_TRUE(host.loadEntry(settingsInstrumentEntry)) << host.error();
        // The effect holds its object as an untyped pointer, so it is first cast to the base class
        // and only then checked for the real type.
        instrument = dynamic_cast<Zod2Idiz*>(static_cast<AudioEffect*>(host.effect()->object));
        ASSERT_NE(instrument, nullptr);
        // Stops the test if the registry value did not arrive, as the pages would then list some
        // other folder.
        ASSERT_EQ(instrument->getMidiLibraryPath(), midiFolder);
        editor.provider = &provider;
        editor.folders = &instrument->midiFolderPaths();
        frame = new CFrame(CRect(0, 0, 900, 660), nullptr, nullptr);
        window = Headless::Backend::of(frame);
    }
    void TearDown() override
    {
        // The views go first, while the instrument and provider they refer to still exist.
        frame->forget();
        // A job may be using a database, so it is joined before the databases close.
        provider.stopJob();
        // The instrument sets up the database library: its files close first.
        provider.closeDatabases();
        host.unload();
        // Clears the path written in SetUp(), so a later instrument is not pointed at this
        // temporary folder.
        registryWrite(1, "MidiPath", nullptr, kInstrumentKey);
    }
    // A control event as the kit reports a click: the value, then the listener.
    static void report(CControl* control, float value)
    {
        // Listeners read the value from the control, so it must be set first. The control must
        // have a listener.
        control->setValue(value);
        control->getListener()->valueChanged(control);
    }

    // Declared first and so destroyed last, after the provider with its database files.
    testsupport::TempDir place;
    std::string midiFolder;
    Headless::Backend backend;
    testhost::TestHost host;
    Zod2Idiz* instrument = nullptr;
    SettingsProvider provider;
    FakeSettingsHost editor;
    CFrame* frame = nullptr;
    Headless::HeadlessFrame* window = nullptr;
};

}  // namespace settingstest
