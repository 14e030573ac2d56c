// The instrument's kit: the library list, putting a library in force and
// building its kit (setup, microphone channels, pads, key map), sample loading
// across the kit, and the pad operations of the processing road.
#include <cstdio>

#include "Farray.h"
#include "InstrumentSetup.h"
#include "Log.h"
#include "MicConf.h"
#include "Mrv2Editor.h"
#include "Pad.h"
#include "PadSet.h"
#include "VstOpcodes.h"
#include "Zod2Idiz.h"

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
    clickMicSet.setVoicePools(&voicePartPoolRef(), &beatPoolRef());
    clickChannels.createMic("Click");
    clickChannels.numberMics();
    clickPads.setRetirer(&retirer);
    clickPads.setAudioClock(this);
    clickPads.setAudioLog(&audioLog());
    buildPadSet(clickPads, clickMicSet, {clickSamples[0], clickSamples[1]}, 0, 0, 0);
}

void Zod2Idiz::rowsRequested(PadBack&)
{
    // Audio thread too: one atomic store; idle wakes the loader.
    requestReload();
}

// --- libraries ---------------------------------------------------------------------------------

int32_t Zod2Idiz::scanLibraries()
{
    const LibraryScanResult result = scanAddOnFolder(mvxsPath(), libraryNames, midiPacks, coreLibrary);
    logDebug("Libraries found %d in '%s'\n", result.found, mvxsPath().c_str());
    return result.found;
}

int32_t Zod2Idiz::defaultLibraryIndex() const
{
    return findIndexByName(libraryNames, kDefaultLibraryId);
}

void Zod2Idiz::selectLibrary(int32_t index)
{
    if (index < 0)
        index = defaultLibraryIndex();
    if (index < 0)
        index = 0;
    if (index == currentLibrary)
        return;
    currentLibrary = index;
    logDebug("SetMVX %d\n", index);
    if (index >= int32_t(libraryNames.size())) {
        currentLibrary = -1;
        return;
    }
    libraryNames.at(index)->apply(kitSetup());
    clearAudition();
    rebuildKit(0);
    // Every sample is loaded, not only those played (caching off).
    pads().cache = 0;
    if (!kitSetup().openPadConfig(0, pads()))
        logError("Library '%s': its kit has no pads\n", libraryNames.at(index)->identifier().c_str());
    connectAndDeduce();
    setKeyMap(pads().liveKeyMap());
    pads().setLastRowLoading(1);
    getMixer().masterGain = pads().masterVolume;
    clickMicSet.setSampleRate(int(micSet().getSampleRate()));
    setResamplersRate(0.0f);
    logDebug("SetMVX END %d\n", currentLibrary);
    if (Mrv2Editor* view = mrvEditor())
        view->markForUpdate();
}

void Zod2Idiz::rebuildKit(int32_t arg)
{
    logDebug("Restart\n");
    const bool wasActive = isActive();
    if (wasActive && !GoUnActive()) {
        logError("The kit was not rebuilt: the audio thread did not leave its block\n");
        return;
    }
    logDebug("1Restart\n");
    if (pads().padCount() > 0) {
        logDebug("R2estart\n");
        setKeyMap(nullptr);
        pads().clear();
    }
    logDebug("Re3start\n");
    if (arg != -1) {
        logDebug("Res4t5art\n");
        InstrumentSetup& setup = kitSetup();
        setup.readSetup();
        setup.readMicConf();
        for (size_t i = 0; i < setup.micConf().mics.size(); ++i)
            micChannels().readMicDefinition(int(i), setup.micConf().mics[i].block, "micconf");
        micChannels().numberMics();
        if (setup.micConf().sampleRate > 0.0)
            micSet().setSampleRate(int(setup.micConf().sampleRate + 0.5));
        sustainController = setup.sustainController();
        sostenutoController = setup.sostenutoController();
    }
    getMixer().setup();
    logDebug("Done reading micconf. Facing Alloc\n");
    allocBlockBuffers(blockSize);
    logDebug("Rest55art %p\n", static_cast<void*>(&micSet()));
    if (wasActive)
        GoActive();
}

// --- loading across the kit ----------------------------------------------------------------------

void Zod2Idiz::initLoadAll()
{
    if (pads().initLoad() + clickPads.initLoad() == 0)
        return;
    if (inConstruction ? savedLoadHold : loadHold)
        return;
    // A host that renders offline waits for the samples rather than rendering
    // silence while they load: the pass runs here.
    if (getCurrentProcessLevel() == kVstProcessLevelOffline)
        setRunAtOnce(true);
    if (runAtOnce()) {
        runPassNow();
    } else {
        requestReload();
        wake();
    }
}

void Zod2Idiz::loaderPass(Loader*)
{
    int32_t loaded = 0;
    do {
        loaded = pads().loadAll(false) + clickPads.loadAll(false);
    } while (loaded > 0 && pads().abortFlag.load(std::memory_order_acquire) == 0);
    micSet().closeSoundContainers();
}

void Zod2Idiz::abandonLoads()
{
    pads().abortLoading();
    clickPads.abortLoading();
}

void Zod2Idiz::endAbandonLoads()
{
    pads().clearAbort();
    clickPads.clearAbort();
}

bool Zod2Idiz::hasPads()
{
    return pads().padCount() > 0;
}

void Zod2Idiz::stopAllVoicesAll()
{
    pads().stopAllVoices();
    clickPads.stopAllVoices();
}

void Zod2Idiz::releaseUnusedMicsAll()
{
    pads().stopAllVoices();
    pads().releaseUnusedMics();
}

bool Zod2Idiz::needsMicCleanupAll()
{
    return pads().needsMicCleanup();
}

void Zod2Idiz::performClean()
{
    pads().performClean();
    clickPads.performClean();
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

bool Zod2Idiz::padStatusText(Pad* pad, char* text, size_t size)
{
    if (pad == nullptr || text == nullptr || size == 0 || pad->lastPlayedRow < 0)
        return false;
    std::snprintf(text, size, "%s %s", pad->name(), pad->describeRow(pad->lastPlayedRow).c_str());
    return true;
}

void Zod2Idiz::playClick(int32_t key)
{
    // The bar's first beat plays the louder layer.
    if (auto* n = clickPads.padList().head())
        n->value->noteOn(key == kClickBarKey ? 127 : 64, 1);
}
