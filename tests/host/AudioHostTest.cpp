// The audio device host on JUCE's device manager with fake device types: the
// type-name translations, opening and the reopening of large buffers, channel
// lists, the ASIO control panel, and the routing of the engine's outputs in
// copy and mix mode through the device callback.
#include "host/DeviceTypeNames.h"
#include "tests/host/FakeDeviceType.h"
#include "tests/host/HostTestSupport.h"
#include "host/SoloWorkThread.h"
#include "tests/Common/midi/SongLogCapture.h"
#include "host/jAudioHost.h"
#include "host/solohost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Two stored spellings lead to one device type: both "Windows DirectSound" and "DirectSound"
// become "DirectSound", so the way back yields only the shorter one. The empty name passes through
// unchanged.
TEST(DeviceTypeNames, StoredNamesTranslateAtTheBorder)
{
    const std::pair<const char*, const char*> fromApi[] = {
        {"WASAPI", "Windows Audio"}, {"Windows DirectSound", "DirectSound"}, {"ASIO", "ASIO"},
        {"JACK", "JACK"},            {"DirectSound", "DirectSound"},          {"", ""},
    };
    for (const auto& [stored, type] : fromApi)
        EXPECT_EQ(deviceTypeFromApiName(stored), type) << stored;
    const std::pair<const char*, const char*> toApi[] = {
        {"Windows Audio", "WASAPI"}, {"DirectSound", "DirectSound"}, {"ASIO", "ASIO"}, {"JACK", "JACK"},
    };
    for (const auto& [type, stored] : toApi)
        EXPECT_EQ(apiNameFromDeviceType(type), stored) << type;
}

// An audio host whose device manager knows only the fake "ASIO" and "Other" types.
struct FakeDevices : ::testing::Test
{
    // The statistics are shared with the fake types, which the device manager owns, so a test can
    // still read what was opened after a device is gone.
    std::shared_ptr<FakeDeviceStats> asioStats = std::make_shared<FakeDeviceStats>();
    std::shared_ptr<FakeDeviceStats> otherStats = std::make_shared<FakeDeviceStats>();
    // Declared before the host because the host is given its address; the listener must outlive
    // it.
    FixedRateListener listener{48000.0};
    std::unique_ptr<AudioHost> host;

    void SetUp() override
    {
        host = std::make_unique<AudioHost>(&listener);
        // Both types are added before anything asks the manager for its list. JUCE creates the
        // platform's own types only while that list is empty. The order counts too: "ASIO" gets
        // index 0 and "Other" index 1.
        host->getDeviceManager().addAudioDeviceType(std::make_unique<FakeDeviceType>("ASIO", "Fake ASIO", asioStats));
        host->getDeviceManager().addAudioDeviceType(
            std::make_unique<FakeDeviceType>("Other", "Fake Other", otherStats));
    }
    void TearDown() override { host.reset(); }
};

TEST_F(FakeDevices, ADeviceOpenedWithLargeBuffersIsReopenedAt256)
{
    SongLogCapture log;
    host->initialise();
    EXPECT_EQ(host->getDeviceTypeName(), "ASIO") << "initialisation keeps the device it found";
    EXPECT_EQ(host->getOutputDeviceName(), "Fake ASIO");
    // The device found is measured as one opened is: the audio page shows
    // its latencies, and the settings fall back to its block size.
    EXPECT_GT(host->getBufferSize(), 0);
    // The fake device reports an output latency of 512 frames, which at 48 kHz is 512 * 1000 /
    // 48000 = 10.67 ms.
    EXPECT_NEAR(host->getOutputLatency(), 512 * 1000.0 / 48000.0, 1e-9);
    EXPECT_NEAR(host->getBufferDuration(), host->getBufferSize() * 1000.0 / 48000.0, 1e-9);

    ASSERT_TRUE(host->openNewDev("ASIO", "Fake ASIO", "", 4096)) << host->getLastDeviceError();
    // A fatal check, because the index size() - 2 below would wrap around with fewer than two
    // entries. The count is a lower bound since initialise() has opened the device as well.
    ASSERT_GE(asioStats->openedBufferSizes.size(), 2u);
    EXPECT_EQ(asioStats->openedBufferSizes.back(), 256);
    // The requested size is tried first and the smaller one follows: the last two openings are
    // 4096, then 256.
    EXPECT_EQ(asioStats->openedBufferSizes[asioStats->openedBufferSizes.size() - 2], 4096);
    EXPECT_EQ(host->getBufferSize(), 256);
    EXPECT_EQ(host->getNumOutputChannels(), 2);
    EXPECT_EQ(host->getEngineChannelHint(), 2);
    EXPECT_NEAR(host->getOutputLatency(), 512 * 1000.0 / 48000.0, 1e-9);
    EXPECT_NEAR(host->getInputLatency(), 128 * 1000.0 / 48000.0, 1e-9);
    // The duration follows the reopened size: 256 frames last 5.33 ms, where 4096 would have given
    // 85.33 ms.
    EXPECT_NEAR(host->getBufferDuration(), 256 * 1000.0 / 48000.0, 1e-9);
    EXPECT_GE(listener.changes, 1) << "the device's rate reaches the main window";
    EXPECT_EQ(listener.lastRate, 48000.0);
    EXPECT_NE(log.debug().find("--Opening ASIO device \"Fake ASIO\"--"), std::string::npos) << log.debug();

    // A device that does not exist keeps the previous texts.
    EXPECT_FALSE(host->openNewDev("Other", "Missing", "", 256));
    // The failed attempt leaves an error text to show, while the type name still describes the
    // device opened before.
    EXPECT_FALSE(host->getLastDeviceError().empty());
    EXPECT_EQ(host->getDeviceTypeName(), "ASIO");
}

