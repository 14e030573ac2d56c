// Shared by the host's tests: a test synth build in the process's engine, an
// audio host listener with a fixed rate, engine output buffers, the JACK
// server check, and JUCE's message objects for the whole program.
#pragma once

#include "platform/vst2/AEffect.h"
#include "tests/platform/vst2/plugin/TestSynthProtocol.h"
#include "host/jAudioHost.h"
#include "tests/host/JackServerCheck.h"
#include "host/solohost.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <string>
#include <vector>

// An audio host listener that reports a fixed device rate.
struct FixedRateListener : AudioHost::Listener
{
    explicit FixedRateListener(double r = 48000.0) : rate(r) {}
    void sampleRateChanged(double r) override
    {
        ++changes;
        lastRate = r;
    }
    double getSampleRate() override { return rate.load(); }

    std::atomic<double> rate;
    int changes = 0;
    double lastRate = 0.0;
};

// A test synth (or another plug-in) loaded through the engine's host callback
// (VSTPluginMain, else main) and opened as the program opens a plug-in
// (effOpen, rate, block 2048, processing on), then put into slot 0. Unloads
// in reverse.
class SynthInEngine
{
public:
    SynthInEngine(solohost& engine, const char* path, double rate = 48000.0, bool addToSlot = true);
    // A synth built into the program, through its entry.
    SynthInEngine(solohost& engine, VstPluginMainProc entry, double rate = 48000.0, bool addToSlot = true);
    ~SynthInEngine();
    SynthInEngine(const SynthInEngine&) = delete;
    SynthInEngine& operator=(const SynthInEngine&) = delete;

    AEffect* effect() const { return effect_; }
    TestSynthReport report();
    // A test synth request (kTestSynthRamp, kTestSynthEcho, ...).
    void request(intptr_t code, float opt = 0.0f, void* ptr = nullptr);
    // Has the synth call the host; Now and Thread calls come back answered.
    TestSynthHostCall call(TestSynthHostCall call);

private:
    void open(VstPluginMainProc entry, double rate, bool addToSlot);

    solohost& engine_;
    void* library_ = nullptr;
    AEffect* effect_ = nullptr;
};

// 32 engine output buffers, filled with a marker so that untouched samples show.
struct EngineOutputs
{
    explicit EngineOutputs(int frames, float marker = -7.0f);
    float** data() { return pointers.data(); }
    std::vector<std::vector<float>> buffers;
    std::array<float*, solohost::kMaxOutputs> pointers{};
};
