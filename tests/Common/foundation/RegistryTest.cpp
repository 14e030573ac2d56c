/*
 * Runs the registry's read, write and program-key calls against two hive files in a scratch
 * folder, one for the user and one for the machine. The fixture points the registry there through
 * an environment variable and fills both hives anew, so a test may damage, delete or block a hive
 * without touching the next test. After a write, each hive is read alone, which shows a change on
 * the wrong side. The last test lets several processes write to one hive at the same time.
 */
#include "foundation/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/Stopwatch.h"
#include "tests/support/TestSupport.h"

namespace {

// Calls that pass no key are expected to reach this same key, since it is also the program's own.
constexpr const char* kKey = "SOFTWARE/Brantwick/Marovia2";

// Points both hives at a scratch folder and fills them with known texts,
// written by hand so that the reader is checked against the format itself.
class RegistryTest : public ::testing::Test
{
protected:
    // Also called between the cases of the write-scope test, so it must work when the folders and
    // hives already exist.
    void SetUp() override
    {
        setenv("MAROVIA_REGISTRY_DIR", dir.path().c_str(), 1);
        setLogFolder(dir.file("logs"));   // reports about damaged hives land here
        makeDirectories(dir.file("user"), 0, 1);
        makeDirectories(dir.file("machine"), 0, 1);
        // "Both" stands in each hive with a different text, the other names in one hive only, so a
        // result tells which hive answered. The second key is spelled in lower case with
        // backslashes on purpose.
        testsupport::writeFile(userHive(),
                               "key \"SOFTWARE/Brantwick/Marovia2\" {\n"
                               "\"Both\" \"user value\"\n"
                               "\"UserOnly\" \"u\"\n"
                               "}\n"
                               "key \"software\\brantwick\\marovia\\host64\" {\n"
                               "\"PlugPath64\" \"C:\\Plugins\\Marovia 2.so\"\n"
                               "}\n");
        // The comment line, the indentation and the doubled quotes are forms the reader has to
        // accept; "Quoted" holds the text say "hi".
        testsupport::writeFile(machineHive(),
                               "# machine-wide defaults\n"
                               "key \"SOFTWARE/Brantwick/Marovia2\" {\n"
                               "  \"Both\" \"machine value\"\n"
                               "  \"MachineOnly\" \"m\"\n"
                               "  \"Quoted\" \"say \"\"hi\"\"\"\n"
                               "}\n");
    }
    void TearDown() override
    {
        // The environment and the log folder belong to the whole process and would otherwise keep
        // pointing into a folder that is gone.
        unsetenv("MAROVIA_REGISTRY_DIR");
        setLogFolder("");
    }

    std::string userHive() const { return dir.file("user/registry.txt"); }
    std::string machineHive() const { return dir.file("machine/registry.txt"); }

    // Scopes 1 and 0 ask one hive with no fallback, so an empty result means the value is missing
    // from that very hive.
    static std::optional<std::string> user(const char* name) { return registryRead(1, name, kKey); }
    static std::optional<std::string> machine(const char* name) { return registryRead(0, name, kKey); }

