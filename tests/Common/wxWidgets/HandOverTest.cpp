// What a second start may hand the running instance, and where the socket lives.
#include "wxWidgets/HostIpc.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

namespace {

// Appends the terminating NUL as a real character, so that it counts in size(). Writing it into a
// string literal would not work, as the conversion to std::string stops at the first NUL.
std::string withNul(const std::string& text)
{
    return text + '\0';
}

TEST(HandOver, OnlyAnEmptyPathOrAProjectFileIsAccepted)
{
    testsupport::TempDir dir;
    const std::string project = dir.path() + "/song.mrvp";
    std::ofstream(project) << "mrvpV 1 1\n";
    const std::string folderProject = dir.path() + "/folder.mrvp";
    // The folder carries the right extension, so nothing but its being a folder can get it
    // refused. In the same way song.MRVP really exists, which leaves the case of its extension as
    // the reason.
    mkdir(folderProject.c_str(), 0700);
    std::ofstream(dir.path() + "/song.MRVP") << "x";

    struct Row
    {
        const char* what;
        std::string data;
        // An empty optional means refused, whereas an optional holding an empty string means
        // accepted without a project, so the two must not be merged.
        std::optional<std::string> path;
    } rows[] = {
        {"a project file", withNul(project), project},
        {"the NUL alone: show the window", std::string(1, '\0'), std::string()},
        {"no NUL at the end", project, std::nullopt},
        {"a NUL inside", withNul(project + std::string(1, '\0') + "x.mrvp"), std::nullopt},
        {"nothing at all", std::string(), std::nullopt},
        {"another extension", withNul(dir.path() + "/song.MRVP"), std::nullopt},
        {"a missing file", withNul(dir.path() + "/gone.mrvp"), std::nullopt},
        {"a folder", withNul(folderProject), std::nullopt},
        {"invalid UTF-8", withNul(dir.path() + "/\xC3\x28.mrvp"), std::nullopt},
        {"an overlong UTF-8 slash", withNul(dir.path() + "/\xC0\xAF.mrvp"), std::nullopt},
        {"more than 4096 bytes", withNul("/" + std::string(4096, 'a') + ".mrvp"), std::nullopt},
    };
    // The size is passed along with the pointer, because some rows contain a NUL inside or lack
    // one at the end.
    for (const Row& row : rows)
        EXPECT_EQ(handover::acceptData(row.data.data(), row.data.size()), row.path) << row.what;
}

TEST(HandOver, TheSocketFolderIsTheUsersOwnPrivateFolder)
{
    testsupport::TempDir dir;
    const std::string runtime = dir.path() + "/run";
    mkdir(runtime.c_str(), 0700);
    const char* previous = std::getenv("XDG_RUNTIME_DIR");
    // Copied at once, since the setenv call below may invalidate the pointer from getenv;
    // afterwards the pointer is only compared with null.
    const std::string saved = previous != nullptr ? previous : "";

    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    EXPECT_EQ(handover::socketPath("Marovia"), runtime + "/Marovia-4242");

    // A runtime folder others can enter is not used: the per-user folder in /tmp is.
    chmod(runtime.c_str(), 0755);
    const std::string fallback = handover::socketFolder("MaroviaHandOverTest");
    EXPECT_EQ(fallback, "/tmp/MaroviaHandOverTest-" + std::to_string(geteuid()));
    struct stat info;
    ASSERT_EQ(stat(fallback.c_str(), &info), 0);
    // The mask drops the file type bits, leaving the permissions: full access for the owner and
    // none for others.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, geteuid());

    // Someone opened that folder up: refused rather than shared.
    chmod(fallback.c_str(), 0777);
    EXPECT_EQ(handover::socketFolder("MaroviaHandOverTest"), "");
    // Removed because a folder left behind with mode 0777 would be refused at the start of the
    // next run.
    rmdir(fallback.c_str());

    // A variable that was unset before is unset again, as an empty value would not be the same
    // state.
    if (previous != nullptr)
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
