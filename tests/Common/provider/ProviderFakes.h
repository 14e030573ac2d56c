// The editor's side of the groove database provider for headless tests: a
// bridge answering from a scratch folder tree with the real kit-piece
// catalogue and the real session mutex under a test-unique name, recording
// every call; and a factory tag interface that records its notices.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "kit/KitPieceProvider.h"
#include "midi/MidiLoop.h"
#include "kit/PieceVendor.h"
#include "provider/SQLFactoryTagInterface.h"
#include "provider/SQLMainPageBridge.h"
#include "provider/SessionDatabaseMutex.h"
#include "tests/support/TestSupport.h"

namespace providertest {

// A test-unique name for the session database mutex.
std::string uniqueMutexName();

class FakeBridge : public SQLMainPageBridge
{
public:
    // Folders "writeable", "writeablecom" and "midi" below the scratch folder.
    FakeBridge();

    KitPieceProvider* getKitPieceProvider() override;
    bool isConveniencesOn() override;
    std::string getMidiLibraryPath() override;
    std::string getWriteablePath() override;
    std::string getWriteableComPath() override;
    bool takeDatabaseMutex(SQLDataProvider& waiter, const Thread* caller) override;
    void releaseDatabaseMutex() override;
    bool testDatabaseMutex(bool& heldHere) override;
    void decodeLoopVelocities(MidiLoop&) override {}
    bool isCodedArticulationHit(int, int) override { return false; }

    // The rest records the call and answers from the scripted values.
    MidiLoop* loadGrooveFile(std::string& path, double*) override { return record("loadGrooveFile " + path), nullptr; }
    std::vector<std::string> getFolderRestriction() override { return record("getFolderRestriction"), restriction; }
    bool filePartsExist(const std::vector<std::string>&) override { return record("filePartsExist"), false; }
    std::string getMyMidiFilesPath() override { return record("getMyMidiFilesPath"), midiLibrary + "/MY MIDIFILES"; }
    std::string getUserMidiPath() override { return record("getUserMidiPath"), writeable + "/User MIDI"; }
    std::string makePortablePath(const std::string& path) override { return record("makePortablePath " + path), path; }
    std::string getResultPath(const MidiEntityInfo&) override { return record("getResultPath"), std::string(); }
    void getMidiLibraryFolders(std::vector<std::string>& folders) override
    {
        record("getMidiLibraryFolders");
        folders = tickedFolders;
    }
    void getSelectedMidiFolders(std::vector<std::string>& folders) override
    {
        record("getSelectedMidiFolders");
        folders = selectedFolders;
    }
    std::vector<std::string> getInstalledLibraryNames() override
    {
        return record("getInstalledLibraryNames"), installedLibraryNames;
    }
    void stopPreview() override { record("stopPreview"); }
    void startPreview(int mode, int flags) override
    {
        record("startPreview " + std::to_string(mode) + " " + std::to_string(flags));
    }
    void restartPreview() override { record("restartPreview"); }
    bool isPreviewRunning() override { return record("isPreviewRunning"), false; }
    void stopPatternPreview() override { record("stopPatternPreview"); }
    bool isPatternPreviewing() override { return record("isPatternPreviewing"), false; }
    MidiPlayer* getGroovePlayer() override { return record("getGroovePlayer"), nullptr; }
    void haltPreview() override { record("haltPreview"); }
    void setMidiOutputAllowed(bool allowed) override { record(std::string("setMidiOutputAllowed ") + (allowed ? "1" : "0")); }
    bool isMidiOutputEnabled() override { return record("isMidiOutputEnabled"), false; }
    void updateMidiOutputIndicator(bool) override { record("updateMidiOutputIndicator"); }
    bool prefersSecondIntensity() override { return record("prefersSecondIntensity"), false; }
    double getSongPosition() override { return record("getSongPosition"), songPosition.load(); }
    double getPreviewTempoFactor() override { return record("getPreviewTempoFactor"), 1.0; }
    int getTimeSignatureNumerator() override { return record("getTimeSignatureNumerator"), numerator; }
    int getTimeSignatureDenominator() override { return record("getTimeSignatureDenominator"), denominator; }
    void setTimeSignature(int denominatorValue, int numeratorValue) override
    {
        record("setTimeSignature " + std::to_string(denominatorValue) + " " + std::to_string(numeratorValue));
    }
    double getCurrentTempo() override { return record("getCurrentTempo"), tempo; }
    PieceVendor* getCurrentPieceVendor() override { return record("getCurrentPieceVendor"), kitPieces.getVendor(0); }
    void prepareReaderRestart() override { record("prepareReaderRestart"); }
    void onUserMidiFolderRemoved(const std::string& folder) override { record("onUserMidiFolderRemoved " + folder); }
    void showBrowserPage() override { record("showBrowserPage"); }
    void onDatabaseLoaded() override { record("onDatabaseLoaded"); }
    void showDatabaseDialog(int mode, bool) override { record("showDatabaseDialog " + std::to_string(mode)); }
    void applyUserMidiMounts(const std::vector<MountInfo>&) override { record("applyUserMidiMounts"); }
    void setTapPlayLoop(MidiLoop*) override { record("setTapPlayLoop"); }
    void tapRecordingChanged(MidiLoop*) override { record("tapRecordingChanged"); }
    void setKnockseekState(int gridCode) override { record("setKnockseekState " + std::to_string(gridCode)); }
    void* getTapLoopLock() override { return record("getTapLoopLock"), nullptr; }
    bool midiNowStopRequested() override { return record("midiNowStopRequested"), engineStop; }
    void midiNowMarkBusy(bool value) override { record(std::string("midiNowMarkBusy ") + (value ? "1" : "0")); }
    int midiNowInstrumentOfNote(int note) override
    {
        return record("midiNowInstrumentOfNote " + std::to_string(note)), note + 1000;
    }
    int midiNowMainNoteOfInstrument(int instrument) override
    {
        return record("midiNowMainNoteOfInstrument " + std::to_string(instrument)), instrument + 2000;
    }

