#include "plugin/Zod2Idiz.h"

#include "plugin/AuditionRequests.h"
#include "plugin/InstrumentFactory.h"
#include "plugin/ClickSounds.h"
#include "plugin/KitSettingPresets.h"
#include "plugin/MixerReferences.h"
#include "plugin/ProductFolders.h"
#include "plugin/StateTextContext.h"
#include "foundation/ConfigFile.h"
#include "plugin/DatabasePageCache.h"
#include "plugin/KitPieceMatching.h"
#include "foundation/TextStream.h"
#include "mixer/AuxChannel.h"
#include "kit/InstrumentSetup.h"
#include "foundation/PathUtil.h"
#include "foundation/Log.h"
#include "mixer/Mic.h"
#include "mixer/MicAdapter.h"
#include "midi/MvMidiPlayer.h"
#include "sampler/VoicePart.h"
#include "plugin/Mrv2Editor.h"
#include "foundation/Parse.h"
#include "foundation/Registry.h"
#include "sampledata/SampleFile.h"
#include "foundation/TryLockOrSkip.h"
#include "platform/vst2/VstStrings.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

std::string Zod2Idiz::sFavouritesRoot;

namespace {

// A click text of the built-in resources, decoded; null when it is missing or
// does not decode.
// The groove databases share one page cache per process: 2500 pages of
// 40000 bytes (100 million bytes, reserved, not touched until used: the
// cache hands slots out as pages need them, see DatabasePageCache).
constexpr int kCachePages = 2500;
void* gPageCache = nullptr;
constexpr int kCachePageBytes = 40000;

void configureDatabaseLibrary()
{
    void* cache = std::malloc(size_t(kCachePages) * size_t(kCachePageBytes));
    if (!cache) {
        logError("No memory for the database page cache\n");
        return;
    }
    if (sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) != SQLITE_OK
        || !DatabasePageCache::install(cache, kCachePageBytes, kCachePages)
        || sqlite3_config(SQLITE_CONFIG_URI, 1) != SQLITE_OK) {
        // The library was started before (by another user in the process):
        // it keeps its own configuration.
        logError("The database library could not be configured\n");
        DatabasePageCache::remove();
        std::free(cache);
        return;
    }
    gPageCache = cache;
}

Farray* loadClick(const char* name)
{
    ConfigFile text;
    Farray* sample = nullptr;
    if (text.open(name)) {
        const std::vector<uint8_t> bytes = text.readBytes(text.remainingBytes());
        sample = decodePackedWave(bytes.data(), bytes.size(), 0);
        if (!sample)
            logError("Click sound '%s' does not decode\n", name);
    } else {
        logError("Click sound '%s' is missing\n", name);
    }
    text.close();
    return sample;
}


// Program 0's name for hosts not of the maker while no library gives one.
constexpr const char* kProgramFallbackName = "Marovia";

}  // namespace

AudioEffect* createInstrument(audioMasterCallback audioMaster)
{
    try {
        return new Zod2Idiz(audioMaster, true);
    } catch (const std::bad_alloc&) {
        logError("Not enough memory to create the instrument\n");
    } catch (...) {
        logError("The instrument could not be created\n");
    }
    return nullptr;
}

Zod2Idiz::Zod2Idiz(audioMasterCallback audioMaster, bool)
    : XPadPlug<MV2BaseClass>(audioMaster, kPrograms), clicks(std::make_unique<ClickSounds>()),
      auditions(std::make_unique<AuditionRequests>()), catalogue(std::make_unique<LibraryCatalogue>(*this, libraryNames, packs, currentLibrary, missingLibraryName)),
      settingPresets(std::make_unique<KitSettingPresets>(kitSetup(), pads())),
      programs(std::make_unique<ProgramList>(*this, *catalogue, libraryNames, currentLibrary, conveniences, curProgram)), stateContext(std::make_unique<StateTextContext>()),
      midiPaths(std::make_unique<MidiFolderPaths>(*this, sFavouritesRoot)), mixerReferences(std::make_unique<MixerReferences>()),
      mixerSection(getMixer(), micChannels(), micSet(), mixerView_, *mixerReferences, presets_.knobs, *stateContext, *this,
                   *catalogue, currentLibrary),
      drumProperties(*this, kitSetup(), micSet(), *catalogue, *stateContext, *this),
      samplerPresetText(samplerPresets, conveniences, presets_, drumProperties, mixerSection, getMixer(), micChannels(),
                        pads(), kitSetup(), *stateContext, mixerView_, *settingPresets, registry()),
      kitHumanize(*this, pads(), *settingPresets, *programs), articulationPads(*this, *this),
      vendorCodes(*this, *clicks), projectFile(*this, *stateContext),
      presetReferences(*mixerReferences, *stateContext, mixerSection, *this, drumProperties, presets_, pads(),
                       micChannels(), getMixer(), hostOptions_, *programs, kitHumanize),
      libraryPresetLists(libraryNames, currentLibrary, conveniences, presetFolderPath(), kitPresetFolderPath(),
                         mixPresetFolderPath(), samplerPresets, presets_, *settingPresets, micChannels(), getMixer()),
      percussionSlots(*this, *catalogue), settingSwitches(*this, hostOptions_),
      stereoOutputs(*this, hostIsCakewalk)
{
    // The kit's microphone set first: it becomes the mixer's master set.
    getMixer().addMicSet(&micChannels());
    attachKitPads();

    // "Click2" then "Click1", each to the front: the list reads Click1, Click2.
    clicks->samples[1].reset(loadClick("Click2"));
    clicks->samples[0].reset(loadClick("Click1"));
    buildClickPads();
    getMixer().addMicSet(&clicks->channels);
    auditions->clickEvent.listener = static_cast<Sampler*>(this);

    // This hardware host runs many instances in little memory: pads whose
    // configuration sets no polyphony limit play at most 10 voices there.
    if (std::strcmp(hostVendorString(), "Muse Research") == 0
        && (std::strcmp(hostProductString(), "Receptor") == 0
            || std::strcmp(hostProductString(), "Medioid Library") == 0))
        pads().defaultPolyphony = 10;

    groovePlayer = new MvMidiPlayer(&sequencerPlug, this);
    songSequencer->setGroovePlayer(groovePlayer);

    if (Mrv2Editor* view = createEditor(this))
        attachEditor(view);

    if (audioMaster) {
        setNumInputs(0);
        askStereoOutputs();
        setNumOutputs(StereoOutputs::outputChannels());
        canProcessReplacing(true);
        isSynth(true);
        setUniqueID(vstFourCC("gvke"));
        programsAreChunks(true);
    }

    // Whole multiples of 16 frames for the effect engines; the resamplers work
    // in 16-frame groups already.
    alignedBlocks = 1;
    allocBlockBuffers(blockSize);
    updateLatency();

    // The old product deleted a stale database copy below the user's folders
    // here; the instrument never deletes user files without asking.
    if (liveInstances() == 1 && !gPageCache)
        configureDatabaseLibrary();
}

