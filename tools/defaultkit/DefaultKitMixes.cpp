// The default kit's mix presets ("mixpresetconf"): each mix is set up on a
// mixer of the kit's own microphones through the mixer's API, and its text is
// what the mixer itself writes, so that the instrument reads back exactly the
// mix built here.
#include "tools/defaultkit/DefaultKit.h"

#include <functional>
#include <string>

#include "effects/chain/ParamAddress.h"
#include "effects/chain/Preset.h"
#include "effects/chain/PresetXml.h"
#include "effects/engines/EffectEngines.h"
#include "mixer/EffectBag.h"
#include "mixer/MV2DSPProvider.h"
#include "mixer/Mic.h"
#include "mixer/MicChannelSet.h"
#include "mixer/Mixer.h"
#include "sampledata/MicSet.h"
#include "foundation/StringUtil.h"
#include "foundation/TextStream.h"

namespace defaultkit {

namespace {

// The chain's "in" channel, where a mono microphone's effects sit.
constexpr int kChainIn = 0;
// The bus pair the reverb sits on (buses 0 and 1), fed by the sends of
// index 0.
constexpr int kReverbBus = 0;
constexpr int kReverbSend = 0;

struct EqBand
{
    const char* band;   // "low", "mid1" … "high"
    double gainDb, freqHz, q;
};

struct Compression
{
    double thresholdDb, ratio, attackSec, releaseSec, makeupDb;
};

void setEq(Preset& preset, int slot, std::initializer_list<EqBand> bands, double highPassHz = 0.0)
{
    preset.replaceEffect(kChainIn, slot, "TA_BRANTWICK_EQ2");
    for (const EqBand& b : bands) {
        const juce::String band(b.band);
        preset.setParameterValue(ParamAddress::slot(kChainIn, slot, band + "_gain"), b.gainDb);
        preset.setParameterValue(ParamAddress::slot(kChainIn, slot, band + "_freq"), b.freqHz);
        preset.setParameterValue(ParamAddress::slot(kChainIn, slot, band + "_q"), b.q);
    }
    if (highPassHz > 0.0) {
        // The low band as a cut (its third mode) below the drum's body.
        preset.setParameterValue(ParamAddress::slot(kChainIn, slot, "low_mode"), 2.0);
        preset.setParameterValue(ParamAddress::slot(kChainIn, slot, "low_freq"), highPassHz);
    }
}

void setCompressor(Preset& preset, int slot, const Compression& c)
{
    preset.replaceEffect(kChainIn, slot, "TA_BRANTWICK_COMPR");
    preset.setParameterValue(ParamAddress::slot(kChainIn, slot, "threshold"), c.thresholdDb);
    preset.setParameterValue(ParamAddress::slot(kChainIn, slot, "ratio"), c.ratio);
    preset.setParameterValue(ParamAddress::slot(kChainIn, slot, "attack"), c.attackSec);
    preset.setParameterValue(ParamAddress::slot(kChainIn, slot, "release"), c.releaseSec);
    preset.setParameterValue(ParamAddress::slot(kChainIn, slot, "makeup"), c.makeupDb);
}

struct RoomSettings
{
    double timeSec, sizePct, predelaySec, lowHz, highHz;
};

// A room reverb wholly wet: the bus carries only the reverb, the channels
// keep their dry signal. The room reverb takes "wet" as the balance between
// dry and wet and "level" (shown as "Dry") as its output level.
void setRoom(Preset& preset, const RoomSettings& r)
{
    preset.replaceEffect(kChainIn, 0, "TA_REVROOM");
    preset.setParameterValue(ParamAddress::slot(kChainIn, 0, "time"), r.timeSec);
    preset.setParameterValue(ParamAddress::slot(kChainIn, 0, "size"), r.sizePct);
    preset.setParameterValue(ParamAddress::slot(kChainIn, 0, "predelay"), r.predelaySec);
    preset.setParameterValue(ParamAddress::slot(kChainIn, 0, "low"), r.lowHz);
    preset.setParameterValue(ParamAddress::slot(kChainIn, 0, "high"), r.highHz);
    preset.setParameterValue(ParamAddress::slot(kChainIn, 0, "wet"), 100.0);
    preset.setParameterValue(ParamAddress::slot(kChainIn, 0, "level"), 100.0);
}

bool putChain(OutChannel& channel, int slot, const Preset& preset)
{
    const std::string xml = createPresetXml(preset)->toString().toStdString();
    EffectBag& bag = channel.effectSlots[size_t(slot)];
    bag.setEffect(kEffectChainType);
    return bag.effect != nullptr && bag.effect->setChunk(reinterpret_cast<const uint8_t*>(xml.data()), int(xml.size()));
}

// A mixer of the kit's microphones as the kit's microphone configuration
// sets them up (pans, -6 dB faders); a mix builds on it.
class KitMixer
{
public:
    KitMixer()
    {
        mics.effectHost.dspProvider = &provider;
        for (const Microphone& m : microphones()) {
            Mic* mic = mics.createMic(m.name);
            mic->pan = m.pan;
            mic->volume = std::stof(kMicVolume);
        }
        set.markOwnMics();
        mics.numberMics();
        mixer.addMicSet(&mics);
        mixer.allocateBuffers(256);
        mixer.setup();
    }
    Mic& mic(const std::string& name) { return *mics.findMic(name); }
    // A post-fader send of the microphone into the reverb bus: the fader
    // moves the drum's room with it.
    void sendToReverb(const std::string& name, float level)
    {
        AuxSend& send = mic(name).sends[kReverbSend];
        send.active = 1;
        send.mode = AuxSend::kPostFader;
        send.volume = level;
        mic(name).sendsChanged();
    }
    bool putReverb(const RoomSettings& room, float busVolume)
    {
        AuxChannel& bus = *mixer.bus(kReverbBus);
        bus.setRoute(0);   // the main outputs
        bus.volume = busVolume;
        Preset preset;
        setRoom(preset, room);
        return putChain(bus, 0, preset);
    }
    std::string text(const std::string& name)
    {
        mixer.rebuildRouting();
        mixer.buildOrder();
        TextStream out;
        mixer.writeState(out);
        return "\"" + escapeQuotes(name) + "\" {\n" + out.text() + "}\n";
    }

