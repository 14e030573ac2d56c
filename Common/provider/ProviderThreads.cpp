/*
 * Runs the provider's background jobs; the work itself sits in the provider. Each run returns 1,
 * whatever came of its job. The workers that write take the database mutex before the job and
 * release it afterwards, and a failed user-MIDI job is rolled back in between. The two user-MIDI
 * workers own their connection and publish it to the provider from construction until the job
 * ends. The tag and ranking workers use borrowed connections and take no mutex.
 */
#include "provider/ProviderThreads.h"

#include <utility>

#include "database/SQLiteLockWait.h"
#include "provider/ProviderOnlineRefresh.h"
#include "provider/SQLMidiDataProvider.h"

TagReaderThread::TagReaderThread(SQLDataProvider& provider, SQLMidiConnection* connection)
    : provider_(provider), connection_(connection)
{
}

TagReaderThread::~TagReaderThread()
{
    // The join has to happen here: run uses this class's members, which are gone by the time the
    // base destructor starts.
    stopAndJoin();
}

int TagReaderThread::run()
{
    provider_.readTags(connection_);
    return 1;
}

UserMIDIThread::UserMIDIThread(SQLMidiDataProvider& provider, JobConnection connection,
                               std::string folder, std::string libraryName)
    : provider_(provider), connection_(std::move(connection)), listForm_(false), folder_(std::move(folder)),
      libraryName_(std::move(libraryName))
{
    // Published from the constructor on, so a stop can reach the connection while run still waits
    // for the mutex.
    provider_.publishUserMidiConnection(connection_.get());
}

UserMIDIThread::UserMIDIThread(SQLMidiDataProvider& provider, JobConnection connection,
                               std::vector<MountInfo> mounts, std::vector<MountInfo> allMounts)
    : provider_(provider), connection_(std::move(connection)), listForm_(true), mounts_(std::move(mounts)),
      allMounts_(std::move(allMounts))
{
    provider_.publishUserMidiConnection(connection_.get());
}

UserMIDIThread::~UserMIDIThread()
{
    stopAndJoin();
    // Matters for a thread that never ran; after a run connection_ is already empty.
    provider_.withdrawUserMidiConnection(connection_.get());
    connection_.reset();
}

int UserMIDIThread::run()
{
    groovedb::LockWaitScope wait(groovedb::kWorkerLockWaitMs);
    if (connection_ && provider_.takeDatabaseMutex(this))
    {
        // Stays true when the folder or library name is empty, so a job with nothing to do rolls
        // nothing back.
        bool ok = true;
        if (listForm_)
            ok = provider_.syncUserMidiFoldersJob(mounts_, allMounts_, connection_.get());
        else if (!folder_.empty() && !libraryName_.empty())
            ok = provider_.importUserMidiFolderJob(folder_, libraryName_, connection_.get());
        // Rolled back while the mutex is still held, so that no other holder meets a half-done
        // import.
        if (!ok)
            provider_.rollbackUserMidiAdd(*connection_);
        provider_.releaseDatabaseMutex();
    }
    // A stop on the GUI thread interrupts the connection only while it is
    // published; it goes before the connection does.
    provider_.withdrawUserMidiConnection(connection_.get());
    connection_.reset();
    return 1;
}

UserMIDIRemoveThread::UserMIDIRemoveThread(SQLMidiDataProvider& provider, JobConnection connection,
                                           std::string folder)
    : provider_(provider), connection_(std::move(connection)), folder_(std::move(folder))
{
    provider_.publishUserMidiRemoveConnection(connection_.get());
}

UserMIDIRemoveThread::~UserMIDIRemoveThread()
{
    stopAndJoin();
    provider_.withdrawUserMidiRemoveConnection(connection_.get());
    connection_.reset();
}

int UserMIDIRemoveThread::run()
{
    groovedb::LockWaitScope wait(groovedb::kWorkerLockWaitMs);
    // The connection is tested first, so the mutex is not taken for a job that has none.
    if (connection_ && provider_.takeDatabaseMutex(this))
    {
        if (!provider_.removeUserMidiFolderJob(folder_, connection_.get()))
            provider_.rollbackUserMidiRemove(connection_.get());
        provider_.releaseDatabaseMutex();
    }
    provider_.withdrawUserMidiRemoveConnection(connection_.get());
    connection_.reset();
    return 1;
}

OnlineDatabaseThread::OnlineDatabaseThread(SQLMidiDataProvider& provider) : provider_(provider) {}

OnlineDatabaseThread::~OnlineDatabaseThread()
{
    stopAndJoin();
}

int OnlineDatabaseThread::run()
{
    groovedb::LockWaitScope wait(groovedb::kWorkerLockWaitMs);
    if (!provider_.takeDatabaseMutex(this))
        return 1;
    ProviderOnlineRefresh::setRefreshThread(this);
    provider_.refreshOnlineDatabase();
    ProviderOnlineRefresh::setRefreshThread(nullptr);
    // A stopped refresh may be incomplete, so it is not noted as done.
    if (!stopRequested())
        provider_.noteCatalogueRefreshed();
    provider_.releaseDatabaseMutex();
    return 1;
}

MidiNowExportThread::MidiNowExportThread(SQLMidiDataProvider& provider, SQLMidiConnection* userCopy,
                                         SQLMidiConnection* onlineCopy, bool rankOnUser)
    : provider_(provider), userCopy_(userCopy), onlineCopy_(onlineCopy), rankOnUser_(rankOnUser)
{
}

MidiNowExportThread::~MidiNowExportThread()
{
    stopAndJoin();
}

int MidiNowExportThread::run()
{
    // Registered only while the ranking runs and cleared before the thread ends, so the pointer
    // does not outlive its thread.
    SQLMidiDataProvider::setRankingThread(this);
    provider_.rankKnockseekPattern(userCopy_, onlineCopy_, rankOnUser_);
    SQLMidiDataProvider::setRankingThread(nullptr);
    return 1;
}
