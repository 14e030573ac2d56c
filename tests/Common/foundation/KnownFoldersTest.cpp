#include "foundation/KnownFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <pwd.h>
#include <unistd.h>

#include "foundation/FileSystem.h"
#include "tests/support/TestSupport.h"

namespace {

// Sets environment variables for one test and puts the old values back.
class EnvironmentGuard
{
public:
    void set(const char* name, const char* value)
    {
        if (saved_.end() == std::find_if(saved_.begin(), saved_.end(), [&](const auto& s) { return s.first == name; }))
        {
            const char* old = std::getenv(name);
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvironmentGuard()
    {
        for (const auto& [name, value] : saved_)
        {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

std::string passwordHome()
{
    const passwd* entry = getpwuid(getuid());
    return entry ? entry->pw_dir : "";
}

}  // namespace

TEST(KnownFolders, FallBacksFollowTheXdgRules)
{
    testsupport::TempDir home;
    testsupport::TempDir bareHome;   // no Documents folder, no user-dirs.dirs
    ASSERT_EQ(makeDirectories(home.file("Documents"), 0, 1), 0);
    ASSERT_EQ(makeDirectories(home.file("cfg"), 0, 1), 0);
    testsupport::writeFile(home.file("cfg/user-dirs.dirs"),
                           "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                           "XDG_DOCUMENTS_DIR=\"$HOME/Papiere\"\n");
    ASSERT_EQ(makeDirectories(home.file("off"), 0, 1), 0);
    testsupport::writeFile(home.file("off/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"$HOME/\"\n");

    struct Case
    {
        SpecialFolderKind kind;
        const char* home;
        const char* xdgData;
        const char* xdgConfig;
        const char* tmpdir;
        std::string expected;
        const char* why;
    };
    const std::string h = home.path(), b = bareHome.path();
    const std::string cfg = h + "/cfg", off = h + "/off";
    const Case cases[] = {
        {SpecialFolderKind::UserAppData, h.c_str(), "/srv/data/", nullptr, nullptr, "/srv/data", "XDG_DATA_HOME wins"},
        {SpecialFolderKind::UserAppData, h.c_str(), "relative", nullptr, nullptr, h + "/.local/share", "relative XDG value ignored"},
        {SpecialFolderKind::UserAppData, h.c_str(), nullptr, nullptr, nullptr, h + "/.local/share", "default below home"},
        {SpecialFolderKind::UserAppData, nullptr, nullptr, nullptr, nullptr, passwordHome() + "/.local/share", "no HOME: password entry"},
        {SpecialFolderKind::Documents, h.c_str(), nullptr, cfg.c_str(), nullptr, h + "/Papiere", "user-dirs.dirs with $HOME"},
        {SpecialFolderKind::Documents, h.c_str(), nullptr, off.c_str(), nullptr, h + "/Documents", "switched off: ~/Documents"},
        {SpecialFolderKind::Documents, h.c_str(), nullptr, nullptr, nullptr, h + "/Documents", "no user-dirs.dirs: ~/Documents"},
        {SpecialFolderKind::Documents, b.c_str(), nullptr, nullptr, nullptr, b + "/.local/share", "no Documents folder: the data folder"},
        {SpecialFolderKind::Documents, b.c_str(), "/srv/data", nullptr, nullptr, "/srv/data", "no Documents folder: XDG_DATA_HOME"},
        {SpecialFolderKind::Temp, h.c_str(), nullptr, nullptr, "/var/tmp/x/", "/var/tmp/x", "TMPDIR"},
        {SpecialFolderKind::Temp, h.c_str(), nullptr, nullptr, "tmp", "/tmp", "relative TMPDIR ignored"},
        {SpecialFolderKind::Temp, h.c_str(), nullptr, nullptr, nullptr, "/tmp", "default"},
        {SpecialFolderKind::CommonProgramFiles, h.c_str(), nullptr, nullptr, nullptr, "/opt", "libraries below /opt"},
        {SpecialFolderKind::ProgramFiles, h.c_str(), nullptr, nullptr, nullptr, "/opt", "programs below /opt"},
    };
    for (const Case& c : cases)
    {
        EnvironmentGuard env;
        env.set("HOME", c.home);
        env.set("XDG_DATA_HOME", c.xdgData);
        env.set("XDG_CONFIG_HOME", c.xdgConfig);
        env.set("TMPDIR", c.tmpdir);
        EXPECT_EQ(specialFolder(c.kind), c.expected) << c.why;
    }
}

TEST(KnownFolders, CommonAppDataIsMissingOrAWritableFolder)
{
    const std::string folder = specialFolder(SpecialFolderKind::CommonAppData);
    if (!folder.empty())
    {
        EXPECT_TRUE(isDirectory(folder));
        EXPECT_EQ(access(folder.c_str(), W_OK), 0);
    }
}

TEST(KnownFolders, ProgramFilesPathsAreRecognisedAtComponentBoundaries)
{
    EXPECT_TRUE(isProgramFilesPath("/opt"));
    EXPECT_TRUE(isProgramFilesPath("/opt/Brantwick/Marovia"));
    EXPECT_TRUE(isProgramFilesPath("\\usr\\share\\x"));
    EXPECT_FALSE(isProgramFilesPath("/optional/library"));
    EXPECT_FALSE(isProgramFilesPath("/home/user/opt"));
}

TEST(KnownFolders, ProcessWideFolderTexts)
{
    EnvironmentGuard env;
    env.set("TMPDIR", "/var/tmp");
    EXPECT_EQ(tempFolderPath(), "/var/tmp");   // not set yet: the Temp folder
    setTempFolderPath("/somewhere/drag");
    EXPECT_EQ(tempFolderPath(), "/somewhere/drag");
    setDataFolderPath("/data/Marovia");
    EXPECT_EQ(dataFolderPath(), "/data/Marovia");
    setDataFolderPath("");
}
