/*
 * Plays PortMidi's input side from memory: a test queues entries with send, and poll and read take
 * them off again through the stream handle. A handle comes from openInput and is looked up by
 * streamOf, which finds open streams only. Masked channel messages are dropped when the stream is
 * polled or read, not when they are queued. The stream and queue methods hold one mutex, so a test
 * may send from one thread while another polls.
 */
#include "tests/host/FakePortMidi.h"

void FakePortMidi::send(int device, const std::vector<Entry>& entries)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    // Entries are copied to the open stream of the device; without one they are discarded, not
    // kept for a later open.
    for (auto& stream : streams_)
        if (stream->open && stream->device == device)
            stream->queue.insert(stream->queue.end(), entries.begin(), entries.end());
}

int FakePortMidi::channelMask(int device) const
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    for (const auto& stream : streams_)
        if (stream->open && stream->device == device)
            return stream->mask;
    return -2;
}

int FakePortMidi::openStreams() const
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    int open = 0;
    for (const auto& stream : streams_)
        open += stream->open ? 1 : 0;
    return open;
}

PtError FakePortMidi::timerStart(int, PtCallback* callback, void* user)
{
    // The callback is recorded even when timerResult is an error, and nothing here calls it.
    ++timerStarts;
    timerCallback = callback;
    timerUser = user;
    return timerResult;
}

const PmDeviceInfo* FakePortMidi::deviceInfo(PmDeviceID id)
{
    return id >= 0 && id < int(infos_.size()) ? &infos_[size_t(id)] : nullptr;
}

PmError FakePortMidi::openInput(PortMidiStream** stream, PmDeviceID id, int32_t)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    // A device that is already open is refused as invalid until close clears its flag.
    if (id < 0 || id >= int(devices_.size()) || !devices_[size_t(id)].input || infos_[size_t(id)].opened)
        return pmInvalidDeviceId;
    if (devices_[size_t(id)].refuseOpen)
        return pmHostError;
    auto made = std::make_unique<Stream>();
    made->device = id;
    made->open = true;
    *stream = made.get();
    // The vector owns the streams through pointers, so a handle stays valid when the vector grows.
    // Closed streams stay in it, so their addresses are not reused and a late call on an old
    // handle gets pmBadPtr.
    streams_.push_back(std::move(made));
    infos_[size_t(id)].opened = 1;
    return pmNoError;
}

FakePortMidi::Stream* FakePortMidi::streamOf(PortMidiStream* stream)
{
    for (auto& s : streams_)
        if (s.get() == stream && s->open)
            return s.get();
    return nullptr;
}

PmError FakePortMidi::close(PortMidiStream* stream)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    Stream* s = streamOf(stream);
    if (s == nullptr)
        return pmBadPtr;
    s->open = false;
    infos_[size_t(s->device)].opened = 0;
    ++closes_;
    return pmNoError;
}

void FakePortMidi::dropFiltered(Stream& stream)
{
    // PortMidi drops channel messages of masked channels before they are read.
    while (!stream.queue.empty()) {
        const Entry& entry = stream.queue.front();
        const int status = Pm_MessageStatus(entry.message);
        // With mask 0x0001 a note-on 0x90 stays (bit 0 is set) and 0x91 is dropped (bit 1 is not).
        // Statuses from 0xF0 up carry no channel and pass, as do entries that hold an error.
        const bool filtered = entry.pollError == pmNoError && entry.readError == 0 && status < 0xF0
                              && (stream.mask & (1 << (status & 0x0F))) == 0;
        if (!filtered)
            return;
        stream.queue.pop_front();
    }
}

PmError FakePortMidi::poll(PortMidiStream* stream)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    Stream* s = streamOf(stream);
    if (s == nullptr)
        return pmBadPtr;
    dropFiltered(*s);
    if (s->queue.empty())
        return pmNoData;
    // An error is taken off the queue here, so the next poll moves on. An event stays queued until
    // read fetches it.
    if (s->queue.front().pollError != pmNoError) {
        const PmError error = s->queue.front().pollError;
        s->queue.pop_front();
        return error;
    }
    return pmGotData;
}

int FakePortMidi::read(PortMidiStream* stream, PmEvent* buffer, int32_t length)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    Stream* s = streamOf(stream);
    if (s == nullptr)
        return pmBadPtr;
    dropFiltered(*s);
    if (s->queue.empty() || length < 1)
        return 0;
    // One entry is taken per call, however large length is. A negative readError uses up the entry
    // and leaves the buffer untouched.
    const Entry entry = s->queue.front();
    s->queue.pop_front();
    if (entry.readError < 0)
        return entry.readError;
    buffer[0].message = entry.message;
    // The time is that of the read, not of the send, so a test sets now before the read.
    buffer[0].timestamp = now.load();
    return 1;
}

PmError FakePortMidi::setChannelMask(PortMidiStream* stream, int mask)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    Stream* s = streamOf(stream);
    if (s == nullptr)
        return pmBadPtr;
    s->mask = mask;
    return pmNoError;
}

void FakePortMidi::setDevices(std::vector<Device> devices)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    devices_ = std::move(devices);
    infos_.clear();
    for (const Device& device : devices_)
        infos_.push_back(PmDeviceInfo{1, "Fake", nullptr, device.input ? 1 : 0, device.input ? 0 : 1, 0});
    // The names point into the strings held by devices_, so they are valid only until the next
    // setDevices.
    for (size_t i = 0; i < devices_.size(); ++i)
        infos_[i].name = devices_[i].name.c_str();
}
