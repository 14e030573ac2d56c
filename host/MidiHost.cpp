/*
 * Merges PortMidi and JACK inputs into one list of streams that a timer thread polls, and hands
 * every message to the engine marked with its stream's position. init starts the timer and the
 * libraries, the open functions fill the stream list, and poll reads it only while open_ is set.
 * GUI-side calls exclude each other with a recursive mutex, as they call one another; PollPause
 * keeps the timer thread off the list while it changes. The timer thread itself never takes that
 * mutex.
 */
#include "host/MidiHost.h"

#include "foundation/Log.h"
#include "host/MidiInputMessage.h"
#include "host/solohost.h"

#include <algorithm>
#include <thread>

void midiInTimerCallback(PtTimestamp time, void* user)
{
    if (user != nullptr)
        static_cast<CMidiInDevice*>(user)->poll(time);
}

// Announces the pause first, then waits for a running poll to end. poll does the reverse, setting
// inPoll_ before it looks at pauses_; with sequentially consistent order at least one side sees
// the other. Creating one from within poll would wait forever.
CMidiInDevice::PollPause::PollPause(CMidiInDevice& device) : device_(device)
{
    // A count rather than a flag, because pauses nest: openNewDevice holds one while Open takes
    // another.
    device_.pauses_.fetch_add(1, std::memory_order_seq_cst);
    while (device_.inPoll_.load(std::memory_order_seq_cst))
        std::this_thread::yield();
}

CMidiInDevice::PollPause::~PollPause()
{
    device_.pauses_.fetch_sub(1, std::memory_order_seq_cst);
}

CMidiInDevice::CMidiInDevice(MidiInputOptions options)
    : api_(options.portMidi != nullptr ? *options.portMidi : PortMidiApi::system()),
      jackPorts_(std::max(0, options.jackPorts)),
      jackClientName_(std::move(options.jackClientName)),
      jack_(std::make_unique<JackMidiInputs>())
{
}

CMidiInDevice::~CMidiInDevice()
{
    reset();
}

// Works from any state, including an init that failed halfway: each step is guarded by its own
// flag or does nothing when there is nothing to undo.
void CMidiInDevice::reset()
{
    std::lock_guard<std::recursive_mutex> guard(guiLock_);
    if (timerRunning_) {
        api_.timerStop();
        timerRunning_ = false;
    }
    if (open_.load())
        closeAll();
    {
        PollPause pause(*this);
        // Open called directly adds streams without setting open_, so closeAll may have been
        // skipped with streams still listed. After a closeAll the list is empty and this does
        // nothing.
        closeStreams();
    }
    if (portMidiUp_) {
        api_.terminate();
        portMidiUp_ = false;
    }
    // Frees the ports, so it comes after the stream list that refers to them by number is emptied.
    // jackPorts_ is kept, and a later init makes them again.
    jack_->stop();
    openedInputs_.clear();
    engine_.store(nullptr, std::memory_order_release);
}

bool CMidiInDevice::init()
{
    std::lock_guard<std::recursive_mutex> guard(guiLock_);
    // The timer may still run from an earlier init whose PortMidi start failed, and is then kept.
    if (!timerRunning_) {
        if (api_.timerStart(1, &midiInTimerCallback, this) != ptNoError)
            return false;
        timerRunning_ = true;
    }
    if (api_.initialize() != pmNoError) {
        logError("MidiHost: Could not initialize!\n");
        return false;
    }
    portMidiUp_ = true;
    // The result is ignored on purpose of the return value: without a JACK server the PortMidi
    // inputs still work. After closeAll the client is still running and is not started twice.
    if (jackPorts_ > 0 && !jack_->running())
        jack_->start(jackClientName_, jackPorts_, &CMidiInDevice::clockOf, this);
    return true;
}

