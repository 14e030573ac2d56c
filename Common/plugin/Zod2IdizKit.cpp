// The instrument's kit: the library list, putting a library in force and
// building its kit (setup, microphone channels, pads, key map), sample loading
// across the kit, and the pad operations of the processing road.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <utility>

#include "plugin/ClickSounds.h"
#include "foundation/ConfigFile.h"
#include "kit/Drum.h"
#include "kit/InstrumentSetup.h"
#include "plugin/KitSettingPresets.h"
#include "plugin/LibraryCatalogue.h"
#include "foundation/Log.h"
#include "kit/MicConf.h"
#include "plugin/Mrv2Editor.h"
#include "sampler/Pad.h"
#include "sampler/PadSet.h"
#include "plugin/ProgramNames.h"
#include "sampledata/SampleLibrary.h"
#include "foundation/TextStream.h"
#include "platform/vst2/VstOpcodes.h"
#include "plugin/Zod2Idiz.h"

// --- wiring ----------------------------------------------------------------------------------

void Zod2Idiz::attachKitPads()
{
    micSet().setVoicePools(&voicePartPoolRef(), &beatPoolRef());
    PadHolder& holder = pads();
    holder.setLoadOwner(this);
    holder.setRetirer(&retirer);
    holder.setAudioClock(this);
    holder.setAudioLog(&audioLog());
    // The instrument decides when caching goes on, not the end of a text.
    holder.cacheKept = 1;
}

void Zod2Idiz::buildClickPads()
{
    clicks->micSet.setVoicePools(&voicePartPoolRef(), &beatPoolRef());
    clicks->channels.createMic("Click");
    clicks->channels.numberMics();
    clicks->pads.setRetirer(&retirer);
    clicks->pads.setAudioClock(this);
    clicks->pads.setAudioLog(&audioLog());
    buildPadSet(clicks->pads, clicks->micSet, {clicks->samples[0].get(), clicks->samples[1].get()}, 0, 0, 0);
}

void Zod2Idiz::prepareSlot(XPad& slot)
{
    slot.attach(this, &retirer, this, &audioLog());
}

void Zod2Idiz::rowsRequested(PadBack&)
{
    // Audio thread too: one atomic store; idle wakes the loader.
    requestReload();
}

// --- the kit ---------------------------------------------------------------------------------

