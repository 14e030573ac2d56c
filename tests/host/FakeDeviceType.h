// A JUCE device type of one fake device with output channels "A", "B", ...
// (two unless asked for more), buffer sizes from 32 to 1024 and 4096 (4096
// unless asked for another default) and a control panel that reports a change. Named "ASIO" it stands in for an ASIO driver. It runs no audio
// thread: tests call the audio host's callback themselves.
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>
#include <vector>

struct FakeDeviceStats
{
    std::vector<int> openedBufferSizes;   // frames, one per open
    int closes = 0;
    int controlPanels = 0;
    bool openWhenPanelShown = false;      // another object of the driver was open then
    int liveDevices = 0;
    int openDevices = 0;
    bool refuseOpen = false;              // open answers an error
    int outputChannelsOverride = 0;       // not 0: the channel count of devices made from now on (below 0: none)
};

class FakeDeviceType : public juce::AudioIODeviceType
{
public:
    FakeDeviceType(const juce::String& typeName, const juce::String& deviceName,
                   std::shared_ptr<FakeDeviceStats> stats, int outputChannels = 2, int defaultBufferSize = 4096)
        : juce::AudioIODeviceType(typeName), deviceName_(deviceName), stats_(std::move(stats)),
          outputChannels_(outputChannels), defaultBufferSize_(defaultBufferSize)
    {
    }

    void scanForDevices() override {}
    juce::StringArray getDeviceNames(bool) const override { return juce::StringArray(deviceName_); }
    int getDefaultDeviceIndex(bool) const override { return 0; }
    int getIndexOfDevice(juce::AudioIODevice* device, bool) const override
    {
        return device != nullptr && device->getName() == deviceName_ ? 0 : -1;
    }
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice(const juce::String& outputName, const juce::String& inputName) override;

private:
    juce::String deviceName_;
    std::shared_ptr<FakeDeviceStats> stats_;
    int outputChannels_;
    int defaultBufferSize_;
};
