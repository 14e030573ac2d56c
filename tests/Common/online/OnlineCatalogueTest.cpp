// The catalogue request against loopback HTTPS: what is sent, which packs
// are kept, and the text of every failure.
#include <chrono>

#include "online/CataloguePack.h"
#include "tests/Common/online/OnlineFixture.h"

using namespace onlinetest;

namespace {

// Adds nothing to the fixture; it gives these tests their own suite name.
class CatalogueRequest : public OnlineFixture
{
};

// Each refused pack has one flaw in its key, such as two characters only, a colon, a slash, a
// leading dot or a tab, or it is an element with nothing but a key. None of them may cost the
// valid packs their place.
TEST_F(CatalogueRequest, SendsThePrefixWithTheSchemaAndKeepsOnlyValidPacks)
{
    const std::string packs = packXml("ab", "1") + packXml("a:b", "1") + packXml("a/b", "1")
                              + packXml(".hidden", "1") + packXml("bad&#9;key", "1")
                              + packXml("Funk Pack", "1.2", "url=\"https://shop/funk\" parents=\"a||Drums|xy\"")
                              + packXml("Funk Pack", "9.9") + "<pack key=\"NoName\"/>";
    services->setRoutes({{"/catalogue", {.body = catalogueXml(packs)}}});
    auto manager = makeManager();
    const auto events = initialise(*manager);
    // The order counts: the reply is reported as received before the list is reported as updated.
    EXPECT_EQ(events, (std::vector<std::string> {"received", "updated"}));

    const auto requests = services->requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/catalogue");
    EXPECT_EQ(requests[0].body, "client=test&schema=4");

    const auto list = manager->packList();
    ASSERT_EQ(list->size(), 2u);   // both "Funk Pack" entries stay; lookups find the first
    // Of "a||Drums|xy" only Drums is left: the empty name and those of one or two characters are
    // dropped, as the key "ab" was.
    EXPECT_EQ((*list)[0].parents, (std::vector<std::string> {"Drums"}));
    std::string name, version, url;
    ASSERT_TRUE(manager->findPack("Funk Pack", &name, &version, &url));
    // The second entry has version 9.9, so 1.2 shows that the lookup took the first.
    EXPECT_EQ(version, "1.2");
    EXPECT_EQ(url, "https://shop/funk");
    // Null pointers are passed where only the yes or no of the lookup matters.
    EXPECT_FALSE(manager->findPack(".hidden", nullptr, nullptr, nullptr));
    EXPECT_EQ(manager->packParents("Funk Pack"), (std::vector<std::string> {"Drums"}));
    EXPECT_EQ(manager->getState(), OnlineMidiManager::kPackListKnown);
}

// A reply names the page the shop button opens: only an https page is kept,
// never a local program, a file or a plain-text address; and however many
// packs it lists, the catalogue thread looks at a bounded number.
TEST(CatalogueReplyReading, OnlyHttpsPagesAreKeptAndThePackListIsBounded)
{
    // Pairs of the address sent and the address expected back. Besides other schemes and local
    // paths, https without a host and an address with a space come back empty.
    const std::pair<const char*, const char*> pages[] = {
        {"https://shop.example/funk?x=1", "https://shop.example/funk?x=1"},
        {"http://shop.example/funk", ""},
        {"/usr/bin/xterm", ""},
        {"../../../usr/bin/env", ""},
        {"/usr/share/applications/xterm.desktop", ""},
        {"file:///usr/bin", ""},
        {"javascript:alert(1)", ""},
        {"https://", ""},
        {"https:///etc/passwd", ""},
        {"https://shop.example/a b", ""},
    };
    std::string packs;
    for (size_t i = 0; i < std::size(pages); ++i)
        packs += packXml("Pack " + std::to_string(i), "1", std::string("url=\"") + pages[i].first + "\"");
    const online::CatalogueReply reply = online::parseCatalogueReply(catalogueXml(packs));
    ASSERT_TRUE(reply.ok);
    // A refused address empties only the url field: the pack itself stays, which keeps the indexes
    // of the two lists in step for the loop below.
    ASSERT_EQ(reply.packs.size(), std::size(pages));
    for (size_t i = 0; i < std::size(pages); ++i)
        EXPECT_EQ(reply.packs[i].url, pages[i].second) << pages[i].first;

    // 500 packs over the limit, each with a key of its own, so that the cut cannot be mistaken for
    // the removal of equal ones.
    std::string many;
    for (size_t i = 0; i < online::kMaxCataloguePacks + 500; ++i)
        many += packXml("Pack " + std::to_string(i), "1");
    const online::CatalogueReply bounded = online::parseCatalogueReply(catalogueXml(many));
    ASSERT_TRUE(bounded.ok);
    ASSERT_EQ(bounded.packs.size(), online::kMaxCataloguePacks);
    // Keys count from 0, so the last one kept is the limit less one: the front of the list stays
    // and the rest is dropped.
    EXPECT_EQ(bounded.packs.back().key, "Pack " + std::to_string(online::kMaxCataloguePacks - 1));
}

TEST_F(CatalogueRequest, ServiceResultsGiveTheirTexts)
{
    // A service result gives an access or update text; content that is not the expected document
    // gives the server error. The body with a DOCTYPE is refused although its result is BW_OK.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<BW_ServerResponse result=\"BW_UPDATE_REQUIRED\"/>", "Software update required."},
        {"<BW_ServerResponse result=\"BW_INPUT_ERROR\"/>", "Access denied - bad request."},
        {"<BW_ServerResponse result=\"BW_ID_ERROR\"/>", "Access denied - bad request."},
        {"<BW_ServerResponse result=\"BW_WHATEVER\"/>", "Access denied - unknown error."},
        {"<BW_ServerResponse/>", "Access denied - unknown error."},
        {"<Other result=\"BW_OK\"/>", "Internal server error."},
        {"<html><body>not xml", "Internal server error."},
        {"<!DOCTYPE x [<!ENTITY a \"b\">]><BW_ServerResponse result=\"BW_OK\"/>", "Internal server error."},
    };
    for (const auto& [body, text] : cases)
    {
        services->setRoutes({{"/catalogue", {.body = body}}});
        // Each case has a new manager and an emptied listener, so neither an earlier state nor an
        // earlier report can reach the comparison.
        auto manager = makeManager();
        listener.events.clear();
        EXPECT_EQ(initialise(*manager), (std::vector<std::string> {"error:" + text})) << body;
        // After a failure the manager is back at idle, not left in a running state.
        EXPECT_EQ(manager->getState(), OnlineMidiManager::kIdle);
    }
}

