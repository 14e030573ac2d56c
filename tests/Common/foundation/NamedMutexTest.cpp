#include "foundation/NamedMutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <cstdlib>
#include <string>

#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/Stopwatch.h"
#include "tests/support/TestSupport.h"

namespace {

// Lock files of "Local\" names go below a scratch runtime folder.
class NamedMutexTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        oldRuntime = old ? old : "";
        hadRuntime = old != nullptr;
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    }
    void TearDown() override
    {
        if (hadRuntime)
            setenv("XDG_RUNTIME_DIR", oldRuntime.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }

    // Waits for a child; kills it when it overstays the limit. Answers its exit code (-1 if killed).
    static int waitBounded(pid_t child, int limitSeconds)
    {
        Stopwatch watch;
        watch.start();
        int status = 0;
        while (waitpid(child, &status, WNOHANG) == 0)
        {
            if (watch.elapsed(nullptr) >= limitSeconds)
            {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                return -1;
            }
            sleepMs(10);
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    testsupport::TempDir runtime;
    std::string oldRuntime;
    bool hadRuntime = false;
};

std::string uniqueName(const char* base)
{
    return std::string(base) + " " + std::to_string(getpid()) + "/\\.";   // separators and dots stay inside the name
}

}  // namespace

TEST_F(NamedMutexTest, NameCarriesTheNamespacePrefix)
{
    NamedMutex m;
    m.setName("Groove DB", false);
    EXPECT_EQ(m.name(), "Local\\Groove DB");
    m.setName("Groove DB", true);
    EXPECT_EQ(m.name(), "Global\\Groove DB");
    EXPECT_FALSE(m.isHeld());   // naming takes nothing
}

TEST_F(NamedMutexTest, SecondCreatorInOneProcessIsRefused)
{
    for (bool global : {false, true})
    {
        NamedMutex first, second, unnamed;
        first.setName(uniqueName("one process"), global);
        second.setName(uniqueName("one process"), global);
        EXPECT_FALSE(unnamed.tryCreate());
        EXPECT_FALSE(second.existsAnywhere());
        ASSERT_TRUE(first.tryCreate());
        EXPECT_FALSE(first.tryCreate());   // already held here
        EXPECT_TRUE(first.isHeld());
        EXPECT_FALSE(second.tryCreate());
        EXPECT_FALSE(second.isHeld());
        EXPECT_TRUE(second.existsAnywhere());
        EXPECT_TRUE(first.existsAnywhere());
        first.close();
        EXPECT_FALSE(second.existsAnywhere());
        EXPECT_TRUE(second.tryCreate());
        second.close();
        unlink(first.lockFilePath().c_str());   // lock files stay by design; a test cleans up its own
    }
}

TEST_F(NamedMutexTest, TwoProcessesNeverHoldItTogether)
{
    // Shared between the processes: how many hold the mutex now, the most ever
    // seen, and how many times each got it.
    auto* shared = static_cast<std::atomic<int>*>(
        mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(shared, MAP_FAILED);
    new (&shared[0]) std::atomic<int>(0);
    new (&shared[1]) std::atomic<int>(0);
    new (&shared[2]) std::atomic<int>(0);
    new (&shared[3]) std::atomic<int>(0);
    const std::string name = uniqueName("race");

    pid_t children[2];
    for (int c = 0; c < 2; ++c)
    {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0)
        {
            alarm(30);
            NamedMutex m;
            m.setName(name, false);
            Stopwatch watch;
            watch.start();
            int wins = 0;
            while (wins < 40 && watch.elapsed(nullptr) < 20)
            {
                if (!m.tryCreate())
                    continue;
                const int now = ++shared[0];
                int seen = shared[1].load();
                while (now > seen && !shared[1].compare_exchange_weak(seen, now))
                {
                }
                usleep(200);
                --shared[0];
                m.close();
                ++wins;
            }
            shared[2 + c] = wins;
            _exit(0);
        }
    }
    EXPECT_EQ(waitBounded(children[0], 40), 0);
    EXPECT_EQ(waitBounded(children[1], 40), 0);
    EXPECT_EQ(shared[1].load(), 1) << "both processes held the mutex at once";
    EXPECT_EQ(shared[2].load(), 40);
    EXPECT_EQ(shared[3].load(), 40);
    munmap(shared, 4096);
}

TEST_F(NamedMutexTest, KilledHolderReleasesTheMutex)
{
    const std::string name = uniqueName("killed");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        alarm(30);
        NamedMutex m;
        m.setName(name, false);
        const char answer = m.tryCreate() ? 'y' : 'n';
        (void)!write(ready[1], &answer, 1);
        for (;;)
            pause();
    }
    close(ready[1]);
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    close(ready[0]);
    ASSERT_EQ(answer, 'y');

    NamedMutex m;
    m.setName(name, false);
    EXPECT_TRUE(m.existsAnywhere());
    EXPECT_FALSE(m.tryCreate());
    kill(child, SIGKILL);
    EXPECT_EQ(waitBounded(child, 10), -1);
    EXPECT_FALSE(m.existsAnywhere());
    EXPECT_TRUE(m.tryCreate());
}

TEST_F(NamedMutexTest, LockFileNameHidesTheNameAndTheFolderIsPrivate)
{
    NamedMutex m;
    m.setName("../../etc/passwd", false);
    const std::string path = m.lockFilePath();
    EXPECT_EQ(path.rfind(runtime.path() + "/marovia-locks/", 0), 0u) << path;
    EXPECT_EQ(path.find("..", runtime.path().size()), std::string::npos) << path;
    struct stat info;
    ASSERT_EQ(stat((runtime.path() + "/marovia-locks").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}