void Zod2Idiz::selectLibrary(int32_t index)
{
    if (index < 0) {
        index = defaultLibraryIndex();
        if (index < 0)
            index = 0;
    }
    // The extra percussion pads keep their settings across libraries.
    std::string percussionState;
    if (catalogue->percussionLibrary >= 0 && currentLibrary >= 0)
        percussionState = percussionStateText();
    if (index == currentLibrary)
        return;
    currentLibrary = index;
    logDebug("SetMVX %d\n", int(index));
    if (index >= libraryCount()) {
        currentLibrary = -1;
        return;
    }
    const bool wasActive = isActive();
    const MVXName& entry = *libraryAt(index);
    entry.apply(kitSetup());
    if (entry.identifier() == kCoreKitId)
        setPresetPathSubdir(nullptr);
    else
        setPresetPathSubdir(("PresetsMVX/" + entry.identifier()).c_str());
    clearAudition();
    rebuildKit(0);
    // Every sample is loaded, not only those played (caching off).
    pads().cache = 0;
    if (!readPadConfiguration())
        logError("Library '%s': its kit has no pads\n", entry.identifier().c_str());
    connectAndDeduce();
    setKeyMap(pads().liveKeyMap());
    pads().setLastRowLoading(1);
    getMixer().masterGain.store(pads().masterVolume, std::memory_order_relaxed);
    clicks->micSet.setSampleRate(int(micSet().getSampleRate()));
    setResamplersRate(0.0f);
    catalogue->lastGoodLibrary = currentLibrary;

    settingPresets->defaultEngineText.clear();
    TextStream engine(settingPresets->defaultEngineText);
    pads().writeState(engine);
    buildPositionProperties();
    if (catalogue->percussionLibrary >= 0 && !percussionState.empty()) {
        ConfigFile text(percussionState, "Perc State");
        readPercussionState(text);
    }
    captureReferencePositionPresets();
    settingPresets->defaultHumanizeTexts.assign(size_t(positionCount()), std::string());
    readSamplerPresets();
    libraryRoutingChanged();
    if (opened)
        readKnobConfiguration();

    // The extra percussion pieces play on keys 1, 2 and 3.
    const int32_t positions = positionCount();
    if (catalogue->percussionLibrary >= 0 && xpadCount() > positions + kExtraSlots) {
        for (int32_t i = 0; i < kExtraSlots; ++i) {
            XPad* slot = xpadAt(positions + i);
            PadHolder* holder = slot->holder();
            if (!holder || !slot->firstDrum())
                continue;
            holder->clearKeyMap();
            Pad* first = firstPadOf(*slot->firstDrum());
            assignKey(i + 1, first, slot->identity());
            for (auto* n = holder->padList().head(); n != nullptr; n = n->next) {
                n->value->key_ = i + 1;
                holder->keyMap[size_t(i + 1)] = first;
            }
            holder->publishKeyMap();
        }
        pads().publishKeyMap();
    }
    extraPercussionSelected = catalogue->percussionLibrary >= 0;
    for (int32_t s = 0; s < xpadCount(); ++s)
        if (XPad* slot = xpadAt(s); slot && slot->holder() && (s < positions || s == xpadCount() - 1))
            slot->holder()->masterVolume = pads().masterVolume;

    logDebug("SetMVX END %d\n", int(currentLibrary));
    if (Mrv2Editor* view = mrvEditor())
        view->refreshKitDisplay();
    if (wasActive && !isActive())
        GoActive();
}

namespace {

// "knobconf": the knob definitions of a library.
class KnobConfReader : public ConfigFileReader
{
public:
    explicit KnobConfReader(PresetParamUser& knobs) : knobs_(knobs) {}
    int readEntry(ReaderContext& ctx) override
    {
        ctx.rewindToKeyword();
        ctx.restartEntry();
        if (!knobs_.readDefinitionEntry(ctx)) {
            reportError(ctx, " unknown knob configuration entry '%s'\n", ctx.keyword().c_str());
            if (ctx.opensBlock())
                ctx.skipBlock();
        }
        return 1;
    }

private:
    PresetParamUser& knobs_;
};

}  // namespace

Pad* Zod2Idiz::firstPadOf(const Drum& drum)
{
    for (const PadEntry& entry : drum.pads)
        if (entry.pad)
            return entry.pad;
    return nullptr;
}

void Zod2Idiz::readKnobConfiguration()
{
    if (samplerPresets.presets.size() > 0)
        samplerPresets.applyPreset(0);
    ConfigFile text;
    if (text.open(kitSetup().configPrefix + "knobconf", kitSetup().configLocation)) {
        presets_.knobs.reset();
        KnobConfReader reader(presets_.knobs);
        reader.readText(text);
    } else {
        presets_.knobs.reset();
    }
    text.close();
}

namespace {

// The percussion microphones every kit gets when the percussion library is
// installed: a mono and a stereo pair per piece (one shot, shaker,
// tambourine), hidden from the user.
std::string percussionMicText(bool evenMicCount)
{
    std::string text = "hidden\n";
    auto mic = [&text](const char* name, const char* lines) {
        text += "mic {\nname \"";
        text += name;
        text += "\"\n";
        text += lines;
        text += "}\n";
    };
    if (evenMicCount)
        mic("Perc-dummy", "dummy\n");
    const char* names[] = {"One Shot", "Shaker", "Tamb"};
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        if (i > 0)
            mic(("Perc-dummy" + std::to_string(i)).c_str(), "dummy\n");
        mic(("PercM-" + n).c_str(), ("mixname \"" + std::string(names[i]) + "\"\ntrack " + std::to_string(10 + i)
                                     + "\nroute 0\n").c_str());
        mic(("PercS-" + n).c_str(), ("mixname \"" + std::string(i == 0 ? "1 Shot" : names[i]) + " OH"
                                     + "\"\nstereo out\npan 0\ntrack 13\nroute 0\n").c_str());
        mic(("PercS-" + n + "R").c_str(), "stereo out\npan 1\ntrack 13\nroute 0\n");
    }
    return text;
}

}  // namespace

