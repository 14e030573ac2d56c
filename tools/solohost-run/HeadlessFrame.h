// The headless driver's stand-in for the main window: it re-announces the
// device's sample rate to the plug-in and the engine, and logs what the
// plug-in asks of a window.
#pragma once

#include "HostFrameLink.h"
#include "jAudioHost.h"

#include <atomic>

class solohost;

class HeadlessFrame : public AudioHost::Listener, public HostFrameLink
{
public:
    explicit HeadlessFrame(solohost& engine) : engine_(engine) {}

    // The instance the frame announces rates to (null: none yet).
    void setEffect(AEffect* effect) { effect_.store(effect, std::memory_order_release); }
    // Set when the plug-in asks to close the window ('exit').
    bool exitRequested() const { return exitRequested_.load(std::memory_order_acquire); }

    // AudioHost::Listener: a new rate goes to the plug-in (processing off
    // meanwhile) and to the engine.
    void sampleRateChanged(double rate) override;
    double getSampleRate() override { return sampleRate_.load(std::memory_order_relaxed); }

    // HostFrameLink.
    void resizeToEditor(int32_t slot, int32_t width, int32_t height) override;
    void onVendorSpecific(AEffect*, int32_t, int32_t, intptr_t, void*, float) override {}
    void runAudioSettings(int32_t page) override;
    void requestExit() override { exitRequested_.store(true, std::memory_order_release); }
    void maximize(bool) override {}
    void setMidiChannel(int32_t channel) override;
    void setMinClientSize(int32_t, int32_t) override {}
    void showPlugInPath() override {}
    void setProjectName(const char* name) override;
    int32_t askSaveChanges() override { return 0; }

private:
    solohost& engine_;
    std::atomic<AEffect*> effect_{nullptr};
    std::atomic<double> sampleRate_{44100.0};
    std::atomic<bool> exitRequested_{false};
};
