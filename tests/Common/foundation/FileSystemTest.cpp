/*
 * Runs the file functions, FileInfo and DirIterator against real files in temporary folders.
 * Results are mostly checked through a second route, such as reading the content back or listing
 * the folder, because a return code alone would not show a damaged target or a leftover temporary.
 * Two listings are in use: the local listFolder goes through DirIterator, which hides the
 * temporaries of writes, while testsupport::listFolder shows them. A test that looks for leftovers
 * therefore needs the second one.
 */
#include "foundation/FileSystem.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/DirIterator.h"
#include "foundation/FileInfo.h"
#include "tests/support/TestSupport.h"

namespace {

// Collected in a set because a folder's entries come in no particular order. An empty pattern
// lists all that DirIterator yields, "." and ".." included.
std::set<std::string> listFolder(const std::string& folder, const std::string& pattern = "")
{
    std::set<std::string> names;
    DirIterator it(folder, pattern);
    while (const char* name = it.next())
        names.insert(name);
    return names;
}

}  // namespace

TEST(FileSystemTest, FileAndFolderTestsAndSingleOperations)
{
    testsupport::TempDir dir;
    const std::string file = dir.file("a.txt");
    testsupport::writeFile(file, "x");

    EXPECT_TRUE(fileExists(file));
    EXPECT_FALSE(fileExists(dir.path()));        // a folder is not a readable file
    EXPECT_FALSE(fileExists(dir.file("missing")));
    EXPECT_FALSE(fileExists(""));
    EXPECT_TRUE(isDirectory(dir.path()));
    EXPECT_FALSE(isDirectory(file));
    // The explicit length keeps the byte after the NUL in the string; built from the literal alone
    // it would be just "a".
    EXPECT_FALSE(isDirectory(std::string("a\0b", 3)));   // a NUL never reaches the system

    EXPECT_EQ(makeDirectory(dir.file("sub")), 0);
    EXPECT_NE(makeDirectory(dir.file("sub")), 0);          // exists already
    EXPECT_NE(makeDirectory(dir.file("x/y/z")), 0);        // one level only
    EXPECT_TRUE(isDirectory(dir.path() + "\\sub"));        // "\" is a separator

    EXPECT_EQ(deleteFile(file), 0);
    EXPECT_EQ(deleteFile(file), 1);                        // missing is a failure
    EXPECT_EQ(deleteFile(dir.file("sub")), 1);             // not a file
}