    // The piece-mapping listener: no kit is loaded.
    int matchingNoteInInstrument(int note, int) override { return note; }
    std::string noteDisplayName(int note, bool, bool) override { return std::to_string(note); }
    std::string articulationOfNote(int) override { return std::string(); }
    int noteOfArticulation(int, const std::string&) override { return -1; }
    int instrumentOfNote(int) override { return -1; }
    std::vector<bool> instrumentsPlayedIn(const MidiLoop&, float, float) override { return {}; }
    void notesOfInstrument(int, std::vector<int>& notes, bool) override { notes.clear(); }
    int noteOfPad(int, int) override { return -1; }
    int instrumentCount() override { return 0; }
    int instrumentIndexByName(const std::string&) override { return -1; }
    std::string instrumentName(int) override { return std::string(); }
    int adjustVelocity(int, int velocity, bool) override { return velocity; }
    bool hasMultipleArticulationVelocities(int, int) override { return false; }
    bool pieceSettingUnused(int, double) override { return false; }

    // Scripted answers.
    std::vector<std::string> restriction;
    std::vector<std::string> tickedFolders;
    std::vector<std::string> selectedFolders;   // in the library browser
    // The instrument's installed libraries (the catalogue's installed packs).
    std::vector<std::string> installedLibraryNames;
    int numerator = 4;
    int denominator = 4;
    double tempo = 120.0;
    // The editor's answer to the rhythm engine's stop question.
    bool engineStop = false;
    std::atomic<double> songPosition {0.0};

    std::vector<std::string> calls() const;
    bool called(const std::string& name) const;
    // Off: calls are answered but not recorded (benchmarks make millions).
    std::atomic<bool> recording {true};