MidiPlayer* Zod2Idiz::previewPlayer() const
{
    return groovePlayer;
}

bool Zod2Idiz::databaseCacheConfigured()
{
    return gPageCache != nullptr;
}

Zod2Idiz::~Zod2Idiz()
{
    retireFromIdle();
    if (Mrv2Editor* view = mrvEditor())
        view->instrumentClosing();
    editorLink_.idleHook.store(nullptr, std::memory_order_release);
    stopLoader();
    presetRoot.clear();
    presetFolder.clear();
    kitPresetFolder.clear();
    mixPresetFolder.clear();
    // The provider goes before the mixer (a base): no slot may reach it after.
    if (MicChannelSet* master = getMixer().getMasterMicSet())
        master->effectHost.dspProvider = nullptr;
    clicks->channels.effectHost.dspProvider = nullptr;
    dspProvider.reset();
    if (liveInstances() == 1) {
        sFavouritesRoot.clear();
        if (gPageCache) {
            // The library keeps its configuration across a shutdown: the page
            // cache is taken back from it before its memory goes, or the next
            // database opened in the process would start on freed pages.
            sqlite3_shutdown();
            DatabasePageCache::remove();
            std::free(gPageCache);
            gPageCache = nullptr;
        }
    }
    clicks->releaseSamples();
}

// --- identity ---------------------------------------------------------------------

bool Zod2Idiz::getEffectName(char* name)
{
    vstStrncpy(name, "Marovia", kVstMaxEffectNameLen);
    return true;
}

int32_t Zod2Idiz::getMidiKeyName(int32_t, MidiKeyName* keyName)
{
    if (keyName)
        keyName->keyName[0] = 0;
    return 1;
}

void Zod2Idiz::getParameterName(int32_t index, char* text)
{
    if (index >= 0 && index < 10)
        std::snprintf(text, 24, "Ctrl %d", index + 1);   // the dispatcher gives room and cuts
}

int32_t Zod2Idiz::outputCount()
{
    return StereoOutputs::outputChannels();
}

// --- opening ----------------------------------------------------------------------

