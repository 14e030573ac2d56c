// A groove database for the editor tests: it answers from the state the test
// sets, so that a window can be put in each state (usable, loading, failed,
// locked elsewhere, a user MIDI job running) without the provider's threads.
// Every editor in the test programs that compile StateDatabaseEnvironment.cpp
// gets one, unless a test lets the real provider in
// (Mrv2MainEditor::setDatabaseFactory(nullptr)).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "database/SQLMidiConnection.h"
#include "gui/editor/main/EditorDatabase.h"
#include "provider/SQLMidiDataProvider.h"

class StateDatabase : public EditorDatabase
{
public:
    enum class State : int32_t
    {
        kUsable,
        kLoading,
        kFailed,
        kLockedElsewhere,
    };

    void startReader() override { readerStarted = true; }
    bool isReaderStarted() const override { return readerStarted; }
    void stop() override { stopped = true; }
    void setErrorState(int32_t error) override { errorState = error; }
    int32_t getErrorState() const override { return errorState; }
    std::string errorText() const override { return errorState == kNoLibraryError ? kNoLibraryMessage : ""; }

    void setState(State state) { current.store(state, std::memory_order_release); }
    State state() const { return current.load(std::memory_order_acquire); }
    bool hasDatabaseFailed() const override { return state() == State::kFailed; }
    bool isDatabaseLoading() const override { return state() == State::kLoading; }
    bool isDatabaseLockedElsewhere() const override { return state() == State::kLockedElsewhere; }
    bool isDatabaseAvailable() const override { return state() == State::kUsable; }
    bool mustRebuild() const override { return rebuildNeeded.load(std::memory_order_acquire); }
    void setRebuildNeeded(bool on) { rebuildNeeded.store(on, std::memory_order_release); }
    bool requiresNewerProgram() const override { return newerProgramNeeded.load(std::memory_order_acquire); }
    void setNewerProgramNeeded(bool on) { newerProgramNeeded.store(on, std::memory_order_release); }
    bool isUserMidiThreadRunning() const override { return userMidiImport.load(std::memory_order_acquire); }
    bool isUserMidiRemovalRunning() const override { return userMidiRemoval.load(std::memory_order_acquire); }
    void setUserMidiImport(bool on) { userMidiImport.store(on, std::memory_order_release); }
    void setUserMidiRemoval(bool on) { userMidiRemoval.store(on, std::memory_order_release); }
    void refreshViews() override { ++refreshCount; }
    void idleStep() override {}
    int32_t refreshes() const { return refreshCount; }
    uint32_t takeNotices() override { return pendingNotices.exchange(0); }
    void raiseNotices(uint32_t notices) { pendingNotices.fetch_or(notices); }
    uint32_t takeRequestedMeter() override { return meter.exchange(0); }
    void requestMeter(int numerator, int denominator) { meter.store(uint32_t(numerator) << 8 | uint32_t(denominator)); }
    const std::string& mutexName() const override { return name; }
    SQLMidiConnection* userConnection() const override { return user; }
    ResultSortOrder* userSortOrder() const override { return user; }
    SQLMidiDataProvider* provider() const override { return grooveProvider; }
    // The test's provider gives every side, as the real database's does.
    KnockseekTapControls* tapControls() const override { return grooveProvider; }
    GrooveDatabaseProgress* databaseProgress() const override { return grooveProvider; }
    UserMidiLibrary* userMidiLibrary() const override { return grooveProvider; }
    BrowserStateText* browserStateText() const override { return grooveProvider; }
    BrowserPanelState* browserPanel() const override { return grooveProvider; }
    GrooveSearchRequests* grooveSearches() const override { return grooveProvider; }
    GrooveTagEditing* grooveTagEditing() const override { return grooveProvider; }
    BrowserColumnLayout* columnLayout() const override { return grooveProvider; }
    SQLMidiConnection* activeConnection() const override
    {
        return grooveProvider ? grooveProvider->getActiveConnection() : nullptr;
    }
    SQLConnection* activeDatabase() const override
    {
        return grooveProvider ? grooveProvider->getActiveDatabase() : nullptr;
    }
    QueryAbort* activeQueryAbort() const override
    {
        return grooveProvider ? grooveProvider->getActiveQueryAbort() : nullptr;
    }
    EditorProviderBridge* providerBridge() override { return bridge; }
    Progress progress() const override { return jobProgress; }
    int32_t dialogMode() const override { return mode; }
    // A user MIDI job asks for its dialog.
    void requestDialog(int32_t dialog)
    {
        mode = dialog;
        raiseNotices(kNoticeDialog);
    }

    bool stopped = false;
    SQLMidiConnection* user = nullptr;   // a test's user groove database (not owned)
    SQLMidiDataProvider* grooveProvider = nullptr;   // a test's provider (not owned)
    EditorProviderBridge* bridge = nullptr;          // the bridge that provider asks (not owned)
    Progress jobProgress;                            // GUI thread only
    int32_t mode = 0;

private:
    std::atomic<State> current {State::kUsable};
    std::atomic<bool> userMidiImport {false};
    std::atomic<bool> rebuildNeeded {false};
    std::atomic<bool> newerProgramNeeded {false};
    std::atomic<bool> userMidiRemoval {false};
    std::atomic<uint32_t> pendingNotices {0};
    std::atomic<uint32_t> meter {0};
    std::string name = "MaroviaTestGrooveDatabase";
    int32_t errorState = 0;
    int32_t refreshCount = 0;
    bool readerStarted = false;
};

// The StateDatabase of an editor made while the environment is in force.
class Mrv2MainEditor;
StateDatabase* stateDatabaseOf(const Mrv2MainEditor* editor);
// Puts the stand-in back for the editors made from now on.
void useStateDatabase();
