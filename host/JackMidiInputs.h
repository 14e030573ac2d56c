// MIDI inputs as JACK MIDI ports of a client of our own. The JACK thread
// writes each open port's short messages (PortMidi's packing) into that
// port's ring; the MIDI input's poll drains the rings, so the engine's MIDI
// FIFO keeps its single producer. Like PortMidi's inputs, a port filters
// channel messages by its channel mask and drops active sensing.
//
// A JACK cycle hands over all its events at once, each with its frame in the
// cycle. A message is stamped with the MIDI clock at the cycle plus its frame
// (in milliseconds), so that the engine places the events of one cycle as far
// apart as they were sent, rather than all at the time of the poll.
#pragma once

#include "foundation/SpscRing.h"
#include "host/MidiInputMessage.h"

#include <jack/jack.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class JackMidiInputs
{
public:
    static constexpr int kRingSize = 1024;   // messages per port

    // The MIDI input's clock in milliseconds; called on the JACK thread, must not block.
    using Clock = int32_t (*)(void* user);

    JackMidiInputs() = default;
    ~JackMidiInputs();
    JackMidiInputs(const JackMidiInputs&) = delete;
    JackMidiInputs& operator=(const JackMidiInputs&) = delete;

    // Opens the client with `ports` inputs "midi_in_1" … and activates it;
    // false (logged) when no JACK server answers or a port cannot be made.
    bool start(const std::string& clientName, int ports, Clock clock, void* clockUser);
    void stop();
    bool running() const { return client_ != nullptr; }

    int count() const { return int(ports_.size()); }
    // JACK's full name of the port ("client:midi_in_1"), empty when there is none.
    std::string portName(int port) const;
    // The name an input list shows for it: "JACK MIDI In <n>".
    static std::string inputName(int port);

    // An open port delivers into its ring, a closed one drops what arrives.
    // Opening empties the ring of what an earlier opening left. Not while the
    // ring is being read.
    void setOpen(int port, bool open);
    bool isOpen(int port) const;
    // Bit c lets channel c + 1 through; system messages always pass.
    void setChannelMask(int port, uint16_t mask);
    // The next message of the port with its time; the reading thread only.
    bool read(int port, MidiInputMessage& message);
    // Messages lost to full rings.
    int64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

private:
    struct Port
    {
        jack_port_t* port = nullptr;
        SpscRing<MidiInputMessage, kRingSize> ring;   // the JACK thread → the MIDI input's poll
        std::atomic<bool> open{false};
        std::atomic<uint16_t> mask{0xFFFF};
    };

    static int processCallback(jack_nframes_t frames, void* self);
    void receive(Port& port, jack_nframes_t frames, int32_t cycleTime, double millisecondsPerFrame);

    jack_client_t* client_ = nullptr;
    Clock clock_ = nullptr;
    void* clockUser_ = nullptr;
    std::vector<std::unique_ptr<Port>> ports_;
    std::atomic<int64_t> dropped_{0};
};