void Zod2Idiz::rebuildKit(int32_t arg)
{
    logDebug("Restart\n");
    const bool wasActive = isActive();
    if (wasActive && !GoUnActive()) {
        logError("The kit was not rebuilt: the audio thread did not leave its block\n");
        return;
    }
    kitSetup().resetState();
    presets_.knobs.reset();
    logDebug("1Restart\n");
    const bool hadKit = pads().padCount() > 0;
    if (hadKit) {
        logDebug("R2estart\n");
        setKeyMap(nullptr);
        pads().clear();
        clearKeyState();
    }
    logDebug("Re3start\n");
    clearXPads();
    kitSetup().clear();
    logDebug("Rest5art\n");
    playerSaveState();
    resetTransportState();
    playerRestoreState();
    logDebug("1Rest5art\n");
    positionRows.clear();
    if (arg == -1) {
        getMixer().setup();
        allocBlockBuffers(blockSize);
        if (wasActive)
            GoActive();
        return;
    }
    logDebug("R2est5art\n");
    micSet().reset();
    logDebug("Re3st5art\n");
    getMixer().presets.clear();
    micChannels().presets.clear();
    logDebug("Res4t5art\n");
    InstrumentSetup& setup = kitSetup();
    setup.readSetup();
    setup.readMicConf();
    if (catalogue->percussionLibrary >= 0) {
        ConfigFile perc(percussionMicText(micSet().getMicCount() % 2 == 0), "Perc x-mics");
        setup.readMicText(perc);
    }
    for (size_t i = 0; i < setup.micConf().mics.size(); ++i)
        micChannels().readMicDefinition(int(i), setup.micConf().mics[i].block, "micconf");
    micChannels().numberMics();
    if (setup.micConf().mixes) {
        // The library's mixes are the mixer programs of the host.
        ConfigFile mixes("mixes {\n" + *setup.micConf().mixes + "}\n", "micconf mixes");
        MicsPresetReader reader(micChannels().presets);
        reader.readText(mixes);
    }
    if (setup.micConf().sampleRate > 0.0)
        micSet().setSampleRate(int(setup.micConf().sampleRate + 0.5));
    sustainController = setup.sustainController();
    sostenutoController = setup.sostenutoController();
    getMixer().setup();
    logDebug("Done reading micconf. Facing Alloc\n");
    allocBlockBuffers(blockSize);
    logDebug("Rest55art %p\n", static_cast<void*>(&micSet()));
    logDebug("Restart did ReadUber\n");
    if (hadKit)
        logDebug("Restart did InitOthers\n");

    const int32_t positions = positionCount();
    if (positions > 0) {
        getXPad(positions + kExtraSlots);
        if (catalogue->percussionLibrary >= 0)
            loadPercussionSlots();
    }
}

// --- loading across the kit ----------------------------------------------------------------------

bool Zod2Idiz::loadingHeld() const
{
    return (inConstruction ? savedLoadHold : loadHold) != 0;
}

void Zod2Idiz::startLoading()
{
    // A host that renders offline waits for the samples rather than rendering
    // silence while they load: the pass runs here.
    if (getCurrentProcessLevel() == kVstProcessLevelOffline)
        setRunAtOnce(true);
    // The loader thread runs at idle priority, which a busy machine starves
    // for seconds before the first note sounds. A kit whose decoded frames
    // the sample cache holds loads in a tenth of a second (its frames are
    // mapped, not decoded): the thread that asks runs that pass itself, when
    // no loader thread is at work (the pass counts as one meanwhile, so none
    // starts beside it). Decoding stays with the loader.
    if (runAtOnce()) {
        runPassNow();
        return;
    }
    if (!running() && hold() == 0 && micSet().library().framesCached() && runPassIfIdle())
        return;
    requestReload();
    wake();
}

