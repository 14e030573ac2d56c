// The online catalogue database's refresh, the body of the refresh thread:
// the first refresh (a copy of the user database taken through SQLite, then
// the merge of every pack and the finishing steps) and a refresh that finds
// nothing changed, with 20 packs totalling 40,000 and 200,000 generated
// grooves. The catalogue's pack list comes once from a loopback HTTPS server.
#include <filesystem>
#include <map>
#include <memory>

#include <benchmark/benchmark.h>

#include "bench/provider/ProviderBenchShapes.h"
#include "bench/database/BenchScratch.h"
#include "tests/Common/online/HttpsHarness.h"
#include "online/OnlineMidiManager.h"
#include "tests/Common/provider/ProviderFakes.h"
#include "foundation/Registry.h"
#include "provider/SQLMidiDataProvider.h"
#include "foundation/StringCipher.h"

namespace {

constexpr int kPacks = 20;
constexpr int kUserGrooves = 2000;

class RefreshProvider : public providertest::SearchingProvider
{
public:
    using SearchingProvider::SearchingProvider;
    using SQLMidiDataProvider::closeOnlineDatabases;
    using SQLMidiDataProvider::openOnlineDatabase;
    using SQLMidiDataProvider::refreshOnlineDatabase;
};

std::string packKey(int i)
{
    return "Bench Pack " + std::to_string(i);
}

// A user database, 20 pack copies of grooves / 20 each, and a provider whose
// catalogue knows those packs; built once per groove count.
struct RefreshScene
{
    BenchBridge bridge;
    std::unique_ptr<onlinetest::HttpsServer> server;
    std::unique_ptr<RefreshProvider> provider;
    std::string online;
    bool ready = false;

    explicit RefreshScene(int grooves)
    {
        scratchFolder();   // the benchmark's settings folder
        const std::string user = bridge.userDatabasePath();
        std::filesystem::create_directories(std::filesystem::path(user).parent_path());
        if (system(("/usr/bin/python3 '" + std::string(MAROVIA_GROOVE_GENERATOR) + "' '" + user + "' --grooves "
                    + std::to_string(kUserGrooves) + " --libraries 2 --folders 5 --seed 2 > /dev/null")
                       .c_str())
            != 0)
            return;
        providertest::sqliteValue(user, "UPDATE LIBRARY SET Name = Path");
        std::string packs;
        for (int i = 0; i < kPacks; ++i)
        {
            const std::string folder = bridge.writeable + "/OnlineMidi/Database/" + packKey(i);
            std::filesystem::create_directories(folder);
            const std::string command = "/usr/bin/python3 '" MAROVIA_SOURCE_DIR "/tests/Common/online/data/make_pack_db.py' '"
                                        + std::string(MAROVIA_GROOVE_GENERATOR) + "' '" + folder + "/midiDB' '"
                                        + packKey(i) + "' 1.0 " + std::to_string(grooves / kPacks);
            if (system(command.c_str()) != 0)
                return;
            packs += "<pack key=\"" + packKey(i) + "\" name=\"Pack " + std::to_string(i) + "\" version=\"1.0\"/>";
        }

        server = std::make_unique<onlinetest::HttpsServer>(onlinetest::certificates().ipCert,
                                                           onlinetest::certificates().ipKey);
        if (!server->running())
            return;
        onlinetest::Route catalogue;
        catalogue.body = "<BW_ServerResponse result=\"BW_OK\">" + packs + "</BW_ServerResponse>";
        server->setRoutes({{"/catalogue", catalogue}});
        registryWrite(1, "OnlineCAFile", onlinetest::certificates().caFile.c_str());
        setEndpoint("CatalogueAddress", server->url("/catalogue"));
        setEndpoint("CataloguePrefix", "client=bench");

        provider = std::make_unique<RefreshProvider>(&bridge, nullptr);
        if (!provider->useUserDatabase(user) || !provider->getOnlineCatalogue())
            return;
        OnlineMidiInitThread request(*provider->getOnlineCatalogue());
        if (!provider->getOnlineCatalogue()->requestCatalogue(request))
            return;
        provider->getOnlineCatalogue()->setState(OnlineMidiManager::kPackListKnown);
        online = bridge.writeable + "/OnlineMidi/MidiDB";
        ready = true;
    }
    ~RefreshScene()
    {
        provider.reset();
        clearEndpoints();
        registryWrite(1, "OnlineCAFile", nullptr);
    }

    // An empty online catalogue database, as before the first refresh.
    bool emptyOnlineDatabase()
    {
        provider->closeOnlineDatabases();
        for (const char* suffix : {"", "-wal", "-shm", "_fav", "_fav-wal", "_fav-shm"})
            std::filesystem::remove(online + suffix);
        registryWrite(1, "LastOnlineScanSuccessful", nullptr);
        return provider->openOnlineDatabase(online, true) == 0;
    }
    int packsMerged()
    {
        return std::stoi("0" + providertest::sqliteValue(online, "SELECT COUNT(*) FROM LIBRARY WHERE Path LIKE 'Bench Pack %'"));
    }
};

RefreshScene& sceneFor(int grooves)
{
    // What the scenes use at the program's end is made before them, so it
    // is still there when they go.
    static const bool servicesFirst = [] {
        scratchFolder();
        onlinetest::certificates();
        clearEndpoints();
        return registryRead(1, "OnlineCAFile").has_value();
    }();
    (void)servicesFirst;
    static std::map<int, std::unique_ptr<RefreshScene>> scenes;
    auto& scene = scenes[grooves];
    if (!scene)
        scene = std::make_unique<RefreshScene>(grooves);
    return *scene;
}

void BM_FirstOnlineRefresh(benchmark::State& state)
{
    RefreshScene& scene = sceneFor(static_cast<int>(state.range(0)));
    if (!scene.ready)
    {
        state.SkipWithError("the scene could not be built");
        return;
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        const bool empty = scene.emptyOnlineDatabase();
        state.ResumeTiming();
        if (!empty)
        {
            state.SkipWithError("the online database could not be opened");
            return;
        }
        scene.provider->refreshOnlineDatabase();
    }
    if (scene.packsMerged() != kPacks)
        state.SkipWithError("not every pack was merged");
    state.counters["packs"] = kPacks;
    state.counters["grooves"] = static_cast<double>(state.range(0) + kUserGrooves);
}
BENCHMARK(BM_FirstOnlineRefresh)->Arg(40000)->Arg(200000)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OnlineRefreshWithoutChange(benchmark::State& state)
{
    RefreshScene& scene = sceneFor(static_cast<int>(state.range(0)));
    if (!scene.ready || !scene.emptyOnlineDatabase())
    {
        state.SkipWithError("the scene could not be built");
        return;
    }
    scene.provider->refreshOnlineDatabase();
    if (scene.packsMerged() != kPacks)
    {
        state.SkipWithError("not every pack was merged");
        return;
    }
    for (auto _ : state)
        scene.provider->refreshOnlineDatabase();
    state.counters["grooves"] = static_cast<double>(state.range(0) + kUserGrooves);
}
BENCHMARK(BM_OnlineRefreshWithoutChange)->Arg(40000)->Arg(200000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
