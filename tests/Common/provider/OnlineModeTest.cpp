// The online search mode of the provider against loopback HTTPS: the state
// table walked through the catalogue's reports and the idle step, the online
// database refresh, and a downloaded groove taken over by the idle step.
#include <sqlite3.h>

#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "GrooveScripts.h"
#include "HttpsHarness.h"
#include "ProviderFakes.h"
#include "Registry.h"
#include "SQLFavoriteConnection.h"
#include "StringCipher.h"

using namespace providertest;

namespace {

class OnlineProvider : public SearchingProvider
{
public:
    using SearchingProvider::SearchingProvider;
    using SQLMidiDataProvider::activeConnection;
    using SQLMidiDataProvider::catalogueReady;
    using SQLMidiDataProvider::onlineDatabaseThread;
    using SQLMidiDataProvider::onlineFavoritesConnection;
    using SQLMidiDataProvider::onlineSearchMode;
    using SQLMidiDataProvider::openOnlineDatabase;
    using SQLMidiDataProvider::results;
};

std::string sql(const std::string& file, const std::string& statement)
{
    return sqliteValue(file, statement);
}

class OnlineMode : public ProviderFixture
{
protected:
    static void SetUpTestSuite() { server = new onlinetest::HttpsServer(onlinetest::certificates().ipCert, onlinetest::certificates().ipKey); }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        ProviderFixture::SetUp();
        ASSERT_TRUE(server->running());
        server->clearLog();
        server->setRoutes({});
        registryWrite(1, "OnlineCAFile", onlinetest::certificates().caFile.c_str());
        registryWrite(1, "OnlineLowSpeedTime", "2");
        registryWrite(1, "LastOnlineScanSuccessful", nullptr);
        setEndpoint("CatalogueAddress", server->url("/catalogue"));
        setEndpoint("CataloguePrefix", "client=test");
        setEndpoint("PackAddress", server->url("/pack"));
        setEndpoint("PackPrefix", "client=test&key=");
        setEndpoint("GrooveAddress", server->url("/groove"));
        setEndpoint("GroovePrefix", "client=test");
        // A user database whose library names are their paths, as installed
        // libraries have them.
        userDb = bridge.userDatabasePath();
        groovePython("make_groove_db.py", testsupport::shellQuote(userDb) + " --grooves 200 --libraries 2 --folders 3");
        sql(userDb, "UPDATE LIBRARY SET Name = Path");
        provider = std::make_unique<OnlineProvider>(&bridge, nullptr);
        ASSERT_TRUE(provider->useUserDatabase(userDb));
        ASSERT_EQ(provider->openOnlineDatabase(onlineDb(), true), 0);
    }
    void TearDown() override
    {
        provider.reset();
        clearEndpoints();
        registryWrite(1, "OnlineCAFile", nullptr);
        registryWrite(1, "OnlineLowSpeedTime", nullptr);
        registryWrite(1, "LastOnlineScanSuccessful", nullptr);
        ProviderFixture::TearDown();
    }

    std::string onlineDb() const { return bridge.writeable + "/OnlineMidi/MidiDB"; }
    std::string packDir(const std::string& key) const { return bridge.writeable + "/OnlineMidi/Database/" + key; }
    void makePack(const std::string& key, const std::string& version)
    {
        std::filesystem::create_directories(packDir(key));
        const std::string out = packDir(key) + "/midiDB";
        std::filesystem::remove(out);
        const auto r = testsupport::runCommand(
            std::string(testsupport::kPython) + " " + testsupport::shellQuote(std::string(ONLINE_DATA_DIR) + "/make_pack_db.py")
            + " " + testsupport::shellQuote(std::string(GROOVE_DATA_DIR) + "/make_groove_db.py") + " "
            + testsupport::shellQuote(out) + " " + testsupport::shellQuote(key) + " " + version + " 30");
        ASSERT_EQ(r.exitCode, 0);
    }
    // Idle steps until the predicate holds.
    bool idleUntil(const std::function<bool()>& done, int milliseconds = 30000)
    {
        return onlinetest::waitFor(
            [&] {
                provider->idle(0, 0);
                return done();
            },
            milliseconds);
    }
    static std::string catalogue(const std::string& packs)
    {
        return "<BW_ServerResponse result=\"BW_OK\">" + packs + "</BW_ServerResponse>";
    }

    static inline onlinetest::HttpsServer* server = nullptr;
    std::string userDb;
    std::unique_ptr<OnlineProvider> provider;
};

