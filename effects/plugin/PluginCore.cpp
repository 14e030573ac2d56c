/*
 * Connects the host's processor calls to the product's current setup, which holds the parameters
 * and is rendered by the setup engine. A change goes to the setup first; then the core updates its
 * dirty flag, listeners and undo history, and during a gesture the automations that drive the
 * parameter. processBlock commits a waiting setup, follows the host's tempo and position, renders,
 * and hands tempo news and MIDI on instead of handling them itself. The cores share one resources
 * object, and a core that finds it not ready has no setup engine, so getSetup gives null.
 */
#include "effects/plugin/PluginCore.h"

#include "effects/runtime/FailedAudioProcessor.h"
#include "effects/runtime/HostFormat.h"
#include "foundation/Log.h"
#include "effects/runtime/Parameter.h"
#include "effects/plugin/PluginEditorComponent.h"
#include "effects/plugin/PluginHooks.h"
#include "effects/runtime/PluginResources.h"
#include "effects/runtime/PreferencesSet.h"
#include "effects/runtime/RealtimeThread.h"
#include "effects/runtime/XmlAccess.h"
#include "effects/runtime/XmlBinary.h"

#include <cmath>
#include <cstring>
#include <set>

namespace qz {

namespace {

// Every core constructed while the plug-in resources were ready.
struct CoreSet
{
    // The set is read and changed under this lock.
    juce::CriticalSection lock;
    std::set<PluginCore*> cores;
};

CoreSet& coreSet()
{
    // A function-local static is built on the first call, and by one thread if several call at
    // once, so the set is ready whenever the first core appears.
    static CoreSet set;
    return set;
}

// Infinity would pass the comparison with 0, hence the finite test; NaN fails both.
bool isValidTempo(float bpm) { return std::isfinite(bpm) && bpm > 0.0f; }

}  // namespace

// Both buses are stereo but start disabled (the false), so without withBuses no channel is active
// until the host enables one. The default is one worker per CPU.
PluginCoreOptions::PluginCoreOptions()
    : buses(BusesProperties()
                .withInput("Input", juce::AudioChannelSet::stereo(), false)
                .withOutput("Output", juce::AudioChannelSet::stereo(), false)),
      workerCount(juce::SystemStats::getNumCpus())
{
}

PluginCoreOptions PluginCoreOptions::withBuses(const BusesProperties& newBuses) const
{
    // Each of these methods changes a copy and leaves its source alone, so calls can be chained
    // and one base can serve several cores.
    auto copy = *this;
    copy.buses = newBuses;
    return copy;
}

PluginCoreOptions PluginCoreOptions::withPositionTracking(bool on) const
{
    auto copy = *this;
    copy.positionTracking = on;
    return copy;
}

PluginCoreOptions PluginCoreOptions::withAutomaticUndoPoints(bool on) const
{
    auto copy = *this;
    copy.automaticUndoPoints = on;
    return copy;
}

PluginCoreOptions PluginCoreOptions::withLatencyReporting(bool on) const
{
    auto copy = *this;
    copy.latencyReporting = on;
    return copy;
}

PluginCoreOptions PluginCoreOptions::withSpilloverSlots(int count) const
{
    auto copy = *this;
    copy.spilloverSlots = count;
    return copy;
}

PluginCoreOptions PluginCoreOptions::withWorkerCount(int count) const
{
    auto copy = *this;
    copy.workerCount = count;
    return copy;
}

PluginCore::PluginCore(const PluginCoreOptions& coreOptions)
    : AudioProcessor(coreOptions.buses), options(coreOptions)
{
    // -1 marks a controller that has not been heard yet, because 0 is a valid controller value.
    controllerValues.fill(-1);
    undoHistory.clear();
    currentLayout = getBusesLayout();

    // The core that finds the set empty creates the shared resources, and the destructor that
    // empties the set deletes them.
    bool first = false;
    {
        const juce::ScopedLock sl(coreSet().lock);
        first = coreSet().cores.empty();
    }
    if (first)
    {
        // A resources object registers itself as the global instance.
        createPluginResources();
        if (arePluginResourcesReady())
            registerVstRunPath(getPluginResources()->getConfig().makerFolderWord, kName);
    }
    if (! arePluginResourcesReady())
    {
        logError("Plug-in core: the plug-in resources are not ready; the core stays unusable\n");
        return;
    }

    {
        const juce::ScopedLock sl(coreSet().lock);
        coreSet().cores.insert(this);
    }
    registered = true;

    setupEngine = std::make_unique<SetupEngine>(this, options.spilloverSlots, options.workerCount);
    PluginSetup* firstSetup = createPluginSetup();
    if (firstSetup == nullptr)
        logError("Plug-in core: the product gave no setup; the core renders silence\n");
    else
        firstSetup->setBusesLayout(currentLayout);
    // The first setup is committed directly, with no processor, since this core is still being
    // constructed. Later ones go through commitJob, whose function passes the core.
    setupEngine->setPendingSetup(firstSetup, kReasonOther);
    setupEngine->commitPending(nullptr);
    setupEngine->commitJob.function = [this](juce::AudioProcessor*, bool) { setupEngine->commitPending(this); };

    // Undo points are taken after a change, so the state before the first change needs a point of
    // its own to return to.
    undoHistory.addPoint(createStateXml(kReasonUndo), "Default state");

    hostEventsReceiver.setProcessor(this);
    hostEventsReceiver.setDelegate(this);

    // Lets processBlock announce a new host tempo without calling listeners on the audio thread.
    tempoNotifier = std::make_unique<RealtimeSafeNotifier>();
    tempoNotifier->callback = [this] { callListeners([this](Listener& l) { l.tempoChanged(*this); }); };
    layoutUpdater = std::make_unique<Updater>(*this, &PluginCore::handleLayoutUpdate);
    layoutUpdater->setProcessor(this);
    sampleRateUpdater = std::make_unique<Updater>(*this, &PluginCore::handleSampleRateUpdate);
    sampleRateUpdater->setProcessor(this);
}

PluginCore::~PluginCore()
{
    // Detached before the engine goes, because a host state delivered after that would find no
    // setup to load into.
    hostEventsReceiver.setDelegate(nullptr);
    if (! registered)
        return;
    // The engine and its setups go before the shared resources, which this core may delete below
    // if it is the last.
    setupEngine.reset();
    bool last = false;
    {
        const juce::ScopedLock sl(coreSet().lock);
        coreSet().cores.erase(this);
        last = coreSet().cores.empty();
    }
    if (last)
        delete getPluginResources();
}

int PluginCore::getNumRegisteredCores()
{
    const juce::ScopedLock sl(coreSet().lock);
    return static_cast<int>(coreSet().cores.size());
}

void PluginCore::setSpilloverFromSilence(bool fromSilence)
{
    if (setupEngine != nullptr)
        setupEngine->setSpilloverFromSilence(fromSilence);
}

juce::AudioProcessor* PluginCore::getAudioProcessor()
{
    // The caller gets either the core itself or a wrapper that now owns it. The core must
    // therefore have been made with new and have no other owner, and the caller should keep just
    // the returned pointer.
    if (started && arePluginResourcesReady() && setupEngine != nullptr)
        return this;
    return new FailedAudioProcessor<PluginCore>(std::unique_ptr<PluginCore>(this));
}

PluginSetup* PluginCore::getSetup() const
{
    return setupEngine != nullptr ? setupEngine->getCurrentSetup() : nullptr;
}

void PluginCore::addListener(Listener* listener) { listeners.addIfNotAlreadyThere(listener); }

void PluginCore::removeListener(Listener* listener) { listeners.removeFirstMatchingValue(listener); }

template <typename Call>
void PluginCore::callListeners(Call&& call)
{
    // Walking backwards lets a listener remove itself without shifting those still to come. The
    // size test covers several leaving at once: with A, B and C, if C removes B and itself, index
    // 1 is past the end of a list of one and is skipped, and A is still called.
    for (int i = listeners.size() - 1; i >= 0; --i)
    {
        if (i >= listeners.size())
            continue;
        call(*listeners.getUnchecked(i));
    }
}

void PluginCore::addAutomation(PluginAutomation* automation)
{
    if (automation == nullptr)
    {
        logError("Plug-in core: no automation parameter given\n");
        return;
    }
    // addParameter gives ownership to the processor and assigns the index, so it must come before
    // automationIndexAssigned. The automations list keeps plain pointers beside it.
    addParameter(automation);
    automations.push_back(automation);
    automation->automationIndexAssigned(automation->getParameterIndex());
}

PluginAutomation* PluginCore::getAutomation(int index) const
{
    return juce::isPositiveAndBelow(index, automations.size()) ? automations[static_cast<size_t>(index)] : nullptr;
}

// Tempo

float PluginCore::getCurrentTempo() const
{
    // A setup source without a setup falls back to kDefaultTempo, so callers get a tempo in that
    // case too.
    switch (getTempoSource())
    {
        case kTempoFromHost: return getHostTempo();
        case kTempoInternal: return getInternalTempo();
        case kTempoFromSetup:
            if (auto* setup = getSetup())
                return setup->getTempo();
            break;
        default: break;
    }
    return kDefaultTempo;
}

void PluginCore::sendTempoToSetup()
{
    if (auto* setup = getSetup())
        setup->sendTempoToEngine(getCurrentTempo());
}

bool PluginCore::setTempoSource(int source, bool notify)
{
    if (source < kTempoFromHost || source > kTempoFromSetup)
    {
        logError("Plug-in core: tempo source %d is none of host, internal and setup; kept %d\n", source,
                 getTempoSource());
        return false;
    }
    // False tells the caller that nothing changed, so neither listeners nor the undo history hear
    // of it.
    if (source == getTempoSource())
        return false;
    // Stored before the setup is told, because sendTempoToSetup asks getCurrentTempo, which reads
    // this source.
    tempoSource.store(source, std::memory_order_relaxed);
    sendTempoToSetup();
    if (notify)
        callListeners([this](Listener& l) { l.tempoChanged(*this); });
    // Added last, since the snapshot records the source and tempo now in force.
    if (options.automaticUndoPoints)
        addUndoPoint("BPM source", true);
    return true;
}

bool PluginCore::setTempo(float bpm, bool notify)
{
    switch (getTempoSource())
    {
        case kTempoInternal: return setInternalTempo(bpm, notify);
        case kTempoFromSetup: return setSetupTempo(bpm, notify);
        default: return false;  // the host's tempo is the host's
    }
}

bool PluginCore::setInternalTempo(float bpm, bool notify)
{
    if (! isValidTempo(bpm))
    {
        logError("Plug-in core: internal tempo %g refused\n", static_cast<double>(bpm));
        return false;
    }
    if (bpm == getInternalTempo())
        return false;
    // The tempo is kept even while another source is in use, ready for a later switch; the engine
    // is told just when the internal tempo is the current one.
    internalTempo.store(bpm, std::memory_order_relaxed);
    if (getTempoSource() == kTempoInternal)
        sendTempoToSetup();
    if (notify)
        callListeners([this](Listener& l) { l.tempoChanged(*this); });
    if (options.automaticUndoPoints)
        addUndoPoint("Internal BPM", true);
    return true;
}

bool PluginCore::setSetupTempo(float bpm, bool notify)
{
    auto* setup = getSetup();
    if (setup == nullptr || ! isValidTempo(bpm))
    {
        logError("Plug-in core: setup tempo %g refused\n", static_cast<double>(bpm));
        return false;
    }
    if (! setup->setTempo(bpm))
        return false;
    // This tempo belongs to the setup, so changing it makes the core dirty. The internal tempo is
    // the core's own, and setInternalTempo leaves the flag alone.
    setDirty(true, notify);
    if (getTempoSource() == kTempoFromSetup)
        sendTempoToSetup();
    if (notify)
        callListeners([this](Listener& l) { l.tempoChanged(*this); });
    if (options.automaticUndoPoints)
        addUndoPoint("Setup BPM", true);
    return true;
}

bool PluginCore::wasProcessingRecently(uint32_t milliseconds) const
{
    // 0 is read as no block yet. The unsigned difference stays right when the millisecond counter
    // wraps: a last time of 0xFFFFFFF0 and a present one of 0x10 give 32 ms.
    const uint32_t last = lastBlockTime.load(std::memory_order_relaxed);
    return last != 0 && juce::Time::getMillisecondCounter() - last < milliseconds;
}

// Dirty flag and preset

bool PluginCore::setDirty(bool isNowDirty, bool notify)
{
    // Listeners hear of the flag turning, not of each edit: once it is set, the calls from
    // setParameter end here.
    if (isNowDirty == dirty)
        return false;
    dirty = isNowDirty;
    if (notify)
        callListeners([this](Listener& l) { l.dirtyChanged(*this); });
    return true;
}

bool PluginCore::setPresetNameAndIdentifier(const juce::String& name, const juce::String& identifier, bool notify)
{
    // Compared before the members are overwritten. The setup gets both texts even when they are
    // unchanged, because loadStateXml may just have put a new setup in place that does not have
    // them yet.
    const bool changed = name != presetName || identifier != presetIdentifier;
    presetName = name;
    presetIdentifier = identifier;
    if (auto* setup = getSetup())
    {
        setup->setPresetName(name);
        setup->setPresetIdentifier(identifier);
    }
    if (changed && notify)
        callListeners([this](Listener& l) { l.presetNameChanged(*this); });
    return changed;
}

// Parameters

template <typename Setter>
bool PluginCore::setParameter(const ParameterAddress& handle, bool notify, bool syncChange, Setter&& setter)
{
    auto* setup = getSetup();
    if (setup == nullptr)
    {
        logError("Plug-in core: no setup for parameter %d;%s\n", handle.effectHandle,
                 handle.parameterName.toRawUTF8());
        return false;
    }
    // The setter reports two things: changed decides whether anyone is told and what is returned,
    // changedNonVolatile whether the dirty flag may be set.
    const ChangeFlags flags = setter(*setup);
    // Automations are told here just while the handle is in a gesture, so their updates fall
    // between the host's begin and end. One with refreshOnlyOnChange off is also told when the
    // value stayed the same.
    const auto gesture = activeGestures.find(handle);
    if (gesture != activeGestures.end())
        for (auto* automation : gesture->second)
            if (flags.changed || ! automation->isRefreshOnlyOnChange())
                automation->coreParameterChanged(handle, flags.changed);
    if (! flags.changed)
        return false;
    // A change to a retainable parameter makes the core dirty only if retainableChangesMakeDirty
    // agrees.
    if (flags.changedNonVolatile && (! setup->isParameterRetainable(handle) || retainableChangesMakeDirty()))
        setDirty(true, notify);
    if (notify)
    {
        if (syncChange)
            callListeners([&](Listener& l) { l.parameterSyncChanged(*this, handle); });
        else
            callListeners([&](Listener& l) { l.parameterValueChanged(*this, handle); });
    }
    return true;
}

bool PluginCore::setParameterNormalizedValue(const ParameterAddress& handle, float value, bool notify)
{
    return setParameter(handle, notify, false,
                        [&](PluginSetup& s) { return s.setParameterNormalizedValue(handle, value); });
}

bool PluginCore::setParameterUserValue(const ParameterAddress& handle, float value, bool notify)
{
    return setParameter(handle, notify, false, [&](PluginSetup& s) { return s.setParameterUserValue(handle, value); });
}

bool PluginCore::setParameterBoolValue(const ParameterAddress& handle, bool value, bool notify)
{
    return setParameter(handle, notify, false, [&](PluginSetup& s) { return s.setParameterBoolValue(handle, value); });
}

bool PluginCore::setParameterSynced(const ParameterAddress& handle, bool synced, bool notify)
{
    return setParameter(handle, notify, true, [&](PluginSetup& s) { return s.setParameterSynced(handle, synced); });
}

bool PluginCore::setParameterIndex(const ParameterAddress& handle, int index, bool notify)
{
    return setParameter(handle, notify, false, [&](PluginSetup& s) { return s.setParameterIndex(handle, index); });
}

bool PluginCore::setParameterStringValue(const ParameterAddress& handle, const juce::String& text, bool notify)
{
    return setParameter(handle, notify, false,
                        [&](PluginSetup& s) { return s.setParameterStringValue(handle, text); });
}

void PluginCore::beginParameterGesture(const ParameterAddress& handle, bool notify)
{
    // A handle already in a gesture stays in it: the host sees one begin and
    // one end however the calls nest.
    if (activeGestures.find(handle) == activeGestures.end())
    {
        std::vector<PluginAutomation*> drivers;
        for (auto* automation : automations)
            if (automation->matchesHandle(handle))
                drivers.push_back(automation);
        // A handle that no automation matches gets no entry: isGestureActive stays false for it,
        // although listeners are still told of the begin and the end.
        if (! drivers.empty())
        {
            for (auto* automation : drivers)
                automation->beginGesture();
            activeGestures.emplace(handle, std::move(drivers));
            gesturedHandles.addIfNotAlreadyThere(handle);
        }
    }
    if (notify)
        callListeners([&](Listener& l) { l.gestureBegun(*this, handle); });
}

void PluginCore::endParameterGesture(const ParameterAddress& handle, bool notify)
{
    const auto found = activeGestures.find(handle);
    if (found != activeGestures.end())
    {
        // The list is moved out and its entry erased before the automations are told, so a call
        // that comes back in already finds the gesture closed, and the loop does not depend on the
        // map. The drivers are those found at the begin, which keeps begins and ends paired.
        const auto drivers = std::move(found->second);
        activeGestures.erase(found);
        gesturedHandles.removeFirstMatchingValue(handle);
        for (auto* automation : drivers)
            automation->endGesture();
    }
    // The label comes from the setup; without one the parameter's name serves as the description.
    if (options.automaticUndoPoints)
    {
        auto* setup = getSetup();
        addUndoPoint(setup != nullptr ? setup->getParameterLabel(handle) : handle.parameterName, true);
    }
    if (notify)
        callListeners([&](Listener& l) { l.gestureEnded(*this, handle); });
}

bool PluginCore::isGestureActive(const ParameterAddress& handle) const
{
    return activeGestures.find(handle) != activeGestures.end();
}

void PluginCore::stepParameter(const ParameterAddress& handle, bool notify)
{
    // A setup must exist when this is called; applyMidiAction checks for one first.
    auto* setup = getSetup();
    const int steps = setup->getParameterNumSteps(handle);
    if (steps <= 0)
    {
        logDebug("Plug-in core: %d;%s has no steps to step through\n", handle.effectHandle,
                 handle.parameterName.toRawUTF8());
        return;
    }
    const int index = setup->getParameterIndex(handle);
    // Spreads the indexes over 0 to 1 and wraps after the last. With 4 steps, index 2 goes to 3/3
    // = 1 and index 3 to 0/3 = 0. A single step would divide by zero, so it gets 0.5.
    const float next = steps == 1 ? 0.5f : static_cast<float>((index + 1) % steps) / static_cast<float>(steps - 1);
    setParameterNormalizedValue(handle, next, notify);
}

void PluginCore::applyMidiAction(const ParameterAddress& handle, const MidiAction& action, bool notify)
{
    auto* setup = getSetup();
    if (setup == nullptr)
        return;
    // A value127 of 0 or more means the control sends a position, which is applied as it comes.
    // Below 0 the press alone counts, and what it does depends on the parameter's kind.
    const bool continuous = action.value127 >= 0;
    // The gesture spans the whole action, so the host sees the change inside one begin and end,
    // and with automatic undo points the end records a single one.
    beginParameterGesture(handle, notify);
    switch (setup->getParameterKind(handle))
    {
        // A press carries no position, so it leaves a continuous parameter as it is.
        case kParameterEngineContinuous:
            if (continuous)
                setParameterNormalizedValue(handle, action.value, notify);
            break;
        case kParameterBool:
        case kParameterEngineBool:
            if (continuous)
                setParameterBoolValue(handle, action.value >= 0.5f, notify);
            else if (action.press)
                setParameterBoolValue(handle, ! setup->getParameterBoolValue(handle), notify);
            break;
        case kParameterEngineDiscrete:
        case kParameterEngineList:
            if (continuous)
                setParameterNormalizedValue(handle, action.value, notify);
            else if (action.press)
                stepParameter(handle, notify);
            break;
        case kParameterEngineSyncable:
            if (continuous)
                setParameterNormalizedValue(handle, action.value, notify);
            else if (action.press)
            {
                // While synced the parameter has steps and a press moves to the next. Unsynced,
                // presses are taken as taps that set the time or rate.
                if (setup->isParameterSynced(handle))
                    stepParameter(handle, notify);
                else
                {
                    // A tap on a different parameter starts a new series, so the time between taps
                    // on two parameters is never measured as one interval.
                    if (! hasTapped || handle != lastTapHandle)
                    {
                        tapDetector.reset();
                        lastTapHandle = handle;
                        hasTapped = true;
                    }
                    tapDetector.tap();
                    if (tapDetector.isReady())
                    {
                        // The unit decides how the taps are read: half a second per tap sets 0.5
                        // for "s" and 2 for "Hz". With another unit the parameter keeps its value.
                        const juce::String unit = setup->getParameterUnit(handle);
                        if (unit == "s")
                            setParameterUserValue(handle, tapDetector.getSecondsPerTap(), notify);
                        else if (unit == "Hz")
                            setParameterUserValue(handle, tapDetector.getTapsPerSecond(), notify);
                    }
                }
            }
            break;
        case kParameterEvent:
            if (continuous)
                setParameterUserValue(handle, action.value, notify);
            else if (action.press)
                setParameterUserValue(handle, 1.0f, notify);
            break;
        default: break;
    }
    endParameterGesture(handle, notify);
}

// State

std::unique_ptr<juce::XmlElement> PluginCore::createStateXml(int reason)
{
    auto* setup = getSetup();
    std::unique_ptr<juce::XmlElement> state = setup != nullptr ? setup->createState(reason) : nullptr;
    // An empty element stands in for a missing state, so the result is never null;
    // getStateAsBinary relies on that when it dereferences it.
    if (state == nullptr)
    {
        logError("Plug-in core: the setup gave no state; an empty one is written\n");
        state = std::make_unique<juce::XmlElement>("state");
    }
    // The dirty flag and preset go into the host's state alone. Undo snapshots do without them, as
    // loading one marks the core dirty.
    if (reason == kReasonHost)
    {
        state->setAttribute("setup_dirty", dirty);
        state->setAttribute("source_preset_name", presetName);
        state->setAttribute("source_preset_id", presetIdentifier);
    }
    // Undo snapshots carry the tempo and its source as well, so changes to either can be undone.
    if (reason == kReasonHost || reason == kReasonUndo)
    {
        state->setAttribute("core_bpm", static_cast<double>(getInternalTempo()));
        state->setAttribute("bpm_source", getTempoSource());
    }
    return state;
}

void PluginCore::loadStateXml(juce::String& error, const juce::XmlElement& state, int reason)
{
    // Stays true through the hook, the listeners and the automations' refresh, and is cleared on
    // both ways out.
    restoring = true;
    error.clear();
    auto* current = getSetup();
    // A state is loaded in place for undo, or when loadIntoCurrentSetup is set; otherwise a fresh
    // setup loads it and then replaces the current one. An empty error means success in both
    // cases.
    if (current == nullptr)
        error = "There is no setup to load the state into";
    else if (loadIntoCurrentSetup || reason == kReasonUndo)
    {
        if (lockWhileLoading)
        {
            // JUCE's host wrappers hold this lock around processBlock, so no block renders while
            // the setup is being changed.
            const juce::ScopedLock sl(getCallbackLock());
            error = current->loadState(state, reason);
        }
        else
            error = current->loadState(state, reason);
    }
    else
    {
        std::unique_ptr<PluginSetup> fresh(createPluginSetup());
        if (fresh == nullptr)
            error = "The product gave no setup to load the state into";
        else
        {
            // The fresh setup missed what its predecessor was told, and updateLayoutAndRate would
            // not repeat it, since it passes on differences alone. Layout, rate, tempo and
            // position are therefore handed over here, before anything is loaded.
            fresh->setBusesLayout(currentLayout);
            fresh->setSampleRate(sampleRate);
            fresh->sendTempoToEngine(getCurrentTempo());
            if (getTempoSource() == kTempoFromHost && options.positionTracking)
                fresh->sendPositionToEngine(getPosition());
            // The present state is loaded first, so the new one is laid over it and not over the
            // product's defaults.
            if (auto own = current->createState(kReasonHost))
                fresh->loadState(*own, kReasonHost);
            error = fresh->loadState(state, reason);
            // A state that failed to load never replaces the current setup.
            if (error.isEmpty())
            {
                // The engine takes over the setup. The wait matters because the code below uses
                // getSetup for the preset name and tempo and has to reach the new setup; after a
                // failed load the unique_ptr deletes the fresh one instead.
                setupEngine->setPendingSetup(fresh.release(), reason);
                setupEngine->commitJob.postAndWait(this);
            }
        }
    }
    // A failed load leaves before the dirty flag, preset, tempo and undo history are touched, and
    // no listener hears stateLoaded.
    if (error.isNotEmpty())
    {
        logError("Plug-in core: state (reason %d) not loaded: %s\n", reason, error.toRawUTF8());
        restoring = false;
        return;
    }

    // The host's state brings its own dirty flag and preset name. They are set after the load,
    // since the edits it makes may have altered the flag.
    if (reason == kReasonHost)
    {
        // These values may stand under either of two names. The first wins, and a state with
        // neither gives an empty text.
        const auto text = [&](const char* name, const char* oldName) {
            return state.hasAttribute(name) ? state.getStringAttribute(name) : state.getStringAttribute(oldName);
        };
        const bool wasDirty = state.hasAttribute("setup_dirty") ? state.getBoolAttribute("setup_dirty")
                                                                : state.getBoolAttribute("_statedirty", false);
        setDirty(wasDirty, true);
        setPresetNameAndIdentifier(text("source_preset_name", "_statename"), text("source_preset_id", "_stateId"),
                                   true);
    }
    else if (reason == kReasonUndo)
        setDirty(true, true);

    if (reason == kReasonHost || reason == kReasonUndo)
    {
        // Unusable values are replaced and do not fail the load: a tempo of -10 becomes
        // kDefaultTempo, and an unknown source becomes the host.
        const float bpm = qz::floatAttribute(state, "core_bpm", kDefaultTempo);
        const int source = state.getIntAttribute("bpm_source", kTempoFromHost);
        const int newSource = source == kTempoInternal || source == kTempoFromSetup ? source : kTempoFromHost;
        const float newTempo = isValidTempo(bpm) ? bpm : kDefaultTempo;
        if (newTempo != getInternalTempo() || newSource != getTempoSource())
        {
            // Both members are written directly, not through setInternalTempo and setTempoSource,
            // which would add undo points in the middle of a load and tell the setup with just one
            // of the two in place.
            internalTempo.store(newTempo, std::memory_order_relaxed);
            tempoSource.store(newSource, std::memory_order_relaxed);
            sendTempoToSetup();
            callListeners([this](Listener& l) { l.tempoChanged(*this); });
        }
    }
    // After the tempo, so that the history's first point holds the loaded one.
    if (reason == kReasonHost)
        resetUndoHistory("State loaded from host");

    stateLoadedHook(reason);
    callListeners([&](Listener& l) { l.stateLoaded(*this, reason); });
    // The host is told the loaded values inside a change gesture. It is opened on the JUCE
    // parameter itself, not with beginGesture, so the automation's gesture count and its
    // gestureEnded flag are unaffected.
    for (auto* automation : automations)
    {
        automation->beginChangeGesture();
        automation->pullFromCore();
        automation->endChangeGesture();
    }
    restoring = false;
}

void PluginCore::getStateAsBinary(juce::MemoryBlock& block, int reason)
{
    copyXmlToBinary(*createStateXml(reason), block);
}

void PluginCore::setStateFromBinary(juce::String& error, const void* data, size_t size, int reason)
{
    error.clear();
    // Null or empty data, and data that starts with kNoDataMagic, mean there is nothing to load:
    // the call returns with an empty error and the current state stays.
    const size_t magicLength = std::strlen(kNoDataMagic);
    if (data == nullptr || size == 0 || (size >= magicLength && std::memcmp(data, kNoDataMagic, magicLength) == 0))
        return;
    const auto state = getXmlFromBinary(data, size);
    if (state == nullptr)
    {
        error = "The state data is not a readable state";
        logError("Plug-in core: %d bytes of state data are not a readable state; nothing loaded\n",
                 static_cast<int>(size));
        return;
    }
    loadStateXml(error, *state, reason);
}

void PluginCore::getStateInformation(juce::MemoryBlock& destData) { getStateAsBinary(destData, kReasonHost); }

void PluginCore::setStateInformation(const void* data, int sizeInBytes)
{
    // The state is not loaded on the calling thread: the receiver takes the data and it comes back
    // through handleHostState.
    if (data != nullptr && sizeInBytes > 0)
        hostEventsReceiver.postState(data, static_cast<size_t>(sizeInBytes));
}

// Undo

void PluginCore::addUndoPoint(const juce::String& description, bool notify)
{
    undoHistory.addPoint(createStateXml(kReasonUndo), description);
    if (notify)
        callListeners([this](Listener& l) { l.undoHistoryChanged(*this); });
}

void PluginCore::resetUndoHistory(const juce::String& description)
{
    // The history never stays empty: the present state becomes its first point, the one later
    // changes are undone to.
    undoHistory.clear();
    addUndoPoint(description, true);
}

void PluginCore::undo()
{
    if (! undoHistory.canUndo())
        return;
    // A copy: a listener may add an undo point while the snapshot loads.
    const juce::XmlElement snapshot(*undoHistory.undo());
    juce::String error;
    // The undo reason makes the load work in place and leaves the history standing, so redo can
    // still follow; a host load would reset it.
    loadStateXml(error, snapshot, kReasonUndo);
    callListeners([this](Listener& l) { l.undoHistoryChanged(*this); });
}

void PluginCore::redo()
{
    if (! undoHistory.canRedo())
        return;
    // Copied for the same reason as in undo: the history may change while listeners run.
    const juce::XmlElement snapshot(*undoHistory.redo());
    juce::String error;
    loadStateXml(error, snapshot, kReasonUndo);
    callListeners([this](Listener& l) { l.undoHistoryChanged(*this); });
}

// MIDI

int PluginCore::learnMidiTrigger(LearnComponentProvider& provider)
{
    learnedTrigger = {};
    // Started before the modal loop, which blocks here while messages go on arriving. Until
    // finish, handleHostMidiMessage gives them to the learner and not to handleIncomingMidi.
    learner.start();
    int result = 0;
    if (auto* component = provider.getLearnComponent())
    {
        // Keyboard focus only for a component on the screen, which alone
        // can take it.
        component->enterModalState(component->isShowing());
        result = component->runModalLoop();
        component->setVisible(false);
    }
    else
        logError("Plug-in core: no component to learn a MIDI control with\n");
    // Also reached when there was no component, so capturing is ended on both paths.
    learnedTrigger = learner.finish();
    return result;
}

int PluginCore::getControllerValue(int number) const
{
    return juce::isPositiveAndBelow(number, 128) ? controllerValues[static_cast<size_t>(number)] : -1;
}

void PluginCore::handleHostMidiMessage(const juce::MidiMessage& message)
{
    // The value is noted before the learner is asked, so getControllerValue stays current during
    // learning too. The mask keeps the index within 0 to 127.
    if (message.isController())
        controllerValues[static_cast<size_t>(message.getControllerNumber() & 0x7f)] = message.getControllerValue();
    if (learner.isCapturing())
        learner.capture(message);
    else
        handleIncomingMidi(message);
}

void PluginCore::handleHostState(const juce::MemoryBlock& data)
{
    juce::String error;
    setStateFromBinary(error, data.getData(), data.getSize(), kReasonHost);
}

// Product operations

std::unique_ptr<juce::Component> PluginCore::createEditorContent()
{
    auto label = std::make_unique<juce::Label>("editorContent", "Editor Content");
    label->setJustificationType(juce::Justification::centred);
    label->setColour(juce::Label::backgroundColourId, juce::Colours::darkgrey);
    label->setColour(juce::Label::textColourId, juce::Colours::white);
    label->setSize(300, 150);
    return label;
}

bool PluginCore::shouldConfirmLosingChanges()
{
    auto* resources = getPluginResources();
    auto* preferences = resources != nullptr ? resources->getPreferences() : nullptr;
    // Without preferences the answer is to ask, the choice that does not silently drop the user's
    // changes.
    if (preferences == nullptr)
        return true;
    return static_cast<bool>(preferences->getValue(PluginResources::confirmLosingChangesId));
}

// juce::AudioProcessor

const juce::String PluginCore::getName() const { return kName; }

void PluginCore::updateLayoutAndRate(double rate)
{
    // Both prepareToPlay and processorLayoutsChanged come here, often with nothing new, so each
    // value is compared first. The setup is told at once and the listeners through the updaters,
    // which are null in a core whose constructor left early.
    const auto layout = getBusesLayout();
    if (layout != currentLayout)
    {
        currentLayout = layout;
        if (auto* setup = getSetup())
            setup->setBusesLayout(layout);
        if (layoutUpdater != nullptr)
            layoutUpdater->triggerAsapUpdate();
    }
    // Narrowed before the comparison, because a rate that float cannot hold exactly would
    // otherwise differ from the stored one on each call.
    const auto newRate = static_cast<float>(rate);
    if (newRate != sampleRate)
    {
        sampleRate = newRate;
        if (auto* setup = getSetup())
            setup->setSampleRate(newRate);
        if (sampleRateUpdater != nullptr)
            sampleRateUpdater->triggerAsapUpdate();
    }
}

void PluginCore::prepareToPlay(double rate, int maximumBlockSize)
{
    updateLayoutAndRate(rate);
    if (! options.latencyReporting)
        return;
    if (auto* setup = getSetup())
    {
        // Remembered so that processBlock calls setLatencySamples again only when the latency
        // differs from this one.
        lastReportedLatency = setup->getLatency(maximumBlockSize);
        setLatencySamples(lastReportedLatency);
    }
}

void PluginCore::processorLayoutsChanged() { updateLayoutAndRate(getSampleRate()); }

void PluginCore::handleLayoutUpdate()
{
    callListeners([this](Listener& l) { l.busesLayoutChanged(*this); });
}

void PluginCore::handleSampleRateUpdate()
{
    callListeners([this](Listener& l) { l.sampleRateChanged(*this); });
}

void PluginCore::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // What would wait for the message thread refuses to run from here.
    const ScopedRealtimeThread realtime;
    // A core without an engine gives silence and passes no MIDI on, so leftover input does not
    // reach the output.
    if (setupEngine == nullptr)
    {
        buffer.clear();
        midi.clear();
        return;
    }
    setupEngine->audioStarted.store(true, std::memory_order_relaxed);
    // A waiting setup is committed before the current one is read, so the pointer fetched next is
    // the new setup and the whole block uses it.
    setupEngine->commitJob.runPending(this, true);
    PluginSetup* setup = setupEngine->getCurrentSetup();

