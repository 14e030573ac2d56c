/*
 * Runs the engine from the device callback and lays its outputs onto the device's channels, while
 * other callers open devices and edit routes under lock_. The two sides meet in atomic pointers: a
 * writer exchanges the pointer first and then waits on epoch_. A callback that starts after the
 * exchange sees the new object, and one that started before it has ended once the wait succeeds.
 * Reversing these two steps would let a block pick up the old object after the wait.
 */
#include "host/jAudioHost.h"

#include "foundation/Log.h"
#include "host/SoloWorkThread.h"

#include <algorithm>
#include <cstring>

// The buffers, pointers and routing table must exist before addAudioCallback(), since a device
// callback may read them from then on.
AudioHost::AudioHost(Listener* listener) : listener_(listener)
{
    for (int i = 0; i < kRoutes; ++i) {
        engineBuffers_.emplace_back(new float[kMaxFrames]());
        enginePointers_[size_t(i)] = engineBuffers_.back().get();
    }
    auto* table = new RouteTable();
    for (int i = 0; i < kRoutes; ++i) {
        // Even routes aim at channel 0 and odd ones at channel 1, but only routes 0 and 1 start
        // enabled, which is the 0x3 stored in the mask below. Route 5, once enabled, would play on
        // channel 1.
        table->enabled[size_t(i)] = i < 2;
        table->target[size_t(i)] = i % 2;
    }
    updateCopyMode(*table);
    routes_.store(table);
    enabledMask_.store(0x3);
    deviceManager_.addAudioCallback(this);
    deviceManager_.addChangeListener(this);
}

AudioHost::~AudioHost()
{
    deviceManager_.removeChangeListener(this);
    // The callback is unregistered before anything it reads goes away; the routing table is freed
    // last, after the device is closed.
    deviceManager_.removeAudioCallback(this);
    processor_.store(nullptr);
    epoch_.waitForBlockEnd();
    deviceManager_.closeAudioDevice();
    delete routes_.exchange(nullptr);
}

// --- devices -------------------------------------------------------------------------------

void AudioHost::initialise()
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (initialised_)
        return;
    // Set before the attempt, so a failed set-up is not tried again by a later call.
    initialised_ = true;
    juce::String error = deviceManager_.initialise(256, 256, nullptr, true, {}, nullptr);
    // The second attempt asks for no input channels, so a machine whose input side cannot be
    // opened may still get an output.
    if (error.isNotEmpty())
        error = deviceManager_.initialise(0, 256, nullptr, true, {}, nullptr);
    if (error.isNotEmpty()) {
        audioDeviceError(error);
        return;
    }
    if (deviceManager_.getCurrentAudioDevice() != nullptr) {
        const juce::AudioDeviceManager::AudioDeviceSetup setup = deviceManager_.getAudioDeviceSetup();
        typeName_ = deviceManager_.getCurrentAudioDeviceType().toStdString();
        outputName_ = setup.outputDeviceName.toStdString();
        if (!setup.inputChannels.isZero())
            inputName_ = setup.inputDeviceName.toStdString();
    }
    // The device initialisation found has its block size and latencies too:
    // without a stored device, nothing else measures it.
    measureDevice();
}

bool AudioHost::openNewDev(const std::string& typeName, const std::string& outputDevice,
                           const std::string& inputDevice, int bufferSize)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Cleared first, so the hint stays 0 when opening fails. On success it is the device's channel
    // count capped at 32: 8 channels give 8, 64 give 32.
    engineChannelHint_ = 0;
    deviceManager_.setCurrentAudioDeviceType(juce::String(typeName), true);
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    setup.outputDeviceName = juce::String(outputDevice);
    setup.inputDeviceName = juce::String(inputDevice);
    setup.bufferSize = bufferSize;
    // Zero leaves the choice of rate to JUCE; measureDevice() then reads the one in use.
    setup.sampleRate = 0.0;
    setup.useDefaultInputChannels = true;
    setup.useDefaultOutputChannels = true;
    juce::String error = deviceManager_.setAudioDeviceSetup(setup, true);
    if (error.isNotEmpty()) {
        // audioDeviceError() takes lock_ again, which works because the mutex is recursive.
        audioDeviceError(error);
        return false;
    }
    // Blocks must fit the engine's buffers.
    if (juce::AudioIODevice* device = deviceManager_.getCurrentAudioDevice();
        device != nullptr && device->getCurrentBufferSizeSamples() > kLargestBuffer) {
        // The size is judged after opening because a driver may settle on another than requested.
        // A device at 4096 samples is reopened at 256; one at exactly 2048 is kept.
        setup.bufferSize = 256;
        error = deviceManager_.setAudioDeviceSetup(setup, true);
        if (error.isNotEmpty()) {
            audioDeviceError(error);
            return false;
        }
    }
    measureDevice();
    logDebug("--Opening %s device \"%s\"--\n", typeName.c_str(), outputDevice.c_str());
    typeName_ = typeName;
    outputName_ = outputDevice;
    inputName_ = inputDevice;
    engineChannelHint_ = std::min(deviceOutputChannels_.load(), kRoutes);
    return true;
}

