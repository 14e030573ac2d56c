// The audio, MIDI timer and GUI threads of the standalone host share the
// engine, the audio device host and the MIDI input under ThreadSanitizer: ten
// seconds of audio while every setting changes, with no race reported.
#include "AudioStress.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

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

}  // namespace
