// The real Marovia.so in the standalone program: located through the
// installation's setting, opened by the main window, it knows the program by
// its product name and drives the program's transport through the vendor
// messages, which the engine's own time information shows; the program's
// MIDI channel reaches the instrument's own channel filter.
#include "tests/host/HostFrameSupport.h"
#include "tests/host/HostTestSupport.h"
#include "host/MidiInputMessage.h"
#include "host/PlugSlot.h"
#include "tests/host/SnareKit.h"
#include "tools/testkit/TestKit.h"
#include "platform/vst2/VstOpcodes.h"
#include "host/solohost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kDeviceRate = 48000;
constexpr int kDeviceBlock = 256;

// A resources folder with the program's one click sound: a 10 ms 1 kHz
// burst made by sox.
struct OneClickFolder
{
    testsupport::TempDir dir;
    OneClickFolder()
    {
        const std::string clicks = dir.file("Clicks");
        std::filesystem::create_directories(clicks);
        if (testsupport::haveProgram("sox"))
            testsupport::runCommand("sox -n -r 48000 -b 32 -e floating-point -c 1 " +
                                    testsupport::shellQuote(clicks + "/Click1_Hard.wav") +
                                    " synth 0.01 sine 1000 0 25 vol 0.5");
    }
};

struct RealInstrument : ::testing::Test
{
    OneClickFolder clickFolder;
    testsupport::TempDir folder;
    ScopedHives hives;
    solohost engine{HostIdentity{"Marovia", Marovia2Frame::kRegistryKey, clickFolder.dir.path()}};
    ScriptedDialogs dialogs;
    TestFrame frame{&engine, dialogs};
    EngineOutputs outputs{kDeviceBlock};

    void SetUp() override
    {
        ASSERT_TRUE(
            testkit::installAddOnLibrary(folder.file("kits"), snareKitSpec(kDeviceRate), "MVX2_TestKit", "Test Kit"));
        ScopedHives::writeMachine(Marovia2Frame::kRegistryKey, "PlugPath64",
                                  std::filesystem::path(MAROVIA_PLUGIN).parent_path().string());

        engine.setFrame(&frame);
        frame.sampleRateChanged(kDeviceRate);
        ASSERT_TRUE(frame.loadPlugIn()) << dialogs.sequence();
        frame.openPlug(frame.getEffect());
        ASSERT_TRUE(frame.openPlugEditor());
        ASSERT_NE(engine.getSlot(0), nullptr);
    }
    void TearDown() override
    {
        EXPECT_TRUE(frame.closePlug(true));
        engine.setFrame(nullptr);
    }

    // The loudest sample of `blocks` blocks.
    float play(int blocks)
    {
        float peak = 0.0f;
        for (int b = 0; b < blocks; ++b) {
            engine.process(outputs.data(), nullptr, kDeviceBlock);
            for (int j = 0; j < kDeviceBlock; ++j)
                peak = std::max(peak, std::fabs(outputs.buffers[0][size_t(j)]));
        }
        return peak;
    }
    // A note on a channel (1 to 16) and a tenth of a second of blocks after it.
    float note(int channel)
    {
        const auto status = uint8_t(0x90 | (channel - 1));
        engine.pushMidiInput(MidiInputMessage{packMidiMessage(status, 36, 120), 0});
        const float peak = play(kDeviceRate / 10 / kDeviceBlock);
        engine.pushMidiInput(MidiInputMessage{packMidiMessage(uint8_t(0x80 | (channel - 1)), 36, 0), 0});
        play(kDeviceRate / 10 / kDeviceBlock);   // the sound dies away
        return peak;
    }
};