TEST(FileSystemTest, ExistenceChecksKeepThisProcesssLocksOnTheFile)
{
    // Closing any descriptor of a file drops every POSIX lock the process
    // holds on it: SQLite's locks on an open database among them.
    testsupport::TempDir dir;
    const std::string file = dir.file("locked.db");
    testsupport::writeFile(file, "x");
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // A read lock on the first byte alone. The lock belongs to the process, not to this
    // descriptor, which is why a close elsewhere in the process could drop it.
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_len = 1;
    ASSERT_EQ(::fcntl(fd, F_SETLK, &lock), 0);

    // The call under test: it has to answer without opening and closing the file.
    EXPECT_TRUE(fileExists(file));

    // Another process asks whether it could write-lock that byte.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The question has to come from another process, since a process's own locks never conflict
    // with its own requests. A forked child doesn't inherit them, so it counts as a stranger here.
    if (child == 0)
    {
        const int other = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        probe.l_len = 1;
        // F_GETLK takes no lock. It overwrites probe with a lock that stands in the way, or sets
        // l_type to F_UNLCK if there is none, so F_RDLCK means the parent's lock is still held.
        const bool held = other >= 0 && ::fcntl(other, F_GETLK, &probe) == 0 && probe.l_type == F_RDLCK;
        ::_exit(held ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the read lock was dropped";
    ::close(fd);
}

TEST(FileSystemTest, MakeDirectoriesCreatesOnlyBeyondThePrefix)
{
    testsupport::TempDir dir;
    struct Case
    {
        std::string path;
        // Number of leading characters of path that are taken as existing and not created.
        size_t prefix;
        int flags;
        int result;
        std::set<std::string> folders;   // below dir afterwards
        const char* why;
    };
    const std::string base = dir.path();
    // Prefixes are written relative to base. In the last row base.size() + 2 covers "/g" too, so g
    // is neither made nor found and the call fails with 1. In the third row the trailing separator
    // makes f a folder name even without flag 1.
    const Case cases[] = {
        {base + "/a/b/file.txt", base.size(), 0, 0, {"a", "a/b"}, "last component is a file name"},
        {base + "/c/d", base.size(), 1, 0, {"c", "c/d"}, "flag 1 creates the last component"},
        {base + "\\e\\f\\", base.size(), 0, 0, {"e", "e/f"}, "backslashes and a trailing separator"},
        {base + "/g/h/i", base.size() + 2, 1, 1, {}, "the prefix folder g is not created, so nothing below can be"},
    };
    for (const Case& c : cases)
    {
        // A new folder for each row, so that folders made by one row can't satisfy another.
        testsupport::TempDir fresh;
        std::string path = c.path;
        path.replace(0, base.size(), fresh.path());
        // Moves the prefix from base to the new folder, whose path may differ in length:
        // base.size() + 2 becomes fresh.path().size() + 2.
        EXPECT_EQ(makeDirectories(path, c.prefix - base.size() + fresh.path().size(), c.flags), c.result) << c.why;
        std::set<std::string> found;
        // Only the names in this list are looked for, so a row that uses another folder name needs
        // it added here.
        for (const char* name : {"a", "a/b", "c", "c/d", "e", "e/f", "g", "g/h", "g/h/i"})
        {
            if (isDirectory(fresh.file(name)))
                found.insert(name);
        }
        EXPECT_EQ(found, c.folders) << c.why;
    }
}

TEST(FileSystemTest, DeleteTreeRemovesLinksWithoutFollowingThem)
{
    testsupport::TempDir dir;
    ASSERT_EQ(makeDirectories(dir.file("outside/keep"), 0, 1), 0);
    testsupport::writeFile(dir.file("outside/keep/precious.txt"), "keep me");
    ASSERT_EQ(makeDirectories(dir.file("tree/a/b"), 0, 1), 0);
    testsupport::writeFile(dir.file("tree/a/b/file"), "1");
    testsupport::writeFile(dir.file("tree/.hidden"), "2");
    // Two links to the same outside data: one lies inside the tree and is met on the way down, the
    // other is later passed as the tree itself.
    ASSERT_EQ(symlink(dir.file("outside/keep").c_str(), dir.file("tree/a/link").c_str()), 0);
    ASSERT_EQ(symlink(dir.file("outside").c_str(), dir.file("linkToOutside").c_str()), 0);

    EXPECT_EQ(deleteTree(dir.file("tree")), 0);
    EXPECT_FALSE(isDirectory(dir.file("tree")));
    // Reading the file back shows that the link was removed as an entry and not entered as a
    // folder.
    EXPECT_EQ(testsupport::readFile(dir.file("outside/keep/precious.txt")), "keep me");

    // A link given as the tree itself: the link goes, its target stays.
    EXPECT_EQ(deleteTree(dir.file("linkToOutside")), 0);
    EXPECT_EQ(testsupport::readFile(dir.file("outside/keep/precious.txt")), "keep me");
    EXPECT_NE(deleteTree(dir.file("tree")), 0);   // nothing there any more
}

TEST(FileSystemTest, RenameReplacesTheTargetInOneStep)
{
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("new"), "new content");
    testsupport::writeFile(dir.file("target"), "old content");
    EXPECT_EQ(renameFile(dir.file("new"), dir.file("target")), 0);
    EXPECT_EQ(testsupport::readFile(dir.file("target")), "new content");
    EXPECT_FALSE(fileExists(dir.file("new")));

    ASSERT_EQ(makeDirectory(dir.file("folder")), 0);
    testsupport::writeFile(dir.file("folder/inside"), "1");
    // The target name is free here. Moving a folder onto an existing file is expected to fail in
    // the next test.
    EXPECT_EQ(renameFile(dir.file("folder"), dir.file("moved")), 0);   // folders move too
    EXPECT_EQ(testsupport::readFile(dir.file("moved/inside")), "1");
}

TEST(FileSystemTest, FailedRenameLeavesTheOldTargetIntact)
{
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("target"), "old content");
    ASSERT_EQ(makeDirectory(dir.file("folder")), 0);
    testsupport::writeFile(dir.file("folder/inside"), "1");
    struct Case
    {
        std::string from;
        const char* why;
    };
    const Case cases[] = {
        {dir.file("missing"), "source missing"},
        {dir.file("folder"), "a folder cannot replace a file"},
        {"", "unusable source path"},
    };
    for (const Case& c : cases)
    {
        EXPECT_NE(renameFile(c.from, dir.file("target")), 0) << c.why;
        // Read after each attempt, because the rows share one target: a rename that first removed
        // or emptied it would show up here.
        EXPECT_EQ(testsupport::readFile(dir.file("target")), "old content") << c.why;
    }
}