void Zod2Idiz::open()
{
    if (opened)
        return;
    currentLibrary = -1;
    hostVersion = "Unknown";   // until the standalone program tells its own
    if (sFavouritesRoot.empty())
        sFavouritesRoot = ProductFolders::writeableDocPath();
    equivalentNoteGroups();   // the drum exchange's note groups, once per process
    // Effect slots of the mixer's channels make their effect chains here
    // (outputs and buses ask the master set's host).
    if (!dspProvider)
        dspProvider = std::make_unique<MV2DSPProvider>();
    dspProvider->setTempo(tempoInForce);
    getMixer().getMasterMicSet()->effectHost.dspProvider = dspProvider.get();
    clicks->channels.effectHost.dspProvider = dspProvider.get();

    auto number = [this](const char* name) -> std::optional<int32_t> {
        if (auto text = getSetting(name))
            return parseInt(*text);
        return std::nullopt;
    };
    if (auto path = getSetting("PresetPath"))
        presetRoot = *path;
    else
        presetRoot = ProductFolders::homeWriteableState() ? ProductFolders::homePath() : ProductFolders::writeableDocPath();
    if (auto v = number("FakeAftertouch"))
        hostOptions_.fakeAftertouch = *v != 0;
    ignoreProgramChange = 1;
    if (auto v = number("MidiProgramChange"))
        ignoreProgramChange = *v == 0 ? 1 : 0;
    if (auto v = number("UserPresetRouts"))
        hostOptions_.userPresetRoutes = *v != 0 ? 1 : 0;
    if (auto v = number("TransportStopsAll"))
        hostOptions_.stopSongOnHostStop = *v == 0 ? 1 : 0;
    if (auto v = number("CC7SetsMaster"))
        cc7SetsMaster = *v != 0;
    if (auto v = number("MemLimit64"))
        micSet().setMemoryLimitMB(*v < 0 ? 0u : uint32_t(*v));

    hostIsStandalone = std::strcmp(hostProductString(), "Marovia") == 0 ? 1 : 0;
    hostOptions_.tempoFlag = 0;
    if (auto v = number("SongTempo120"); v && *v != 0 && !hostIsStandalone)
        hostOptions_.tempoFlag = 1;
    songSequencer->setStandalone(hostIsStandalone != 0);
    if (!hostIsStandalone && isMakerHost())
        hostOptions_.makerHost = 1;
    logDebug("MVXPath %s\n", mvxsPath().c_str());
    scanLibraries();

    MixPresets& users = presets_.userPresets.presets;
    users.builtInCount = users.size();
    users.builtInDone = true;
    users.setPresetFolder(presetRoot, "/UserPresets/");
    users.scanPresetFolder();
    users.selected = -1;
    // The MIDI-learn and parameter holders keep their first state as "Reset".
    const std::pair<MixPresetUser*, const char*> layerHolders[] = {{&midiLearnPresets, "/MidiLearnPresets/"},
                                                                   {&parameterPresets, "/ParameterPresets/"}};
    for (const auto& [holder, folder] : layerHolders) {
        holder->storeCurrent("Reset");
        holder->presets.builtInCount = holder->presets.size();
        holder->presets.builtInDone = true;
        holder->presets.setPresetFolder(presetRoot, folder);
        holder->presets.scanPresetFolder();
        holder->presets.selected = -1;
    }

    // The e-drum mappings and hi-hat pedal curves; nothing selected.
    eDrumTables.load();
    eDrumMapIndex.store(0, std::memory_order_relaxed);
    extraMapIndex.store(-1, std::memory_order_relaxed);
    Gorvik::open();
    // Builds the program list.
    char name[kVstMaxProgNameLen + 1];
    getProgramNameIndexed(0, 1, name);
    // The kit is built now, on the thread that opened the instrument, not in
    // the first resume: hosts switch a plug-in on while they hold their
    // processing lock (Ardour while it adds a track), and a kit built there
    // holds their audio thread up for as long, ten times over when ten
    // tracks are added at once.
    if (!initialized)
        Initialized();
}

void Zod2Idiz::Initialized()
{
    // A state read before selected the library; else the default project
    // may, and without one the default library plays.
    if (currentLibrary < 0)
        loadDefaultProject();
    if (currentLibrary < 0) {
        // The default library with no program asked for: as after a bank
        // change, its first program is the one in force, so that the host
        // and the preset display name it (program 0 is the list's signature).
        selectLibrary(-1);
        setCurrentProgramEntry(0);
    }
    playerSaveState();
    MVSongTrackPlug::Initialized();
    playerRestoreState();
    // What the editor compares against to tell whether the sound was
    // changed, and the output routing that later programs keep.
    captureReference(mixerReferences->reference);
    takeRoutingSnapshot();
}

int32_t Zod2Idiz::fxIdle()
{
    collectRetired();   // MIDI-learn and host bindings the audio thread has moved past
    retirer.collect();  // samples and pad storage likewise
    reportLosses();
    mixer.followEffectLatencies();   // a switch inside an effect may have moved its latency
    const int32_t answer = MVSongTrackPlug::fxIdle();
    if (IdleHook* hook = editorLink_.idleHook.load(std::memory_order_acquire))
        hook->onIdle();
    return answer;
}

void Zod2Idiz::adoptSongTrack(std::unique_ptr<SongMidiTrack> track)
{
    if (!track)
        return;
    SongMidiTrack* old = songTrack.release();
    songTrack = std::move(track);
    songSequencer->setSongTrack(songTrack.get());
    if (old)
        retirer.retire(old, [](void* p) { delete static_cast<SongMidiTrack*>(p); });
}

void Zod2Idiz::reportLosses()
{
    losses.check(0, voicePartPool.dropped(), "voice parts not played (the voice-part pool was empty)");
    losses.check(1, beatPool.dropped(), "voices not started (the voice pool was empty)");
    losses.check(2, droppedKeyEvents(), "key events dropped (the sampler's event queue was full)");
    losses.check(3, droppedMidiOut(), "MIDI output events dropped (the output queue was full)");
    losses.check(4, droppedInjected(), "MIDI events from the editor dropped (their ring was full)");
    losses.check(5, songSequencer->eventBuffer().droppedCount(), "song and groove events dropped (a block held too many)");
    if (SongMidiTrack* track = songSequencer->getSongTrack())
        losses.check(6, track->droppedRecordedEvents(), "recorded events dropped (the recording ring was full)");
    losses.check(7, clippedBlocks(), "engine blocks cut to the block buffers (the host's block was longer than announced)");
    // Blocks in which a part of the engine found its lock held: counted per
    // place in the code, reported once for all instances.
    SkippedBlocks::reportAll();
}

// --- processing states --------------------------------------------------------------

int32_t Zod2Idiz::GoActiveAction()
{
    logDebug("GoActiveAction %d %p\n", int(inConstruction), static_cast<void*>(&inConstruction));
    if (isActive()) {
        if (!inConstruction)
            return 0;
        UnGoConstruction();
    } else if (inConstruction) {
        UnGoConstruction();
    } else {
        activationPass();
    }
    if (needsMicCleanupAll())
        releaseUnusedMicsAll();
    initLoadAll();
    if (!isActive())
        rebuildRouting();
    logDebug("GONEActiveAction\n");
    return 1;
}

int32_t Zod2Idiz::GoUnActiveAction()
{
    if (inConstruction)
        UnGoConstruction();
    stopAllVoicesAll();
    return stopLoader() ? 1 : 0;
}