bool CMidiInDevice::startJackPorts(int ports)
{
    std::lock_guard<std::recursive_mutex> guard(guiLock_);
    if (ports <= 0)
        return false;
    // Stored even if the client already runs; the running ports stay as they are and the new
    // number counts at the next start.
    jackPorts_ = ports;
    if (jack_->running())
        return true;
    // The poll reads the stream list only: the new ports join it when opened.
    return jack_->start(jackClientName_, jackPorts_, &CMidiInDevice::clockOf, this);
}

int CMidiInDevice::portMidiCount()
{
    // countDevices can return a negative error code, which must not shift the JACK indices that
    // begin at this count.
    return portMidiUp_ ? std::max(0, api_.countDevices()) : 0;
}

int CMidiInDevice::getDeviceCount()
{
    std::lock_guard<std::recursive_mutex> guard(guiLock_);
    const int count = portMidiUp_ ? api_.countDevices() : 0;
    return std::max(0, count) + jack_->count();
}

// With 3 PortMidi devices and 2 JACK ports, indices 0 to 2 are PortMidi's and index 3 is JACK port
// 0, "JACK MIDI In 1".
void CMidiInDevice::getDeviceName(int deviceIndex, std::string& name, bool& isInput)
{
    std::lock_guard<std::recursive_mutex> guard(guiLock_);
    name.clear();
    isInput = false;
    const int portMidi = portMidiCount();
    if (deviceIndex >= 0 && deviceIndex < portMidi) {
        if (const PmDeviceInfo* info = api_.deviceInfo(deviceIndex)) {
            name = info->name != nullptr ? info->name : "";
            isInput = info->input != 0;
        }
    } else if (deviceIndex >= portMidi && deviceIndex < portMidi + jack_->count()) {
        name = JackMidiInputs::inputName(deviceIndex - portMidi);
        isInput = true;
    }
}

// Lets openNewDevice tell a device that is listed twice from one that really failed to open.
bool CMidiInDevice::alreadyOpen(int deviceIndex)
{
    const int portMidi = portMidiCount();
    if (deviceIndex >= portMidi)
        return jack_->isOpen(deviceIndex - portMidi);
    const PmDeviceInfo* info = api_.deviceInfo(deviceIndex);
    return info != nullptr && info->opened != 0;
}

bool CMidiInDevice::Open(int deviceIndex)
{
    std::lock_guard<std::recursive_mutex> guard(guiLock_);
    PollPause pause(*this);
    if (streamCount_ >= kMaxStreams) {
        logError("MidiHost: no room for input device (%i).\n", deviceIndex);
        return false;
    }
    const int portMidi = portMidiCount();
    if (deviceIndex >= portMidi && deviceIndex < portMidi + jack_->count()) {
        const int port = deviceIndex - portMidi;
        if (jack_->isOpen(port))
            return false;
        jack_->setOpen(port, true);
        // The position in streams_ is what marks this input's messages and what setChannelMask
        // expects, so streams are only appended.
        streams_[size_t(streamCount_++)] = Stream{nullptr, port, false};
        return true;
    }
    if (deviceIndex < 0 || deviceIndex >= portMidi || api_.deviceInfo(deviceIndex) == nullptr) {
        logError("MidiHost: Could not open input device (%i).\n", deviceIndex);
        return false;
    }
    PortMidiStream* stream = nullptr;
    if (api_.openInput(&stream, deviceIndex, kEventBuffer) != pmNoError || stream == nullptr)
        return false;
    streams_[size_t(streamCount_++)] = Stream{stream, -1, false};
    return true;
}

// Callers hold a PollPause, since poll walks the same array. Resetting the entry also clears its
// failed flag, so a reopened input can log again.
void CMidiInDevice::closeStreams()
{
    for (int i = 0; i < streamCount_; ++i) {
        Stream& stream = streams_[size_t(i)];
        if (stream.portMidi != nullptr)
            api_.close(stream.portMidi);
        else
            jack_->setOpen(stream.jackPort, false);
        stream = Stream{};
    }
    streamCount_ = 0;
}

