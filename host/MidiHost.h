// The MIDI input of the standalone program: PortMidi inputs, and after them
// the JACK MIDI input ports of our own client, polled every millisecond by
// PortTime's timer. Each message is stamped with the timer's time and the
// input's position among the open streams, note-ons of velocity 0 become
// note-offs, and the engine takes it (solohost::pushMidiInput). JACK messages
// keep the time of their frame in the JACK cycle (JackMidiInputs.h).
//
// Input numbers count only the devices that are inputs: PortMidi's inputs in
// its order, then the JACK ports. Device indices: PortMidi's devices, then the
// JACK ports.
//
// Threads: the timer thread polls; the GUI thread opens and closes streams,
// which it does only after the poll in progress has ended (and no new one
// reads the streams until it is done).
#pragma once

#include "host/JackMidiInputs.h"
#include "host/PortMidiApi.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class solohost;

struct MidiInputOptions
{
    PortMidiApi* portMidi = nullptr;            // null: the system's PortMidi
    int jackPorts = 0;                          // JACK MIDI input ports to make
    std::string jackClientName = "Marovia MIDI";
};

class CMidiInDevice
{
public:
    static constexpr int kMaxStreams = 64;
    static constexpr int32_t kEventBuffer = 256;   // PortMidi's default event buffer

    explicit CMidiInDevice(MidiInputOptions options = {});
    ~CMidiInDevice();
    CMidiInDevice(const CMidiInDevice&) = delete;
    CMidiInDevice& operator=(const CMidiInDevice&) = delete;

    // Starts the 1 ms timer and PortMidi (and the JACK ports, when asked for
    // and a JACK server answers). False when the timer does not start (no
    // message) or PortMidi does not ("MidiHost: Could not initialize!").
    bool init();

    // All devices, inputs and outputs, PortMidi's and the JACK ports.
    int getDeviceCount();
    // Name (empty when it has none) and whether the device is an input;
    // an invalid index gives an empty name and false.
    void getDeviceName(int deviceIndex, std::string& name, bool& isInput);

    // Opens the device as an input and appends its stream; false when refused.
    bool Open(int deviceIndex);
    // Closes what is open and opens these input numbers; see the source.
    bool openNewDevice(const std::vector<int>& inputNumbers);
    // openNewDevice with the input numbers of these names; names of inputs
    // that are gone are removed from the list.
    bool openDevicesByName(std::vector<std::string>& names);
    // Stops the timer, closes every stream and ends PortMidi.
    bool closeAll();
    // Back to the state of a new object: timer stopped, streams closed,
    // PortMidi ended, our JACK ports gone, no engine. init starts it again.
    void reset();

    // Bit c of mask lets channel c + 1 through; a position without a stream is ignored.
    void setChannelMask(int streamPosition, int mask);
    void setHost(solohost* engine) { engine_.store(engine, std::memory_order_release); }
    // The timer's clock in milliseconds; read on the audio thread.
    int32_t getTime();

    // One timer tick: reads every open stream.
    void poll(int32_t time);

    // Makes `ports` JACK MIDI input ports of our own client now (when none
    // run yet), and again at every later init; false (logged) when no JACK
    // server answers. The ports are listed after PortMidi's inputs, closed.
    bool startJackPorts(int ports);

    bool isOpen() const { return open_.load(std::memory_order_acquire); }
    const std::vector<int>& openedInputs() const { return openedInputs_; }
    int streamCount() const { return streamCount_; }
    JackMidiInputs* jackInputs() { return jack_.get(); }

    // Note-on with velocity 0 -> note-off, velocity 64, same channel and key.
    static uint32_t normalizeNoteOff(uint32_t message);
    // The input's position in the top byte.
    static uint32_t setMidiDeviceIndex(uint32_t message, int index);

private:
    struct Stream
    {
        PortMidiStream* portMidi = nullptr;
        int jackPort = -1;        // JACK port number, -1 for a PortMidi stream
        bool failed = false;      // an error was logged; the poll thread's own
    };

    // Keeps the poll off the stream list while it lives.
    class PollPause
    {
    public:
        explicit PollPause(CMidiInDevice& device);
        ~PollPause();

    private:
        CMidiInDevice& device_;
    };

    static int32_t clockOf(void* device);
    void onMidiInData(int position, uint32_t message, int32_t time);
    void pollPortMidi(int position, Stream& stream, int32_t time);
    void closeStreams();
    int portMidiCount();
    bool alreadyOpen(int deviceIndex);

    PortMidiApi& api_;
    int jackPorts_;
    std::string jackClientName_;
    std::unique_ptr<JackMidiInputs> jack_;
    std::atomic<solohost*> engine_{nullptr};
    std::atomic<bool> open_{false};
    std::array<Stream, kMaxStreams> streams_{};
    int streamCount_ = 0;
    std::vector<int> openedInputs_;
    bool timerRunning_ = false;
    bool portMidiUp_ = false;
    std::recursive_mutex guiLock_;        // GUI-side callers among themselves
    std::atomic<int> pauses_{0};
    std::atomic<bool> inPoll_{false};
};

// PortTime's callback: polls the CMidiInDevice in user.
void midiInTimerCallback(PtTimestamp time, void* user);