TEST(FileSystemTest, RenameAcrossFileSystemsCopiesThenReplaces)
{
    testsupport::TempDir dir;
    struct stat shm, tmp;
    // The order matters: the device numbers are compared only after both stat calls have filled
    // their structures. Equal numbers mean one file system, where a plain rename would do and the
    // copying path would not be reached.
    if (stat("/dev/shm", &shm) != 0 || stat(dir.path().c_str(), &tmp) != 0 || shm.st_dev == tmp.st_dev
        || access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second file system to move across";
    // The process id keeps test runs at the same time from using one name. This file lies outside
    // the TempDir, so it is the rename that takes it away.
    const std::string source = "/dev/shm/marovia-rename-" + std::to_string(getpid());
    testsupport::writeFile(source, "crossing");
    testsupport::writeFile(dir.file("target"), "old");
    EXPECT_EQ(renameFile(source, dir.file("target")), 0);
    EXPECT_EQ(testsupport::readFile(dir.file("target")), "crossing");
    EXPECT_FALSE(fileExists(source));
    // No temporary left, hidden or not (the system's listing, not ours).
    EXPECT_EQ(testsupport::listFolder(dir.path()), std::vector<std::string> {"target"});
}

TEST(FileSystemTest, CopyFileHonoursFailIfExistsAndLeavesNoTemporary)
{
    testsupport::TempDir dir;
    const std::string content(200000, 'q');
    testsupport::writeFile(dir.file("src"), content);
    testsupport::writeFile(dir.file("dst"), "existing");

    // With true an existing target makes the copy fail and keeps its content; with false the same
    // call replaces it.
    EXPECT_FALSE(copyFile(dir.file("src"), dir.file("dst"), true));
    EXPECT_EQ(testsupport::readFile(dir.file("dst")), "existing");
    EXPECT_TRUE(copyFile(dir.file("src"), dir.file("dst"), false));
    EXPECT_EQ(testsupport::readFile(dir.file("dst")), content);
    EXPECT_TRUE(copyFile(dir.file("src"), dir.file("fresh"), true));
    EXPECT_EQ(testsupport::readFile(dir.file("fresh")), content);
    EXPECT_FALSE(copyFile(dir.file("missing"), dir.file("other"), false));
    EXPECT_FALSE(copyFile(dir.file("src"), dir.file("no/folder/x"), false));
    EXPECT_FALSE(copyFile(dir.path(), dir.file("folderCopy"), false));   // only files
    // An exact list: the failed copies to "other" and "folderCopy" left nothing behind, and
    // neither did the successful ones.
    EXPECT_EQ(testsupport::listFolder(dir.path()), (std::vector<std::string> {"dst", "fresh", "src"}));
}

TEST(FileSystemTest, FileInfoDescribesFilesFoldersAndMissingPaths)
{
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("f.bin"), std::string(1234, 'x'));
    const time_t now = time(nullptr);

    const FileInfo file(dir.file("f.bin"));
    EXPECT_TRUE(file.exists());
    EXPECT_FALSE(file.isFolder());
    EXPECT_EQ(file.size(), 1234u);
    EXPECT_EQ(file.attributes(), kFileAttributeNormal);
    // Five seconds of slack allow for a slow run and for file times that are coarser than the
    // clock.
    EXPECT_LE(std::abs(file.modifiedTime() - now), 5);
    EXPECT_LE(std::abs(file.createdTime() - now), 5);

    const FileInfo folder(dir.path());
    EXPECT_TRUE(folder.exists());
    // Tests the folder bit alone, so that other attribute bits may be set beside it.
    EXPECT_EQ(folder.attributes() & 0x10u, 0x10u);

    EXPECT_FALSE(FileInfo(dir.file("missing")).exists());
}