// Ends with the requested inputs open and polled, or returns false. A number beyond the last input
// is passed over, a repeated one is opened once, and one real failure closes everything again.
bool CMidiInDevice::openNewDevice(const std::vector<int>& inputNumbers)
{
    std::lock_guard<std::recursive_mutex> guard(guiLock_);
    PollPause pause(*this);
    if (open_.load()) {
        open_.store(false, std::memory_order_seq_cst);
        closeStreams();
        openedInputs_.clear();
    }
    // Asked directly rather than through portMidiCount, so that an error code is still visible and
    // can be logged. The earlier streams are closed by now.
    const int count = portMidiUp_ ? api_.countDevices() : 0;
    if (count < 0) {
        logError("MidiHost: Pa_CountDevices returned 0x%x\n", unsigned(count));
        return false;
    }
    const int total = count + jack_->count();
    for (int requested : inputNumbers) {
        // Negative numbers select the first input.
        const int wanted = std::max(0, requested);
        int inputNumber = 0;
        for (int device = 0; device < total; ++device) {
            std::string name;
            bool isInput = false;
            getDeviceName(device, name, isInput);
            if (!isInput)
                continue;
            // Counts inputs only: with an output at device 0 and inputs at devices 1 and 2, wanted
            // 1 stops at device 2.
            if (inputNumber++ != wanted)
                continue;
            if (Open(device)) {
                openedInputs_.push_back(wanted);
            } else if (!alreadyOpen(device)) {
                // Nobody would poll what this call opened: close it again.
                closeStreams();
                openedInputs_.clear();
                return false;
            }
            break;
        }
    }
    if (!openedInputs_.empty()) {
        // Set once all streams are in place; until then poll skips the list.
        open_.store(true, std::memory_order_seq_cst);
        return true;
    }
    logError("MidiHost: Could not open MIDI device\n");
    return false;
}

// Translates names to input numbers and leaves the opening to openNewDevice. Of several inputs
// with the same name the first is taken. With no devices at all it returns early, leaving names
// and open streams untouched.
bool CMidiInDevice::openDevicesByName(std::vector<std::string>& names)
{
    std::lock_guard<std::recursive_mutex> guard(guiLock_);
    const int count = getDeviceCount();
    if (count <= 0)
        return false;
    std::vector<int> selection;
    for (auto it = names.begin(); it != names.end();) {
        int inputNumber = 0;
        int found = -1;
        for (int device = 0; device < count && found < 0; ++device) {
            std::string name;
            bool isInput = false;
            getDeviceName(device, name, isInput);
            if (!isInput)
                continue;
            if (name == *it)
                found = inputNumber;
            ++inputNumber;
        }
        if (found < 0) {
            // erase returns the next element, so the iterator must not advance again. If no name
            // is left, openNewDevice gets an empty selection, closes what was open and returns
            // false.
            it = names.erase(it);
            continue;
        }
        selection.push_back(found);
        ++it;
    }
    return openNewDevice(selection);
}

// Does nothing unless openNewDevice has set open_. Afterwards init is needed before inputs can be
// polled again, as the timer and PortMidi are both down; the JACK client keeps running.
bool CMidiInDevice::closeAll()
{
    std::lock_guard<std::recursive_mutex> guard(guiLock_);
    if (!open_.load())
        return true;
    if (timerRunning_) {
        api_.timerStop();
        timerRunning_ = false;
    }
    PollPause pause(*this);
    open_.store(false, std::memory_order_seq_cst);
    // Must come before terminate, as the PortMidi streams belong to the library being shut down.
    closeStreams();
    openedInputs_.clear();
    if (portMidiUp_) {
        api_.terminate();
        portMidiUp_ = false;
    }
    return true;
}

void CMidiInDevice::setChannelMask(int streamPosition, int mask)
{
    std::lock_guard<std::recursive_mutex> guard(guiLock_);
    if (streamPosition < 0 || streamPosition >= streamCount_)
        return;
    Stream& stream = streams_[size_t(streamPosition)];
    if (stream.portMidi != nullptr)
        api_.setChannelMask(stream.portMidi, mask);
    else
        jack_->setChannelMask(stream.jackPort, uint16_t(mask));
}