    MV2DSPProvider provider;
    MicSet set;
    MicChannelSet mics {set};
    Mixer mixer;
};

// Kick and snare: equaliser, then compressor, in the first two slots.
bool putDrumChain(KitMixer& kit, const std::string& mic, std::initializer_list<EqBand> eq, double highPassHz,
                  const Compression& compression)
{
    Preset preset;
    setEq(preset, 0, eq, highPassHz);
    setCompressor(preset, 1, compression);
    return putChain(kit.mic(mic), 0, preset);
}

}  // namespace

std::string mixPresetConfText(std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return std::string();
    };
    // The chains below are described before any chain core starts (which
    // would register the engines itself).
    registerEffectEngines();
    std::string text;
    {
        // The kit as recorded: every channel plain.
        KitMixer dry;
        text += dry.text("Dry");
    }
    {
        // A produced kit: the kick's low end lifted and its boxiness cut,
        // the snare's body and crack brought out, both held by a medium
        // compressor; a short room behind the snare and toms.
        KitMixer studio;
        if (!putDrumChain(studio, "Kick", {{"low", 3.0, 60.0, 0.7}, {"mid1", -4.0, 380.0, 1.4}, {"high", 3.0, 4500.0, 0.7}},
                          0.0, {-18.0, 4.0, 0.012, 0.15, 2.0})
            || !putDrumChain(studio, "Snare", {{"mid1", 2.0, 200.0, 1.0}, {"mid3", 3.0, 5000.0, 0.8}}, 70.0,
                             {-16.0, 3.0, 0.006, 0.12, 1.5}))
            return fail("cannot set up the Studio mix's kick and snare chains");
        for (const auto& [mic, level] :
             std::initializer_list<std::pair<const char*, float>>{{"Snare", 0.7f}, {"Toms", 0.6f}, {"Kick", 0.16f},
                                                                  {"HiHat", 0.2f}, {"Cymbals", 0.24f}, {"Perc", 0.4f}})
            studio.sendToReverb(mic, level);
        if (!studio.putReverb({0.9, 35.0, 0.012, 180.0, 7000.0}, 1.0f))
            return fail("cannot set up the Studio mix's reverb");
        text += studio.text("Studio");
    }
    {
        // A live room: no equaliser or compressor, the whole kit in a larger
        // room, the cymbals kept further back.
        KitMixer room;
        for (const auto& [mic, level] :
             std::initializer_list<std::pair<const char*, float>>{{"Snare", 1.0f}, {"Toms", 1.0f}, {"Kick", 0.4f},
                                                                  {"HiHat", 0.5f}, {"Cymbals", 0.4f}, {"Perc", 0.7f}})
            room.sendToReverb(mic, level);
        if (!room.putReverb({1.6, 70.0, 0.02, 150.0, 6000.0}, 1.0f))
            return fail("cannot set up the Room mix's reverb");
        text += room.text("Room");
    }
    return text;
}

}  // namespace defaultkit