TEST(DirIteratorTest, GlobPatternsMatchWithoutAsciiCase)
{
    struct Case
    {
        const char* pattern;
        const char* name;
        bool match;
    };
    // The pattern has to cover the whole name: "*a*b*c" finds a c in "abcab", but "ab" is left
    // over after it. In "a\xC3\xA9" "c" the literal is split because the c would otherwise be read
    // as another digit of the hex escape.
    const Case cases[] = {
        {"*", "anything.txt", true},
        {"*", ".", true},
        {"MVX2_*", "MVX2_CoreKit", true},
        {"MVX2_*", "mvx2_corekit", true},          // ASCII case ignored
        {"MVX_*", "MVX2_CoreKit", false},
        {"MMVX_*", "MMVX_Funk", true},
        {"MMVX_*", "MMVX", false},
        {"*.mid", "Groove 1.MID", true},
        {"*.mid", "Groove.midi", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"a?c", "a\xC3\xA9" "c", true},             // "?" is one whole UTF-8 character
        {"\xC3\x89*", "\xC3\xA9t\xC3\xA9", false},  // only ASCII letters fold
        {"*a*b*c*", "xxaxxbxxcxx", true},
        {"*a*b*c", "abcab", false},
        {"", "", true},
        {"x", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchesGlob(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

TEST(DirIteratorTest, ListsMatchingEntriesWithDotEntriesAndFolderBits)
{
    testsupport::TempDir dir;
    ASSERT_EQ(makeDirectory(dir.file("MVX2_Kit")), 0);
    ASSERT_EQ(makeDirectory(dir.file("mvx_old")), 0);
    testsupport::writeFile(dir.file("MVX2_readme.txt"), "");
    testsupport::writeFile(dir.file("other"), "");
    ASSERT_EQ(symlink(dir.file("MVX2_Kit").c_str(), dir.file("MVX2_Link").c_str()), 0);

    EXPECT_EQ(listFolder(dir.path()),
              (std::set<std::string> {".", "..", "MVX2_Kit", "mvx_old", "MVX2_readme.txt", "other", "MVX2_Link"}));
    // The underscore has to follow MVX directly, so the MVX2_ names drop out and only mvx_old
    // stays, matched without regard to case.
    EXPECT_EQ(listFolder(dir.path(), "MVX_*"), (std::set<std::string> {"mvx_old"}));

    std::set<std::string> folders;
    DirIterator it(dir.path(), "MVX2_*");
    while (const char* name = it.next())
    {
        // isFolder describes the entry that next returned last, so it has to be asked before the
        // next step. It drops MVX2_readme.txt, which matches the pattern but is a file.
        if (it.isFolder())
            folders.insert(name);
    }
    EXPECT_EQ(folders, (std::set<std::string> {"MVX2_Kit", "MVX2_Link"}));   // a link to a folder lists as one

    EXPECT_TRUE(listFolder(dir.file("missing")).empty());
    EXPECT_TRUE(listFolder(dir.file("other")).empty());   // a file is no folder
}

// A write killed half-way leaves its temporary. It is hidden, no listing of
// ours takes it (a preset menu once showed it as a preset), and a start
// removes the stale ones that are surely ours, never a user's look-alike.
TEST(DirIteratorTest, TemporariesOfWritesAreNeverListedAndStaleOnesAreRemoved)
{
    testsupport::TempDir dir;
    const std::string made = createFileBeside(dir.file("Rock Mix"));
    ASSERT_FALSE(made.empty());
    // Cuts off the folder and the separator after it, leaving the bare name.
    const std::string name = made.substr(dir.path().size() + 1);
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix.
    EXPECT_EQ(name.rfind(".Rock Mix.tmp-", 0), 0u) << name;
    EXPECT_TRUE(isWriteTemporaryName(name));
    // A target name near the file system's limit still gets a temporary.
    EXPECT_TRUE(replaceFile(dir.file(std::string(250, 'n')), "long"));

    struct Case
    {
        std::string name;
        bool ours;       // never listed
        bool removed;    // by removeStaleWriteTemporaries once old
    };
    // Hiding and removing depend on the name's form and, in the form without a leading dot, on a
    // target beside it: "Rock Mix" exists and "Lonely" does not.
    const Case cases[] = {
        {"Rock Mix", false, false},
        {name, true, true},
        {".Rock Mix.tmp-Ab1Cd2", true, true},
        {"Rock Mix.tmpXy9Zw8", true, true},         // an earlier version's, beside its target
        {"Lonely.tmpXy9Zw8", false, false},         // no such target: maybe the user's own
        {".Rock Mix.tmp-Ab1C", false, false},       // too few letters
        {".Rock Mix.tmp-Ab1C_2", false, false},
        {".tmp-Ab1Cd2", false, false},              // no name before the mark
        {"Rock Mix.tmp-Ab1Cd2", false, false},      // not hidden
        {"notes.tmp", false, false},
    };
    // Twice the limit puts these files clearly past it, however long the test takes.
    const time_t old = time(nullptr) - 2 * kStaleWriteTemporarySeconds;
    for (const Case& c : cases) {
        // The temporary made above already exists, so it is only given an old time.
        if (c.name != name)
            testsupport::writeFile(dir.file(c.name), "text");
        // Access and modification time. They are set after the write, which would otherwise make
        // the file new again.
        const struct timespec times[2] = {{old, 0}, {old, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, dir.file(c.name).c_str(), times, 0), 0) << c.name;
    }
    // Ours, but fresh (a write of another program still at it), or a link.
    testsupport::writeFile(dir.file(".Fresh.tmp-Ab1Cd2"), "being written");
    // "Rock Mix" was given an old time above, so the link would look stale if it were judged by
    // its target's time.
    ASSERT_EQ(symlink(dir.file("Rock Mix").c_str(), dir.file(".Link.tmp-Ab1Cd2").c_str()), 0);

    const std::set<std::string> listed = listFolder(dir.path());
    for (const Case& c : cases)
        EXPECT_EQ(listed.count(c.name), c.ours ? 0u : 1u) << c.name;
    EXPECT_EQ(listed.count(".Fresh.tmp-Ab1Cd2") + listed.count(".Link.tmp-Ab1Cd2"), 0u);

    // Three rows are marked as removed: the temporary made above, ".Rock Mix.tmp-Ab1Cd2" and "Rock
    // Mix.tmpXy9Zw8".
    EXPECT_EQ(removeStaleWriteTemporaries(dir.path()), 3);
    // Asks the standard library, because listFolder leaves temporaries out and could not tell a
    // hidden one from a removed one.
    for (const Case& c : cases)
        EXPECT_EQ(std::filesystem::exists(dir.file(c.name)), !c.removed) << c.name;
    EXPECT_TRUE(std::filesystem::exists(dir.file(".Fresh.tmp-Ab1Cd2")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file(".Link.tmp-Ab1Cd2")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("Rock Mix")));
}