// Takes no lock, because the JACK thread reaches it through clockOf in the middle of a cycle.
int32_t CMidiInDevice::getTime()
{
    return api_.timerTime();
}

int32_t CMidiInDevice::clockOf(void* device)
{
    return static_cast<CMidiInDevice*>(device)->getTime();
}

uint32_t CMidiInDevice::normalizeNoteOff(uint32_t message)
{
    const uint32_t status = message & 0xFF;
    // Example: 0x00003C93, key 0x3C on channel 4 with velocity 0, becomes 0x00403C83. The mask
    // keeps the key and the top byte and clears status and velocity for the new values.
    if ((status & 0xF0) == 0x90 && ((message >> 16) & 0xFF) == 0)
        return (message & 0xFF00FF00u) | (0x80u | (status & 0x0F)) | (64u << 16);
    return message;
}

uint32_t CMidiInDevice::setMidiDeviceIndex(uint32_t message, int index)
{
    // Position 2 turns 0x00403C83 into 0x02403C83. One byte is enough, as positions stay below
    // kMaxStreams.
    return (message & 0x00FFFFFFu) | (uint32_t(index & 0xFF) << 24);
}

void CMidiInDevice::onMidiInData(int position, uint32_t message, int32_t time)
{
    message = setMidiDeviceIndex(normalizeNoteOff(message), position);
    // Without an engine the message is dropped here, but the inputs are still drained. The pointer
    // is loaded once, so the test and the call use the same engine.
    if (solohost* engine = engine_.load(std::memory_order_acquire))
        engine->pushMidiInput(MidiInputMessage{message, time});
}

void CMidiInDevice::poll(int32_t time)
{
    // Must be set before pauses_ is read; the other way round, a pause could begin between the two
    // and miss this poll.
    inPoll_.store(true, std::memory_order_seq_cst);
    // During a pause the tick is skipped, not delayed; what has arrived waits in PortMidi's buffer
    // or the JACK ring for a later tick.
    if (open_.load(std::memory_order_seq_cst) && pauses_.load(std::memory_order_seq_cst) == 0) {
        for (int position = 0; position < streamCount_; ++position) {
            Stream& stream = streams_[size_t(position)];
            if (stream.portMidi != nullptr) {
                pollPortMidi(position, stream, time);
            } else {
                // JACK messages carry the time of their frame in the cycle that brought them.
                MidiInputMessage message;
                while (jack_->read(stream.jackPort, message))
                    onMidiInData(position, message.message, message.time);
            }
        }
    }
    inPoll_.store(false, std::memory_order_seq_cst);
}

void CMidiInDevice::pollPortMidi(int position, Stream& stream, int32_t time)
{
    // A stream that never runs dry (or keeps overflowing) cannot hold the timer: the rest waits a tick.
    for (int reads = 0; reads < 4 * kEventBuffer; ++reads) {
        const PmError ready = api_.poll(stream.portMidi);
        if (ready == pmNoData)
            return;
        if (ready != pmGotData) {
            // Logged once per stream, otherwise a dead input would log every millisecond. The
            // stream stays listed and is tried again at the next tick.
            if (!stream.failed)
                logError("MidiHost: polling input %d failed (%d)\n", position, int(ready));
            stream.failed = true;
            return;
        }
        PmEvent event{};
        const int read = api_.read(stream.portMidi, &event, 1);
        if (read == pmBufferOverflow)
            continue;   // the messages lost are gone; the next ones are still there
        if (read < 0) {
            if (!stream.failed)
                logError("MidiHost: reading input %d failed (%d)\n", position, read);
            stream.failed = true;
            return;
        }
        if (read == 0)
            return;
        // All messages read in this tick get the timer's time; the event's own timestamp is not
        // used.
        onMidiInData(position, uint32_t(event.message), time);
    }
}