// Reads the figures from the open device, so it must follow each successful set-up. Samples become
// milliseconds by * 1000 / rate: 480 samples at 48000 Hz are 10 ms. Without a device the channel
// count falls back to 2 and the buffer size to 0; without a positive rate the three durations keep
// their earlier values.
void AudioHost::measureDevice()
{
    juce::AudioIODevice* device = deviceManager_.getCurrentAudioDevice();
    if (device == nullptr) {
        deviceOutputChannels_.store(2);
        bufferSize_ = 0;
        return;
    }
    const double rate = device->getCurrentSampleRate();
    deviceOutputChannels_.store(device->getOutputChannelNames().size());
    bufferSize_ = device->getCurrentBufferSizeSamples();
    if (rate > 0.0) {
        inputLatency_ = device->getInputLatencyInSamples() * 1000.0 / rate;
        outputLatency_ = device->getOutputLatencyInSamples() * 1000.0 / rate;
        bufferDuration_ = bufferSize_ * 1000.0 / rate;
    }
}

void AudioHost::setProcessor(SoloWorkThread* processor)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    SoloWorkThread* old = processor_.exchange(processor, std::memory_order_seq_cst);
    // No wait is needed when there was no worker or the same one is set again. Otherwise a
    // successful wait means the callback no longer uses the old worker, and the caller may destroy
    // it. If the wait fails, the new worker is already published and only the log tells.
    if (old != nullptr && old != processor && !epoch_.waitForBlockEnd())
        logError("AudioHost: the device callback did not end while its processor was replaced\n");
}

void AudioHost::restartIfClosed()
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    juce::AudioIODevice* device = deviceManager_.getCurrentAudioDevice();
    if (device == nullptr || !device->isOpen())
        deviceManager_.restartLastAudioDevice();
}

bool AudioHost::showAsioControlPanel(const std::string& deviceName)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    juce::AudioIODeviceType* asio = nullptr;
    for (juce::AudioIODeviceType* type : deviceManager_.getAvailableDeviceTypes())
        if (type->getTypeName() == "ASIO")
            asio = type;
    if (asio == nullptr || !asio->getDeviceNames(false).contains(juce::String(deviceName)))
        return false;
    // An ASIO driver can be open only once.
    if (juce::AudioIODevice* current = deviceManager_.getCurrentAudioDevice();
        current != nullptr && current->getTypeName() == "ASIO" && current->getName() == juce::String(deviceName))
        deviceManager_.closeAudioDevice();
    // This is a temporary driver object, used only to show the panel. If the current device was
    // closed above, it stays closed on return; restartIfClosed() can bring it back.
    std::unique_ptr<juce::AudioIODevice> driver(asio->createDevice(juce::String(deviceName), {}));
    if (!driver)
        return false;
    const bool changed = driver->showControlPanel();
    driver->close();
    return changed;
}

int AudioHost::getNumDeviceTypes()
{
    return deviceManager_.getAvailableDeviceTypes().size();
}

std::string AudioHost::getDeviceTypeName(int index)
{
    const auto& types = deviceManager_.getAvailableDeviceTypes();
    return index >= 0 && index < types.size() ? types[index]->getTypeName().toStdString() : std::string();
}

