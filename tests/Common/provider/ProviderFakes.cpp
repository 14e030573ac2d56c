/*
 * Supplies the provider tests with a fake bridge, ready-made SQLite files and a second process
 * that competes for the database mutex. FakeBridge answers the provider from folders below its own
 * root and logs the calls, which a test reads back through calls() and called(). The databases are
 * built and inspected with the sqlite3 command-line tool, in a process separate from the provider.
 * MutexHolder and the bridge meet through a mutex name alone, so a test must give both the same
 * one.
 */
#include "tests/Common/provider/ProviderFakes.h"

#include <csignal>
#include <filesystem>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "foundation/NamedMutex.h"
#include "foundation/Registry.h"
#include "provider/SQLDataProvider.h"
#include "database/SQLMidiConnection.h"
#include "provider/SQLMidiDataProvider.h"

namespace providertest {

// The process id keeps test programs that run at the same time apart, and the counter keeps the
// names within one process apart: process 4711 gets names ending in _4711_0, then _4711_1.
std::string uniqueMutexName()
{
    static std::atomic<int> counter {0};
    return "MaroviaTestGrooveDb_" + std::to_string(getpid()) + "_" + std::to_string(counter.fetch_add(1));
}

FakeBridge::FakeBridge()
    : writeable(root.file("writeable")), writeableCom(root.file("writeablecom")), midiLibrary(root.file("midi"))
{
    std::filesystem::create_directories(writeable);
    std::filesystem::create_directories(writeableCom);
    std::filesystem::create_directories(midiLibrary);
    kitPieces.readVendorList();
}

// Leaves before taking the lock when recording is off. The flag protects no other data, so a
// relaxed load is enough; the log is guarded by callLock_.
void FakeBridge::record(std::string call) const
{
    if (!recording.load(std::memory_order_relaxed))
        return;
    std::lock_guard<std::mutex> guard(callLock_);
    calls_.push_back(std::move(call));
}

// Returns a copy made under the lock, so a caller can walk through it while other threads go on
// recording.
std::vector<std::string> FakeBridge::calls() const
{
    std::lock_guard<std::mutex> guard(callLock_);
    return calls_;
}

bool FakeBridge::called(const std::string& name) const
{
    for (const std::string& call : calls())
    {
        // Matches the start of a recorded call, so a test can give the method name alone or add
        // arguments. "startPreview 0 256" also matches a longer call that begins that way.
        if (call.rfind(name, 0) == 0)
            return true;
    }
    return false;
}

KitPieceProvider* FakeBridge::getKitPieceProvider()
{
    record("getKitPieceProvider");
    return &kitPieces;
}

bool FakeBridge::isConveniencesOn()
{
    record("isConveniencesOn");
    return conveniences.load();
}

std::string FakeBridge::getMidiLibraryPath()
{
    record("getMidiLibraryPath");
    return midiLibrary;
}

std::string FakeBridge::getWriteablePath()
{
    record("getWriteablePath");
    return writeable;
}

std::string FakeBridge::getWriteableComPath()
{
    record("getWriteableComPath");
    return writeableCom;
}

bool FakeBridge::takeDatabaseMutex(SQLDataProvider& waiter, const Thread* caller)
{
    record("takeDatabaseMutex");
    // The wait is given up when either the calling thread or the provider is asked to stop; the
    // caller may be null, and then the provider alone decides. The second callback tells the
    // provider that it is waiting.
    return mutex.take([&] { return (caller != nullptr && caller->stopRequested()) || waiter.isStopRequested(); },
                      [&] { waiter.noteDatabaseMutexWait(); });
}

void FakeBridge::releaseDatabaseMutex()
{
    record("releaseDatabaseMutex");
    mutex.release();
}

bool FakeBridge::testDatabaseMutex(bool& heldHere)
{
    record("testDatabaseMutex");
    return mutex.test(heldHere);
}

std::string FakeBridge::coreDatabasePath() const
{
    return writeableCom + "/Database/" + SQLMidiDataProvider::kCoreLibraryFolder + "/midiDB";
}

std::string sqliteValue(const std::string& file, const std::string& sql)
{
    const auto result =
        testsupport::runCommand("sqlite3 " + testsupport::shellQuote(file) + " " + testsupport::shellQuote(sql));
    // Without a line break find() gives npos and substr() keeps the whole output; an empty output
    // gives an empty string.
    std::string line = result.output.substr(0, result.output.find('\n'));
    return line;
}

void makeGrooveDatabase(const std::string& path, int schemaVersion)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    {
        SQLMidiConnection connection(path, nullptr);
        ASSERT_EQ(connection.open(0, 0, true), 0) << path;
        connection.close();
    }
    // Written after the connection is closed, so that it replaces whatever version opening the
    // database has set.
    sqliteValue(path, "PRAGMA user_version=" + std::to_string(schemaVersion) + ";");
    ASSERT_EQ(sqliteValue(path, "PRAGMA user_version;"), std::to_string(schemaVersion));
}

