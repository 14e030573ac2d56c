// A groove database provider for the window's tests: its database counts as
// ready without files, and its one result row carries its loop.
#pragma once

#include <chrono>
#include <memory>
#include <thread>

#include "MidiLoop.h"
#include "SQLMidiDataProvider.h"
#include "SongTestKit.h"
#include "Thread.h"

namespace editortest {

// A user MIDI job that runs until it is asked to stop.
class WaitingUserMidiJob : public Thread
{
public:
    ~WaitingUserMidiJob() override { stopAndJoin(); }

protected:
    int run() override
    {
        while (!stopRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 1;
    }
};

class ReadyProvider : public SQLMidiDataProvider
{
public:
    ~ReadyProvider() override { endImport(); }

    explicit ReadyProvider(SQLMainPageBridge* bridge) : SQLMidiDataProvider(bridge, nullptr)
    {
        databaseReady.store(true);
        loadPending.store(false);
        buildResultColumns();
        resetResultColumnLayout();
    }
    bool testDatabaseMutex(bool& heldHere) override
    {
        heldHere = false;
        return false;
    }
    // One row: eight hits over four beats, stored at 90 beats per minute.
    void addResult()
    {
        auto loop = std::make_shared<MidiLoop>(4, 4);
        for (int i = 0; i < 8; ++i)
            songtest::addNote(*loop, i * 0.5, 42, 80);
        loop->length = 4.0;
        loop->lengthFinal = 1;
        MidiEntityInfo row;
        row.entityId = "1";
        row.name = "Groove";
        row.tempo = "90";
        row.loop = loop;
        results.push_back(row);
        selectedRow = 0;
    }
    void fail(bool on) { databaseFailed.store(on); }
    // A user MIDI import runs (in its first phase) until endImport.
    void startImport()
    {
        progressPhase.store(0);
        auto job = std::make_unique<WaitingUserMidiJob>();
        job->start();
        userMidiThread = std::move(job);
    }
    void endImport() { userMidiThread.reset(); }
};

}  // namespace editortest
