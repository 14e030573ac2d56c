// What the AAX wrapper adds to a render call: a small instrument rendered
// through the wrapper's render procedure against its own processReplacing
// called directly, for one call of 64, 1024 and 2500 frames.
#include "AAX/AaxProduct.h"
#include "platform/vst2/AudioEffectX.h"
#include "AAX/DODUDE_CInstr.h"
#include "AAX/DODUDE_Desc.h"
#include "tools/fake-aax-host/FakeAaxHost.h"
#include "platform/vst2/VstOpcodes.h"

#include <benchmark/benchmark.h>
#include <new>
#include <vector>

namespace {

// Two outputs of a slow ramp: enough work to be real, little enough that the
// wrapper's share shows.
class RampSynth final : public AudioEffectX
{
public:
    explicit RampSynth(audioMasterCallback host) : AudioEffectX(host, 1, 2)
    {
        setNumInputs(0);
        setNumOutputs(2);
        isSynth();
        canProcessReplacing();
    }
    void processReplacing(float**, float** outputs, int32_t frames) override
    {
        for (int32_t i = 0; i < frames; ++i) {
            phase_ += 0.001f;
            if (phase_ > 1.0f)
                phase_ -= 1.0f;
            outputs[0][i] = phase_;
            outputs[1][i] = -phase_;
        }
    }

private:
    float phase_ = 0.0f;
};

intptr_t silentHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

void directProcess(benchmark::State& state)
{
    const int32_t frames = static_cast<int32_t>(state.range(0));
    AudioEffect* synth = createInstrument(&silentHost);
    AEffect* effect = synth->getAeffect();
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    std::vector<float> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
    float* outputs[2] = {left.data(), right.data()};
    for (auto _ : state) {
        effect->processReplacing(effect, nullptr, outputs, frames);
        benchmark::DoNotOptimize(left.data());
    }
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    state.SetItemsProcessed(state.iterations() * frames);
}

void wrapperRender(benchmark::State& state)
{
    const int32_t frames = static_cast<int32_t>(state.range(0));
    fakeaax::HostOptions options;
    options.instance.maxFrames = frames;
    options.instance.markOutputs = false;
    fakeaax::FakeAaxHost host(options);
    host.loadEntry(&describeEffects);
    host.describe();
    fakeaax::FakeInstance* instance = host.createInstance(aaxEffectIdentifier(getAaxProductId(), "stereo"));
    if (!instance) {
        state.SkipWithError("no instance");
        return;
    }
    instance->beginCall(0, frames);
    void* contexts[1] = {instance->context()};
    for (auto _ : state) {
        DODUDE_CInstr::renderInstances(contexts, contexts + 1);
        benchmark::DoNotOptimize(instance->output(0));
    }
    instance->endCall();
    state.SetItemsProcessed(state.iterations() * frames);
}

}  // namespace

AudioEffect* createInstrument(audioMasterCallback audioMaster)
{
    return new (std::nothrow) RampSynth(audioMaster);
}

const char* getAaxStereoNames()
{
    return "Ramp Synth\nRamp";
}

const char* getAaxMonoNames()
{
    return nullptr;
}

const char* getAaxMixdownNames()
{
    return nullptr;
}

const char* getAaxMonoStereoNames()
{
    return nullptr;
}

const char* getAaxPackageNames()
{
    return "Ramp Synth";
}

uint32_t getAaxProductId()
{
    return aaxFourCC("Ramp");
}

bool isAaxInstrument()
{
    return true;
}

BENCHMARK(directProcess)->Arg(64)->Arg(1024)->Arg(2500);
BENCHMARK(wrapperRender)->Arg(64)->Arg(1024)->Arg(2500);