    if (options.latencyReporting && setup != nullptr)
    {
        const int latency = setup->getLatency(buffer.getNumSamples());
        if (latency != lastReportedLatency)
        {
            lastReportedLatency = latency;
            setLatencySamples(latency);
        }
    }

    if (auto* head = getPlayHead())
    {
        if (const auto info = head->getPosition())
        {
            // A host that gives no tempo leaves the last known one in force.
            if (const auto bpm = info->getBpm())
            {
                const auto tempo = static_cast<float>(*bpm);
                if (tempo != hostTempo.load(std::memory_order_relaxed))
                {
                    // Stored whatever the source is, so that a later switch to the host's tempo
                    // finds it; the setup is told just when the host is the source.
                    hostTempo.store(tempo, std::memory_order_relaxed);
                    if (getTempoSource() == kTempoFromHost && setup != nullptr)
                        setup->sendTempoToEngine(tempo);
                    tempoNotifier->notify();
                }
            }
            if (options.positionTracking && (info->getIsPlaying() || info->getIsRecording()))
                if (const auto quarters = info->getPpqPosition())
                {
                    // The host counts in quarter notes, and a bar is taken as four of them in any
                    // time signature: 6 quarters give 1.5 bars.
                    const double bars = *quarters / 4.0;
                    if (bars != position.load(std::memory_order_relaxed))
                    {
                        position.store(bars, std::memory_order_relaxed);
                        if (getTempoSource() == kTempoFromHost && setup != nullptr)
                            setup->sendPositionToEngine(bars);
                    }
                }
        }
    }