TEST_F(CatalogueRequest, HttpStatusesGiveTheTableTexts)
{
    // Statuses without a text of their own show their number, as 418 does. 204 is among them:
    // though it belongs to the success class, it does not count as a catalogue.
    const std::vector<std::pair<int, std::string>> cases = {
        {404, "Server resource missing."},        {410, "Server resource missing."},
        {500, "Internal server error."},          {502, "Connection error: bad gateway."},
        {503, "Server temporarily unavailable."}, {504, "Gateway timeout error."},
        {418, "Connection error (418)."},         {204, "Connection error (204)."},
    };
    for (const auto& [status, text] : cases)
    {
        // A good catalogue body: only the status decides.
        services->setRoutes({{"/catalogue", {.status = status, .body = catalogueXml("")}}});
        auto manager = makeManager();
        listener.events.clear();
        EXPECT_EQ(initialise(*manager), (std::vector<std::string> {"error:" + text})) << status;
    }
}

TEST_F(CatalogueRequest, ARedirectIsNeitherFollowedNorTakenAsSuccess)
{
    // The redirect is tempting in both ways: its own body is a valid catalogue, and its target
    // would serve another one. Taking either would put a pack into the list.
    Route moved {.status = 302, .body = catalogueXml(packXml("Moved Pack", "1"))};
    moved.headers["Location"] = recorder->url("/catalogue");
    services->setRoutes({{"/catalogue", moved}});
    recorder->setRoutes({{"/catalogue", {.body = catalogueXml(packXml("Elsewhere", "1"))}}});
    auto manager = makeManager();
    EXPECT_EQ(initialise(*manager), (std::vector<std::string> {"error:Connection error (302)."}));
    // No request at the target proves that the redirect was not followed, which the error text
    // alone would not show.
    EXPECT_TRUE(recorder->requests().empty());
    EXPECT_TRUE(manager->packList()->empty());
}