void Zod2Idiz::GoConstruction()
{
    logDebug("GoConstruction\n");
    if (!inConstruction) {
        const bool wasRunning = stopLoader();
        savedLoadHold = loadHold;
        loadHold = 1;
        if (wasRunning)
            initLoadAll();
    }
    inConstruction = 1;
    logDebug("END GoConstruction\n");
}

void Zod2Idiz::UnGoConstruction()
{
    logDebug("UnGoConstruction\n");
    if (inConstruction) {
        loadHold = savedLoadHold;
        inConstruction = 0;
    }
    logDebug("END UnGoConstruction\n");
}

void Zod2Idiz::productSuspend()
{
    activationPass();
    muteNotification();
    clearEventQueues();
    resetResamplers();
}

void Zod2Idiz::muteNotification()
{
    // Histories, ramps and effects start afresh; the channels keep their settings.
    getMixer().reset();
}

void Zod2Idiz::setMasterVolume(float gain)
{
    getMixer().masterGain.store(gain, std::memory_order_relaxed);
    if (hostIsStandalone)
        hostVendorSpecific(vstFourCC("brwk"), vstFourCC("smvl"), nullptr, gain);
}

float Zod2Idiz::songTrackGain()
{
    return getMixer().masterGain.load(std::memory_order_relaxed);
}

int32_t Zod2Idiz::parameterOverride(int32_t)
{
    return isBusy() ? 1 : 0;
}

void Zod2Idiz::editorProgress(float fraction)
{
    if (Mrv2Editor* view = mrvEditor())
        view->showProgress(fraction);
}

// --- the block -------------------------------------------------------------------------

void Zod2Idiz::process(float** inputs, float** outputs, int32_t frames)
{
    // Injected events, auditions, cuts and cleaning read and change parts
    // before the sampler's block: they find them where they sound.
    const QueuedVoicePart::SettleScope settling(*this);
    waitForLoadingWhenRenderingAhead(frames);
    hostOptions_.processedOnce = 1;
    if (!beginBlock(frames)) {
        leaveEngine();
        return;
    }
    int32_t playing = queryTransport();
    songSequencer->processBlock(frames);
    if (hostIsStandalone)
        playing = songSequencer->isPlaying() ? 1 : 0;
    playerProcessBlock(playing != 0, frames);
    render(inputs, outputs, frames);
    endBlock();
}

void Zod2Idiz::render(float** inputs, float** outputs, int32_t frames)
{
    if (Mrv2Editor* view = mrvEditor())
        view->audioTap(outputs, frames);
    // Exchanged only when raised: a locked exchange every block costs more
    // than the load.
    if (auditions->voiceCutPending.load(std::memory_order_relaxed) != 0
        && auditions->voiceCutPending.exchange(0, std::memory_order_acq_rel)) {
        VoicePart::partsChanged();
        cutArticulationVoices();
    }
    if (micSet().needsClean()) {
        VoicePart::partsChanged();
        Gorvik::audioLog().post("ProcAc PerformClean\n");
        performClean();
        micSet().setNeedsClean(false);
        Gorvik::audioLog().post("Done ProcAc PerformClean\n");
    }
    // The tempo: the groove player's, else the song's, else the transport's,
    // else 120. Chosen afresh every block: a host that once gave no tempo is
    // asked again.
    double tempo = 120.0;
    const VstTimeInfo* info = getTransportInfo(kVstTempoValid, false);
    if (playerIsPlaying())
        tempo = groovePlayer->getTempo();
    else if (songSequencer->isPlaying())
        tempo = songTempo();
    else if (info && (info->flags & kVstTempoValid))
        tempo = info->tempo;
    tempoInfoMissing = !(info && (info->flags & kVstTempoValid));
    if (!(tempo >= 1.0 && tempo <= 1000.0))
        tempo = 120.0;
    if (float(tempo) != tempoInForce)
        passTempo(float(tempo));
    setEventLatency(engineLatency());
    // The metronome's next beat, when it falls into this host block (the
    // carry may leave the block without an engine block of its own).
    scheduleClick(frames, rateRatio());
    G2Plug::render(inputs, outputs, frames);
}

void Zod2Idiz::resetForRender()
{
    stopAllVoicesAll();
    Mixer& mixer = getMixer();
    if (allocatedFrames_ > 0)
        mixer.clearAll(allocatedFrames_);
    mixer.reset();
    resetResamplers();
    carryCount = 0;
    engineRestarted();
}

void Zod2Idiz::pieceRendered(int32_t hostFrames, int32_t engineFrames)
{
    hostFramesPassed(hostFrames, engineFrames);
}

void Zod2Idiz::engineRestarted()
{
    restartEventClock();
}

void Zod2Idiz::passTempo(float bpm)
{
    tempoInForce = bpm;
    if (dspProvider)
        dspProvider->setTempo(bpm);
    getMixer().setEffectTempo(bpm);
}