TEST_F(OnlineMode, SwitchingOnConnectsRefreshesAndEntersTheMode)
{
    server->setRoutes({{"/catalogue", {.body = catalogue("<pack key=\"Funk Pack\" name=\"Funk\" version=\"1.0\" parents=\"Big Bundle\"/>")}},
                       {"/pack", {.status = 404}}});
    makePack("Funk Pack", "1.0");
    provider->setOnlineSearchMode(true);
    EXPECT_TRUE(provider->isCatalogueConnecting());
    EXPECT_EQ(provider->getOnlineStatusText(), "Connecting...");
    EXPECT_TRUE(provider->isOnlineCatalogueBusy());
    provider->setOnlineSearchMode(true);   // busy: nothing happens
    ASSERT_TRUE(idleUntil([&] { return provider->isOnlineSearchMode(); }));
    EXPECT_TRUE(provider->isCatalogueReady());
    EXPECT_TRUE(provider->isOnlineSearchActive());
    EXPECT_EQ(provider->getOnlineStatusText(), "");
    EXPECT_FALSE(provider->isOnlineCatalogueBusy());
    // The first refresh began as a copy of the user database and added the pack.
    EXPECT_EQ(sql(onlineDb(), "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(sql(onlineDb(), "SELECT COUNT(*) FROM LIBRARY WHERE Path = '_MRV2MIDI_1'"), "1");
    EXPECT_EQ(sql(onlineDb(), "SELECT Version FROM LIBRARY WHERE Path = 'Funk Pack'"), "1.0");
    EXPECT_EQ(sql(onlineDb(),
                  "SELECT ParentKey FROM LIBRARY_PARENTS JOIN LIBRARY ON LIBRARY.ID = LibraryID WHERE Path = 'Funk Pack'"),
              "Big Bundle");
    EXPECT_EQ(registryRead(1, "LastOnlineScanSuccessful").value_or(""), "1");

    // Off and on again: the catalogue is not asked again.
    server->clearLog();
    provider->setOnlineSearchMode(false);
    EXPECT_FALSE(provider->isOnlineSearchMode());
    provider->setOnlineSearchMode(true);
    ASSERT_TRUE(idleUntil([&] { return provider->isOnlineSearchMode(); }));
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(OnlineMode, AFailedCatalogueLeavesTheModeOffWithItsText)
{
    server->setRoutes({{"/catalogue", {.status = 503}}});
    provider->setOnlineSearchMode(true);
    ASSERT_TRUE(idleUntil([&] { return provider->isCatalogueFailed(); }));
    EXPECT_FALSE(provider->isOnlineSearchMode());
    EXPECT_FALSE(provider->isCatalogueConnecting());
    EXPECT_EQ(provider->getCatalogueErrorText(), "Server temporarily unavailable.");
    EXPECT_EQ(provider->getOnlineStatusText(), "Server temporarily unavailable.");
    // Switching on again connects again.
    provider->setOnlineSearchMode(true);
    EXPECT_TRUE(provider->isCatalogueConnecting());
    EXPECT_FALSE(provider->isCatalogueFailed());
    ASSERT_TRUE(idleUntil([&] { return provider->isCatalogueFailed(); }));
}

TEST_F(OnlineMode, SwitchingOffDuringWorkStopsItAndEmptiesTheText)
{
    registryWrite(1, "OnlineLowSpeedTime", "30");
    server->setRoutes({{"/catalogue", {.body = catalogue(""), .stall = 30}}});
    provider->setOnlineSearchMode(true);
    ASSERT_TRUE(onlinetest::waitFor([&] { return !server->requests().empty(); }, 10000));
    const auto before = std::chrono::steady_clock::now();
    provider->setOnlineSearchMode(false);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(3));
    EXPECT_FALSE(provider->isOnlineCatalogueBusy());
    EXPECT_EQ(provider->getOnlineStatusText(), "");
    EXPECT_FALSE(provider->isOnlineSearchMode());
}

TEST_F(OnlineMode, WithTheCatalogueReadyAndAnotherInstanceHoldingTheDatabaseTheModeStartsAtOnce)
{
    provider->catalogueReady.store(true);
    MutexHolder other(bridge.mutexName);
    ASSERT_TRUE(other.held());
    provider->setOnlineSearchMode(true);
    EXPECT_TRUE(provider->isOnlineSearchMode());
    EXPECT_FALSE(provider->isOnlineDatabaseThreadRunning());
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(OnlineMode, ARefreshUpdatesMergesAndRemovesPacks)
{
    // First run: two packs, one the catalogue keeps, one it drops later.
    server->setRoutes({{"/catalogue", {.body = catalogue("<pack key=\"Funk Pack\" name=\"Funk\" version=\"1.0\"/>"
                                                         "<pack key=\"Gone Pack\" name=\"Gone\" version=\"1.0\"/>")}},
                       {"/pack", {.status = 404}}});
    makePack("Funk Pack", "1.0");
    makePack("Gone Pack", "1.0");
    provider->setOnlineSearchMode(true);
    ASSERT_TRUE(idleUntil([&] { return provider->isOnlineSearchMode(); }));
    ASSERT_EQ(sql(onlineDb(), "SELECT COUNT(*) FROM LIBRARY WHERE Path IN ('Funk Pack', 'Gone Pack')"), "2");
    // A favourite of the pack that will be updated.
    sql(onlineDb(), "UPDATE MIDIENTITY SET Favorite = 1 WHERE ID = (SELECT MIN(MIDIENTITY.ID) FROM MIDIENTITY "
                    "JOIN LIBRARY ON LIBRARY.ID = MIDIENTITY.LibraryID WHERE LIBRARY.Path = 'Funk Pack')");
    // A link planted in the folder of the pack that goes must not lead the deletion outside.
    const std::string outside = bridge.root.file("outside");
    std::filesystem::create_directories(outside);
    testsupport::writeFile(outside + "/keep.txt", "keep");
    ASSERT_EQ(::symlink(outside.c_str(), (packDir("Gone Pack") + "/link").c_str()), 0);

    // Second run: Funk Pack newer, Gone Pack no longer listed.
    makePack("Funk Pack", "1.1");
    server->setRoutes({{"/catalogue", {.body = catalogue("<pack key=\"Funk Pack\" name=\"Funk\" version=\"1.1\"/>")}},
                       {"/pack", {.status = 404}}});
    provider->setOnlineSearchMode(false);
    provider->catalogueReady.store(false);
    provider->setOnlineSearchMode(true);
    ASSERT_TRUE(idleUntil([&] { return provider->isOnlineSearchMode(); }));
    EXPECT_EQ(sql(onlineDb(), "SELECT Version FROM LIBRARY WHERE Path = 'Funk Pack'"), "1.1");
    EXPECT_EQ(sql(onlineDb(), "SELECT COUNT(*) FROM LIBRARY WHERE Path = 'Gone Pack'"), "0");
    EXPECT_FALSE(std::filesystem::exists(packDir("Gone Pack")));
    EXPECT_EQ(testsupport::readFile(outside + "/keep.txt"), "keep");
    EXPECT_EQ(sql(onlineDb(), "SELECT COUNT(*) FROM MIDIENTITY JOIN LIBRARY ON LIBRARY.ID = MIDIENTITY.LibraryID "
                              "WHERE LIBRARY.Path = 'Funk Pack' AND Favorite = 1"),
              "1");
    EXPECT_EQ(sql(onlineDb(), "PRAGMA integrity_check"), "ok");
}

TEST_F(OnlineMode, ADownloadedGrooveBecomesTheSelectedRowsLoop)
{
    server->setRoutes({{"/groove", {.body = "<BW_ServerResponse result=\"BW_OK\" events=\"6591632 0 2192 0.5\" "
                                            "timesig=\"4/4\" endtime=\"4\"/>"}}});
    provider->results.resize(3);
    provider->setSelectedRow(1);
    ASSERT_TRUE(provider->getOnlineCatalogue() != nullptr);
    ASSERT_TRUE(provider->getOnlineCatalogue()->startDownload("Funk Pack/a.mid"));
    ASSERT_TRUE(idleUntil([&] { return provider->results[1].loop != nullptr; }));
    EXPECT_EQ(provider->results[1].loop->events.size(), 2u);
    ASSERT_TRUE(provider->getFileLoop() != nullptr);
    ASSERT_TRUE(provider->getPreviewLoop() != nullptr);
    EXPECT_TRUE(bridge.called("startPreview 0 256"));
    EXPECT_FALSE(provider->getDownloadMessage(nullptr));

    server->setRoutes({{"/groove", {.body = "<BW_ServerResponse result=\"BW_NO_MIDI\"/>"}}});
    ASSERT_TRUE(provider->getOnlineCatalogue()->startDownload("Funk Pack/b.mid"));
    ASSERT_TRUE(idleUntil([&] { return provider->getDownloadMessage(nullptr); }));
    std::string text;
    EXPECT_TRUE(provider->getDownloadMessage(&text));
    EXPECT_EQ(text, "MIDI missing on server.");
}

}  // namespace
