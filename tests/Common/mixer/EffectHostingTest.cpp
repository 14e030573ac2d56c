// Effect hosting: the provider, the effect chain processor over the stand-in
// core, its chunk and macros, and the core's command entry.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

#include "tests/Common/foundation/LogCapture.h"
#include "foundation/ConfigFile.h"
#include "mixer/EffectBag.h"
#include "mixer/EffectCore.h"
#include "mixer/EffectHost.h"
#include "tests/Common/mixer/MixerRig.h"
#include "mixer/MV2DSPProvider.h"
#include "foundation/ReaderContext.h"
#include "mixer/StandInEffectCore.h"
#include "mixer/ZorizOzaEffectDSP.h"

namespace {

// The raw pointer from createTyped is owned by a unique_ptr straight away, then released into the
// concrete type so that tests can reach core(). The static_cast relies on kEffectChainType being
// built as a ZorizOzaEffectDSP. The provider is a local, so the effect returned outlives it.
std::unique_ptr<ZorizOzaEffectDSP> makeEffect()
{
    MV2DSPProvider provider;
    int type = 0;
    std::unique_ptr<EffectDSP> effect(provider.createTyped(kEffectChainType, 48000.0f, 64, true, 3, &type));
    EXPECT_EQ(type, kEffectChainType);
    return std::unique_ptr<ZorizOzaEffectDSP>(static_cast<ZorizOzaEffectDSP*>(effect.release()));
}

// Passes the length explicitly, so a zero byte inside the string reaches the effect like any other
// byte.
bool setChunk(EffectDSP& effect, const std::string& data)
{
    return effect.setChunk(reinterpret_cast<const uint8_t*>(data.data()), int(data.size()));
}

// An unknown type gives a null effect and an unknown text gives type 0. A fresh chain has no
// parameters until a preset brings macros, yet already says it has a chunk.
TEST(EffectProvider, OnlyTheEffectChainTypeExists)
{
    MV2DSPProvider provider;
    EXPECT_EQ(provider.create(5, 44100.0f), nullptr);
    EXPECT_EQ(provider.typeForText("anything"), 0);
    EXPECT_EQ(provider.nameForType(kEffectChainType), nullptr);
    auto effect = makeEffect();
    EXPECT_EQ(effect->parameterCount(), 0);
    EXPECT_TRUE(effect->hasChunk());
    EXPECT_FALSE(effect->hasProgram());
}

TEST(EffectProvider, SharedTablesLiveWhileACoreLives)
{
    LogCapture logs;
    // The count is taken as a difference, since cores made elsewhere in the process may still be
    // alive.
    const int before = StandInEffectCore::liveCount();
    {
        auto first = makeEffect();
        auto second = makeEffect();
        EXPECT_EQ(StandInEffectCore::liveCount(), before + 2);
    }
    EXPECT_EQ(StandInEffectCore::liveCount(), before);
    // The log is only conclusive if no core lived beforehand; otherwise the tables would already
    // exist and would stay after both effects are gone.
    if (before == 0)
    {
        const std::string debug = logs.debug();
        // The first and last positions agree only if the message does not occur twice, so the
        // second effect must have shared the first one's tables.
        EXPECT_EQ(debug.find("Effect tables created"), debug.rfind("Effect tables created"));
        EXPECT_NE(debug.find("Effect tables freed"), std::string::npos);
    }
}

// The parameter count follows the highest assigned macro index, not the number of macro elements:
// indices 0, 1 and 4 give 5 parameters. The gap at 2 and the macro with no assignments at 3 keep
// their places with empty names, so index 4 still addresses "Mix".
TEST(EffectChainProcessor, MacrosOfTheLoadedPresetBecomeParameters)
{
    auto effect = makeEffect();
    ASSERT_TRUE(setChunk(*effect, "<preset format_version=\"1\" latency=\"12\">"
                                  "<macro index=\"0\" name=\"Drive\" value=\"0.5\"/>"
                                  "<macro index=\"1\" name=\"Tone &quot;hi&quot;\"/>"
                                  "<macro index=\"3\" name=\"Unused\" assignments=\"0\"/>"
                                  "<macro index=\"4\" name=\"Mix\"/></preset>"));
    EXPECT_EQ(effect->parameterCount(), 5);
    std::string name;
    effect->parameterName(1, name);
    EXPECT_EQ(name, "Tone \"hi\"");
    effect->parameterName(2, name);
    EXPECT_EQ(name, "");
    effect->parameterName(3, name);
    EXPECT_EQ(name, "");
    std::string text;
    effect->parameterText(0, text);
    EXPECT_EQ(text, "50%");
    EXPECT_EQ(effect->parameterValue(0), 0.5f);   // refreshed from the core
    // 0.125 is exact in binary, so it can be compared for equality after its trip through the
    // core.
    effect->setParameter(4, 0.125f);
    EXPECT_EQ(effect->parameterValueNow(4), 0.125f);
    effect->parameterText(4, text);
    EXPECT_EQ(text, "12.5%");
    // The engine state is the preset's latency in samples.
    EXPECT_EQ(effect->engineState(), 12);
}

TEST(EffectChainProcessor, HeaderBeforeTheXmlIsSteppedOver)
{
    auto effect = makeEffect();
    // Seven characters and the zero appended next make an eight-byte header. The junk element
    // after it checks that loading looks for the preset itself and not just for the first tag.
    std::string chunk("VCxxxxx", 7);
    chunk += '\0';
    chunk += "<junk/><preset format_version=\"1\" latency=\"7\"/>";
    ASSERT_TRUE(setChunk(*effect, chunk));
    EXPECT_EQ(effect->engineState(), 7);
    const char* data = nullptr;
    EXPECT_EQ(effect->getChunk(&data), int(chunk.size()));
    // memcmp is used because the chunk holds a zero byte, at which a C string comparison would
    // stop. The header and junk come back too, not only the XML.
    EXPECT_EQ(std::memcmp(data, chunk.data(), chunk.size()), 0);
}

// A failed load leaves the parameter names of the last good preset in place, while getChunk
// returns the refused bytes, so saving again does not lose data the core could not read.
TEST(EffectChainProcessor, AChunkTheCoreRefusesKeepsNamesAndIsSavedAgain)
{
    LogCapture logs;
    auto effect = makeEffect();
    ASSERT_TRUE(setChunk(*effect, "<preset format_version=\"1\"><macro index=\"0\" name=\"Keep\"/></preset>"));
    EXPECT_FALSE(setChunk(*effect, "not xml at all"));
    EXPECT_NE(logs.errors().find("ZorizOza failed to load its chunk\n"), std::string::npos);
    std::string name;
    effect->parameterName(0, name);
    EXPECT_EQ(name, "Keep");
    const char* data = nullptr;
    const int size = effect->getChunk(&data);   // before data is read: argument order is the compiler's
    EXPECT_EQ(std::string(data, size_t(size)), "not xml at all");
}

TEST(StandInCore, DelaysScalesAndMixesTheSidechain)
{
    StandInEffectCore core(44100.0f);
    char preset[] = "<preset format_version=\"1\" latency=\"3\" gain=\"0.5\"/>";
    EXPECT_EQ(effectCoreDispatch(&core, kCoreLoadPresetText, 0, 0.0f, preset), 1.0f);
    EXPECT_EQ(effectCoreDispatch(&core, kCoreLatency, 0, 0.0f, nullptr), 3.0f);
    effectCoreDispatch(&core, kCoreSetParameter, kCoreSidechainOn, 1.0f, nullptr);
    effectCoreDispatch(&core, kCoreSetParameter, kCoreSidechainMix, 0.25f, nullptr);
    float left[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    float side[8] = {4, 4, 4, 4, 4, 4, 4, 4};
    float* buffers[2] = {left, side};
    core.process(buffers, 1, 1, 8, 1);
    // Each output is half the input of three samples earlier plus a quarter of the undelayed side
    // signal. Sample 0 is 0 + 0.25 * 4 = 1, and sample 3 is 0.5 * 1 + 1 = 1.5. Processing is in
    // place, so left holds the result.
    const float expected[8] = {1, 1, 1, 1.5f, 2, 2.5f, 3, 3.5f};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(left[i], expected[i]) << i;
    EXPECT_EQ(core.reconfigurations(), 1);   // made for 2 in, 2 out; run with 1

    effectCoreDispatch(&core, kCoreSetTempo, 0, 120.0f, nullptr);
    effectCoreDispatch(&core, kCoreSetTempo, 0, 98.0f, nullptr);
    // Of the two tempos sent, only one counts as a change.
    EXPECT_EQ(core.tempoChanges(), 1);
    // These opcodes must answer 0 without disturbing the core, which goes on to process audio
    // below.
    for (int opcode : {2, 3, 4, 5, 8, 9, 10, 11, 12, 14})
        EXPECT_EQ(effectCoreDispatch(&core, opcode, 0, 0.0f, nullptr), 0.0f) << opcode;
    EXPECT_EQ(effectCoreDispatch(&core, kCoreGetParameter, kCoreFirstMacro, 0.0f, nullptr), 0.0f);

    // Reset clears the delay line but keeps latency and gain. Without it, again[0] would be 3,
    // half of the 6 still waiting from the first run; again[3] is 0.5 * 9 = 4.5.
    effectCoreDispatch(&core, kCoreReset, 0, 0.0f, nullptr);
    float again[4] = {9, 9, 9, 9};
    float* one[1] = {again};
    // The last argument turns the side input off for this call, so one buffer pointer is enough.
    core.process(one, 1, 1, 4, 0);
    EXPECT_EQ(again[0], 0.0f);   // the history was cleared
    EXPECT_EQ(again[3], 4.5f);
}

TEST(EffectSlot, ResetReappliesKnownValuesThenLinesSetTheirs)
{
    EffectHost host;
    MV2DSPProvider provider;
    host.dspProvider = &provider;
    EffectBag slot;
    // The host has to be set before setEffect, because the slot gets its effect through the host's
    // provider.
    slot.host = &host;
    slot.setEffect(kEffectChainType);
    ASSERT_NE(slot.effect, nullptr);
    ASSERT_TRUE(setChunk(*slot.effect, "<preset format_version=\"1\"><macro index=\"0\" name=\"A\" value=\"0.3\"/>"
                                       "<macro index=\"1\" name=\"B\" value=\"0.6\"/></preset>"));
    // The engine moves on its own; "reset" puts back what the slot knew.
    effectCoreDispatch(static_cast<ZorizOzaEffectDSP*>(slot.effect.get())->core(), kCoreSetParameter, kCoreFirstMacro,
                       0.9f, nullptr);
    slot.linked = 1;
    // The reset line puts back 0.3 and 0.6, then "1 0.75" overrides the second value. Parameter 7
    // does not exist and "bogus" is no known line; neither may stop the block or alter a value.
    // Nothing in the text mentions the link, so linked falls back to 0.
    ConfigFile file("reset\n1 0.75\n7 1\nbogus\n", "slot");
    ReaderContext ctx(file);
    slot.readBlock(ctx);
    EXPECT_EQ(slot.effect->parameterValueNow(0), 0.3f);
    EXPECT_EQ(slot.effect->parameterValueNow(1), 0.75f);
    EXPECT_EQ(slot.linked, 0);
}

TEST(EffectSlot, ANewEffectIsHandedOverBetweenBlocksWhileTheMixerRuns)
{
    // An audio thread mixes block after block while the slot's effect is
    // replaced and emptied again and again; under AddressSanitizer an effect
    // deleted while the audio thread processes it is a reported fault. The
    // replaced effects go once the audio thread has moved past them.
    mixertest::MixerRig rig(2, 64);
    EffectBag& slot = rig.mic(0).effectSlots[1];
    slot.host = &rig.mics.effectHost;
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> blocks{0};
    std::thread audio([&] {
        const std::map<int, std::vector<float>> inputs{{0, std::vector<float>(64, 0.5f)}};
        while (!stop.load(std::memory_order_acquire)) {
            rig.runBlock(inputs);
            blocks.fetch_add(1, std::memory_order_release);
        }
    });
    for (int i = 0; i < 300; ++i) {
        // Two new effects, then an empty slot, in turn. The last round, i = 299, has remainder 2
        // and so leaves the slot empty.
        slot.setEffect(i % 3 == 2 ? 0 : kEffectChainType);
        // Collecting only every tenth round lets several replaced effects wait at the same time.
        if (i % 10 == 0)
            rig.mixer.collectReplacedEffects();
    }
    // The counter rises after a block ends, so the first increment may belong to a block begun
    // before the last setEffect. The second belongs to one that started afterwards, and by then
    // the audio thread has moved past every replaced effect.
    const uint64_t seen = blocks.load(std::memory_order_acquire);
    while (blocks.load(std::memory_order_acquire) < seen + 2)
        std::this_thread::yield();
    stop.store(true, std::memory_order_release);
    audio.join();
    // With the audio thread past them, this last pass must leave no replaced effect waiting.
    rig.mixer.collectReplacedEffects();
    EXPECT_EQ(slot.effect.leaving(), 0u);
    EXPECT_EQ(slot.getEffect(), nullptr);   // the last call emptied the slot
}

}  // namespace