TEST_F(CatalogueRequest, UntrustedOrMismatchedCertificatesAndRefusedPorts)
{
    services->setRoutes({{"/catalogue", {.body = catalogueXml("")}}});
    {
        // The server's certificate is signed by TestCA, so trusting only the other CA makes the
        // chain fail while the server itself is in order.
        registryWrite(1, "OnlineCAFile", certificates().otherCaFile.c_str());
        auto manager = makeManager();
        EXPECT_EQ(initialise(*manager), (std::vector<std::string> {"error:Connection error."}));
        // The right CA is put back, or the cases below would fail for this reason instead of their
        // own.
        registryWrite(1, "OnlineCAFile", certificates().caFile.c_str());
    }
    {
        HttpsServer localhostOnly(certificates().dnsCert, certificates().dnsKey);
        ASSERT_TRUE(localhostOnly.running());
        localhostOnly.setRoutes({{"/catalogue", {.body = catalogueXml("")}}});
        pointEndpointsAt(localhostOnly);
        listener.events.clear();
        auto manager = makeManager();
        EXPECT_EQ(initialise(*manager), (std::vector<std::string> {"error:Connection error."}));
        // The connection has to end in the handshake, before any HTTP request is sent, so the
        // server's log stays empty.
        EXPECT_TRUE(localhostOnly.requests().empty());
    }
    {
        // Nothing but HTTPS is spoken, even to a server that would answer.
        HttpsServer plainHttp("-", "-");
        ASSERT_TRUE(plainHttp.running());
        plainHttp.setRoutes({{"/catalogue", {.body = catalogueXml(packXml("Plain Pack", "1"))}}});
        // The address is built by hand because url() always begins with https.
        setEndpoint("CatalogueAddress", "http://127.0.0.1:" + std::to_string(plainHttp.port()) + "/catalogue");
        listener.events.clear();
        auto manager = makeManager();
        EXPECT_EQ(initialise(*manager), (std::vector<std::string> {"error:Connection error."}));
        EXPECT_TRUE(plainHttp.requests().empty());
        EXPECT_TRUE(manager->packList()->empty());
    }
    {
        // A refused connection has its own text, "Connection failed.", apart from the "Connection
        // error." of the certificate cases.
        setEndpoint("CatalogueAddress", "https://127.0.0.1:" + std::to_string(refusedPort()) + "/catalogue");
        listener.events.clear();
        auto manager = makeManager();
        EXPECT_EQ(initialise(*manager), (std::vector<std::string> {"error:Connection failed."}));
    }
    {
        // No address in the table.
        clearEndpoints();
        listener.events.clear();
        auto manager = makeManager();
        EXPECT_EQ(initialise(*manager), (std::vector<std::string> {"error:Connection initialization failed."}));
    }
}

TEST_F(CatalogueRequest, AStalledServerStopsPromptlyOrTimesOut)
{
    // The server takes the request and then holds back its answer for 30 seconds, longer than any
    // time limit checked below.
    services->setRoutes({{"/catalogue", {.body = catalogueXml(""), .stall = 30}}});
    {
        // Long enough that only the stop can end it.
        registryWrite(1, "OnlineLowSpeedTime", "30");
        auto manager = makeManager();
        manager->startInitialisation();
        // Waits until the request is in the server's log, so that stopAll() meets a transfer that
        // is under way and not one yet to start.
        ASSERT_TRUE(waitFor([&] { return !services->requests().empty(); }, 10000));
        const auto before = std::chrono::steady_clock::now();
        manager->stopAll();
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(3));
        EXPECT_EQ(manager->getState(), OnlineMidiManager::kIdle);
        // A stop asked for by the caller is no failure, so the listener hears nothing, not even an
        // error.
        EXPECT_TRUE(listener.snapshot().empty());
    }
    // Headers, then nothing: the low-speed limit (2 s here) gives up.
    registryWrite(1, "OnlineLowSpeedTime", "2");
    services->setRoutes({{"/catalogue", {.body = catalogueXml(""), .stallAfterHeaders = 30}}});
    auto manager = makeManager();
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(initialise(*manager), (std::vector<std::string> {"error:Connection timed out."}));
    // 15 seconds lie between the 2-second limit and the 30-second stall: generous for a slow
    // machine, yet too short for the end of the stall to have produced the result.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(15));
}

TEST_F(CatalogueRequest, AReplyBeyondTheXmlLimitIsRefused)
{
    // A body of 20,000,000 bytes given by size alone, so the test does not have to write such a
    // text into the routes file. The status is the default 200, which leaves the length as the
    // cause of the error.
    services->setRoutes({{"/catalogue", {.size = 20 * 1000 * 1000}}});
    auto manager = makeManager();
    EXPECT_EQ(initialise(*manager), (std::vector<std::string> {"error:Connection error."}));
}

}  // namespace