void Zod2Idiz::renderEngine(int32_t frames, bool noEvents, double ratio, int32_t hostFrames)
{
    Pad* hit = auditions->pendingHit.load(std::memory_order_acquire);
    Pad* release = auditions->pendingRelease.load(std::memory_order_acquire);
    // An audition or a stop plays pads outside the sampler's own events.
    if (hit || release)
        VoicePart::partsChanged();
    if (hit) {
        const int32_t velocity = auditions->pendingVelocity.load(std::memory_order_acquire);
        if (velocity != 0) {
            const int32_t triggerValue = auditions->pendingTriggerValue.exchange(-1, std::memory_order_acq_rel);
            if (triggerValue >= 0)
                padTriggerChanged(hit, triggerValue);
            if (Pad* sounded = playPad(hit, padKey(hit), velocity, false)) {
                queueMidiOut(144, padPublishedKey(sounded), velocity, 0);
                char text[128];
                if (conveniences && padStatusText(sounded, text, sizeof text))
                    if (Mrv2Editor* view = mrvEditor())
                        view->setStatusText(text);
            }
        } else {
            releasePad(hit, padKey(hit), 0, false);
            queueMidiOut(128, padPublishedKey(hit), 0, 0);
        }
        auditions->lastAuditioned.store(hit, std::memory_order_release);
        auditions->pendingHit.store(nullptr, std::memory_order_release);
    } else if (release) {
        releasePad(release, padKey(release), 0, false);
        queueMidiOut(128, padPublishedKey(release), 0, 0);
        auditions->pendingRelease.store(nullptr, std::memory_order_release);
    }
    if (Pad* last = auditions->takeStopLast()) {
        VoicePart::partsChanged();
        stopPadVoices(last, 0.05f);
    }

    runBlock(frames, noEvents, ratio, hostFrames);
}

void Zod2Idiz::renderBlock(int32_t* offset, int32_t frames)
{
    const int32_t start = *offset;
    Sampler::renderBlock(offset, frames);
    // The click sounds render into their own microphones with the same offset.
    int32_t clickOffset = start;
    const float gain = masterVolumeFlag ? masterVolume : 1.0f;
    const float rate = clicks->micSet.getSampleRate();
    clicks->forEachMic([&](MicChannel& mic) { renderMicVoices(mic, nullptr, clickOffset, frames, rate, gain); });
}

void Zod2Idiz::settleParts()
{
    Sampler::settleParts();
    clicks->forEachMic([](MicChannel& channel) {
        if (Mic* mic = MicAdapter::micOf(&channel))
            mic->settleAhead();
    });
}

void Zod2Idiz::scheduleClick(int32_t hostFrames, double ratio)
{
    // The transport as the song and the groove player read it: ahead by the
    // latency the host compensates, so that a click sounds where the host's
    // timeline reaches its beat.
    const VstTimeInfo* info = getTransportInfo(kVstPpqPosValid | kVstBarsValid | kVstTimeSigValid, false);
    const bool rolling = info && (info->flags & kVstTransportPlaying);
    const bool started = rolling && !clickRolling;
    clickRolling = rolling ? 1 : 0;
    if (auditions->clickKey.load(std::memory_order_acquire) != 0
        || !auditions->clickEnabled.load(std::memory_order_acquire) || !clickSoundsLoaded())
        return;
    const int32_t needed = kVstPpqPosValid | kVstTimeSigValid;
    // A stopped transport stands still on its beat: it would click every block.
    if (!info || (info->flags & needed) != needed || !rolling)
        return;
    const double p = info->ppqPos;
    const int32_t numerator = info->timeSigNumerator;
    const int32_t denominator = info->timeSigDenominator;
    if (numerator < 1 || denominator < 1 || !std::isfinite(p))
        return;
    const double rate = getSampleRate() > 0.0f ? double(getSampleRate()) : 44100.0;
    const double quartersPerFrame = double(tempoInForce) / (rate * 60.0);
    // At a start, a beat within the lead before the position is still to
    // sound, at the block's start: a host that cannot run the latency before
    // its start point (the timeline's start) would otherwise leave it out.
    const double from = started ? p - double(std::max(timelineLeadFrames(), 0)) * quartersPerFrame : p;
    const double beat = 4.0 / denominator;                       // quarter notes
    const double nextBeat = std::ceil(from / beat - 1e-9) * beat;
    // The block's length in quarter notes, in host frames at the host's rate: a
    // beat that falls into the host block is kept even when it lies beyond the
    // engine frames of this block (it falls due in the next engine block).
    const double blockQuarters = double(hostFrames) * quartersPerFrame;
    if (!(blockQuarters > nextBeat - p))
        return;
    const double bar = numerator * beat;
    const double nextBar = std::ceil(nextBeat / bar - 1e-9) * bar;
    const int32_t key = std::fabs(nextBeat - nextBar) < 1e-9 ? kClickBarKey : kClickBeatKey;
    const double safeRatio = ratio > 0.0 ? ratio : 1.0;
    const int32_t offset = engineOffset(std::max(beatsToSamples(nextBeat - p, tempoInForce), 0), safeRatio);
    auditions->clickKey.store(key, std::memory_order_release);
    auditions->clickEvent.target = key;
    auditions->clickEvent.dueTime = sampleClock() + uint32_t(offset);
    scheduleRequest(&auditions->clickEvent);
}

void Zod2Idiz::requestDue(TimedRequest* request)
{
    if (request == &auditions->clickEvent) {
        playClick(request->target);
        auditions->clickKey.store(0, std::memory_order_release);
        return;
    }
    ParamG2PlugBase::requestDue(request);
}

// --- MIDI entry ---------------------------------------------------------------------------

