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

#include "KitPieceProvider.h"
#include "SQLFactoryTagInterface.h"
#include "SQLMainPageBridge.h"
#include "SessionDatabaseMutex.h"
#include "TestSupport.h"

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

    std::vector<std::string> calls() const;
    bool called(const std::string& name) const;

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
    bool isFactoryImport() override { return factoryImport; }
    void onGrooveTableChanges(int count) override { notices.push_back(count); }
    bool factoryImport = true;
    std::vector<int> notices;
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

} // namespace providertest