void AudioHost::getDeviceNames(int typeIndex, std::vector<std::string>& list)
{
    const auto& types = deviceManager_.getAvailableDeviceTypes();
    if (typeIndex < 0 || typeIndex >= types.size())
        return;
    // JUCE requires a scan before a type's device names are read. The names are appended, so
    // whatever the caller's list already held remains.
    types[typeIndex]->scanForDevices();
    for (const juce::String& name : types[typeIndex]->getDeviceNames(false))
        list.push_back(name.toStdString());
}

void AudioHost::listOutputChannels(const std::string& typeName, const std::string& deviceName,
                                   std::vector<std::string>& list)
{
    juce::StringArray names;
    juce::AudioIODevice* current = deviceManager_.getCurrentAudioDevice();
    if (current != nullptr && current->getTypeName() == juce::String(typeName)
        && current->getName() == juce::String(deviceName)) {
        // The open device can answer for itself, which spares creating a second object for the
        // same hardware.
        names = current->getOutputChannelNames();
    } else {
        juce::AudioIODeviceType* found = nullptr;
        for (juce::AudioIODeviceType* type : deviceManager_.getAvailableDeviceTypes())
            if (type->getTypeName() == juce::String(typeName))
                found = type;
        if (found == nullptr)
            return;
        found->scanForDevices();
        if (!found->getDeviceNames(false).contains(juce::String(deviceName)))
            return;
        std::unique_ptr<juce::AudioIODevice> device(found->createDevice(juce::String(deviceName), {}));
        if (!device)
            return;
        names = device->getOutputChannelNames();
    }
    for (int i = 0; i < names.size(); ++i) {
        // ASIO channel names get their one-based number: the first channel "Out" is listed as "Out
        // - (1)".
        if (typeName == "ASIO")
            list.push_back((names[i] + " - (" + juce::String(i + 1) + ")").toStdString());
        else
            list.push_back(names[i].toStdString());
    }
}

int AudioHost::getNumOutputChannels()
{
    juce::AudioIODevice* device = deviceManager_.getCurrentAudioDevice();
    return device != nullptr ? device->getOutputChannelNames().size() : 0;
}

std::string AudioHost::getLastDeviceError() const
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return lastError_;
}

// --- routing -------------------------------------------------------------------------------

void AudioHost::updateCopyMode(RouteTable& table)
{
    // Compares every pair of enabled routes; disabled ones do not count. Routes 0 and 1 on
    // channels 0 and 1 leave copying on; enabling route 2 with target 0 turns it off, since a copy
    // of route 2 would overwrite route 0.
    table.copyMode = true;
    for (int i = 0; i < kRoutes; ++i)
        for (int k = i + 1; k < kRoutes; ++k)
            if (table.enabled[size_t(i)] && table.enabled[size_t(k)]
                && table.target[size_t(i)] == table.target[size_t(k)])
                table.copyMode = false;
}

template <class Change>
void AudioHost::changeRoutes(Change&& change)
{
    // The callback may be reading the current table, so the change is made on a copy and never in
    // place.
    auto* next = new RouteTable(*routes_.load(std::memory_order_seq_cst));
    change(*next);
    updateCopyMode(*next);
    uint32_t mask = 0;
    for (int i = 0; i < kRoutes; ++i)
        if (next->enabled[size_t(i)])
            mask |= 1u << i;
    // The exchange comes before the wait, so later callbacks cannot reach the old table. If the
    // callback does not end in time, the table is deliberately left allocated, because that
    // callback may still be reading it.
    const RouteTable* old = routes_.exchange(next, std::memory_order_seq_cst);
    enabledMask_.store(mask, std::memory_order_seq_cst);
    if (epoch_.waitForBlockEnd())
        delete old;
    else
        logError("AudioHost: the device callback did not end; the old routing table is kept\n");
}

bool AudioHost::isRouteEnabled(int route) const
{
    // Reads the mask instead of the table: without lock_, the table could be freed by
    // changeRoutes() during the read. With routes 0, 1 and 4 enabled the mask is 0x13, and
    // shifting it right by 4 leaves 1.
    return route >= 0 && route < kRoutes && ((enabledMask_.load(std::memory_order_seq_cst) >> route) & 1u) != 0;
}

