/*
 * Loads a VST2 plug-in for a test, starts it and puts it into the engine's slot 0, and keeps JUCE
 * initialised around the whole run. Both constructors meet in open(), whose steps the destructor
 * undoes. A failed load is recorded as a test failure and leaves no instance; requests then do
 * nothing and report() stays all zero.
 */
#include "tests/host/HostTestSupport.h"

#include "host/PlugSlot.h"
#include "platform/vst2/VstOpcodes.h"

#include <juce_events/juce_events.h>

#include <dlfcn.h>

#include <memory>

namespace {

// JUCE's message manager and its singletons live for the whole program, and are gone before the leak check.
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { juce_ = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { juce_.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce_;
};

// Registered during static initialisation, before the tests run. GoogleTest owns the object and
// deletes it.
[[maybe_unused]] const auto* const kJuce = ::testing::AddGlobalTestEnvironment(new JuceEnvironment);

}  // namespace

SynthInEngine::SynthInEngine(solohost& engine, const char* path, double rate, bool addToSlot) : engine_(engine)
{
    library_ = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) {
        ADD_FAILURE() << dlerror();
        return;
    }
    void* entry = dlsym(library_, "VSTPluginMain");
    if (entry == nullptr)
        entry = dlsym(library_, "main");
    open(reinterpret_cast<VstPluginMainProc>(entry), rate, addToSlot);
}

SynthInEngine::SynthInEngine(solohost& engine, VstPluginMainProc entry, double rate, bool addToSlot)
    : engine_(engine)
{
    open(entry, rate, addToSlot);
}

void SynthInEngine::open(VstPluginMainProc entry, double rate, bool addToSlot)
{
    effect_ = entry != nullptr ? entry(&solohost::HostCallback) : nullptr;
    if (effect_ == nullptr) {
        ADD_FAILURE() << "the test synth made no instance";
        return;
    }
    effect_->dispatcher(effect_, effOpen, 0, 0, nullptr, 0.0f);
    effect_->dispatcher(effect_, effSetSampleRate, 0, 0, nullptr, float(rate));
    effect_->dispatcher(effect_, effSetBlockSize, 0, PlugSlot::kMaxFrames, nullptr, 0.0f);
    // Rate and block size come first, as a VST2 plug-in expects them while its processing is off.
    effect_->dispatcher(effect_, effMainsChanged, 0, 1, nullptr, 0.0f);
    engine_.setSampleRate(rate);
    if (addToSlot) {
        EXPECT_TRUE(engine_.addPlug(effect_, 0));
    }
}

SynthInEngine::~SynthInEngine()
{
    if (effect_ != nullptr) {
        // The engine must give up the effect before it is closed, and the library goes last
        // because it holds the effect's code.
        engine_.removePlug(0);
        effect_->dispatcher(effect_, effMainsChanged, 0, 0, nullptr, 0.0f);
        effect_->dispatcher(effect_, effClose, 0, 0, nullptr, 0.0f);
    }
    if (library_ != nullptr)
        dlclose(library_);
}

TestSynthReport SynthInEngine::report()
{
    TestSynthReport report{};
    request(kTestSynthReport, 0.0f, &report);
    return report;
}

void SynthInEngine::request(intptr_t code, float opt, void* ptr)
{
    if (effect_ != nullptr)
        effect_->dispatcher(effect_, effVendorSpecific, kTestSynthIndex, code, ptr, opt);
}

TestSynthHostCall SynthInEngine::call(TestSynthHostCall call)
{
    // The synth writes its answer into this local copy, which is then returned.
    request(kTestSynthCallHost, 0.0f, &call);
    return call;
}

EngineOutputs::EngineOutputs(int frames, float marker)
{
    buffers.assign(solohost::kMaxOutputs, std::vector<float>(size_t(frames), marker));
    // These pointers hold only while no inner vector is resized.
    for (size_t i = 0; i < buffers.size(); ++i)
        pointers[i] = buffers[i].data();
}
