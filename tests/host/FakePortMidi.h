// A PortMidi stand-in: devices, opened streams with queues of events and
// errors, channel masks that filter as PortMidi's do, and a clock the test sets.
// The timer does not tick by itself: tests call CMidiInDevice::poll. Safe to
// use from several threads, as PortMidi is.
#pragma once

#include "host/PortMidiApi.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class FakePortMidi : public PortMidiApi
{
public:
    struct Device
    {
        std::string name;
        bool input = true;
        bool refuseOpen = false;   // Pm_OpenInput fails
    };
    // What a stream answers next: an event, or an error from Pm_Poll or Pm_Read.
    struct Entry
    {
        PmMessage message = 0;
        PmError pollError = pmNoError;   // not pmNoError: Pm_Poll answers it
        int readError = 0;               // negative: Pm_Read answers it
    };

    explicit FakePortMidi(std::vector<Device> devices) { setDevices(std::move(devices)); }

    // Another set of devices, as after plugging in or out (no stream may be open).
    void setDevices(std::vector<Device> devices);
    // Queues entries on the stream of a device (which must be open).
    void send(int device, const std::vector<Entry>& entries);
    int openStreams() const;
    // The channel mask of the open stream of a device; -2 when it has none.
    int channelMask(int device) const;
    int closes() const { return closes_; }

    std::atomic<int32_t> now{0};          // milliseconds
    PtError timerResult = ptNoError;
    PmError initializeResult = pmNoError;
    int countOverride = 0;                // not 0: Pm_CountDevices answers it
    PtCallback* timerCallback = nullptr;
    void* timerUser = nullptr;
    int timerStarts = 0;

    PtError timerStart(int resolution, PtCallback* callback, void* user) override;
    PtError timerStop() override { return ptNoError; }
    PtTimestamp timerTime() override { return now.load(); }
    PmError initialize() override { return initializeResult; }
    PmError terminate() override { return pmNoError; }
    int countDevices() override { return countOverride != 0 ? countOverride : int(devices_.size()); }
    const PmDeviceInfo* deviceInfo(PmDeviceID id) override;
    PmError openInput(PortMidiStream** stream, PmDeviceID id, int32_t bufferSize) override;
    PmError close(PortMidiStream* stream) override;
    PmError poll(PortMidiStream* stream) override;
    int read(PortMidiStream* stream, PmEvent* buffer, int32_t length) override;
    PmError setChannelMask(PortMidiStream* stream, int mask) override;

private:
    struct Stream
    {
        int device = -1;
        bool open = false;
        int mask = 0xFFFF;
        std::deque<Entry> queue;
    };
    Stream* streamOf(PortMidiStream* stream);
    void dropFiltered(Stream& stream);

    std::vector<Device> devices_;
    std::vector<PmDeviceInfo> infos_;
    std::vector<std::unique_ptr<Stream>> streams_;
    int closes_ = 0;
    mutable std::recursive_mutex mutex_;
};
