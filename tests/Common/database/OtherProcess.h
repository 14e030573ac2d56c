// Another program on a database file, in a process of its own: a fork that
// waits for go() before it runs its body (a second instance of the
// instrument, or a program holding the file's write lock), can say it is
// ready, and answers an exit code. The database and provider tests share it.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dbtest {

class OtherProcess
{
public:
    // body(ready): ready() tells the parent (waitReady) that the body got
    // where it was going.
    using Body = std::function<int(const std::function<void()>& ready)>;

    explicit OtherProcess(const Body& body)
    {
        int go[2];
        int ready[2];
        if (pipe(go) != 0)
            return;
        if (pipe(ready) != 0)
        {
            close(go[0]);
            close(go[1]);
            return;
        }
        pid_ = fork();
        if (pid_ == 0)
        {
            close(go[1]);
            close(ready[0]);
            char c = 0;
            if (read(go[0], &c, 1) != 1)
                _exit(90);
            const int out = ready[1];
            _exit(body([out] { (void)!write(out, "r", 1); }));
        }
        close(go[0]);
        close(ready[1]);
        go_ = go[1];
        ready_ = ready[0];
    }
    ~OtherProcess()
    {
        if (pid_ > 0)
        {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (go_ >= 0)
            close(go_);
        if (ready_ >= 0)
            close(ready_);
    }
    OtherProcess(const OtherProcess&) = delete;
    OtherProcess& operator=(const OtherProcess&) = delete;

    void go()
    {
        if (go_ < 0 || write(go_, "g", 1) != 1)
            ADD_FAILURE() << "the other process did not hear go";
    }
    // True once the body said ready within the limit.
    bool waitReady(std::chrono::milliseconds limit)
    {
        pollfd entry {ready_, POLLIN, 0};
        char c = 0;
        return ready_ >= 0 && poll(&entry, 1, static_cast<int>(limit.count())) == 1 && read(ready_, &c, 1) == 1;
    }
    // The exit code; -1 when the process did not end within the limit or was
    // killed.
    int wait(std::chrono::seconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        int status = 0;
        pid_t ended = 0;
        while (pid_ > 0 && (ended = waitpid(pid_, &status, WNOHANG)) == 0)
        {
            if (std::chrono::steady_clock::now() > end)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (pid_ <= 0 || ended != pid_)
            return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int go_ = -1;
    int ready_ = -1;
};

// A body for OtherProcess: the program's transaction (begin: "BEGIN
// IMMEDIATE" holds the file's write lock, "BEGIN; SELECT ..." a read lock,
// which on a rollback-journal file, the favourites file, keeps a writer's
// commit waiting) holds for holdMs, ready once it has its lock. 0 when it
// committed.
inline int holdLock(const std::string& file, const char* begin, int holdMs, const std::function<void()>& ready)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK)
        return 20;
    sqlite3_busy_timeout(db, 10000);
    if (sqlite3_exec(db, begin, nullptr, nullptr, nullptr) != SQLITE_OK)
        return 21;
    ready();
    std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
    const int committed = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return committed == SQLITE_OK ? 0 : 22;
}

inline int holdWriteLock(const std::string& file, int holdMs, const std::function<void()>& ready)
{
    return holdLock(file, "BEGIN IMMEDIATE", holdMs, ready);
}

inline int holdReadLock(const std::string& file, int holdMs, const std::function<void()>& ready)
{
    return holdLock(file, "BEGIN; SELECT count(*) FROM sqlite_master;", holdMs, ready);
}

}  // namespace dbtest