void Zod2Idiz::midiEvent(int32_t status, int32_t data1, int32_t data2, int32_t deltaFrames)
{
    const bool inside = insideBlock.load(std::memory_order_acquire) != 0;
    if (status == 0xF3 || status == 0xFA || status == 0xFC) {
        if (!groovePlayer)
            return;
        if (status == 0xFA)
            playerStart();
        else if (status == 0xFC)
            playerStop();
        if (Mrv2Editor* view = mrvEditor())
            view->refreshTransport();
        return;
    }
    if (status < 0x80 || status >= 0xF0)
        return;   // running status or system messages: nothing the instrument plays
    if (!inside) {
        const int32_t channel = midiInChannel.load(std::memory_order_acquire);
        if (channel >= 0 && channel != (status & 0x0F))
            return;
    }
    const int32_t kind = status & 0xF0;

    if (!inside) {
        if (!ignoreProgramChange) {
            if (kind == 0xB0 && data1 == 0) {
                if (data2 < libraryCount() + 1 && data2 != currentLibrary)
                    requestBank(data2);
                return;
            }
            if (kind == 0xC0) {
                requestProgram(data1);
                return;
            }
        }
    } else {
        queueMidiOut(kind, data1, data2, deltaFrames);
    }

    const bool isController = kind == 0xB0;
    if (learnOrHandle(kind, data1, data2, deltaFrames)) {
        if (!isController)
            return;
        if (!inside && (data1 == 1 || data1 == 4))
            if (Mrv2Editor* view = mrvEditor())
                view->showMidiInput(kind, data1);
        return;
    }
    if (!inside && !(isController && data1 != 1 && data1 != 4))
        if (Mrv2Editor* view = mrvEditor())
            view->showMidiInput(kind, data1);

    if (inside) {
        processMidiEvent(kind, data1, data2, deltaFrames, float(rateRatio()), true);
        return;
    }

    int32_t s = kind, d1 = data1, d2 = data2;
    const int32_t mapIndex = eDrumMapIndex.load(std::memory_order_relaxed);
    const int32_t extraIndex = extraMapIndex.load(std::memory_order_relaxed);
    EDrumMap* map = mapIndex > 0 ? eDrumMap(mapIndex) : nullptr;
    EDrumMap* extra = extraIndex >= 0 ? extraMap(extraIndex) : nullptr;
    if (map && map->transformEvent(d1, s, d2))
        return;
    if (extra && extra->transformEvent(d1, s, d2))
        return;
    s &= 0xF0;
    d1 &= 0x7F;
    d2 &= 0x7F;

    // Choke by aftertouch: strong pressure is delivered as it is, then
    // released (pressure 0), so the cymbal is choked and not held.
    bool chokeStep = false;
    if (map && map->chokeByAftertouch) {
        if (s == 0xA0 && d2 > 64) {
            sendToSampler(s, d1, d2, deltaFrames, true);
            d2 = 0;
            chokeStep = true;
        } else if (s == 0xD0 && d1 > 64) {
            sendToSampler(s, d1, d2, deltaFrames, true);
            d1 = 0;
            chokeStep = true;
        }
    }
    if (!chokeStep && s == 0xB0 && d1 != 1 && d1 != 4) {
        sendToSampler(s, d1, d2, deltaFrames, false);   // controllers are not recorded
        return;
    }
    sendToSampler(s, d1, d2, deltaFrames, true);
}

// A hop of its own: the editor's recorder hears what the kit plays, after the
// e-drum maps, before the sampler queues it.
void Zod2Idiz::sendToSampler(int32_t status, int32_t data1, int32_t data2, int32_t deltaFrames, bool record)
{
    if (record)
        if (Mrv2Editor* view = mrvEditor())
            view->recordMidi(status, data1, data2, deltaFrames, false, true);
    processMidiEvent(status, data1, data2, deltaFrames, float(rateRatio()), false);
}

// --- transport ---------------------------------------------------------------------------

void Zod2Idiz::onTransportStarted()
{
    clearKeyState();
    pads().resetPlayStates();
}

void Zod2Idiz::onTransportStopped()
{
    Mrv2Editor* view = mrvEditor();
    if (hostOptions_.stopSongOnHostStop && !(view && view->captureRunning()) && !hostOptions_.skipNextHostStop) {
        songSequencer->stopAll();
        if (view)
            view->refreshTransport();
    }
    hostOptions_.skipNextHostStop = 0;
}

// --- the metronome's sounds and switch ------------------------------------------------

void Zod2Idiz::setClickEnabled(bool on)
{
    auditions->clickEnabled.store(on ? 1 : 0, std::memory_order_release);
}

bool Zod2Idiz::isClickEnabled() const
{
    return auditions->clickEnabled.load(std::memory_order_acquire) != 0;
}

bool Zod2Idiz::clickSoundsLoaded() const
{
    return clicks->loaded();
}

const Farray* Zod2Idiz::clickSample(int i) const
{
    return clicks->sample(i);
}

int32_t Zod2Idiz::scheduledClickKey() const
{
    return auditions->clickKey.load(std::memory_order_acquire);
}

PadHolder& Zod2Idiz::clickPadSet()
{
    return clicks->pads;
}

// --- auditions ----------------------------------------------------------------------------

void Zod2Idiz::queuePadAudition(Pad* pad, int32_t velocity, int32_t triggerValue)
{
    auditions->post(pad, velocity, triggerValue);
}

void Zod2Idiz::requestStopAudition()
{
    auditions->requestStopLast();
}

int32_t Zod2Idiz::secondHitNote() const
{
    return auditions->secondHit.load(std::memory_order_relaxed);
}

void Zod2Idiz::setSecondHitNote(int32_t note)
{
    auditions->secondHit.store(note, std::memory_order_relaxed);
}

int32_t Zod2Idiz::voiceCutPendingNow() const
{
    return auditions->voiceCutPending.load(std::memory_order_acquire);
}

