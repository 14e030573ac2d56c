// Marovia.so as a host meets it: its three entry points, the legacy-host
// flag, the identity in the effect record and the answers to the host's
// questions, and the processing road of an instrument without a kit.
#include "tools/testhost/TestHost.h"
#include "tests/support/TestSupport.h"

#include "platform/vst2/VstOpcodes.h"
#include "platform/vst2/VstPinProperties.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>

namespace {

const char* const kPlugin = MAROVIA_PLUGIN;

testhost::HostOptions options(const std::string& entry = "", intptr_t version = 2400, bool supplyIdle = false)
{
    testhost::HostOptions o;
    o.entryPoint = entry;
    o.version = version;
    o.supplyIdle = supplyIdle;
    o.canDo.push_back("supplyIdle");
    return o;
}

// Runs body in a fresh process (the legacy-host flag lives as long as the
// library stays loaded) and expects it to exit with 0.
// The "threadsafe" style starts the test program anew rather than forking
// this one, which may have loaded the library already.
template <typename Body>
void inFreshProcess(Body body)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const int failures = body();
            std::_Exit(failures);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace

TEST(VstEntry, TheLibraryExportsExactlyTheThreeEntriesAndMainIsMAIN)
{
    void* library = dlopen(kPlugin, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    void* vstMain = dlsym(library, "VSTPluginMain");
    void* main = dlsym(library, "main");
    void* upper = dlsym(library, "MAIN");
    EXPECT_NE(vstMain, nullptr);
    EXPECT_NE(main, nullptr);
    EXPECT_EQ(main, upper);
    dlclose(library);
    const auto listing = testsupport::runCommand("nm -D --defined-only " + testsupport::shellQuote(kPlugin));
    ASSERT_EQ(listing.exitCode, 0);
    int symbols = 0;
    for (size_t at = 0; (at = listing.output.find('\n', at)) != std::string::npos; ++at)
        ++symbols;
    EXPECT_EQ(symbols, 3) << listing.output;
}

TEST(VstEntry, AHostWithoutAVersionGetsNothingFromEitherEntry)
{
    for (const char* entry : {"VSTPluginMain", "main", "MAIN"}) {
        testhost::TestHost host(options(entry, 0));
        EXPECT_FALSE(host.load(kPlugin)) << entry;
        EXPECT_NE(host.error().find("no effect"), std::string::npos) << host.error();
    }
    // Any other version is taken.
    testhost::TestHost old(options("VSTPluginMain", 2100));
    EXPECT_TRUE(old.load(kPlugin)) << old.error();
}

TEST(VstEntry, TheEffectRecordCarriesTheInstrumentsIdentity)
{
    testhost::TestHost host(options());
    ASSERT_TRUE(host.load(kPlugin)) << host.error();
    ASSERT_TRUE(host.start());
    const AEffect* effect = host.effect();
    EXPECT_EQ(effect->uniqueID, vstFourCC("gvke"));
    EXPECT_EQ(effect->numInputs, 0);
    EXPECT_EQ(effect->numOutputs, 32);
    EXPECT_EQ(effect->numParams, 10);
    EXPECT_EQ(effect->numPrograms, 1);
    EXPECT_EQ(effect->flags, effFlagsHasEditor | effFlagsCanReplacing | effFlagsIsSynth | effFlagsProgramChunks);
    EXPECT_EQ(host.dispatch(effGetVstVersion), 2400);
    EXPECT_EQ(host.dispatch(effGetVendorVersion), 2210);
    EXPECT_EQ(host.dispatch(effGetPlugCategory), kPlugCategSynth);
    EXPECT_EQ(host.dispatch(effGetNumMidiInputChannels), 1);
    EXPECT_EQ(host.queryText(effGetVendorString), "Brantwick");
    EXPECT_EQ(host.queryText(effGetEffectName), "Marovia");
    EXPECT_EQ(host.queryText(effGetProductString), "Marovia");
    EXPECT_EQ(host.queryText(effGetProgramName), "Basic");
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(host.queryText(effGetParamName, i), "Ctrl " + std::to_string(i + 1));
    struct CanDo
    {
        const char* text;
        intptr_t answer;
    };
    for (const CanDo& row : {CanDo{"receiveVstEvents", 1}, CanDo{"receiveVstMidiEvent", 1}, CanDo{"sendVstEvent", 1},
                             CanDo{"sendVstEvents", 1}, CanDo{"sendVstMidiEvent", 1}, CanDo{"receiveVstTimeInfo", 1},
                             CanDo{"bypass", -1}, CanDo{"offline", -1}})
        EXPECT_EQ(host.dispatch(effCanDo, 0, 0, const_cast<char*>(row.text)), row.answer) << row.text;
    const char* labels[] = {"MV1", "MV1R", "MV2", "MV2R"};
    for (int i = 0; i < 4; ++i) {
        VstPinProperties pin{};
        ASSERT_EQ(host.dispatch(effGetOutputProperties, i, 0, &pin), 1);
        EXPECT_STREQ(pin.label, labels[i]);
        EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);
    }
    VstPinProperties pin{};
    EXPECT_EQ(host.dispatch(effGetOutputProperties, 32, 0, &pin), 0);
}

TEST(VstEntry, VSTPluginMainLeavesTheLegacyFlagClear)
{
    inFreshProcess([] {
        testhost::TestHost host(options("VSTPluginMain", 2400, true));
        if (!host.load(kPlugin) || !host.start())
            return 1;
        // Without the flag the instrument idles on its own thread and never asks the host.
        return host.idleRequested() ? 2 : 0;
    });
}

TEST(VstEntry, MainAndMAINSetTheLegacyFlagAndALegacyHostSuppliesIdle)
{
    for (const char* entry : {"main", "MAIN"}) {
        inFreshProcess([entry] {
            testhost::TestHost host(options(entry, 2400, true));
            if (!host.load(kPlugin) || !host.start())
                return 1;
            if (!host.loadedThroughLegacyEntry() || !host.idleRequested())
                return 2;
            testhost::RenderPlan plan;
            plan.frames = 2048;
            testhost::RenderResult result;
            return host.render(plan, result) ? 0 : 3;   // with effIdle after every block
        });
    }
}

TEST(VstEntry, TheFlagHoldsForLaterInstancesAndSurvivesARefusedHost)
{
    inFreshProcess([] {
        testhost::TestHost refused(options("main", 0, true));
        if (refused.load(kPlugin))
            return 1;
        testhost::TestHost first(options("main", 2400, true));
        testhost::TestHost second(options("VSTPluginMain", 2400, true));
        if (!first.load(kPlugin) || !first.start() || !second.load(kPlugin) || !second.start())
            return 2;
        return first.idleRequested() && second.idleRequested() ? 0 : 3;
    });
}

TEST(VstRoad, WithoutAKitTheInstrumentStaysSilentDropsEventsAndNeverAllocates)
{
    testhost::TestHost host(options());
    ASSERT_TRUE(host.load(kPlugin)) << host.error();
    ASSERT_TRUE(host.start());
    testhost::RenderPlan plan;
    plan.frames = 44100;
    plan.blockSizes = {512, 100, 64};
    std::string error;
    ASSERT_TRUE(testhost::parseMidiScript("0:90 3c 64; 1000:b0 78 00; 2000:80 3c 00", plan.midi, error)) << error;
    ASSERT_TRUE(testhost::parseTransportScript("0:tempo=120,play", plan.transport, error)) << error;
    testhost::RenderResult result;
    ASSERT_TRUE(host.render(plan, result)) << host.error();
    for (const auto& output : result.outputs)
        for (float v : output)
            ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(result.overruns(), 0);
    if (testhost::AllocationCounter::available()) {
        EXPECT_EQ(result.processAllocations(0).allocations, 0);
        EXPECT_EQ(result.eventAllocations(0).allocations, 0);
    }
    // The state chunk is there once the instrument is ready.
    void* chunk = nullptr;
    EXPECT_GT(host.dispatch(effGetChunk, 0, 0, &chunk), 0);
    EXPECT_NE(chunk, nullptr);
}

// The network libraries (libcurl and the TLS, Kerberos and LDAP libraries
// it brings) are loaded with the first online transfer, not with the
// instrument: loading, starting and playing it maps none of them.
TEST(VstEntry, AnInstrumentThatNeverGoesOnlineMapsNoNetworkLibrary)
{
    inFreshProcess([] {
        testhost::TestHost host(options());
        if (!host.load(kPlugin) || !host.start())
            return 1;
        testhost::RenderPlan plan;
        plan.frames = 4410;
        testhost::RenderResult result;
        if (!host.render(plan, result))
            return 2;
        const std::string maps = testsupport::readFile("/proc/self/maps");
        if (maps.find("Marovia") == std::string::npos)
            return 3;
        return maps.find("libcurl") == std::string::npos && maps.find("libgnutls") == std::string::npos ? 0 : 4;
    });
}
