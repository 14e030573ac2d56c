/*
 * Connects an audio host, the engine, a MIDI input and a test synth, then works on them from three
 * threads at once. The audio thread makes a fixed number of device callbacks and sets a flag after
 * the last; the MIDI thread and the GUI loop, which runs on the caller's thread, go on until they
 * see it. Both threads are joined before the connections are undone, and the synth's counts are
 * read before it is destroyed.
 */
#include "tests/host/AudioStress.h"

#include "tests/host/FakeDeviceType.h"
#include "tests/host/FakePortMidi.h"
#include "tests/host/HostTestSupport.h"
#include "host/MidiHost.h"
#include "host/SoloWorkThread.h"
#include "host/jAudioHost.h"
#include "host/solohost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

AudioStressResult runAudioStress(const char* library, VstPluginMainProc entry, const std::string& resources,
                                 AudioProbe& probe, double audioSeconds, int synthAllocationMode)
{
    constexpr int kRate = 48000;
    constexpr int kBlock = 256;
    AudioStressResult result;

    FixedRateListener listener(kRate);
    AudioHost audio(&listener);
    audio.getDeviceManager().addAudioDeviceType(
        std::make_unique<FakeDeviceType>("ASIO", "Fake ASIO", std::make_shared<FakeDeviceStats>()));
    // The non-fatal EXPECT form is needed here: GoogleTest's ASSERT macros return without a value,
    // which does not compile in a function that returns a result.
    EXPECT_TRUE(audio.openNewDev("ASIO", "Fake ASIO", "", kBlock));

    solohost engine(HostIdentity{"Marovia", "", resources});
    FakePortMidi portMidi({{"In", true}});
    CMidiInDevice midi(MidiInputOptions{&portMidi});
    EXPECT_TRUE(midi.init());
    EXPECT_TRUE(midi.openNewDevice({0}));
    midi.setHost(&engine);
    engine.setMidiInDevice(&midi);
    engine.setAudioHost(&audio);
    SoloWorkThread worker(&engine);
    audio.setProcessor(&worker);
    std::unique_ptr<SynthInEngine> synth = library != nullptr
                                               ? std::make_unique<SynthInEngine>(engine, library, double(kRate))
                                               : std::make_unique<SynthInEngine>(engine, entry, double(kRate));
    if (synthAllocationMode != 0)
        synth->request(kTestSynthAllocate, float(synthAllocationMode));
    engine.setClickOnPlay(false);
    engine.setMetronomeOn(true);

    std::atomic<bool> done{false};
    // Ten seconds give 10 * 48000 / 256 = 1875 callbacks; a fraction of a block is cut off.
    const int64_t callbacks = int64_t(audioSeconds * kRate / kBlock);

    // The device's audio thread, about four times faster than real time.
    std::thread audioThread([&] {
        // The buffers are allocated before the probe is first armed, so this setup and the sleep
        // between blocks stay outside what it watches.
        std::vector<float> left(kBlock), right(kBlock);
        float* channels[2] = {left.data(), right.data()};
        for (int64_t i = 0; i < callbacks; ++i) {
            probe.arm();
            audio.audioDeviceIOCallback(nullptr, 0, channels, 2, kBlock);
            probe.disarm();
            // A block of 256 frames lasts 5.33 ms at 48 kHz, so a pause of 1.3 ms gives the
            // fourfold speed.
            std::this_thread::sleep_for(std::chrono::microseconds(1300));
        }
        done.store(true);
    });

    // The MIDI timer: a note arrives every millisecond and is polled as PortTime would.
    std::thread midiThread([&] {
        int32_t now = 0;
        while (!done.load()) {
            portMidi.now = ++now;
            // The notes alternate between channels 1 and 2 over keys 36 to 47. The velocity runs
            // from 1 to 127 and skips 0, which MIDI treats as a note-off.
            portMidi.send(0, {{Pm_Message(0x90 | (now % 2), 36 + now % 12, 1 + now % 127)}});
            midi.poll(now);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });

    // The GUI side.
    const int clicks = engine.getClickCount();
    int64_t round = 0;
    while (!done.load()) {
        engine.selectClick1(clicks > 0 ? int(round % clicks) : 0);
        engine.selectClick2(clicks > 0 ? int((round + 1) % clicks) : 0);
        engine.setClick1Volume(0.5f + 0.1f * float(round % 4));
        engine.setClick2Volume(0.3f);
        engine.setMetronomeVolume(0.9f);
        static const int signatures[][2] = {{4, 4}, {3, 4}, {6, 8}, {7, 8}};
        engine.setTimeSignature(signatures[round % 4][0], signatures[round % 4][1]);
        engine.setTempo(90.0 + double(round % 60));
        audio.setRouteTarget(1, round % 3 == 0 ? 0 : 1);   // mix mode, then copy mode again
        // Touches routes 2 to 31 only, so the two main outputs stay enabled.
        audio.setRouteEnabled(2 + int(round % 30), round % 2 == 0);
        engine.setMultiOut(round % 5 == 0);
        engine.setPreview(round % 7 == 0);
        // Switches every eleventh round: on at 0, off at 11, on again at 22.
        if (round % 11 == 0)
            engine.setMetronomeOn(round % 22 == 0);
        engine.setChannelMask(round % 3 == 0 ? 0xFFFF : 0x00FF, 0);
        midi.setChannelMask(0, round % 2 == 0 ? 0xFFFF : 0x0001);
        const VstTimeInfo info = engine.getTimeInfo();
        EXPECT_GT(info.tempo, 0.0);
        if (round % 40 == 0) {
            EXPECT_TRUE(midi.openNewDevice({0}));   // closes the input under the poll and opens it again
        }
        if (round % 25 == 0) {
            // The plug-in leaves its slot and comes back; it is never called meanwhile.
            EXPECT_TRUE(engine.removePlug(0));
            EXPECT_TRUE(engine.addPlug(synth->effect(), 0));
        }
        ++round;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // From here on only this thread uses the objects, so the counts below are final.
    audioThread.join();
    midiThread.join();

    result.callbacks = audio.callbackCount();
    result.guiRounds = round;
    // The callback loses its worker before the engine loses its audio host and MIDI device.
    audio.setProcessor(nullptr);
    engine.setAudioHost(nullptr);
    midi.closeAll();
    engine.setMidiInDevice(nullptr);
    const TestSynthReport report = synth->report();
    result.midiDelivered = report.eventsReceived;
    result.blocksRendered = report.blocks;
    synth.reset();
    return result;
}