void Zod2Idiz::waitForLoadingWhenRenderingAhead(int32_t frames)
{
    // Only while a load runs is the host asked or the clock read: a block
    // that plays a loaded kit never waits.
    if (!running()) {
        renderAhead.stop();
        return;
    }
    bool wait = getCurrentProcessLevel() == kVstProcessLevelOffline;
    if (!wait) {
        // A host that renders faster than real time would starve the idle
        // loader with its busy render thread.
        const double rate = getSampleRate() > 0.0f ? double(getSampleRate()) : 44100.0;
        wait = renderAhead.blockIsAhead(frames, rate, std::chrono::steady_clock::now());
    }
    if (!wait)
        return;
    // A pass loads every marked row; the bound only keeps a loader that
    // never ends from stopping the host's render for good.
    constexpr auto kLongestWait = std::chrono::seconds(300);
    const auto start = std::chrono::steady_clock::now();
    while (running()) {
        if (std::chrono::steady_clock::now() - start > kLongestWait) {
            Gorvik::audioLog().post("The render went on before the kit had loaded\n");
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    renderAhead.stop();
}

int32_t Zod2Idiz::initLoadAll()
{
    const int32_t marked = sumOverHolders([](PadHolder& h) { return h.initLoad(); }) + clicks->pads.initLoad()
                           + (micSet().library().sampleReportRequested() ? 1 : 0);
    if (marked == 0)
        return 0;
    if (loadingHeld())
        return inConstruction ? savedLoadHold : loadHold;
    startLoading();
    return 0;
}

void Zod2Idiz::loaderPass(Loader* loader)
{
    micSet().library().reportIfRequested();
    memoryLimitReached = 0;
    if (pads().lastRowLoading && pads().abortFlag.load(std::memory_order_acquire) == 0)
        sumOverHolders([](PadHolder& h) {
            h.setLastRowLoading(1);
            return 0;
        });
    // The very first holder's call gets the loader: the kit's own pads walk
    // again while they load anything, before another library's pads or a
    // second pass begin. Every later call walks once.
    Loader* given = loader;
    auto load = [&given](PadHolder& h) { return h.loadAll(std::exchange(given, nullptr) != nullptr); };
    int32_t loaded = 0;
    do {
        loaded = sumOverHolders(load) + clicks->pads.loadAll(false);
    } while (loaded > 0 && pads().abortFlag.load(std::memory_order_acquire) == 0);
    if (micSet().overMemoryLimit()) {
        memoryLimitReached = 1;
        reportMemoryLimit();
    }
    micSet().library().closeSoundContainers();
    for (int32_t s = 0; s < xpadCount(); ++s)
        if (XPad* slot = xpadAt(s))
            slot->micSet().library().closeSoundContainers();
}

void Zod2Idiz::reportMemoryLimit()
{
    // Pads whose rows were not loaded stay silent: the user is told why.
    int32_t waiting = 0;
    sumOverHolders([&waiting](PadHolder& h) {
        for (auto* n = h.padList().head(); n != nullptr; n = n->next)
            if (n->value->countRequests() > 0)
                ++waiting;
        return 0;
    });
    logError("Sample memory limit of %u MB reached: %d pads are not fully loaded\n",
             unsigned(micSet().memoryLimitMB()), int(waiting));
    if (Mrv2Editor* view = mrvEditor())
        view->notify(kMemoryLimitNotification);
}

int32_t Zod2Idiz::abortLoadingAll()
{
    return sumOverHolders([](PadHolder& h) { return h.abortLoading(); }) + clicks->pads.abortLoading();
}

void Zod2Idiz::clearAbortAll()
{
    // While a drum exchange runs the walk visits nothing: the exchange's own
    // loader restart clears what it aborted.
    sumOverHolders([](PadHolder& h) {
        h.clearAbort();
        return 0;
    });
    clicks->pads.clearAbort();
}

void Zod2Idiz::abandonLoads()
{
    abortLoadingAll();
}

void Zod2Idiz::endAbandonLoads()
{
    clearAbortAll();
}

bool Zod2Idiz::hasPads()
{
    return pads().padCount() > 0;
}

void Zod2Idiz::stopAllVoicesAll()
{
    sumOverHolders([](PadHolder& h) {
        h.stopAllVoices();
        return 0;
    });
    clicks->pads.stopAllVoices();
}

void Zod2Idiz::releaseUnusedMicsAll()
{
    sumOverHolders([](PadHolder& h) {
        h.stopAllVoices();
        h.releaseUnusedMics();
        return 0;
    });
}

bool Zod2Idiz::needsMicCleanupAll()
{
    return sumOverHolders([](PadHolder& h) { return h.needsMicCleanup() ? 1 : 0; }) != 0;
}

void Zod2Idiz::performClean()
{
    // Audio thread: the slots' pads are walked without a lock; they change
    // only while processing is kept away.
    pads().performClean();
    for (const auto& slot : xpads)
        if (slot && slot->holder())
            slot->holder()->performClean();
    clicks->pads.performClean();
}

// --- pads on the processing road (audio thread) ------------------------------------------------

Pad* Zod2Idiz::playPad(Pad* pad, int32_t key, int32_t velocity, bool)
{
    if (pad == nullptr)
        return nullptr;
    lastKey = key;
    return pad->noteOnFiltered(velocity, 0);
}

Pad* Zod2Idiz::releasePad(Pad* pad, int32_t key, int32_t velocity, bool)
{
    if (pad == nullptr)
        return nullptr;
    lastKey = key;
    return pad->noteOff(velocity);
}

void Zod2Idiz::stopPadVoices(Pad* pad, float fadeSeconds)
{
    if (pad != nullptr)
        pad->stop(fadeSeconds, 0);
}

int32_t Zod2Idiz::padKey(Pad* pad)
{
    return pad != nullptr ? pad->key() : 0;
}

int32_t Zod2Idiz::padPublishedKey(Pad* pad)
{
    return pad != nullptr ? pad->publishedKey : 0;
}

void Zod2Idiz::padTriggerChanged(Pad* pad, int32_t value)
{
    pad->distributionControllerChanged(value);
}

bool Zod2Idiz::padStatusText(Pad* pad, char* text, size_t size)
{
    if (pad == nullptr || text == nullptr || size == 0 || pad->lastPlayedRow < 0)
        return false;
    // The pad, its samples' name, the layer's letter and take, the row.
    const int32_t row = pad->lastPlayedRow;
    const int32_t l = pad->layerVector().layerOfRow(row);
    const Layer* layer = l >= 0 ? &pad->layerVector().layer(l) : nullptr;
    std::snprintf(text, size, "%s   '%s' %c%d   index:%d", pad->name(), pad->samplePattern().c_str(),
                  layer != nullptr ? char(layer->code) : '?', layer != nullptr ? int(layer->take(row - layer->firstRow)) : 0,
                  int(row));
    return true;
}

void Zod2Idiz::playClick(int32_t key)
{
    // The bar's first beat plays the louder layer.
    if (auto* n = clicks->pads.padList().head())
        n->value->noteOn(key == kClickBarKey ? 127 : 64, 1);
}

uint64_t Zod2Idiz::kitMemoryNeeded()
{
    const PadHolder& holder = kitPads();
    uint64_t bytes = 0;
    for (int32_t i = 0; i < holder.padCount(); ++i)
        if (const Pad* pad = holder.padAt(i))
            bytes += pad->estimateMemory();
    return bytes;
}

const std::string& Zod2Idiz::defaultEngineState() const
{
    return settingPresets->defaultEngineText;
}
