// The audio device host: JUCE's device manager with its device types (JACK
// and ALSA here), the device callback that runs the engine once per block,
// and the routing table that copies or mixes the 32 engine outputs onto the
// device's output channels. It also lists types, devices and channels for the
// settings dialog and tells its listener (the main window) the device's rate.
//
// The device callback takes no lock and allocates nothing: the processor is
// published by pointer and the routing as an immutable table swapped by
// pointer; whoever replaces either waits for the callback in progress to end
// before the old one goes. The audio host lock serialises the GUI-side callers.
#pragma once

#include "host/BlockEpoch.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class SoloWorkThread;

class AudioHost : public juce::AudioIODeviceCallback, public juce::ChangeListener
{
public:
    static constexpr int kRoutes = 32;          // engine outputs
    static constexpr int kMaxFrames = 2048;     // frames of each engine buffer
    static constexpr int kLargestBuffer = 2048; // device buffers above it are reopened at 256

    class Listener
    {
    public:
        virtual void sampleRateChanged(double rate) = 0;
        // Called on the audio thread: must not block.
        virtual double getSampleRate() = 0;

    protected:
        ~Listener() = default;
    };

    // Who gets which engine output: route i enabled or not, its target channel.
    struct RouteTable
    {
        std::array<bool, kRoutes> enabled{};
        std::array<int32_t, kRoutes> target{};
        bool copyMode = true;   // no two enabled routes share a channel
    };

    explicit AudioHost(Listener* listener);
    ~AudioHost() override;
    AudioHost(const AudioHost&) = delete;
    AudioHost& operator=(const AudioHost&) = delete;

    // First-time set-up of the device manager (once per object).
    void initialise();
    // Opens a device of the type; false (with the last device error) when it fails.
    bool openNewDev(const std::string& typeName, const std::string& outputDevice, const std::string& inputDevice,
                    int bufferSize);
    // The worker the callback runs; replacing it waits for the callback in progress.
    void setProcessor(SoloWorkThread* processor);
    // Reopens the last device when the manager has closed it.
    void restartIfClosed();
    // The control panel of the ASIO driver of that name; true when its settings changed.
    bool showAsioControlPanel(const std::string& deviceName);

    int getNumDeviceTypes();
    std::string getDeviceTypeName(int index);
    void getDeviceNames(int typeIndex, std::vector<std::string>& list);
    void listOutputChannels(const std::string& typeName, const std::string& deviceName,
                            std::vector<std::string>& list);
    int getNumOutputChannels();

    bool isRouteEnabled(int route) const;
    void setRouteEnabled(int route, bool on);
    int getRouteTarget(int route) const;
    void setRouteTarget(int route, int channel);
    bool getCopyMode() const;

    void lock() { lock_.lock(); }
    void unlock() { lock_.unlock(); }

    // Device callbacks.
    void audioDeviceIOCallbackWithContext(const float* const* inputs, int numInputs, float* const* outputs,
                                          int numOutputs, int numSamples,
                                          const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceIOCallback(const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                               int numSamples);
    void audioDeviceAboutToStart(juce::AudioIODevice* device) override;
    void audioDeviceStopped() override {}
    void audioDeviceError(const juce::String& message) override;
    void changeListenerCallback(juce::ChangeBroadcaster*) override {}

    Listener* getListener() const { return listener_; }
    juce::AudioDeviceManager& getDeviceManager() { return deviceManager_; }
    std::string getDeviceTypeName() const { return typeName_; }
    std::string getOutputDeviceName() const { return outputName_; }
    std::string getInputDeviceName() const { return inputName_; }
    int getBufferSize() const { return bufferSize_; }
    int getEngineChannelHint() const { return engineChannelHint_; }
    double getInputLatency() const { return inputLatency_; }     // milliseconds
    double getOutputLatency() const { return outputLatency_; }   // milliseconds
    double getBufferDuration() const { return bufferDuration_; } // milliseconds
    std::string getLastDeviceError() const;
    // Device callbacks completed, for the headless driver and tests.
    int64_t callbackCount() const { return callbacks_.load(std::memory_order_relaxed); }

private:
    // Publishes a changed copy of the routing table; the old one is freed
    // after the callback in progress. Caller holds lock_.
    template <class Change>
    void changeRoutes(Change&& change);
    static void updateCopyMode(RouteTable& table);
    void measureDevice();

    Listener* listener_;
    juce::AudioDeviceManager deviceManager_;
    std::string inputName_;
    std::string outputName_;
    std::string typeName_;
    int bufferSize_ = 256;   // requested, then the device's own
    std::atomic<SoloWorkThread*> processor_{nullptr};
    std::vector<std::unique_ptr<float[]>> engineBuffers_;
    std::array<float*, kRoutes> enginePointers_{};
    std::atomic<const RouteTable*> routes_{nullptr};
    std::atomic<uint32_t> enabledMask_{0};   // route i enabled: bit i
    int engineChannelHint_ = 0;
    std::atomic<int> deviceOutputChannels_{0};
    bool initialised_ = false;
    double inputLatency_ = 0.0;
    double outputLatency_ = 0.0;
    double bufferDuration_ = 0.0;
    mutable std::recursive_mutex lock_;   // the audio host lock; never taken by the callback
    std::string lastError_;
    BlockEpoch epoch_;
    std::atomic<int64_t> callbacks_{0};
};