// Makes a file that opens but fails its check. Raising the page count from, say, 2 to 4 and
// appending 2*4096 zero bytes keeps the count and the file length in step for 4096-byte pages,
// while the added pages belong to nothing.
void makeCorruptDatabase(const std::string& path)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Journal mode DELETE keeps the content in the main file, which is the file patched next.
    sqliteValue(path, "PRAGMA journal_mode=DELETE; CREATE TABLE t(x); INSERT INTO t VALUES(1);");
    // Bytes 28..31 of the header hold the page count: claim two pages more.
    const auto result = testsupport::runCommand(
        std::string(testsupport::kPython) + " -c " +
        testsupport::shellQuote("import sys\nf=open(sys.argv[1],'r+b');f.seek(28);n=int.from_bytes(f.read(4),'big')\n"
                                "f.seek(28);f.write((n+2).to_bytes(4,'big'))\nf.seek(0,2);f.write(bytes(2*4096))") +
        " " + testsupport::shellQuote(path));
    ASSERT_EQ(result.exitCode, 0);
    ASSERT_NE(sqliteValue(path, "PRAGMA quick_check;"), "ok");
}

// The condition is tested before the time limit, so it gets at least one try even with a limit of
// zero.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void clearProviderSettings()
{
    registryWrite(1, "IntegrityCheck", nullptr);
    registryWrite(1, "LastScanSuccessful", nullptr);
    registryWrite(1, SQLMidiDataProvider::kLibraryFixesSetting, nullptr);
}

// Forks a child that takes the mutex, and returns once the child has reported the result. With
// holdMs of zero or more the child ends by itself after that time; with a negative value it waits
// for the byte that letGo() sends.
MutexHolder::MutexHolder(const std::string& name, int holdMs)
{
    int ready[2];
    int release[2];
    if (pipe(ready) != 0)
        return;
    if (pipe(release) != 0)
    {
        close(ready[0]);
        close(ready[1]);
        return;
    }
    pid_ = fork();
    if (pid_ == 0)
    {
        NamedMutex mutex;
        mutex.setName(name, false);
        const char ok = mutex.tryCreate() ? '1' : '0';
        (void)!write(ready[1], &ok, 1);
        if (holdMs >= 0)
        {
            usleep(static_cast<useconds_t>(holdMs) * 1000);
        }
        else
        {
            char go = 0;
            (void)!read(release[0], &go, 1);
        }
        // Ends the child without running destructors or exit handlers, which belong to the test
        // program it was copied from.
        _exit(0);
    }
    // The parent must close its own write end: if the child dies without reporting, the read below
    // then ends with 0 and does not block for ever.
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char ok = '0';
    held_ = pid_ > 0 && read(ready[0], &ok, 1) == 1 && ok == '1';
    close(ready[0]);
}

// Ends the child by force while it may still hold the mutex. After waitpid the process is really
// gone, and the -1 values make a second call do nothing.
void MutexHolder::kill()
{
    if (pid_ > 0)
    {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    if (release_ >= 0)
    {
        close(release_);
        release_ = -1;
    }
}

// Blocks until the child ends by itself, so it suits a holder with a time limit; one without a
// limit has to be ended through letGo() or kill().
void MutexHolder::wait()
{
    if (pid_ > 0)
        waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

// Wakes the child and returns after it has ended. A second call finds release_ and pid_ at -1 and
// returns at once.
void MutexHolder::letGo()
{
    if (release_ >= 0)
    {
        (void)!write(release_, "x", 1);
        close(release_);
        release_ = -1;
    }
    wait();
}

} // namespace providertest
