// The audio, MIDI timer and GUI threads of the standalone host share the
// engine, the audio device host and the MIDI input under ThreadSanitizer: ten
// seconds of audio while every setting changes, with no race reported.
#include "tests/host/AudioStress.h"
#include "tests/host/HostFrameSupport.h"
#include "host/HostPrefs.h"
#include "tests/host/JackServerCheck.h"
#include "tests/support/TestSupport.h"
#include "tests/platform/vst2/plugin/TestSynthProtocol.h"
#include "platform/vst2/VstOpcodes.h"
#include "host/jAudioHost.h"
#include "host/solohost.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <thread>

// The test synth, built into this program.
extern "C" AEffect* VSTPluginMain(audioMasterCallback host);

namespace {

struct NoProbe : AudioProbe
{
    void arm() override {}
    void disarm() override {}
};

TEST(HostConcurrency, AudioMidiAndGuiThreadsShareTheEngineWithoutRaces)
{
    testsupport::TempDir resources;
    mkdir(resources.file("Clicks").c_str(), 0755);
    for (const char* name : {"Click1_Hard", "Click1_Soft"})
        testsupport::runCommand("sox -n -r 48000 -c 1 " + resources.file("Clicks/") + name +
                                ".wav synth 0.02 sine 1500 2>&1");
    NoProbe probe;
    const AudioStressResult result = runAudioStress(nullptr, &VSTPluginMain, resources.path(), probe);
    EXPECT_EQ(result.callbacks, 1875);
    EXPECT_GT(result.guiRounds, 100);
    EXPECT_GT(result.midiDelivered, 100);
}

// The main window hands the plug-in to the engine, the run's JACK server
// drives the engine, and closing the plug-in takes it out of slot 0 before the
// editor and the instance close: no block reaches it from then on, though its
// editor takes its time to close while the device keeps running.
TEST(HostConcurrency, ClosingThePlugInOnJackLeavesTheEngineFirst)
{
    REQUIRE_JACK_SERVER();
    ScopedHives hives;
    prefsWriteString("AudioAPI", "JACK");
    prefsWriteString("AudioOutDevice", "system");
    solohost engine(HostIdentity{"Marovia", "", ""});
    ScriptedDialogs dialogs;
    TestFrame frame(&engine, dialogs);
    frame.builtInEntry = &VSTPluginMain;
    engine.setFrame(&frame);

    AEffect* effect = frame.createPlugInstance(frame.getPlugModule(), false);
    ASSERT_NE(effect, nullptr);
    TestSynthTrace trace;
    trace.editCloseMilliseconds = 100;
    effect->dispatcher(effect, effVendorSpecific, kTestSynthIndex, kTestSynthTrace, &trace, 0.0f);
    frame.setEffect(effect);
    frame.openPlug(effect);
    ASSERT_TRUE(frame.openPlugEditor());
    ASSERT_TRUE(frame.loadAudioSettings());
    ASSERT_EQ(frame.getAudioHost()->getDeviceTypeName(), "JACK");
    EXPECT_EQ(frame.getSampleRate(), 48000.0) << "the server's rate reached the window";

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (trace.blocks.load() < 40 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(trace.blocks.load(), 40) << "the JACK server ran no blocks";

    const int64_t callbacks = frame.getAudioHost()->callbackCount();
    ASSERT_TRUE(frame.closePlug(false));
    const auto later = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (frame.getAudioHost()->callbackCount() < callbacks + 20 && std::chrono::steady_clock::now() < later)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(frame.getAudioHost()->callbackCount(), callbacks + 20) << "the device runs on";
    EXPECT_EQ(trace.blocksAfterEditClose.load(), 0);
    const int32_t count = std::min(trace.count.load(), TestSynthTrace::kCapacity);
    ASSERT_GE(count, 2);
    EXPECT_EQ(trace.entries[count - 2].opcode, effEditClose);
    EXPECT_EQ(trace.entries[count - 1].opcode, effClose);
    EXPECT_EQ(trace.entries[count - 1].blocks, trace.blocks.load()) << "no block after the instance closed";

    frame.saveAudioSettings();
    EXPECT_EQ(prefsReadString("AudioAPI"), "JACK");
    EXPECT_EQ(prefsReadString("BufferSize"), "256");
    engine.setFrame(nullptr);
}

}  // namespace