TEST_F(FakeDevices, TypesDevicesAndChannelsAreListed)
{
    EXPECT_EQ(host->getNumDeviceTypes(), 2);
    EXPECT_EQ(host->getDeviceTypeName(0), "ASIO");
    EXPECT_EQ(host->getDeviceTypeName(1), "Other");
    // An index past the last type answers an empty name.
    EXPECT_EQ(host->getDeviceTypeName(2), "");
    std::vector<std::string> devices;
    host->getDeviceNames(1, devices);
    EXPECT_EQ(devices, std::vector<std::string>{"Fake Other"});

    // Before opening (a temporary device is asked) and after (the current one).
    for (bool opened : {false, true}) {
        // In the first pass no device is open, as this test does not call initialise(). In the
        // second the ASIO device is the current one, while "Other" still differs from it, so both
        // ways of asking are covered.
        if (opened) {
            ASSERT_TRUE(host->openNewDev("ASIO", "Fake ASIO", "", 256));
        }
        std::vector<std::string> asio, other, missing;
        host->listOutputChannels("ASIO", "Fake ASIO", asio);
        host->listOutputChannels("Other", "Fake Other", other);
        host->listOutputChannels("Other", "Nothing", missing);
        // Channel names of the ASIO type carry their number counted from 1, as in "B - (2)"; those
        // of the other type stay plain. A missing device leaves the list empty.
        EXPECT_EQ(asio, (std::vector<std::string>{"A - (1)", "B - (2)"}));
        EXPECT_EQ(other, (std::vector<std::string>{"A", "B"}));
        EXPECT_TRUE(missing.empty());
    }
}

TEST_F(FakeDevices, TheAsioControlPanelClosesTheOpenDriverFirst)
{
    ASSERT_TRUE(host->openNewDev("ASIO", "Fake ASIO", "", 256));
    EXPECT_TRUE(host->showAsioControlPanel("Fake ASIO")) << "the driver reported a change";
    EXPECT_EQ(asioStats->controlPanels, 1);
    EXPECT_FALSE(asioStats->openWhenPanelShown) << "an ASIO driver can be open only once";
    // The device stays closed after the panel, so the caller has to follow up with
    // restartIfClosed(), which brings the same device back.
    EXPECT_EQ(host->getDeviceManager().getCurrentAudioDevice(), nullptr);
    host->restartIfClosed();
    ASSERT_NE(host->getDeviceManager().getCurrentAudioDevice(), nullptr);
    EXPECT_EQ(host->getDeviceManager().getCurrentAudioDevice()->getName(), "Fake ASIO");
    EXPECT_FALSE(host->showAsioControlPanel("Fake Other")) << "not an ASIO driver";
    // The refused request showed no panel, so the count is still that of the first call.
    EXPECT_EQ(asioStats->controlPanels, 1);
}

// The device callback with the test synth's ramp (outputs 0 and 1) as the engine.
struct Routing : FakeDevices
{
    // The worker is built with the engine's address and the synth with a reference to it, so the
    // engine has to come first here and be destroyed last.
    solohost engine;
    SoloWorkThread worker{&engine};
    std::unique_ptr<SynthInEngine> synth;