    // The engine writes through raw pointers, and a buffer still flagged as cleared could be
    // treated by JUCE as silent afterwards.
    buffer.setNotClear();
    if (buffer.getNumSamples() > 0)
    {
        // At least 1, because wasProcessingRecently reads 0 as no block yet.
        lastBlockTime.store(juce::jmax(1u, juce::Time::getMillisecondCounter()), std::memory_order_relaxed);
        // Before the host gives a rate the engine runs at its default one.
        const double rate = sampleRate > 0.0f ? static_cast<double>(sampleRate) : PluginSetup::kDefaultEngineRate;
        // Input and output pointers come from the same buffer, so the engine renders in place and
        // overwrites its input.
        setupEngine->process(buffer.getArrayOfReadPointers(), buffer.getArrayOfWritePointers(),
                             buffer.getNumSamples(), currentLayout, rate);
    }

    // Posted, not handled here: the messages arrive later at handleHostMidiMessage, outside the
    // audio callback.
    if (acceptsMidi() && ! midi.isEmpty())
        hostEventsReceiver.postMidi(midi);
}

void PluginCore::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The input channels pass through untouched and each further channel gets a copy of the first:
    // with mono in and stereo out, channel 0 is copied to 1. Starting at 1 or later keeps channel
    // 0 from being copied onto itself when there are no inputs.
    const int numSamples = buffer.getNumSamples();
    for (int c = juce::jmax(1, getTotalNumInputChannels()); c < buffer.getNumChannels(); ++c)
        buffer.copyFrom(c, 0, buffer, 0, 0, numSamples);
}

// The caller owns the editor, as JUCE requires of createEditor; the editor refers to this core,
// which must outlive it.
juce::AudioProcessorEditor* PluginCore::createEditor() { return new PluginEditorComponent(*this); }

}  // namespace qz
