// Pack databases and box images of the catalogue: downloaded through their
// partial files, checked before they replace a copy, never written through
// a planted link, and serialised by the catalogue mutex.
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/Common/online/OnlineFixture.h"
#include "online/PackFolder.h"

using namespace onlinetest;

// Drives whole initialisations against served catalogues and judges them by the listener's
// reports, the files in the pack folder and the number of requests to /pack. A test first lays out
// the disk with old copies, links or partial files, then sets the routes and starts a manager,
// because the thread looks at both once it runs. Two tests differ: one reads a library database
// directly under a time limit, and one lets a second process hold the catalogue mutex. The process
// environment declared here is passed on to that second process.
extern char** environ;

namespace {

class PackDatabases : public OnlineFixture
{
protected:
    // A pack database of the key at that version, in the data folder.
    std::string makePackDb(const std::string& key, const std::string& version, const std::string& name)
    {
        const std::string out = home.file(name);
        // The pack script receives the path of the groove script as its first argument, then the
        // output file, key and version. The version is not quoted, so it must be a plain word such
        // as 1.2.
        const auto result = testsupport::runCommand(
            std::string(testsupport::kPython) + " " + testsupport::shellQuote(std::string(ONLINE_DATA_DIR) + "/make_pack_db.py")
            + " " + testsupport::shellQuote(std::string(GROOVE_DATA_DIR) + "/make_groove_db.py") + " "
            + testsupport::shellQuote(out) + " " + testsupport::shellQuote(key) + " " + version);
        // EXPECT and not ASSERT, since gtest's fatal assertions only work in functions that return
        // void.
        EXPECT_EQ(result.exitCode, 0);
        return out;
    }
    std::string packFile(const std::string& key, const std::string& file) const
    {
        return bridge.writeable + "/OnlineMidi/Database/" + key + "/" + file;
    }
    void install(const std::string& path, const std::string& target)
    {
        // Creates the folder of the target first, which is the text before its last slash, and
        // overwrites a file already there.
        testsupport::runCommand("mkdir -p " + testsupport::shellQuote(target.substr(0, target.rfind('/'))) + " && cp "
                                + testsupport::shellQuote(path) + " " + testsupport::shellQuote(target));
    }
    int packRequests()
    {
        int n = 0;
        // The comparison adds 1 or 0. Only the path counts, so requests for the catalogue and for
        // images are left out.
        for (const Request& r : services->requests())
            n += r.path == "/pack";
        return n;
    }
    static bool exists(const std::string& path)
    {
        struct stat st {};
        // lstat looks at the link itself, so even a link that points nowhere counts as existing.
        return ::lstat(path.c_str(), &st) == 0;
    }
};

TEST_F(PackDatabases, ANewerCatalogueVersionIsDownloadedAndAnEqualOneIsNot)
{
    // With no local copy, version 1.2 in the catalogue leads to one download. The second run finds
    // 1.2 on disk, equal to the catalogue, and asks for nothing.
    const std::string served = makePackDb("Funk Pack", "1.2", "served.db");
    services->setRoutes({{"/catalogue", {.body = catalogueXml(packXml("Funk Pack", "1.2"))}},
                         {"/pack", {.bodyFile = served}}});
    {
        // The scope ends the first manager before the log and the events are cleared for the
        // second one.
        auto manager = makeManager();
        EXPECT_EQ(initialise(*manager), (std::vector<std::string> {"received", "updated"}));
    }
    EXPECT_TRUE(testsupport::readFile(packFile("Funk Pack", "midiDB")) == testsupport::readFile(served));
    EXPECT_FALSE(exists(packFile("Funk Pack", "midiDB.dl")));
    const auto requests = services->requests();
    ASSERT_EQ(packRequests(), 1);
    // Request 0 is the catalogue, so the pack is request 1. The space in the key is sent as %20.
    EXPECT_EQ(requests[1].body, "client=test&key=Funk%20Pack&schema=4");

    // The same version again: no request for it.
    services->clearLog();
    // Without this the "updated" of the first run would end the second wait immediately.
    listener.events.clear();
    auto manager = makeManager();
    EXPECT_EQ(initialise(*manager), (std::vector<std::string> {"received", "updated"}));
    EXPECT_EQ(packRequests(), 0);
}

TEST_F(PackDatabases, ACopyOlderThanTheSharedOneIsDeletedAndNotFetchedAgain)
{
    // The local copy is 1.0, and both the shared copy and the catalogue say 2.0. The local one is
    // deleted as outdated, and the shared one already satisfies the catalogue, so no download
    // follows.
    install(makePackDb("Funk Pack", "1.0", "old.db"), packFile("Funk Pack", "midiDB"));
    install(makePackDb("Funk Pack", "2.0", "shared.db"), bridge.shared + "/Database/Funk Pack/midiDB");
    services->setRoutes({{"/catalogue", {.body = catalogueXml(packXml("Funk Pack", "2.0"))}}});
    auto manager = makeManager();
    EXPECT_EQ(initialise(*manager), (std::vector<std::string> {"received", "updated"}));
    EXPECT_FALSE(exists(packFile("Funk Pack", "midiDB")));
    EXPECT_EQ(packRequests(), 0);
}

TEST_F(PackDatabases, BrokenOrForeignBodiesLeaveTheOldCopy)
{
    const std::string old = makePackDb("Funk Pack", "1.0", "old.db");
    const std::string good = makePackDb("Funk Pack", "1.5", "good.db");
    const std::string other = makePackDb("Other Pack", "1.5", "other.db");
    // Half of a real database still starts with a valid SQLite header, so a look at the first
    // bytes would not tell it from a whole one.
    std::string truncated = testsupport::readFile(good);
    truncated.resize(truncated.size() / 2);
    testsupport::writeFile(home.file("truncated.db"), truncated);
    testsupport::writeFile(home.file("page.html"), "<html><body>Service moved</body></html>");
    // Three ways to be wrong: no database at all, a damaged one, and an intact one made for
    // another key. The catalogue offers 1.5 over the installed 1.0, so a download is due each
    // time.
    for (const std::string& body : {home.file("page.html"), home.file("truncated.db"), other})
    {
        // Installed anew for each body, so that one round can't change the starting point of the
        // next.
        install(old, packFile("Funk Pack", "midiDB"));
        services->setRoutes({{"/catalogue", {.body = catalogueXml(packXml("Funk Pack", "1.5"))}},
                             {"/pack", {.bodyFile = body}}});
        listener.events.clear();
        auto manager = makeManager();
        // A rejected body doesn't end the run with an error: the reports are the same as after a
        // good download.
        EXPECT_EQ(initialise(*manager), (std::vector<std::string> {"received", "updated"})) << body;
        // Compared inside EXPECT_TRUE, which keeps the binary contents out of a failure message.
        EXPECT_TRUE(testsupport::readFile(packFile("Funk Pack", "midiDB")) == testsupport::readFile(old)) << body;
        EXPECT_FALSE(exists(packFile("Funk Pack", "midiDB.dl")));
    }
}

TEST_F(PackDatabases, ALeftoverPartialFileIsRemovedBeforeTheDownload)
{
    // Left as a link to a file outside: writing through it would change that file.
    const std::string outside = home.file("outside.txt");
    testsupport::writeFile(outside, "keep me");
    testsupport::runCommand("mkdir -p " + testsupport::shellQuote(bridge.writeable + "/OnlineMidi/Database/Funk Pack"));
    // The pack folder has to exist before the link can be placed in it.
    ASSERT_EQ(::symlink(outside.c_str(), packFile("Funk Pack", "midiDB.dl").c_str()), 0);
    const std::string served = makePackDb("Funk Pack", "1.2", "served.db");
    services->setRoutes({{"/catalogue", {.body = catalogueXml(packXml("Funk Pack", "1.2"))}},
                         {"/pack", {.bodyFile = served}}});
    auto manager = makeManager();
    EXPECT_EQ(initialise(*manager), (std::vector<std::string> {"received", "updated"}));
    // The file outside is unchanged, so the link was removed and not followed. The next check
    // shows that the leftover doesn't block the download either.
    EXPECT_EQ(testsupport::readFile(outside), "keep me");
    EXPECT_TRUE(testsupport::readFile(packFile("Funk Pack", "midiDB")) == testsupport::readFile(served));
}

TEST_F(PackDatabases, APackFolderThatIsALinkIsNotWrittenThrough)
{
    const std::string outside = home.file("elsewhere");
    testsupport::runCommand("mkdir -p " + testsupport::shellQuote(outside) + " "
                            + testsupport::shellQuote(bridge.writeable + "/OnlineMidi/Database"));
    ASSERT_EQ(::symlink(outside.c_str(), (bridge.writeable + "/OnlineMidi/Database/Funk Pack").c_str()), 0);
    // Serves both a database and an image, so either kind of write would show up behind the link.
    // The folder there must stay empty, which also rules out partial files.
    services->setRoutes(
        {{"/catalogue",
          {.body = catalogueXml(packXml("Funk Pack", "1.2", "image=\"" + services->url("/box.png") + "\""))}},
         {"/pack", {.bodyFile = makePackDb("Funk Pack", "1.2", "served.db")}},
         {"/box.png", {.body = "PNG"}}});
    auto manager = makeManager();
    EXPECT_EQ(initialise(*manager), (std::vector<std::string> {"received", "updated"}));
    EXPECT_TRUE(testsupport::listFolder(outside).empty());
}

TEST_F(PackDatabases, BoxImagesComeOnlyOverHttpsWithStatus200)
{
    // Four packs, one case each: an image that is served, a file address, an address without a
    // route, and an image that is served but belongs to a pack whose parent is installed.
    services->setRoutes(
        {{"/catalogue",
          {.body = catalogueXml(packXml("Funk Pack", "", "image=\"" + services->url("/box.png") + "\"")
                                + packXml("Jazz Pack", "", "image=\"file:///etc/hostname\"")
                                + packXml("Soul Pack", "", "image=\"" + services->url("/missing.png") + "\"")
                                + packXml("Rock Pack", "", "image=\"" + services->url("/box.png") + "\" parents=\"Installed Kit\""))}},
         {"/box.png", {.body = "PNG image"}}});
    bridge.installedLibraryNames.push_back("Installed Kit");
    auto manager = makeManager();
    EXPECT_EQ(initialise(*manager), (std::vector<std::string> {"received", "updated"}));
    EXPECT_EQ(testsupport::readFile(packFile("Funk Pack", "box.png")), "PNG image");
    EXPECT_FALSE(exists(packFile("Jazz Pack", "box.png")));
    EXPECT_FALSE(exists(packFile("Soul Pack", "box.png")));
    EXPECT_FALSE(exists(packFile("Soul Pack", "box.png.dl")));
    EXPECT_FALSE(exists(packFile("Rock Pack", "box.png")));   // installed through its parent
    // Rock Pack counts as available because its parent "Installed Kit" is among the bridge's
    // libraries. Funk Pack has only its box image, and that does not make it available.
    EXPECT_TRUE(manager->isPackAvailable("Rock Pack"));
    EXPECT_FALSE(manager->isPackAvailable("Funk Pack"));
    EXPECT_TRUE(manager->isLibraryInstalled("Installed Kit"));
}

// The instance closes while the thread works through a long catalogue: the
// pack being fetched is the last one it touches.
TEST_F(PackDatabases, AStopEndsThePackLoopAtThePackInHand)
{
    // At half a second of stall per pack, 200 packs would take about 100 seconds, so a loop that
    // ignored the stop could not pass the checks below.
    std::string packs;
    for (int i = 0; i < 200; ++i)
        packs += packXml("Pack " + std::to_string(i), "1.0");
    services->setRoutes({{"/catalogue", {.body = catalogueXml(packs)}}, {"/pack", {.body = "x", .stall = 0.5}}});
    auto manager = makeManager();
    manager->startInitialisation();
    // Waits until the first pack is being fetched, so the stop falls into the loop and not before
    // it.
    ASSERT_TRUE(waitFor([&] { return packRequests() >= 1; }, 10000));
    const auto asked = std::chrono::steady_clock::now();
    manager->stopAll();
    // The limit leaves time for the stalled transfer in hand but not for a run through the
    // catalogue.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(1));
    const auto folders = testsupport::listFolder(bridge.writeable + "/OnlineMidi/Database");
    EXPECT_LE(folders.size(), 2u);
    EXPECT_EQ(packRequests(), 1);
}

TEST_F(PackDatabases, ALibraryDatabaseThatRunsForEverIsNotRead)
{
    // Installed under the pack's name in the library folder, its library
    // rows a view that never ends: the catalogue thread reads nothing of it
    // while it holds the catalogue mutex.
    const std::string hostile = bridge.midiLibrary + "/Funk Pack/midiDB";
    install(makePackDb("Funk Pack", "1.0", "hostile.db"), hostile);
    // Foreign keys are switched off so that LIBRARY can be dropped and a view put under its name.
    // Each row of the view carries the pack's name and version 9.0, so a reader that queried it
    // would either find a version or never finish.
    testsupport::runCommand("sqlite3 " + testsupport::shellQuote(hostile) + " " + testsupport::shellQuote(
        "PRAGMA foreign_keys=OFF; DROP TABLE LIBRARY; CREATE VIEW LIBRARY AS WITH RECURSIVE n(x) AS "
        "(SELECT 1 UNION ALL SELECT x+1 FROM n) SELECT x AS ID, 'Funk Pack' AS Name, '' AS FormattedName, "
        "'9.0' AS Version, 'Funk Pack' AS Path FROM n;"));
    // The call has 20 seconds. It gives 1 if a version came back and 0 if none did, so both an
    // endless read and an accepted 9.0 fail the test.
    EXPECT_EQ(testsupport::exitCodeWithin(20, [&] { return online::libraryVersionIn(hostile, "Funk Pack") ? 1 : 0; }),
              0);
}

TEST_F(PackDatabases, AnotherProcessHoldingTheCatalogueMutexMakesTheThreadWait)
{
    // Used only to learn the lock file that belongs to the manager's mutex name. The lock itself
    // is taken by the other process.
    NamedMutex probe;
    probe.setName(OnlineMidiManager::kCatalogueMutexName, false);
    const std::string lockFile = probe.lockFilePath();
    ASSERT_FALSE(lockFile.empty());
    // Prints "held" only once it has the lock, and flushes because Python buffers output to a
    // pipe. The sleep limits how long the holder survives if the test ends early.
    const std::string holder = "import fcntl,sys,time\nf=open(sys.argv[1],'a')\nfcntl.flock(f,fcntl.LOCK_EX)\n"
                               "print('held',flush=True)\ntime.sleep(60)\n";
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The holder's standard output becomes the write end of the pipe, and it has no use for the
    // read end.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const char* argv[] = {testsupport::kPython, "-c", holder.c_str(), lockFile.c_str(), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, testsupport::kPython, &actions, nullptr, const_cast<char* const*>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The read end stays open while the holder lives: it writes to it.
    char buffer[8] = {};
    // Blocks until the holder has the lock, so the manager can't get there first. The parent has
    // closed its own write end, so a holder that dies early gives 0 here instead of a hang.
    ASSERT_GT(::read(out[0], buffer, 5), 0);

    services->setRoutes({{"/catalogue", {.body = catalogueXml(packXml("Funk Pack", "1.0"))}}});
    auto manager = makeManager();
    manager->startInitialisation();
    EXPECT_TRUE(waitFor([&] { return manager->getState() == OnlineMidiManager::kWaitingForMutex; }, 10000));
    // Checks the state again after a pause, which shows that the thread stays in the wait and
    // doesn't just pass through it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(manager->getState(), OnlineMidiManager::kWaitingForMutex);
    // The holder still has the lock, so the stop itself must end the wait.
    manager->stopAll();
    // The catalogue is reported before the mutex is needed. A stopped wait adds neither "updated"
    // nor an error.
    EXPECT_EQ(listener.snapshot(), (std::vector<std::string> {"received"}));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(out[0]);
}

}  // namespace