    testsupport::TempDir root;
    std::string writeable, writeableCom, midiLibrary;
    std::string mutexName = uniqueMutexName();
    SessionDatabaseMutex mutex {mutexName};
    KitPieceProvider kitPieces;
    std::atomic<bool> conveniences {false};
    // The core library database path below writeableCom.
    std::string coreDatabasePath() const;
    std::string userDatabasePath() const { return writeable + "/MidiDB"; }

private:
    void record(std::string call) const;
    mutable std::mutex callLock_;
    mutable std::vector<std::string> calls_;
};

class FakeFactoryTagInterface : public SQLFactoryTagInterface
{
public:
    std::string getPrio() override { return prio; }
    std::string getGenreId() override { return genreId; }
    bool getFlag() override { return flag; }
    void markChanged() override { changes.fetch_add(1); }
    std::string prio;
    std::string genreId;
    bool flag = false;
    std::atomic<int> changes {0};
};

// A groove database of this build at the path, then its user_version set.
void makeGrooveDatabase(const std::string& path, int schemaVersion);
// A sound SQLite file whose quick check fails (pages it claims but never uses).
void makeCorruptDatabase(const std::string& path);
// The first line of the sqlite3 program's answer.
std::string sqliteValue(const std::string& file, const std::string& sql);
// Polls until the condition holds; false after the limit.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(5));
// Removes the provider's registry values.
void clearProviderSettings();

// Another instance: a child process that takes the session database mutex,
// says so through a pipe, and holds it for holdMs, or with a negative holdMs
// until letGo; killing it frees the mutex too.
class MutexHolder
{
public:
    explicit MutexHolder(const std::string& name, int holdMs = -1);
    ~MutexHolder() { kill(); }
    MutexHolder(const MutexHolder&) = delete;
    MutexHolder& operator=(const MutexHolder&) = delete;
    bool held() const { return held_; }
    // SIGKILL, then reaped.
    void kill();
    // Until the child ends by itself.
    void wait();
    // Tells a holder without a time limit to let go, then waits for it.
    void letGo();

private:
    int pid_ = -1;
    int release_ = -1;
    bool held_ = false;
};

} // namespace providertest

#include "provider/SQLiteMidiBrowser.h"

namespace providertest {

// Records the provider's calls in order; the two marks are the real ones.
class FakeBrowser : public SQLiteMidiBrowser
{
public:
    void setResultsDirty() override { calls.push_back("setResultsDirty"); }
    void setViewDirty() override { calls.push_back("setViewDirty"); }
    void applyBrowserHeight(int height) override { calls.push_back("applyBrowserHeight " + std::to_string(height)); }
    void updateFilterColumnsMenu() override { calls.push_back("updateFilterColumnsMenu"); }
    void updateResultColumnsMenu() override { calls.push_back("updateResultColumnsMenu"); }
    void updateActiveFilterBadge(int count) override
    {
        calls.push_back("updateActiveFilterBadge " + std::to_string(count));
    }
    void updateHistoryButtons(bool back, bool forward) override
    {
        calls.push_back(std::string("updateHistoryButtons ") + (back ? "1" : "0") + (forward ? "1" : "0"));
    }
    void updateKnockseekDropZone(bool shown) override
    {
        calls.push_back(std::string("updateKnockseekDropZone ") + (shown ? "1" : "0"));
    }
    void resetDropZonePlayer() override { calls.push_back("resetDropZonePlayer"); }
    void updateOnlineButton(bool active) override
    {
        calls.push_back(std::string("updateOnlineButton ") + (active ? "1" : "0"));
    }
    void scrollToRow(int row, bool select) override
    {
        calls.push_back("scrollToRow " + std::to_string(row) + (select ? " select" : ""));
    }
    void scrollToTop() override { calls.push_back("scrollToTop"); }
    std::vector<std::string> calls;
};

} // namespace providertest

#include <gtest/gtest.h>

#include "database/SQLMidiConnection.h"
#include "provider/SQLMidiDataProvider.h"
#include "provider/ProviderConnections.h"

namespace providertest {

// A provider searching a prepared user database with a scripted filter.
class SearchingProvider : public SQLMidiDataProvider
{
public:
    using SQLMidiDataProvider::SQLMidiDataProvider;
    using SQLMidiDataProvider::loadPending;
    using SQLMidiDataProvider::connections;
    using SQLMidiDataProvider::prepareRowContext;
    using SQLMidiDataProvider::takeIncomingResults;
    using SQLMidiDataProvider::withoutInstalledLibraries;

    // Opens the file as the active user database, loaded and ready; false
    // when it cannot be opened.
    bool useUserDatabase(const std::string& path)
    {
        auto connection = std::make_unique<SQLMidiConnection>(path, bridge);
        if (connection->open(0, 0, true) != 0)
            return false;
        connection->libraries = connection->getLibraries();
        replaceUserConnection(std::move(connection));
        activeConnection = userConnection.get();
        loadValueRanges();
        loadPending.store(false);
        databaseReady.store(true);
        return true;
    }
    GrooveQuery currentQuery() override { return query; }
    GrooveQuery query;
};

// A fake editor whose core library database has this build's schema, with
// the provider's settings cleared around each test.
class ProviderFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearProviderSettings();
        makeGrooveDatabase(bridge.coreDatabasePath(), 4);
    }
    void TearDown() override { clearProviderSettings(); }
    FakeBridge bridge;
};

} // namespace providertest
