/*
 * Runs a JACK client whose process callback turns each cycle's MIDI events into packed,
 * time-stamped messages, one ring per port. The JACK thread pushes and a single reading thread
 * pops through read; the open flag and channel mask are atomics, so neither side takes a lock.
 * start builds the whole port list before activating the client, and stop closes the client before
 * freeing the ports, so the callback sees a list that does not change.
 */
#include "host/JackMidiInputs.h"

#include "foundation/Log.h"

#include <jack/midiport.h>

#include <cmath>

JackMidiInputs::~JackMidiInputs()
{
    stop();
}

bool JackMidiInputs::start(const std::string& clientName, int ports, Clock clock, void* clockUser)
{
    // A second start leaves the running client, its ports and its clock as they are and reports
    // true; without a client, a port count of 0 or less gives false.
    if (client_ != nullptr || ports <= 0)
        return client_ != nullptr;
    // Set before activation, because the callback reads both on the JACK thread.
    clock_ = clock;
    clockUser_ = clockUser;
    jack_status_t status{};
    // JackNoStartServer makes the open fail when no server is running, rather than launch one.
    client_ = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
    if (client_ == nullptr) {
        logError("MidiHost: no JACK server for the JACK MIDI inputs (status 0x%x)\n", unsigned(status));
        return false;
    }
    for (int i = 0; i < ports; ++i) {
        auto port = std::make_unique<Port>();
        const std::string name = "midi_in_" + std::to_string(i + 1);
        port->port = jack_port_register(client_, name.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        if (port->port == nullptr) {
            logError("MidiHost: JACK MIDI port %s could not be made\n", name.c_str());
            // Closes the half-built client too, so running() is false and start can be tried
            // again.
            stop();
            return false;
        }
        ports_.push_back(std::move(port));
    }
    if (jack_set_process_callback(client_, &JackMidiInputs::processCallback, this) != 0
        || jack_activate(client_) != 0) {
        logError("MidiHost: the JACK MIDI client could not be activated\n");
        stop();
        return false;
    }
    return true;
}

void JackMidiInputs::stop()
{
    if (client_ == nullptr)
        return;
    // Closing deactivates first: the process callback has run its last.
    jack_client_close(client_);
    client_ = nullptr;
    ports_.clear();
}

std::string JackMidiInputs::portName(int port) const
{
    if (port < 0 || port >= count())
        return {};
    const char* name = jack_port_name(ports_[size_t(port)]->port);
    return name != nullptr ? name : std::string();
}

// Built from the number alone, counted from 1: port 0 is "JACK MIDI In 1". It needs no running
// client.
std::string JackMidiInputs::inputName(int port)
{
    return "JACK MIDI In " + std::to_string(port + 1);
}

void JackMidiInputs::setOpen(int port, bool open)
{
    if (port < 0 || port >= count())
        return;
    Port& p = *ports_[size_t(port)];
    if (open) {
        // The drain pops from the ring, which makes the caller its consumer for the moment, and it
        // runs before the flag lets new messages in.
        MidiInputMessage stale;
        while (read(port, stale)) {
        }
    }
    // Pairs with the acquire load in receive.
    p.open.store(open, std::memory_order_release);
}

bool JackMidiInputs::isOpen(int port) const
{
    return port >= 0 && port < count() && ports_[size_t(port)]->open.load(std::memory_order_acquire);
}

// The mask is kept apart from the open flag, so it outlasts closing and reopening the port.
void JackMidiInputs::setChannelMask(int port, uint16_t mask)
{
    if (port >= 0 && port < count())
        ports_[size_t(port)]->mask.store(mask, std::memory_order_relaxed);
}

bool JackMidiInputs::read(int port, MidiInputMessage& message)
{
    if (port < 0 || port >= count())
        return false;
    return ports_[size_t(port)]->ring.pop(message);
}

int JackMidiInputs::processCallback(jack_nframes_t frames, void* self)
{
    auto* inputs = static_cast<JackMidiInputs*>(self);
    // The clock is read once per cycle, so all ports and events of the cycle share one time base.
    const int32_t cycleTime = inputs->clock_ != nullptr ? inputs->clock_(inputs->clockUser_) : 0;
    const jack_nframes_t rate = jack_get_sample_rate(inputs->client_);
    const double millisecondsPerFrame = rate > 0 ? 1000.0 / double(rate) : 0.0;
    for (auto& port : inputs->ports_)
        inputs->receive(*port, frames, cycleTime, millisecondsPerFrame);
    return 0;
}

void JackMidiInputs::receive(Port& port, jack_nframes_t frames, int32_t cycleTime, double millisecondsPerFrame)
{
    void* buffer = jack_port_get_buffer(port.port, frames);
    if (buffer == nullptr || !port.open.load(std::memory_order_acquire))
        return;
    const uint16_t mask = port.mask.load(std::memory_order_relaxed);
    const uint32_t events = jack_midi_get_event_count(buffer);
    for (uint32_t i = 0; i < events; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, i) != 0 || event.size == 0)
            continue;
        const uint8_t status = event.buffer[0];
        if (status < 0x80 || status == 0xFE)   // stray data bytes; active sensing
            continue;
        // The low four status bits are the channel: with mask 0x0001, status 0x91 tests bit 1 and
        // is dropped. From 0xF0 up those bits are no channel, so the test is skipped.
        if (status < 0xF0 && ((mask >> (status & 0x0F)) & 1) == 0)
            continue;
        // Status goes in the low byte, then the data bytes: 90 3C 64 becomes 0x00643C90. Bytes the
        // event lacks stay 0, so C0 05 becomes 0x000005C0.
        const uint32_t message = uint32_t(status) | (event.size > 1 ? uint32_t(event.buffer[1]) << 8 : 0)
                                 | (event.size > 2 ? uint32_t(event.buffer[2]) << 16 : 0);
        // At 48000 Hz, frame 240 lies 5 ms into the cycle, so with cycleTime 1000 the message gets
        // 1005.
        const int32_t time = cycleTime + int32_t(std::lround(double(event.time) * millisecondsPerFrame));
        // The JACK thread cannot wait for the reader, so a message that finds the ring full is
        // counted and given up.
        if (!port.ring.push(MidiInputMessage{message, time}))
            dropped_.fetch_add(1, std::memory_order_relaxed);
    }
}