TEST_F(RealInstrument, ItDrivesTheProgramsTransportThroughTheVendorMessages)
{
    EXPECT_EQ(frame.getPlugInPath(), MAROVIA_PLUGIN);
    EXPECT_EQ(dialogs.sequence(), "");
    AEffect* effect = frame.getEffect();

    // The song tempo of a state: the instrument tells the program ('temp').
    void* data = nullptr;
    const intptr_t size = effect->dispatcher(effect, effGetChunk, 0, 0, &data, 0.0f);
    ASSERT_GT(size, 0);
    std::string state(static_cast<const char*>(data), size_t(size - 1));
    const size_t line = state.find("SyncToHost ");
    ASSERT_NE(line, std::string::npos) << state;
    state.replace(line, state.find('\n', line) - line, "SyncToHost 1 97.5");
    ASSERT_NE(engine.getTempo(), 97.5);
    effect->dispatcher(effect, effSetChunk, 0, intptr_t(state.size() + 1), state.data(), 0.0f);
    EXPECT_EQ(engine.getTempo(), 97.5);

    // Its song starts and stops the program's transport ('splp', 'stop').
    play(2);
    EXPECT_EQ(engine.getTimeInfo().flags & kVstTransportPlaying, 0);
    frame.sendVendorSpecific(vstFourCC("strt"), nullptr, 0.0f);
    VstTimeInfo time = engine.getTimeInfo();
    EXPECT_NE(time.flags & kVstTransportPlaying, 0);
    play(10);
    time = engine.getTimeInfo();
    EXPECT_NE(time.flags & kVstTransportPlaying, 0);
    EXPECT_NEAR(time.ppqPos, 10.0 * kDeviceBlock * 97.5 / (kDeviceRate * 60.0), 1e-9) << "from the song's start, at its tempo";
    frame.sendVendorSpecific(vstFourCC("stop"), nullptr, 0.0f);
    time = engine.getTimeInfo();
    EXPECT_EQ(time.flags & kVstTransportPlaying, 0);
    EXPECT_EQ(time.flags & kVstPpqPosValid, 0);
    const double stoppedAt = time.ppqPos;
    play(4);
    EXPECT_EQ(engine.getTimeInfo().ppqPos, stoppedAt) << "a stopped transport stands still";
}

TEST_F(RealInstrument, TheProgramsMidiChannelIsTheInstrumentsFilter)
{
    // Wait for the kit, which loads in the background, to sound.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    float heard = 0.0f;
    while ((heard = note(1)) == 0.0f && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_GT(heard, 0.0f) << "the kit never sounded";

    // 'mich' 10 straight to the instrument: the engine still lets every channel through.
    frame.sendVendorSpecific(vstFourCC("mich"), nullptr, 10.0f);
    ASSERT_EQ(engine.getSlot(0)->channelMask(), 0xFFFF);
    EXPECT_EQ(note(1), 0.0f) << "channel 1 is not heard";
    EXPECT_EQ(note(11), 0.0f);
    EXPECT_GT(note(10), 0.0f);
    frame.sendVendorSpecific(vstFourCC("mich"), nullptr, 0.0f);
    EXPECT_GT(note(1), 0.0f) << "0: all channels again";
}

// The program's metronome is the only one heard: switching it tells the
// instrument's editor, not the instrument's own click.
TEST_F(RealInstrument, TheProgramsMetronomeClicksAlone)
{
    if (!testsupport::haveProgram("sox"))
        GTEST_SKIP() << "sox is not installed";
    ASSERT_EQ(engine.getClickCount(), 1);
    engine.setClickOnPlay(false);
    engine.setMetronomeOn(true);   // sends 'metr' to the instrument
    frame.sendVendorSpecific(vstFourCC("strt"), nullptr, 0.0f);   // the song plays: the host's transport runs
    ASSERT_NE(engine.getTimeInfo().flags & kVstTransportPlaying, 0);

    std::vector<float> left;
    for (int b = 0; b < 3 * kDeviceRate / kDeviceBlock; ++b) {
        engine.process(outputs.data(), nullptr, kDeviceBlock);
        left.insert(left.end(), outputs.buffers[0].begin(), outputs.buffers[0].end());
    }
    // Every click is the program's 10 ms burst, each the same, with silence
    // between them.
    constexpr size_t kBurst = 480;
    std::vector<size_t> onsets;
    for (size_t f = 0; f < left.size(); ++f)
        if (std::fabs(left[f]) > 1e-6f && (onsets.empty() || f >= onsets.back() + kBurst))
            onsets.push_back(f);
    ASSERT_GE(onsets.size(), 5u) << "120 beats per minute for three seconds";
    for (size_t i = 0; i < onsets.size(); ++i) {
        const size_t end = i + 1 < onsets.size() ? onsets[i + 1] : left.size();
        for (size_t f = onsets[i]; f < end; ++f) {
            const size_t j = f - onsets[i];
            if (j < kBurst && onsets[0] + j < left.size())
                ASSERT_NEAR(left[f], left[onsets[0] + j], 1e-6f) << "click " << i << " frame " << j;
            else
                ASSERT_EQ(left[f], 0.0f) << "after click " << i << ", frame " << j;
        }
    }
}

}  // namespace
