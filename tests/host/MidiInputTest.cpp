// The MIDI input: PortMidi paths against a stand-in PortMidi, JACK MIDI paths
// against real ports of the run's JACK server. What the engine receives is
// read back through the test synth's report of its input events.
#include "tests/host/FakePortMidi.h"
#include "tests/host/HostTestSupport.h"
#include "host/MidiHost.h"
#include "tests/Common/midi/SongLogCapture.h"
#include "host/jAudioHost.h"
#include "host/solohost.h"

#include <jack/midiport.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Entry = FakePortMidi::Entry;

// A message as the engine's synth received it.
struct Received
{
    int status, data1, data2, input, deltaFrames;
    bool operator==(const Received&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Received& r)
{
    return out << std::hex << r.status << std::dec << " " << r.data1 << " " << r.data2 << " input " << r.input
               << " delta " << r.deltaFrames;
}

// Devices: 0 "In A" (input), 1 "Out" (output only), 2 "In B" (input); with JACK ports after them.
struct MidiInput : ::testing::Test
{
    FakePortMidi portMidi{{{"In A", true}, {"Out", false}, {"In B", true}}};
    FixedRateListener listener{48000.0};
    AudioHost audio{&listener};
    solohost engine;
    std::unique_ptr<SynthInEngine> synth;
    std::unique_ptr<CMidiInDevice> midi;

