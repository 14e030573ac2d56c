// Mixer::process for a full kit: 24 mic channels (16 mono, 4 stereo pairs),
// 8 buses, 4 sends per mic, stand-in effects with latency on a few channels,
// latency compensation on and off, blocks of 32, 128 and 512 frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "mixer/EffectCore.h"
#include "mixer/EffectDSP.h"
#include "mixer/MV2DSPProvider.h"
#include "mixer/Mic.h"
#include "mixer/MicChannelSet.h"
#include "mixer/Mixer.h"
#include "mixer/StandInEffectCore.h"

namespace {

constexpr int kMics = 24;
constexpr int kBusPairs = 4;   // 8 buses

void addEffect(OutChannel& channel, const EffectHost& host, int latency)
{
    EffectBag& slot = channel.effectSlots[0];
    slot.host = &host;
    slot.setEffect(kEffectChainType);
    const std::string preset = "<preset format_version=\"1\" latency=\"" + std::to_string(latency) + "\" gain=\"0.8\"/>";
    slot.effect->setChunk(reinterpret_cast<const uint8_t*>(preset.data()), int(preset.size()));
}

void BM_MixerProcess(benchmark::State& state)
{
    const int frames = int(state.range(0));
    const bool latcomp = state.range(1) != 0;

    // The mixer's own cost: stand-in effects (delay and gain) in the slots.
    setEffectCoreFactory([](float rate) -> EffectCore* { return new StandInEffectCore(rate); });
    MV2DSPProvider provider;
    MicSet set;
    MicChannelSet mics(set);
    mics.effectHost.dspProvider = &provider;
    for (int i = 0; i < kMics; ++i)
    {
        Mic* mic = mics.createMic("Mic " + std::to_string(i + 1));
        if (i >= 16 && i % 2 == 0)
            mic->flags |= Mic::kStereoOut;
    }
    set.markOwnMics();
    mics.numberMics();
    Mixer mixer(&mics);
    mixer.allocateBuffers(frames);
    mixer.setup();
    mixer.latcomp = latcomp;

    const int firstBusPair = mixer.firstBusPair();
    for (int i = 0; i < kMics; ++i)
    {
        Mic& mic = *mics.mic(i);
        mic.route = i % 3 == 0 ? firstBusPair + i % kBusPairs : i % 4;
        for (int s = 0; s < 4; ++s)
        {
            AuxSend& send = mic.sends[s];
            send.active = 1;
            send.volume = 0.5f;
            send.mode = static_cast<uint8_t>(s % 3);
        }
        mic.leakVol = 0.5f;
    }
    for (int q = 0; q < kBusPairs; ++q)
        mixer.bus(2 * q)->route = q;
    addEffect(*mics.mic(0), mics.effectHost, 32);
    addEffect(*mics.mic(16), mics.effectHost, 64);
    addEffect(*mixer.bus(2), mics.effectHost, 128);
    mixer.rebuildRouting();
    mixer.buildOrder();

    std::vector<float> input(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        input[size_t(i)] = float(std::sin(0.05 * i));
    for (auto _ : state)
    {
        mixer.endBlock(frames);
        for (Mic* mic : mics.mics())
        {
            std::copy(input.begin(), input.end(), mic->data);
            std::copy(input.begin(), input.end(), mic->bleed.data);
        }
        mixer.process(frames);
        benchmark::DoNotOptimize(mixer.output(0)->data[frames - 1]);
    }
    state.counters["per_block"] =
        benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["per_channel_sample"] = benchmark::Counter(
        double(kMics) * frames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel(latcomp ? "latcomp on" : "latcomp off");
}

BENCHMARK(BM_MixerProcess)->ArgsProduct({{32, 128, 512}, {0, 1}})->ArgNames({"frames", "latcomp"});

}  // namespace