    void SetUp() override
    {
        FakeDevices::SetUp();
        // If this fails, SetUp returns before the synth exists, and GoogleTest skips the test body
        // but still runs TearDown, which copes with an empty synth pointer.
        ASSERT_TRUE(host->openNewDev("ASIO", "Fake ASIO", "", 256));
        engine.setAudioHost(host.get());
        synth = std::make_unique<SynthInEngine>(engine, MAROVIA_TESTSYNTH);
        synth->request(kTestSynthRamp, 1.0f);
    }
    void TearDown() override
    {
        // The users are detached from the outside in: first the callback loses the worker, then
        // the synth leaves the engine, then the engine lets go of the host, which the base class
        // destroys last.
        host->setProcessor(nullptr);
        synth.reset();
        engine.setAudioHost(nullptr);
        FakeDevices::TearDown();
    }
    // One callback of n frames into `channels` device channels filled with a marker.
    std::vector<std::vector<float>> callback(int n, int channels = 2)
    {
        // The marker -3 tells a channel the host did not write from one it silenced.
        std::vector<std::vector<float>> device(size_t(channels), std::vector<float>(size_t(n), -3.0f));
        std::vector<float*> pointers;
        for (auto& channel : device)
            pointers.push_back(channel.data());
        host->audioDeviceIOCallback(nullptr, 0, pointers.data(), channels, n);
        return device;
    }
};

TEST_F(Routing, RoutesCopyOrMixTheEngineOutputsOntoTheDeviceChannels)
{
    struct Row
    {
        const char* what;
        int target0, target1;
        bool enabled1;
        bool copyMode;
        // These four act as factors in the expected sum, so 1, 1 on a channel means both engine
        // outputs added together there.
        int left0, right0, left1, right1;   // 1: the engine output is in channel 0/1
    };
    const Row rows[] = {
        {"default routing copies", 0, 1, true, true, 1, 0, 0, 1},
        {"both to channel 0 mix", 0, 0, true, false, 1, 1, 0, 0},
        {"crossed", 1, 0, true, true, 0, 1, 1, 0},
        {"a target past the device is skipped", 0, 5, true, true, 1, 0, 0, 0},
        {"a disabled route is skipped", 0, 1, false, true, 1, 0, 0, 0},
    };
    host->setProcessor(&worker);
    // The frame number runs on across the rows because the synth's ramp does: the second row
    // starts at frame 256, not at 0.
    int64_t frame = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row sets both targets and the switch of route 1, so nothing carries over from the
        // row before.
        host->setRouteTarget(0, row.target0);
        host->setRouteTarget(1, row.target1);
        host->setRouteEnabled(1, row.enabled1);
        // Copy mode is not set by the test; it follows from the targets. It is lost only in the
        // row where both routes share channel 0.
        EXPECT_EQ(host->getCopyMode(), row.copyMode);
        EXPECT_EQ(host->getRouteTarget(1), row.target1);
        const auto device = callback(256);
        for (int j = 0; j < 256; ++j, ++frame) {
            const double left = testSynthRamp(0, frame), right = testSynthRamp(1, frame);
            ASSERT_FLOAT_EQ(device[0][size_t(j)], float(row.left0 * left + row.right0 * right)) << j;
            // A channel without a route is expected to be 0, not -3: the host clears what it does
            // not fill.
            ASSERT_FLOAT_EQ(device[1][size_t(j)], float(row.left1 * left + row.right1 * right)) << j;
        }
    }
    // Route numbers out of range are answered, not read: -1 and 32 count as disabled, and the
    // target of route 40 is 0.
    EXPECT_FALSE(host->isRouteEnabled(-1));
    EXPECT_FALSE(host->isRouteEnabled(32));
    EXPECT_EQ(host->getRouteTarget(40), 0);
}

TEST_F(Routing, ACallbackLongerThanTheEngineBuffersIsRenderedWhole)
{
    host->setProcessor(&worker);
    const auto device = callback(3000);
    for (int64_t f = 0; f < 3000; ++f) {
        // The engine renders at most 2048 frames at once, so the ramp must run on without a gap or
        // repeat at frame 2048. Exact equality holds because the default routing copies.
        ASSERT_EQ(device[0][size_t(f)], testSynthRamp(0, f)) << f;
        ASSERT_EQ(device[1][size_t(f)], testSynthRamp(1, f)) << f;
    }
}

TEST_F(Routing, WithoutAProcessorTheDeviceGetsSilence)
{
    // No processor has been set in this test. Three channels are used so that one without a
    // default route is checked as well.
    const auto device = callback(128, 3);
    for (const auto& channel : device)
        EXPECT_EQ(channel, std::vector<float>(128, 0.0f));
    // The synth is loaded in the engine, yet the callback did not reach it.
    EXPECT_EQ(synth->report().blocks, 0);
}

}  // namespace
