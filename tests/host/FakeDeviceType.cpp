/*
 * Simulates an audio output device in memory and reports its life into a stats object shared with
 * the test. createDevice passes that shared object to the devices it makes, so their counts add up
 * in one place and can still be read after a device is deleted. Opening closes any earlier
 * session, and closing stops the callback first. start and stop only notify the callback, since no
 * thread runs here.
 */
#include "tests/host/FakeDeviceType.h"

#include <algorithm>

namespace {

class FakeDevice : public juce::AudioIODevice
{
public:
    FakeDevice(const juce::String& name, const juce::String& type, std::shared_ptr<FakeDeviceStats> stats,
               int outputChannels, int defaultBufferSize)
        : juce::AudioIODevice(name, type), stats_(std::move(stats)), outputChannels_(outputChannels),
          defaultBuffer_(defaultBufferSize)
    {
        ++stats_->liveDevices;
    }
    ~FakeDevice() override
    {
        // Closing first lets a running callback hear audioDeviceStopped and takes an open device
        // out of openDevices before the device stops counting as live.
        close();
        --stats_->liveDevices;
    }

    juce::StringArray getOutputChannelNames() override
    {
        juce::StringArray names;
        for (int i = 0; i < outputChannels_; ++i)
            names.add(juce::String::charToString(juce::juce_wchar('A' + i)));
        return names;
    }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return {48000.0}; }
    juce::Array<int> getAvailableBufferSizes() override { return {32, 64, 128, 256, 512, 1024, 4096}; }
    int getDefaultBufferSize() override { return defaultBuffer_; }

    juce::String open(const juce::BigInteger&, const juce::BigInteger& outputs, double, int bufferSize) override
    {
        // Runs even when the open is then refused, so a refused reopen leaves the device closed.
        close();
        if (stats_->refuseOpen)
            return "refused";
        // Zero or less selects the default: with a default of 4096, a request of 0 records 4096
        // and a request of 256 records 256.
        buffer_ = bufferSize > 0 ? bufferSize : getDefaultBufferSize();
        outputs_ = outputs;
        open_ = true;
        ++stats_->openDevices;
        stats_->openedBufferSizes.push_back(buffer_);
        return {};
    }
    void close() override
    {
        stop();
        // Only an open device counts, so close() followed by the destructor adds one to closes,
        // not two.
        if (open_) {
            open_ = false;
            --stats_->openDevices;
            ++stats_->closes;
        }
    }
    bool isOpen() override { return open_; }
    void start(juce::AudioIODeviceCallback* callback) override
    {
        // The callback is told before it is stored, so on a stopped device isPlaying() is still
        // false inside audioDeviceAboutToStart.
        if (callback != nullptr)
            callback->audioDeviceAboutToStart(this);
        callback_ = callback;
    }
    void stop() override
    {
        if (callback_ != nullptr)
            callback_->audioDeviceStopped();
        callback_ = nullptr;
    }
    bool isPlaying() override { return callback_ != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return buffer_; }
    double getCurrentSampleRate() override { return 48000.0; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return outputs_; }
    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return 512; }
    int getInputLatencyInSamples() override { return 128; }
    bool hasControlPanel() const override { return true; }
    bool showControlPanel() override
    {
        ++stats_->controlPanels;
        stats_->openWhenPanelShown = stats_->openDevices > 0;
        return true;
    }

private:
    std::shared_ptr<FakeDeviceStats> stats_;
    int outputChannels_;
    int defaultBuffer_;
    juce::AudioIODeviceCallback* callback_ = nullptr;
    juce::BigInteger outputs_;
    int buffer_ = 4096;
    bool open_ = false;
};

}  // namespace

juce::AudioIODevice* FakeDeviceType::createDevice(const juce::String& outputName, const juce::String& inputName)
{
    if (outputName != deviceName_ && inputName != deviceName_)
        return nullptr;
    // Read at creation, so existing devices keep their channels: 6 gives six, -1 is clamped to
    // none, 0 keeps the constructor's count.
    const int channels =
        stats_->outputChannelsOverride != 0 ? std::max(stats_->outputChannelsOverride, 0) : outputChannels_;
    return new FakeDevice(deviceName_, getTypeName(), stats_, channels, defaultBufferSize_);
}
