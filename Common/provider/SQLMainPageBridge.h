// The services the editor supplies to the groove database provider: paths,
// settings, the kit-piece catalogue and the session-wide database mutex. The
// provider never calls the GUI kit itself; everything goes through here.
#pragma once

#include <string>

#include "SQLMidiConnectionHelper.h"

class KitPieceProvider;
class SQLDataProvider;
class Thread;

// The bridge is also the helper every groove database connection receives.
class SQLMainPageBridge : public SQLMidiConnectionHelper
{
public:
    ~SQLMainPageBridge() override = default;

    // The editor's catalogue; vendor 0 is the default MIDI layout.
    virtual KitPieceProvider* getKitPieceProvider() = 0;
    // The instrument's "Conveniences" setting.
    virtual bool isConveniencesOn() = 0;
    // The MIDI library folder, '/' separated.
    virtual std::string getMidiLibraryPath() = 0;
    // The instrument's writable data folder and the shared writable folder.
    virtual std::string getWriteablePath() = 0;
    virtual std::string getWriteableComPath() = 0;

    // Returns true only when this instance holds the session-wide database
    // mutex. While another instance holds it the take retries every 100 ms and
    // calls waiter.noteDatabaseMutexWait(); it gives up (false) as soon as the
    // calling thread's stop flag or the waiter's stop request is set.
    virtual bool takeDatabaseMutex(SQLDataProvider& waiter, const Thread* caller) = 0;
    virtual void releaseDatabaseMutex() = 0;
    // Whether the mutex exists anywhere; heldHere tells whether this instance
    // holds it. Cached for 50 ms.
    virtual bool testDatabaseMutex(bool& heldHere) = 0;
};