void Zod2Idiz::raiseVoiceCut()
{
    auditions->voiceCutPending.store(1, std::memory_order_release);
}

void Zod2Idiz::clearAudition()
{
    auditions->clear();
}

// --- sound libraries: the choices that rebuild the kit ----------------------------

void Zod2Idiz::setLibraryRoot(const std::string& folder)
{
    clearMidiPathCaches();
    cachedMvxsPath = folder;
    int32_t found = scanLibraries();
    if (found <= 0) {
        // A folder chosen one level too deep: its parent is tried.
        size_t last = std::string::npos;
        for (size_t i = 0; i + 1 < folder.size(); ++i)
            if (isPathSeparator(folder[i]))
                last = i;
        if (last != std::string::npos && last > 0) {
            cachedMvxsPath = folder.substr(0, last);
            found = scanLibraries();
        }
    }
    logDebug("MVXPath %s\n", cachedMvxsPath.c_str());
    if (found > 0)
        setSetting("HomePath", cachedMvxsPath.c_str());
}

bool Zod2Idiz::selectLibraryByName(const std::string& identifier)
{
    const int32_t index = findLibrary(identifier);
    if (index < 0) {
        // The project keeps its reference: the next save writes this name
        // again, whichever library plays in its place.
        missingLibraryName = identifier;
        logError("Sound library '%s' is not installed\n", identifier.c_str());
        return false;
    }
    missingLibraryName.clear();
    selectLibrary(index);
    return true;
}

void Zod2Idiz::userSelectsLibrary(int32_t index)
{
    missingLibraryName.clear();
    selectLibrary(index);
}

// --- host programs ------------------------------------------------------------------

bool Zod2Idiz::getProgramNameIndexed(int32_t, int32_t index, char* text)
{
    // Program 0 is the list's signature for the maker's own hosts, which
    // watch it for changes. Other hosts show it in their preset lists: they
    // get the name of the program in force instead.
    if (index == 0 && !hostOptions_.makerHost && !hostIsStandalone) {
        programName(0);   // carries out the groups' rebuild requests
        const auto inForce = programName(curProgram >= 1 ? curProgram : 1);
        vstStrncpy(text, inForce ? inForce->c_str() : kProgramFallbackName, kVstMaxProgNameLen);
        return true;
    }
    const auto name = programName(index);
    if (!name)
        return false;
    vstStrncpy(text, name->c_str(), kVstMaxProgNameLen);
    return true;
}

void Zod2Idiz::setProgram(int32_t program)
{
    if (program <= 0)
        return;
    curProgram = program;
    int32_t entry = program - 1;
    if (const ProgramGroup* group = programs->groupOfEntry(entry)) {
        if (group->library != currentLibrary)
            requestBank(group->library);
        requestProgram(entry);
    }
}

int32_t Zod2Idiz::programCount()
{
    if (programs->userPresetMode)
        return presets_.userPresets.presets.size();
    return samplerPresets.presets.size() + micChannels().presets.size();
}

bool Zod2Idiz::selectBank(int32_t bank)
{
    // A library chosen by the host replaces one the project named but lacks.
    missingLibraryName.clear();
    if (bank == catalogue->programGroupCount) {
        if (presets_.userPresets.presets.size() == 0)
            return false;
        programs->userPresetMode = 1;
        if (presets_.userPresets.presets.selected != 0) {
            GoUnActive();
            presets_.userPresets.applyPreset(0);
        }
        return false;
    }
    programs->userPresetMode = 0;
    if (bank >= 0 && bank < catalogue->programGroupCount) {
        selectLibrary(bank);
        presets_.userPresets.presets.selected = -1;
        return true;
    }
    return false;
}

void Zod2Idiz::selectProgram(int32_t entry)
{
    programs->lastProgramIsMix = 0;
    Mrv2Editor* view = mrvEditor();
    if (programs->userPresetMode) {
        programs->lastProgramKind = hostOptions_.userPresetRoutes ? 4 : 3;
        const int32_t before = currentLibrary;
        presets_.userPresets.applyPreset(entry);
        setCurrentProgramEntry(samplerPresets.selectedIndex);
        if (currentLibrary != before) {
            if (view)
                view->refreshKitDisplay();
            GoActiveAction();
            suspendWithState(1);
        } else if (view) {
            view->notify(5);
        }
        return;
    }
    const int32_t samplerCount = samplerPresets.presets.size();
    const std::string libraryName = currentLibrary >= 0 ? libraryDisplayName(currentLibrary) : std::string();
    auto presetName = [](const MixPresets& list, int32_t index) {
        const MixPreset* preset = index >= 0 && index < list.size() ? list.at(index) : nullptr;
        return preset != nullptr ? preset->name : std::string();
    };
    if (entry < samplerCount) {
        programs->lastProgramKind = 2;
        stateContext->referenceKind = 2;   // a mix before compared the mixer alone
        samplerPresets.applyPreset(entry);
        programs->programDescriptions = {libraryName, presetName(samplerPresets.presets, entry), std::string()};
    } else {
        programs->lastProgramKind = 5;
        programs->lastProgramIsMix = 1;
        const int raw = findPresetByKey(samplerPresets.presets, kRawTweaksPreset);
        if (raw >= 0 && samplerPresets.presets.selected != raw) {
            // The mix changes the microphones only: the drums stay as they were.
            const std::string kit = drumKitStateText();
            samplerPresets.applyPreset(raw);
            restoreDrumKitState(kit);
        }
        micChannels().applyPreset(entry - samplerCount);
        programs->programDescriptions = {libraryName, std::string(),
                                         presetName(micChannels().presets, entry - samplerCount)};
        // The mix is what the sound is compared with from now on: its
        // mixer, not the sampler preset under it.
        stateContext->referenceKind = 5;
    }
    // The user's output routing follows the sound into the new program.
    applyRoutingSnapshot(nullptr);
    updateMultiOutLevels();
    setCurrentProgramEntry(entry);
    if (view)
        view->notify(3);
    captureReference(mixerReferences->reference);
}

