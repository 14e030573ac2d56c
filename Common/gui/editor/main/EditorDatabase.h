// The editor's side of the groove database: the state queries the window
// reads at every opening (failed, loading, available, locked by another
// instance, a user MIDI import or removal running) and the error state shown
// in place of results. The connection and its reader thread belong to the
// database provider; until it is wired in, this object answers from the
// state it is given, which is also how tests put the window in each state.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

class EditorDatabase
{
public:
    enum class State : int32_t
    {
        kUsable,
        kLoading,
        kFailed,
        kLockedElsewhere,
    };
    // Error state 11: the MIDI library folder holds no library.
    static constexpr int32_t kNoLibraryError = 11;
    static constexpr const char* kNoLibraryMessage = "No MIDI library was found.\nContact support for help.";

    virtual ~EditorDatabase() = default;

    // Whether a MIDI library folder holds a library folder (anything but
    // "MY MIDIFILES", ".", ".." and ".svn").
    static bool holdsLibrary(const std::string& midiLibraryFolder);

    virtual void startReader() { readerStarted = true; }
    bool isReaderStarted() const { return readerStarted; }
    void setErrorState(int32_t error) { errorState = error; }
    int32_t getErrorState() const { return errorState; }
    // The text shown in place of results, empty without an error.
    const char* errorText() const { return errorState == kNoLibraryError ? kNoLibraryMessage : ""; }

    void setState(State state) { current.store(state, std::memory_order_release); }
    State state() const { return current.load(std::memory_order_acquire); }
    virtual bool hasDatabaseFailed() const { return state() == State::kFailed; }
    virtual bool isDatabaseLoading() const { return state() == State::kLoading; }
    virtual bool isDatabaseLockedElsewhere() const { return state() == State::kLockedElsewhere; }
    virtual bool isDatabaseAvailable() const { return state() == State::kUsable; }
    // The provider found a database of an older layout: it must be rebuilt.
    virtual bool mustRebuild() const { return rebuildNeeded.load(std::memory_order_acquire); }
    void setRebuildNeeded(bool on) { rebuildNeeded.store(on, std::memory_order_release); }
    // The provider learned that its content needs a newer program version.
    virtual bool requiresNewerProgram() const { return newerProgramNeeded.load(std::memory_order_acquire); }
    void setNewerProgramNeeded(bool on) { newerProgramNeeded.store(on, std::memory_order_release); }
    virtual bool isUserMidiThreadRunning() const { return userMidiImport.load(std::memory_order_acquire); }
    virtual bool isUserMidiRemovalRunning() const { return userMidiRemoval.load(std::memory_order_acquire); }
    void setUserMidiImport(bool on) { userMidiImport.store(on, std::memory_order_release); }
    void setUserMidiRemoval(bool on) { userMidiRemoval.store(on, std::memory_order_release); }
    // The window asks its views to show the database again.
    virtual void refreshViews() { ++refreshCount; }
    int32_t refreshes() const { return refreshCount; }

private:
    std::atomic<State> current {State::kUsable};
    std::atomic<bool> userMidiImport {false};
    std::atomic<bool> rebuildNeeded {false};
    std::atomic<bool> newerProgramNeeded {false};
    std::atomic<bool> userMidiRemoval {false};
    int32_t errorState = 0;
    int32_t refreshCount = 0;
    bool readerStarted = false;
};