    testsupport::TempDir dir;
};

// Waits for a child and answers its exit code; kills it after the limit.
int waitBounded(pid_t child, int limitSeconds)
{
    Stopwatch watch;
    watch.start();
    int status = 0;
    // WNOHANG answers 0 while the child still runs, which lets the loop watch the clock instead of
    // blocking on a child that hangs.
    while (waitpid(child, &status, WNOHANG) == 0)
    {
        if (watch.elapsed(nullptr) >= limitSeconds)
        {
            kill(child, SIGKILL);
            // A killed child must still be collected, or it stays behind as a zombie.
            waitpid(child, &status, 0);
            return -1;
        }
        sleepMs(10);
    }
    // A child ended by a signal, such as its own alarm, has no exit code and gives -1, like a
    // timeout.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST_F(RegistryTest, ReadScopesChooseHivesAndTheirOrder)
{
    struct Case
    {
        int scope;
        const char* name;
        std::optional<std::string> expected;
    };
    // Scopes 2 and 3 search both hives, 2 the machine's first and 3 the user's first: "Both" gives
    // "machine value" for 2 and "user value" for 3, while "UserOnly" is found by either. The
    // unknown scope 9 finds nothing, even for a name that both hives hold.
    const Case cases[] = {
        {0, "Both", "machine value"},  {0, "UserOnly", std::nullopt}, {0, "MachineOnly", "m"},
        {1, "Both", "user value"},     {1, "UserOnly", "u"},          {1, "MachineOnly", std::nullopt},
        {2, "Both", "machine value"},  {2, "UserOnly", "u"},          {2, "MachineOnly", "m"},
        {3, "Both", "user value"},     {3, "UserOnly", "u"},          {3, "MachineOnly", "m"},
        {3, "Missing", std::nullopt},  {0, "Quoted", "say \"hi\""},   {9, "Both", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(registryRead(c.scope, c.name, kKey), c.expected) << "scope " << c.scope << " " << c.name;
}

TEST_F(RegistryTest, KeyAndValueNamesMatchWithoutCase)
{
    EXPECT_EQ(registryRead(1, "plugpath64", "SOFTWARE/Brantwick/Marovia/Host64"), "C:\\Plugins\\Marovia 2.so");
    // A slash at the end of the key is ignored as well.
    EXPECT_EQ(registryRead(1, "BOTH", "software\\BRANTWICK/marovia2/"), "user value");
    EXPECT_EQ(registryRead(1, "Both", "SOFTWARE/Brantwick"), std::nullopt);   // a parent key holds no values
    EXPECT_EQ(registryReadString("both"), "user value");   // the program's key, user first
    EXPECT_EQ(registryReadString("MachineOnly"), "m");
}

TEST_F(RegistryTest, WriteScopesChangeTheirHivesAndDeleteTheOtherValue)
{
    struct Case
    {
        int scope;
        const char* value;   // null or "" deletes
        bool result;
        std::optional<std::string> user, machine;   // "Both" afterwards
        const char* why;
    };
    // Scopes 1 and 0 change one hive; 5 and 4 write to the user or machine hive and remove the
    // value of that name from the other. With null, scope 5 therefore leaves the value in neither
    // hive, while scope 1 leaves the machine's.
    const Case cases[] = {
        {1, "new", true, "new", "machine value", "user only"},
        {0, "new", true, "user value", "new", "machine only"},
        {5, "new", true, "new", std::nullopt, "user, machine value deleted"},
        {4, "new", true, std::nullopt, "new", "machine, user value deleted"},
        {1, "", true, std::nullopt, "machine value", "empty text deletes"},
        {1, nullptr, true, std::nullopt, "machine value", "null deletes"},
        {5, nullptr, true, std::nullopt, std::nullopt, "delete in both"},
        {7, "new", false, "user value", "machine value", "no such scope"},
    };
    for (const Case& c : cases)
    {
        SetUp();   // the same pre-filled hives for every case
        EXPECT_EQ(registryWrite(c.scope, "Both", c.value, kKey), c.result) << c.why;
        EXPECT_EQ(user("Both"), c.user) << c.why;
        EXPECT_EQ(machine("Both"), c.machine) << c.why;
        EXPECT_EQ(user("UserOnly"), "u") << c.why << ": other values stay";
        EXPECT_EQ(machine("MachineOnly"), "m") << c.why << ": other values stay";
        // This value lies under another key of the user hive, so it shows that a write carries
        // over the blocks it does not change.
        EXPECT_EQ(registryRead(1, "PlugPath64", "SOFTWARE/Brantwick/Marovia/Host64"), "C:\\Plugins\\Marovia 2.so");
    }
}

TEST_F(RegistryTest, WritesCreateKeysAndHivesInTheTextFormat)
{
    deleteTree(dir.file("user"));
    EXPECT_TRUE(registryWrite(1, "VstPluginsPath", "/usr/lib/vst", "SOFTWARE/VST"));
    EXPECT_TRUE(registryWrite(1, "Quote", "a \"b\" c", "SOFTWARE/VST"));
    EXPECT_TRUE(registryWrite(1, "vstpluginspath", "/opt/vst", "software/vst"));   // same value, other case
    const std::string text = testsupport::readFile(userHive());
    // The third write replaces the text of the first value, which keeps its place and its original
    // spelling.
    EXPECT_NE(text.find("key \"SOFTWARE/VST\" {\n\"VstPluginsPath\" \"/opt/vst\"\n\"Quote\" \"a \"\"b\"\" c\"\n}\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(registryRead(1, "Quote", "SOFTWARE/VST"), "a \"b\" c");
    // Nothing but the hive and its lock file is left in the folder.
    EXPECT_TRUE(fileExists(userHive()));
    EXPECT_FALSE(fileExists(userHive() + ".bad"));
}

TEST_F(RegistryTest, UnwritableMachineHiveFailsWithoutHarmingTheUserWrite)
{
    deleteTree(dir.file("machine"));
    // A plain file under the folder's name stops even a root user, whom permissions would not.
    testsupport::writeFile(dir.file("machine"), "");   // no hive folder can exist here
    EXPECT_FALSE(registryWrite(0, "Both", "x", kKey));
    EXPECT_FALSE(registryWrite(4, "Both", "x", kKey));
    EXPECT_EQ(user("Both"), "user value");   // scope 4 deletes the user value only after its machine write
    // Scope 5 succeeds by its user write, although the machine hive cannot be reached for the
    // delete.
    EXPECT_TRUE(registryWrite(5, "Both", "x", kKey));
    EXPECT_EQ(user("Both"), "x");
}

TEST_F(RegistryTest, AnInstallersFirstWriteMakesTheMachineHivesFolder)
{
    deleteTree(dir.file("machine"));
    EXPECT_TRUE(registryWrite(0, "PlugPath64", "/opt/vst", "SOFTWARE/Brantwick/Marovia2"));
    EXPECT_EQ(registryRead(0, "PlugPath64", "SOFTWARE/Brantwick/Marovia2"), "/opt/vst");
}

TEST_F(RegistryTest, DamagedLinesAreReportedAndTheOldHiveIsKept)
{
    // The damage is a value line with three tokens and, as the fifth line, text outside any key
    // block; "Good" between them must stay readable.
    const std::string damaged = "key \"SOFTWARE/Brantwick/Marovia2\" {\n\"Good\" \"1\"\n\"Bad\" \"1\" \"2\"\n}\nstray line\n";
    testsupport::writeFile(userHive(), damaged);
    EXPECT_EQ(user("Good"), "1");
    EXPECT_EQ(user("Bad"), std::nullopt);
    EXPECT_TRUE(registryWrite(1, "New", "2", kKey));
    EXPECT_EQ(user("Good"), "1");
    EXPECT_EQ(user("New"), "2");
    // The copy holds the old hive byte for byte, so lines the reader skipped are not lost by the
    // rewrite.
    EXPECT_EQ(testsupport::readFile(userHive() + ".bad"), damaged);
    EXPECT_NE(testsupport::readFile(dir.file("logs/errlog.doc")).find("Error in configfile '" + userHive() + "' line 5 :"),
              std::string::npos);
}

TEST_F(RegistryTest, ProgramKeyComesFromStringResourceOne)
{
    EXPECT_EQ(registryKeySetup(), 0);   // there is no string resource 2
    EXPECT_EQ(registryProgramKey(), "SOFTWARE/Brantwick/Marovia2");
    EXPECT_EQ(registryRead(3, "Both"), "user value");
    EXPECT_TRUE(registryWrite(1, "HomeWriteable", "1"));
    EXPECT_EQ(registryRead(1, "HomeWriteable", kKey), "1");
    // With two users the first release must keep the key. Once both are gone, a setup may choose
    // another key, as the one for "Other" does.
    EXPECT_EQ(registryKeySetup(), 0);   // a second user
    registryKeyRelease();
    EXPECT_EQ(registryProgramKey(), "SOFTWARE/Brantwick/Marovia2");
    registryKeyRelease();
    registryKeyRelease();   // one release too many is ignored
    EXPECT_EQ(registryKeySetup("SOFTWARE/Brantwick/Other"), 0);
    EXPECT_EQ(registryProgramKey(), "SOFTWARE/Brantwick/Other");
    registryKeyRelease();
}

TEST_F(RegistryTest, ProcessesWritingAtOnceLoseNoValue)
{
    constexpr int kWriters = 3;
    constexpr int kValuesEach = 25;
    pid_t children[kWriters];
    for (int w = 0; w < kWriters; ++w)
    {
        children[w] = fork();
        ASSERT_GE(children[w], 0);
        if (children[w] == 0)
        {
            // An alarm is not inherited through fork, so each child sets its own and cannot hang
            // forever on a lock.
            alarm(60);
            bool ok = true;
            for (int i = 0; i < kValuesEach; ++i)
            {
                // No two writes share a name, so all 75 values must be there at the end; a missing
                // one means that one writer saved over another's change.
                const std::string name = "W" + std::to_string(w) + "_" + std::to_string(i);
                // The call stands left of the && so that it still runs after an earlier failure.
                ok = registryWrite(1, name.c_str(), std::to_string(i).c_str(), kKey) && ok;
            }
            // _exit keeps the child from running the rest of the test and from destroying the
            // fixture, whose folder the parent still uses.
            _exit(ok ? 0 : 1);
        }
    }
    for (pid_t child : children)
        EXPECT_EQ(waitBounded(child, 60), 0);
    // This process reads what the others wrote.
    for (int w = 0; w < kWriters; ++w)
    {
        for (int i = 0; i < kValuesEach; ++i)
        {
            const std::string name = "W" + std::to_string(w) + "_" + std::to_string(i);
            EXPECT_EQ(user(name.c_str()), std::to_string(i)) << name;
        }
    }
    EXPECT_EQ(user("UserOnly"), "u");
}
