// One Marovia64 per user: a second start hands its project over and ends.
#include "tests/Marovia2Host/Marovia64Fixture.h"
#include "wxWidgets/HostIpc.h"

#include <wx/init.h>
#include <wx/ipc.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>

namespace {

// Walks one first instance through its life: a start with a project, a start without one, four
// malformed messages, a connection from another user, and a kill followed by a fresh start. The
// steps build on each other, since the counts below cover the whole trace up to that point.
TEST_F(Marovia64Test, ASecondStartHandsItsProjectToTheFirstAndEnds)
{
    const std::string project = dir_.path() + "/groove song.mrvp";
    // The size line counts five bytes: "abcd" and the zero byte, which is streamed separately
    // because a string literal would end at it.
    std::ofstream(project, std::ios::binary) << "mrvpV 1 1\ntempo 133\nsize 5\nabcd" << '\0';
    const pid_t first = start({});
    const Window window = waitForWindow("Untitled - Marovia");
    ASSERT_NE(window, None) << testsupport::readFile(traceFile_);

    const std::string socket = dir_.path() + "/run/Marovia-4242";
    struct stat info;
    ASSERT_EQ(stat(socket.c_str(), &info), 0);
    // Read and write for the owner alone; the forked child further down tries the same rule in
    // practice.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_uid, geteuid());

    // With a project: the first instance opens it; without one it only shows itself.
    const pid_t second = start({project});
    const Exit handedOver = waitExit(second);
    ASSERT_TRUE(handedOver.exited);
    EXPECT_NE(handedOver.code, 0) << "a second instance never runs";
    EXPECT_NE(waitForWindow("groove song.mrvp - Marovia"), None) << testsupport::readFile(traceFile_);
    EXPECT_EQ(standardError(second).find("already running"), std::string::npos) << "nothing is logged without -log";
    const pid_t third = start({});
    EXPECT_TRUE(waitExit(third).exited);
    EXPECT_TRUE(waitForTrace("host: shown for a hand-over")) << testsupport::readFile(traceFile_);

    // Data that is not a project path is ignored by the running instance.
    {
        // Declared before the client so that it is destroyed after it: the toolkit has to be up
        // for as long as IPC objects exist.
        wxInitializer toolkit;
        ASSERT_TRUE(toolkit.IsOk());
        wxClient client;
        // In turn: a very long name, a name without the closing zero byte, an existing file with
        // another extension, and bytes that are not valid UTF-8.
        const std::string garbage[] = {
            std::string(5000, 'x') + '\0',
            "not terminated.mrvp",
            dir_.path() + "/registry/user/registry.txt" + '\0',
            std::string("\xff\xfe.mrvp") + '\0',
        };
        for (const std::string& data : garbage) {
            wxConnectionBase* connection = client.MakeConnection("localhost", socket, handover::kTopic);
            ASSERT_NE(connection, nullptr);
            // size() includes the zero byte added above, so only the second entry arrives
            // unterminated.
            connection->Poke(handover::kItem, data.data(), data.size(), wxIPC_UTF8TEXT);
            connection->Disconnect();
            delete connection;
        }
    }
    // Up to 100 x 50 ms, or 5 seconds. std::count compares whole lines, and waitForTrace() could
    // not tell four equal lines from one.
    for (int waited = 0; waited < 100; ++waited) {
        const std::vector<std::string> lines = trace();
        if (std::count(lines.begin(), lines.end(), "host: hand-over ignored") == 4)
            break;
        usleep(50 * 1000);
    }
    const std::vector<std::string> lines = trace();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "host: hand-over ignored"), 4) << testsupport::readFile(traceFile_);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "host: shown for a hand-over"), 1) << "only the third start's";
    EXPECT_NE(waitForWindow("groove song.mrvp - Marovia", 500), None) << "the title stays the project's";
    EXPECT_EQ(testsupport::readFile(traceFile_).find("host: title registry.txt"), std::string::npos);

    // Another user cannot reach the socket.
    if (geteuid() == 0) {
        const pid_t other = fork();
        if (other == 0) {
            // The group goes first, because a process that has given up root may no longer change
            // it. Only root can take another identity, hence the condition around this block.
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(2);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", socket.c_str());
            const int connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
            // The exit status carries the verdict: 0 for the expected EACCES, 1 if the connection
            // succeeded, 2 if the identity could not be changed, 3 for another error. _exit leaves
            // the exit handlers inherited from the test program alone.
            _exit(connected == 0 ? 1 : (errno == EACCES ? 0 : 3));
        }
        int status = 0;
        waitpid(other, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }

    // A first instance killed outright leaves its socket behind; the next start runs normally.
    kill(first, SIGKILL);
    waitExit(first);
    // Without this, the waits below would be satisfied by lines of the killed instance.
    std::remove(traceFile_.c_str());
    const pid_t next = start({project});
    EXPECT_NE(waitForWindow("groove song.mrvp - Marovia"), None) << testsupport::readFile(traceFile_);
    EXPECT_TRUE(waitForTrace("host: audio settings")) << testsupport::readFile(traceFile_);
    const pid_t handOver = start({});
    EXPECT_TRUE(waitExit(handOver).exited);
    EXPECT_TRUE(waitForTrace("host: shown for a hand-over")) << "the new instance serves";
    kill(next, SIGTERM);
    waitExit(next);
}

}  // namespace
