// The online catalogue's test fixture: a data folder, a fake editor, a
// listener that records the reports, and two loopback HTTPS servers (the
// catalogue services and a second one that only records) with the endpoint
// table and the CA setting pointing at them.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/Common/online/HttpsHarness.h"
#include "midi/MidiLoop.h"
#include "online/OnlineMidiManager.h"
#include "foundation/Registry.h"
#include "foundation/StringCipher.h"
#include "tests/support/TestSupport.h"

namespace onlinetest {

// Runs a real OnlineMidiManager against servers on loopback and records what it reports. SetUp
// empties the server logs and routes, creates the folders and points the settings and endpoints at
// the servers. A test then sets its routes, and initialise() starts a manager and blocks until the
// listener holds a report that ends the run. The servers live for the whole suite, while bridge
// and listener belong to a single test and are handed to the manager by address, so a manager must
// be destroyed before its fixture.
class FakeCatalogueBridge : public OnlineCatalogueBridge
{
public:
    std::vector<std::string> installedLibraryNames;
    std::string writeable, shared, midiLibrary;

    std::vector<std::string> getInstalledLibraryNames() override { return installedLibraryNames; }
    std::string getMidiLibraryPath() override { return midiLibrary; }
    std::string getWriteablePath() override { return writeable; }
    std::string getWriteableComPath() override { return shared; }
};

class RecordingListener : public OnlineMidiListener
{
public:
    void onCatalogueReceived() override { add("received"); }
    void onCatalogueError(const std::string& text) override { add("error:" + text); }
    void onPackDatabasesUpdated() override { add("updated"); }
    // Stores the loop and its event under one lock, so whoever sees "groove" also finds lastLoop
    // set. It can't call add() while holding the lock, because add() locks the same non-recursive
    // mutex.
    void onGrooveDownloaded(std::unique_ptr<MidiLoop> loop) override
    {
        std::lock_guard<std::mutex> guard(lock);
        lastLoop = std::move(loop);
        events.push_back("groove");
    }
    void onDownloadError(const std::string& text) override { add("downloadError:" + text); }

    // Returns a copy, so callers can walk the events without the lock while further reports
    // arrive.
    std::vector<std::string> snapshot()
    {
        std::lock_guard<std::mutex> guard(lock);
        return events;
    }
    bool has(const std::string& event)
    {
        const auto all = snapshot();
        return std::find(all.begin(), all.end(), event) != all.end();
    }
    // Waits for a report that ends an initialisation or a download.
    bool waitForEnd(int milliseconds = 20000)
    {
        // "received" doesn't count as an end, since a normal run reports "received" and then
        // "updated". Events of an earlier run would satisfy the wait at once, so clear them before
        // a second run.
        return waitFor(
            [&] {
                for (const std::string& e : snapshot())
                    if (e == "updated" || e == "groove" || e.starts_with("error:") || e.starts_with("downloadError:"))
                        return true;
                return false;
            },
            milliseconds);
    }

    // Guards events and lastLoop. Tests that touch events directly do so while no manager is
    // alive.
    std::mutex lock;
    std::vector<std::string> events;
    std::unique_ptr<MidiLoop> lastLoop;

private:
    void add(std::string event)
    {
        std::lock_guard<std::mutex> guard(lock);
        events.push_back(std::move(event));
    }
};

class OnlineFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const Certificates& c = certificates();
        services = new HttpsServer(c.ipCert, c.ipKey);
        recorder = new HttpsServer(c.ipCert, c.ipKey);
    }
    static void TearDownTestSuite()
    {
        delete services;
        delete recorder;
        services = recorder = nullptr;
    }

    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, but TearDown still runs.
        ASSERT_TRUE(services->running() && recorder->running());
        services->clearLog();
        recorder->clearLog();
        // Drops the replies set by the previous test, as the server is shared.
        services->setRoutes({});
        bridge.writeable = home.file("data");
        bridge.shared = home.file("shared");
        bridge.midiLibrary = home.file("midi");
        for (const std::string& d : {bridge.writeable, bridge.shared, bridge.shared + "/Database", bridge.midiLibrary})
            testsupport::runCommand("mkdir -p " + testsupport::shellQuote(d));
        registryWrite(1, "OnlineCAFile", certificates().caFile.c_str());
        registryWrite(1, "OnlineLowSpeedTime", "2");
        pointEndpointsAt(*services);
    }
    // Takes back the settings and endpoints, which would otherwise reach the next test. The
    // managers are locals of the test bodies, so they are gone by now.
    void TearDown() override
    {
        clearEndpoints();
        registryWrite(1, "OnlineCAFile", nullptr);
        registryWrite(1, "OnlineLowSpeedTime", nullptr);
    }

    static void pointEndpointsAt(const HttpsServer& server)
    {
        setEndpoint("CatalogueAddress", server.url("/catalogue"));
        setEndpoint("CataloguePrefix", "client=test");
        setEndpoint("PackAddress", server.url("/pack"));
        // Ends in "key=" because the escaped pack key follows directly: "Funk Pack" gives
        // "client=test&key=Funk%20Pack".
        setEndpoint("PackPrefix", "client=test&key=");
        setEndpoint("GrooveAddress", server.url("/groove"));
        setEndpoint("GroovePrefix", "client=test");
        setEndpoint("UpdateAddress", server.url("/update"));
        setEndpoint("UpdatePrefix", "client=test");
        // The domain "invalid" is reserved and never resolves, so nothing can be fetched from this
        // page.
        setEndpoint("ProductPage", "https://example.invalid/product");
    }

    std::unique_ptr<OnlineMidiManager> makeManager()
    {
        return std::make_unique<OnlineMidiManager>(&bridge, &listener);
    }

    // Runs one initialisation to its end report.
    std::vector<std::string> initialise(OnlineMidiManager& manager)
    {
        manager.startInitialisation();
        // On a timeout the test is marked failed but goes on, and the snapshot shows how far the
        // run came.
        EXPECT_TRUE(listener.waitForEnd());
        return listener.snapshot();
    }

    static inline HttpsServer* services = nullptr;
    static inline HttpsServer* recorder = nullptr;
    testsupport::TempDir home;
    FakeCatalogueBridge bridge;
    RecordingListener listener;
};

// The packs are inserted as they stand, so they must already be XML elements, such as joined
// results of packXml().
inline std::string catalogueXml(const std::string& packs, const std::string& result = "BW_OK")
{
    return "<?xml version=\"1.0\"?><BW_ServerResponse result=\"" + result + "\">" + packs + "</BW_ServerResponse>";
}

// The extra text goes in as further attributes, for example image="..." or parents="...". Nothing
// is escaped, so a quote or an ampersand in an argument would break the XML.
inline std::string packXml(const std::string& key, const std::string& version, const std::string& extra = "")
{
    return "<pack key=\"" + key + "\" name=\"" + key + " Pack\" version=\"" + version + "\" " + extra + "/>";
}

}  // namespace onlinetest