    void SetUp() override { make(0); }
    void TearDown() override
    {
        midi->closeAll();
        engine.setMidiInDevice(nullptr);
        engine.setAudioHost(nullptr);
        synth.reset();
        midi.reset();
    }
    void make(int jackPorts)
    {
        if (midi) {
            engine.setMidiInDevice(nullptr);
            midi.reset();
        }
        MidiInputOptions options;
        options.portMidi = &portMidi;
        options.jackPorts = jackPorts;
        options.jackClientName = "marovia-test-midi";
        midi = std::make_unique<CMidiInDevice>(options);
        portMidi.now = 1000;
        engine.setAudioHost(&audio);
        engine.setMidiInDevice(midi.get());
        midi->setHost(&engine);
        if (!synth)
            synth = std::make_unique<SynthInEngine>(engine, MAROVIA_TESTSYNTH);
    }
    // One 256-frame block; what the synth received in it.
    std::vector<Received> block()
    {
        EngineOutputs out(256);
        engine.process(out.data(), nullptr, 256);
        const TestSynthReport report = synth->report();
        std::vector<Received> received;
        for (int i = 0; i < report.recentCount; ++i) {
            const VstMidiEvent& e = report.recent[i];
            received.push_back({uint8_t(e.midiData[0]), uint8_t(e.midiData[1]), uint8_t(e.midiData[2]),
                                uint8_t(e.midiData[3]), e.deltaFrames});
        }
        // The synth reports its last input events; an empty block leaves them standing.
        return report.processEventsCalls > lastCalls_ ? (lastCalls_ = report.processEventsCalls, received)
                                                      : std::vector<Received>{};
    }

private:
    int32_t lastCalls_ = 0;
};

TEST(MidiMessages, NoteOnWithVelocityZeroBecomesNoteOffAndTheInputGoesOnTop)
{
    struct Row
    {
        uint32_t in, out;
    };
    const Row rows[] = {
        {packMidiMessage(0x93, 60, 0), packMidiMessage(0x83, 60, 64)},
        {packMidiMessage(0x90, 0, 0), packMidiMessage(0x80, 0, 64)},
        {packMidiMessage(0x9F, 127, 1), packMidiMessage(0x9F, 127, 1)},
        {packMidiMessage(0x83, 60, 0), packMidiMessage(0x83, 60, 0)},
        {packMidiMessage(0xB0, 7, 0), packMidiMessage(0xB0, 7, 0)},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CMidiInDevice::normalizeNoteOff(row.in), row.out) << std::hex << row.in;
    EXPECT_EQ(CMidiInDevice::setMidiDeviceIndex(packMidiMessage(0x90, 1, 2, 9), 1), packMidiMessage(0x90, 1, 2, 1));
}

TEST_F(MidiInput, MessagesArriveNormalisedStampedWithTheTickAndTheirInput)
{
    ASSERT_TRUE(midi->init());
    EXPECT_EQ(midi->getDeviceCount(), 3);
    std::string name;
    bool isInput = true;
    midi->getDeviceName(1, name, isInput);
    EXPECT_EQ(name, "Out");
    EXPECT_FALSE(isInput);
    midi->getDeviceName(7, name, isInput);
    EXPECT_EQ(name, "");
    EXPECT_FALSE(isInput);

    ASSERT_TRUE(midi->openNewDevice({0, 1}));   // input numbers: "In A" and "In B"
    EXPECT_EQ(midi->openedInputs(), (std::vector<int>{0, 1}));
    portMidi.send(0, {{Pm_Message(0x93, 60, 0)}});
    portMidi.send(2, {{Pm_Message(0x90, 38, 100)}});
    // The tick 5 ms before the block: 256 - 5 × 48 = 16 frames in.
    midi->poll(995);
    EXPECT_EQ(block(), (std::vector<Received>{{0x83, 60, 64, 0, 16}, {0x90, 38, 100, 1, 16}}));
}

TEST_F(MidiInput, TheTimerPollsThroughItsCallback)
{
    ASSERT_TRUE(midi->init());
    ASSERT_EQ(portMidi.timerStarts, 1);
    ASSERT_TRUE(midi->openNewDevice({0}));
    portMidi.send(0, {{Pm_Message(0x99, 42, 90)}});
    portMidi.timerCallback(1000, portMidi.timerUser);
    EXPECT_EQ(block(), (std::vector<Received>{{0x99, 42, 90, 0, 255}}));
    // A closed device is not read.
    ASSERT_TRUE(midi->closeAll());
    EXPECT_FALSE(midi->isOpen());
    EXPECT_EQ(portMidi.openStreams(), 0);
}

TEST_F(MidiInput, StoredNamesOfMissingInputsAreDroppedAndTheOthersOpen)
{
    ASSERT_TRUE(midi->init());
    std::vector<std::string> names{"In B", "Gone", "Out", "In A"};
    ASSERT_TRUE(midi->openDevicesByName(names));
    EXPECT_EQ(names, (std::vector<std::string>{"In B", "In A"}));
    EXPECT_EQ(midi->openedInputs(), (std::vector<int>{1, 0}));
    portMidi.send(0, {{Pm_Message(0x90, 1, 1)}});
    midi->poll(1000);
    EXPECT_EQ(block(), (std::vector<Received>{{0x90, 1, 1, 1, 255}})) << "In A is the second stream";
}

TEST_F(MidiInput, FailuresAreLoggedAndLeaveNothingOpen)
{
    SongLogCapture log;
    ASSERT_TRUE(midi->init());
    // Input number 2 of two inputs.
    EXPECT_FALSE(midi->openNewDevice({2}));
    EXPECT_NE(log.errors().find("MidiHost: Could not open MIDI device"), std::string::npos);
    EXPECT_FALSE(midi->Open(99));
    EXPECT_NE(log.errors().find("MidiHost: Could not open input device (99)."), std::string::npos);

    // "In B" refuses: "In A", opened before it, is closed again rather than left unpolled.
    FakePortMidi refusing{{{"In A", true}, {"In B", true, true}}};
    CMidiInDevice second(MidiInputOptions{&refusing});
    ASSERT_TRUE(second.init());
    EXPECT_FALSE(second.openNewDevice({0, 1}));
    EXPECT_EQ(refusing.openStreams(), 0);
    EXPECT_EQ(second.streamCount(), 0);
    EXPECT_FALSE(second.isOpen());

    FakePortMidi negative{{{"In A", true}}};
    negative.countOverride = -5;
    CMidiInDevice third(MidiInputOptions{&negative});
    ASSERT_TRUE(third.init());
    EXPECT_FALSE(third.openNewDevice({0}));
    EXPECT_NE(log.errors().find("MidiHost: Pa_CountDevices returned 0xfffffffb"), std::string::npos);

    FakePortMidi noTimer{{{"In A", true}}};
    noTimer.timerResult = ptHostError;
    EXPECT_FALSE(CMidiInDevice(MidiInputOptions{&noTimer}).init());
    FakePortMidi noInit{{{"In A", true}}};
    noInit.initializeResult = pmHostError;
    const size_t before = log.errors().size();
    EXPECT_FALSE(CMidiInDevice(MidiInputOptions{&noInit}).init());
    EXPECT_NE(log.errors().find("MidiHost: Could not initialize!", before), std::string::npos);
}

TEST_F(MidiInput, PollErrorsAreLoggedOncePerStreamAndOnlyReadEventsDelivered)
{
    SongLogCapture log;
    ASSERT_TRUE(midi->init());
    ASSERT_TRUE(midi->openNewDevice({0, 1}));
    portMidi.send(0, {{Pm_Message(0x90, 1, 1)},
                      {0, pmNoError, pmBufferOverflow},   // lost messages: read on
                      {Pm_Message(0x90, 2, 1)},
                      {0, pmNoError, pmHostError},        // a failed read ends this stream's tick
                      {Pm_Message(0x90, 3, 1)},
                      {0, pmNoError, pmHostError}});
    portMidi.send(2, {{0, pmHostError}, {Pm_Message(0x90, 9, 1)}});
    midi->poll(1000);
    EXPECT_EQ(block(), (std::vector<Received>{{0x90, 1, 1, 0, 255}, {0x90, 2, 1, 0, 255}}));
    midi->poll(1000);
    EXPECT_EQ(block(), (std::vector<Received>{{0x90, 3, 1, 0, 255}, {0x90, 9, 1, 1, 255}}));
    const std::string errors = log.errors();
    EXPECT_NE(errors.find("MidiHost: reading input 0 failed"), std::string::npos) << errors;
    EXPECT_NE(errors.find("MidiHost: polling input 1 failed"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("reading input 0 failed"), errors.rfind("reading input 0 failed")) << "logged once";
}

TEST_F(MidiInput, ChannelMasksFilterEachStream)
{
    ASSERT_TRUE(midi->init());
    ASSERT_TRUE(midi->openNewDevice({0, 1}));
    midi->setChannelMask(0, 1 << 9);   // stream 0: channel 10 only
    midi->setChannelMask(5, 0);        // no such stream: ignored
    portMidi.send(0, {{Pm_Message(0x90, 1, 1)}, {Pm_Message(0x99, 2, 1)}, {Pm_Message(0xF8, 0, 0)}});
    portMidi.send(2, {{Pm_Message(0x90, 3, 1)}});
    midi->poll(1000);
    // The clock passes PortMidi's mask but not the engine.
    EXPECT_EQ(block(), (std::vector<Received>{{0x99, 2, 1, 0, 255}, {0x90, 3, 1, 1, 255}}));
}

// A JACK client of the test with MIDI output ports; its process callback
// writes a scripted set of messages once, when armed.
class MidiSender
{
public:
    explicit MidiSender(int ports)
    {
        jack_status_t status{};
        client_ = jack_client_open("marovia-test-sender", JackNoStartServer, &status);
        if (client_ == nullptr)
            return;
        for (int i = 0; i < ports; ++i)
            ports_.push_back(jack_port_register(client_, ("out_" + std::to_string(i + 1)).c_str(),
                                                JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0));
        jack_set_process_callback(client_, &MidiSender::process, this);
        jack_activate(client_);
    }
    ~MidiSender()
    {
        if (client_ != nullptr)
            jack_client_close(client_);
    }
    bool connect(int port, const std::string& destination)
    {
        return jack_connect(client_, jack_port_name(ports_[size_t(port)]), destination.c_str()) == 0;
    }
    // Messages (port, bytes) sent in the next cycle.
    void send(std::vector<std::pair<int, std::array<uint8_t, 3>>> messages)
    {
        messages_ = std::move(messages);
        armed_.store(true, std::memory_order_release);
        while (armed_.load(std::memory_order_acquire))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    static int process(jack_nframes_t frames, void* self)
    {
        auto* sender = static_cast<MidiSender*>(self);
        std::array<void*, 8> buffers{};
        for (size_t i = 0; i < sender->ports_.size() && i < buffers.size(); ++i) {
            buffers[i] = jack_port_get_buffer(sender->ports_[i], frames);
            jack_midi_clear_buffer(buffers[i]);
        }
        if (sender->armed_.load(std::memory_order_acquire)) {
            jack_nframes_t time = 0;
            for (const auto& [port, bytes] : sender->messages_)
                jack_midi_event_write(buffers[size_t(port)], time++, bytes.data(), bytes[0] >= 0xF0 ? 1 : 3);
            sender->armed_.store(false, std::memory_order_release);
        }
        return 0;
    }

    jack_client_t* client_ = nullptr;
    std::vector<jack_port_t*> ports_;
    std::vector<std::pair<int, std::array<uint8_t, 3>>> messages_;
    std::atomic<bool> armed_{false};
};

TEST_F(MidiInput, JackPortsAreInputsAfterPortMidisWithTheSameRules)
{
    REQUIRE_JACK_SERVER();
    make(2);
    ASSERT_TRUE(midi->init());
    JackMidiInputs* jack = midi->jackInputs();
    ASSERT_TRUE(jack->running());
    EXPECT_EQ(midi->getDeviceCount(), 5);
    std::string name;
    bool isInput = false;
    midi->getDeviceName(4, name, isInput);
    EXPECT_EQ(name, "JACK MIDI In 2");
    EXPECT_TRUE(isInput);

    // Input numbers 2 and 3 are the JACK ports; a stored name of a port that is gone is dropped.
    std::vector<std::string> names{"JACK MIDI In 2", "JACK MIDI In 3", "JACK MIDI In 1"};
    ASSERT_TRUE(midi->openDevicesByName(names));
    EXPECT_EQ(midi->openedInputs(), (std::vector<int>{3, 2}));
    midi->setChannelMask(0, 1 << 0);   // the first stream (port 1): channel 1 only

    MidiSender sender(2);
    ASSERT_TRUE(sender.connect(0, jack->portName(0)));
    ASSERT_TRUE(sender.connect(1, jack->portName(1)));
    sender.send({{1, {0x90, 36, 0}},      // port 1: note-on velocity 0, channel 1
                 {1, {0x91, 37, 90}},     // port 1: channel 2, masked
                 {0, {0x95, 38, 80}},     // port 0: any channel
                 {0, {0xFE, 0, 0}}});     // active sensing: dropped by the port
    std::vector<Received> received;
    for (int tick = 0; tick < 500 && received.size() < 2; ++tick) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        midi->poll(1000);
        for (const Received& r : block())
            received.push_back(r);
    }
    // Port 1 is the first stream (index 0), port 0 the second (index 1); a poll
    // may fall between the two ports' deliveries, so the order is not fixed.
    std::sort(received.begin(), received.end(), [](const Received& a, const Received& b) { return a.input < b.input; });
    EXPECT_EQ(received, (std::vector<Received>{{0x80, 36, 64, 0, 255}, {0x95, 38, 80, 1, 255}}));
}

}  // namespace