// --- the mixer section: references and the library's defaults -----------------------

void Zod2Idiz::libraryRoutingChanged()
{
    mixerReferences->forgetReferences();
    rebuildKitMap();
    setUpPresetLists();
    setUpPadPresetLists();
}

// --- the drum kit as text --------------------------------------------------------------

void Zod2Idiz::restoreDrumKitState(const std::string& text)
{
    readKitPresetString(text, "Internal drumkit");
}

// --- sampler and user presets, the preset lists of a library ------------------------

namespace {

// The library line of a user preset: the first entry alone.
class MvxNameReader : public ConfigFileReader
{
public:
    int readEntry(ReaderContext& ctx) override
    {
        if (ctx.keyword() == "MVX")
            name = ctx.nextText();
        return 0;
    }
    std::string name;
};

}  // namespace

bool Zod2Idiz::applySamplerPreset(RawConfigFile& source)
{
    // A preset that names a library preset (a user preset's "preset" line)
    // has it applied first, from inside its own reading: the outer reading
    // goes on in its own form afterwards, with its own lines over the
    // library preset's.
    const bool nested = stateContext->applyingSamplerPreset;
    const int outerFormat = stateContext->samplerPresetFormat;
    const bool outerNew = stateContext->readingNewSamplerPreset;
    stateContext->applyingSamplerPreset = true;
    const float piano16 = presets_.knobs.knobValue(16);
    const float piano17 = presets_.knobs.knobValue(17);
    readDefaultEngineState();
    presets_.knobs.setKnob(16, piano16, 1);
    presets_.knobs.setKnob(17, piano17, 1);
    captureWorkingPositionPresets();
    stateContext->drumPropsRead = false;

    stateContext->samplerPresetFormat = -1;
    ReaderContext ctx(source);
    const int result = samplerPresetText.readSamplerPresetBlock(ctx);
    stateContext->readingNewSamplerPreset = false;

    captureMixerDefaults();
    mixerReferences->multiOut = false;
    updateMultiOutLevels();
    if (!stateContext->drumPropsRead) {
        initPositionProperties();
        restoreOwnDrums();
    }
    if (stateContext->samplerPresetFormat == 0)
        presets_.knobs.applyDefaults(SamplerPresetText::kKnobParameterId);
    if (nested) {
        stateContext->samplerPresetFormat = outerFormat;
        stateContext->readingNewSamplerPreset = outerNew;
        return result != 0;
    }
    stateContext->applyingSamplerPreset = false;
    captureReference(mixerReferences->reference);
    return result != 0;
}

void Zod2Idiz::writeUserPreset(TextStream& out)
{
    writeLibraryLine(out);
    writeSamplerPreset(out, 0);
}

bool Zod2Idiz::readUserPreset(RawConfigFile& text)
{
    // What is left of the text: a preset file's reader stands after the
    // preset's name line.
    const std::string rest(text.text().substr(text.text().size() - text.remainingBytes()));
    std::string name;
    {
        ConfigFile first(rest, text.sourceName());
        MvxNameReader reader;
        reader.readText(first);
        name = reader.name;
    }
    if (name.empty())
        name = kCoreKitId;
    const int32_t index = findLibrary(name);
    logDebug("ParseAllUserPreset mvx new%d old%d\n", int(index), int(currentLibrary));
    if (index < 0) {
        logError("User preset '%s': sound library '%s' is not installed; the default library plays\n",
                 text.sourceName().c_str(), name.c_str());
        missingLibraryName = name;
    }
    if (index != currentLibrary) {
        const std::string keep = missingLibraryName;
        selectLibrary(index);
        missingLibraryName = keep;
    }
    ConfigFile body(rest, text.sourceName());
    const bool result = applySamplerPreset(body);
    captureUserMixer(mixerReferences->userMixer, &mixerReferences->userKnobValues);
    if (hostOptions_.userPresetRoutes)
        takeRoutingSnapshot();
    else
        applyRoutingSnapshot(nullptr);
    return result;
}

bool Zod2Idiz::loadUserPreset(int32_t index)
{
    InstrumentPresetHolder& holder = presets_.userPresets;
    if (index < 0 || index >= holder.presets.size()) {
        logError("No user preset %d\n", index);
        return false;
    }
    // Mixer, kit and pads change together: processing waits outside its block.
    const bool nested = editorLink().raisePresetLoading();
    bool loaded = false;
    if (waitForAudioBlock() && suspendProcessing()) {
        loaded = holder.applyPreset(index);
        if (loaded)
            holder.presets.selected = index;
        // The preset's channels and routes are in force only with a new
        // processing order; processing is held, so it is built in place.
        rebuildWhenInactive();
        resumeProcessing();
    } else {
        logError("The user preset was not loaded: the audio thread did not leave its block\n");
    }
    editorLink().lowerPresetLoading(nested);
    return loaded;
}

std::array<InstrumentPresetHolder*, 8> Zod2Idiz::settingPresetHolders()
{
    return settingPresets->holders();
}