void AudioHost::setRouteEnabled(int route, bool on)
{
    if (route < 0 || route >= kRoutes)
        return;
    std::lock_guard<std::recursive_mutex> guard(lock_);
    changeRoutes([route, on](RouteTable& table) { table.enabled[size_t(route)] = on; });
}

int AudioHost::getRouteTarget(int route) const
{
    if (route < 0 || route >= kRoutes)
        return 0;
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return routes_.load()->target[size_t(route)];
}

void AudioHost::setRouteTarget(int route, int channel)
{
    if (route < 0 || route >= kRoutes)
        return;
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // The channel is stored without a range check; the callback skips a negative target or one
    // beyond the device, so such a route is silent until it is changed.
    changeRoutes([route, channel](RouteTable& table) { table.target[size_t(route)] = channel; });
}

bool AudioHost::getCopyMode() const
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return routes_.load()->copyMode;
}

// --- device callbacks ----------------------------------------------------------------------

void AudioHost::audioDeviceIOCallbackWithContext(const float* const* inputs, int numInputs, float* const* outputs,
                                                 int numOutputs, int numSamples,
                                                 const juce::AudioIODeviceCallbackContext&)
{
    audioDeviceIOCallback(inputs, numInputs, outputs, numOutputs, numSamples);
}

void AudioHost::audioDeviceIOCallback(const float* const* inputs, int, float* const* outputs, int numOutputs,
                                      int numSamples)
{
    // Must stay ahead of the pointer loads below: it marks the block as running until the function
    // returns, early returns included, and that is what the writers wait for.
    BlockEpochScope scope(epoch_);
    if (outputs == nullptr || numSamples <= 0)
        return;
    // Every channel starts silent; routes whose target lies beyond the device are skipped.
    for (int c = 0; c < numOutputs; ++c)
        if (outputs[c] != nullptr)
            std::memset(outputs[c], 0, sizeof(float) * size_t(numSamples));
    SoloWorkThread* processor = processor_.load(std::memory_order_seq_cst);
    if (processor == nullptr) {
        callbacks_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    const RouteTable& routes = *routes_.load(std::memory_order_seq_cst);
    // The smaller count wins, so a route reaches neither past the pointers handed in nor past the
    // channels the device reports: 2 reported and 8 handed in give 2.
    const int channels = std::min(deviceOutputChannels_.load(std::memory_order_relaxed), numOutputs);
    // The engine's buffers hold 2048 frames: longer blocks run in slices.
    for (int done = 0; done < numSamples;) {
        // A block of 5000 samples runs as 2048, 2048 and 904. The engine writes from the start of
        // its buffers each time, and done moves only the device side forward.
        const int n = std::min(numSamples - done, kMaxFrames);
        processor->process(enginePointers_.data(), inputs, n);   // the engine plays no inputs
        for (int i = 0; i < kRoutes; ++i) {
            const int c = routes.target[size_t(i)];
            if (!routes.enabled[size_t(i)] || c < 0 || c >= channels || outputs[c] == nullptr)
                continue;
            float* out = outputs[c] + done;
            const float* in = enginePointers_[size_t(i)];
            // Copying is enough when each channel has at most one route. Mixing adds onto the
            // silence written above, so without that clearing old device data would be heard.
            if (routes.copyMode) {
                std::memcpy(out, in, sizeof(float) * size_t(n));
            } else {
                for (int j = 0; j < n; ++j)
                    out[j] += in[j];
            }
        }
        done += n;
    }
    callbacks_.fetch_add(1, std::memory_order_relaxed);
}

void AudioHost::audioDeviceAboutToStart(juce::AudioIODevice* device)
{
    if (device == nullptr || listener_ == nullptr)
        return;
    // A rate of zero or less is not passed on, so the listener hears of positive rates only.
    const double rate = device->getCurrentSampleRate();
    if (rate > 0.0)
        listener_->sampleRateChanged(rate);
}

void AudioHost::audioDeviceError(const juce::String& message)
{
    if (message.isEmpty())
        return;
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // The text remains until the next non-empty error replaces it; a later successful opening does
    // not clear it.
    lastError_ = message.toStdString();
    logError("AudioHost: %s\n", lastError_.c_str());
}
