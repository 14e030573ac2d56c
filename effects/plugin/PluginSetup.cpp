/*
 * Keeps a plug-in's setup (preset name and identifier, bus layout, sample rate, tempo) and
 * forwards it, with parameter values and audio blocks, to the engine that getEngine() returns. A
 * new layout or sample rate is stored first, then the engine is prepared again from the stored
 * state. Parameter writes go through applySetter, which finds the parameter, changes it and pushes
 * the result to the engine only if the setter reported success. Parameter reads go through lookUp,
 * which logs an unknown address, and then answer a neutral value such as 0, false or empty text.
 */
#include "effects/plugin/PluginSetup.h"

#include "effects/runtime/BusesLayouts.h"
#include "effects/runtime/EngineParameters.h"
#include "foundation/Log.h"
#include "effects/runtime/Parameter.h"

namespace qz {

namespace {

// Answers 0 channels for a bus the layout lacks, so with a single input bus, index 1 gives 0. Only
// the upper bound is checked; the index must not be negative.
int channelsOfSet(const juce::Array<juce::AudioChannelSet>& sets, int index)
{
    return index < sets.size() ? sets.getReference(index).size() : 0;
}

}  // namespace

// True only if the name differs from the stored one, so a caller can skip its follow-up work on a
// repeat.
bool PluginSetup::setPresetName(const juce::String& name)
{
    if (name == presetName)
        return false;
    presetName = name;
    return true;
}

bool PluginSetup::setPresetIdentifier(const juce::String& identifier)
{
    if (identifier == presetIdentifier)
        return false;
    presetIdentifier = identifier;
    return true;
}

void PluginSetup::setBusesLayout(const juce::AudioProcessor::BusesLayout& layout)
{
    // An equal layout returns early, which spares the engine a needless prepare.
    if (busesLayoutsEqual(layout, busesLayout))
        return;
    busesLayout = layout;
    prepareEngine();
}

// Stores the rate as given; the limits are applied on reading, in getEngineSampleRate. The
// comparison is exact, so even a tiny difference prepares the engine again.
void PluginSetup::setSampleRate(float rate)
{
    if (rate == sampleRate)
        return;
    sampleRate = rate;
    prepareEngine();
}

double PluginSetup::getEngineSampleRate() const
{
    // Zero means no rate has been set yet. It must be tested before the clamp, which would
    // otherwise turn it into the minimum rate instead of the default.
    if (sampleRate == 0.0f)
        return kDefaultEngineRate;
    return juce::jlimit(kMinimumEngineRate, kMaximumEngineRate, static_cast<double>(sampleRate));
}

// Runs after either the layout or the rate changes, so it must cope with the other one still being
// unset: the rate then falls back to the default and absent buses count as 0 channels.
void PluginSetup::prepareEngine()
{
    PluginEngine& engine = getEngine();
    engine.prepare(getEngineSampleRate(), channelsOfSet(busesLayout.inputBuses, 0),
                   channelsOfSet(busesLayout.outputBuses, 0));
    // Input bus 1 is the side chain; without that bus the engine is told 0 channels.
    engine.setSideChainChannels(channelsOfSet(busesLayout.inputBuses, 1));
}

// Only records the tempo and tells whether it changed. The engine hears of it through
// sendTempoToEngine, which in turn leaves the stored tempo alone.
bool PluginSetup::setTempo(float beatsPerMinute)
{
    if (beatsPerMinute == tempo)
        return false;
    tempo = beatsPerMinute;
    return true;
}

void PluginSetup::sendTempoToEngine(float beatsPerMinute) { getEngine().setTempo(beatsPerMinute); }

void PluginSetup::sendPositionToEngine(double bars) { getEngine().setPosition(bars); }

int PluginSetup::getLatency(int blockSize) { return getEngine().getLatency(blockSize); }

void PluginSetup::process(float* const* outputs, const float* const* inputs, int numSamples)
{
    getEngine().process(outputs, inputs, numSamples);
    // The running total grows by the block length, so two blocks of 512 add 1024.
    samplesProcessed += numSamples;
}

void PluginSetup::retire()
{
    // Set before the hook runs, so onRetired already sees the setup as retired.
    retired = true;
    onRetired();
}

// Passes the flags back untouched, which lets applySetter return the result directly.
ChangeFlags PluginSetup::parameterChanged(const ParameterAddress& handle, ChangeFlags flags)
{
    pushParameterToEngine(handle);
    return flags;
}

// Sends the parameter's current value in the form its kind needs. Kinds without a case, among them
// kParameterString and kParameterEngineRaw, send nothing.
void PluginSetup::pushParameterToEngine(const ParameterAddress& handle)
{
    Parameter* parameter = lookUp(handle, "pushParameterToEngine");
    if (parameter == nullptr)
        return;
    PluginEngine& engine = getEngine();
    const int effect = handle.effectHandle;
    const int index = parameter->getEngineIndex();
    switch (parameter->getKind())
    {
        case kParameterConstant:
            // A constant may have no engine counterpart; a negative index marks that.
            if (index >= 0)
                engine.setParameter(effect, index, parameter->getUserValue());
            break;
        case kParameterEngineContinuous:
        case kParameterEngineDiscrete:
        case kParameterEngineList:
            engine.setParameter(effect, index, parameter->getUserValue());
            break;
        case kParameterEngineSyncable: {
            // The cast is unchecked: it relies on this kind being reported by
            // EngineSyncableParameter objects only.
            auto& syncable = static_cast<EngineSyncableParameter&>(*parameter);
            engine.setParameter(effect, syncable.getSyncSwitch().getEngineIndex(),
                                syncable.isSynced() ? 1.0f : 0.0f);
            engine.setParameter(effect, syncable.getFreePart().getEngineIndex(),
                                syncable.getFreePart().getUserValue());
            // Both parts are sent whatever the switch says, so the engine holds each value when
            // the switch flips. The synced part goes as its step index, not its user value: synced
            // at step 3 sends 1.0, the free value, then 3.0.
            engine.setParameter(effect, syncable.getSyncedPart().getEngineIndex(),
                                static_cast<float>(syncable.getSyncedPart().getIndex()));
            break;
        }
        case kParameterEvent:
            if (index >= 0 && parameter->getUserValue() != 0.0f)
            {
                engine.setParameter(effect, index, parameter->getUserValue());
                // An event fires once and falls back to 0, so a later push does not repeat it.
                // Setting the parameter directly, not through applySetter, keeps the reset from
                // being pushed as another change.
                parameter->setUserValue(0.0f);
            }
            break;
        case kParameterEngineBool:
            engine.setParameter(effect, index, parameter->getBoolValue() ? 1.0f : 0.0f);
            break;
        default:
            break;
    }
}

// The operation name serves only the log line. Callers need just a null check, as the failure is
// already logged.
Parameter* PluginSetup::lookUp(const ParameterAddress& handle, const char* operation)
{
    Parameter* parameter = findParameter(handle);
    if (parameter == nullptr)
        logError("Plug-in setup: %s of the unknown parameter %d/\"%s\" ignored\n", operation,
                 handle.effectHandle, handle.parameterName.toRawUTF8());
    return parameter;
}

// The setter must return true only when the change should be reported. Otherwise default flags
// come back and the engine is not touched. On success the second flag tells whether the parameter
// is persistent.
template <typename Setter>
ChangeFlags PluginSetup::applySetter(const ParameterAddress& handle, const char* operation, Setter&& setter)
{
    Parameter* parameter = lookUp(handle, operation);
    if (parameter == nullptr || ! setter(*parameter))
        return {};
    return parameterChanged(handle, ChangeFlags{true, parameter->isPersistent()});
}

ChangeFlags PluginSetup::setParameterUserValue(const ParameterAddress& handle, float value)
{
    return applySetter(handle, "setParameterUserValue", [value](Parameter& p) { return p.setUserValue(value); });
}

ChangeFlags PluginSetup::setParameterNormalizedValue(const ParameterAddress& handle, float value)
{
    return applySetter(handle, "setParameterNormalizedValue",
                       [value](Parameter& p) { return p.setNormalizedValue(value); });
}

ChangeFlags PluginSetup::setParameterBoolValue(const ParameterAddress& handle, bool value)
{
    return applySetter(handle, "setParameterBoolValue", [value](Parameter& p) { return p.setBoolValue(value); });
}

ChangeFlags PluginSetup::setParameterSynced(const ParameterAddress& handle, bool synced)
{
    return applySetter(handle, "setParameterSynced", [synced](Parameter& p) { return p.setSynced(synced); });
}

ChangeFlags PluginSetup::setParameterIndex(const ParameterAddress& handle, int index)
{
    return applySetter(handle, "setParameterIndex", [index](Parameter& p) { return p.setIndex(index); });
}

ChangeFlags PluginSetup::setParameterStringValue(const ParameterAddress& handle, const juce::String& text)
{
    return applySetter(handle, "setParameterStringValue", [&text](Parameter& p) {
        // The kind is tested first, so text is never written to another kind. kParameterEngineRaw
        // can be read as text by getParameterStringValue but is refused here.
        return p.getKind() == kParameterString && p.setStringValue(text);
    });
}

int PluginSetup::getParameterKind(const ParameterAddress& handle)
{
    Parameter* p = lookUp(handle, "getParameterKind");
    return p != nullptr ? static_cast<int>(p->getKind()) : 0;
}

bool PluginSetup::isParameterRetainable(const ParameterAddress& handle)
{
    Parameter* p = lookUp(handle, "isParameterRetainable");
    return p != nullptr && p->isRetainable();
}

bool PluginSetup::isParameterNonVolatile(const ParameterAddress& handle)
{
    Parameter* p = lookUp(handle, "isParameterNonVolatile");
    return p != nullptr && p->isPersistent();
}

juce::String PluginSetup::getParameterLabel(const ParameterAddress& handle)
{
    Parameter* p = lookUp(handle, "getParameterLabel");
    return p != nullptr ? p->getLabel() : juce::String();
}

juce::String PluginSetup::getParameterTooltip(const ParameterAddress& handle)
{
    Parameter* p = lookUp(handle, "getParameterTooltip");
    return p != nullptr ? p->getTooltip() : juce::String();
}

float PluginSetup::getParameterNormalizedValue(const ParameterAddress& handle)
{
    Parameter* p = lookUp(handle, "getParameterNormalizedValue");
    return p != nullptr ? p->getNormalizedValue() : 0.0f;
}

float PluginSetup::getParameterUserValue(const ParameterAddress& handle)
{
    Parameter* p = lookUp(handle, "getParameterUserValue");
    return p != nullptr ? p->getUserValue() : 0.0f;
}

float PluginSetup::getParameterDefaultNormalizedValue(const ParameterAddress& handle)
{
    Parameter* p = lookUp(handle, "getParameterDefaultNormalizedValue");
    return p != nullptr ? p->getDefaultNormalizedValue() : 0.0f;
}

float PluginSetup::getParameterDefaultUserValue(const ParameterAddress& handle)
{
    Parameter* p = lookUp(handle, "getParameterDefaultUserValue");
    return p != nullptr ? p->getDefaultUserValue() : 0.0f;
}

bool PluginSetup::getParameterBoolValue(const ParameterAddress& handle)
{
    Parameter* p = lookUp(handle, "getParameterBoolValue");
    return p != nullptr && p->getBoolValue();
}

juce::String PluginSetup::getParameterStringValue(const ParameterAddress& handle)
{
    Parameter* p = lookUp(handle, "getParameterStringValue");
    // Other kinds answer empty text here; getParameterValueText gives their display text.
    if (p == nullptr || (p->getKind() != kParameterString && p->getKind() != kParameterEngineRaw))
        return {};
    return p->getStringValue();
}

juce::String PluginSetup::getParameterValueText(const ParameterAddress& handle, bool withUnit)
{
    juce::String text;
    if (Parameter* p = lookUp(handle, "getParameterValueText"))
        p->getValueText(withUnit, text);
    return text;
}

juce::String PluginSetup::getParameterUnit(const ParameterAddress& handle)
{
    juce::String text;
    if (Parameter* p = lookUp(handle, "getParameterUnit"))
        p->getUnit(text);
    return text;
}

int PluginSetup::getParameterNumSteps(const ParameterAddress& handle)
{
    Parameter* p = lookUp(handle, "getParameterNumSteps");
    return p != nullptr ? p->getNumSteps() : 0;
}

juce::String PluginSetup::getParameterStepText(const ParameterAddress& handle, int index)
{
    juce::String text;
    if (Parameter* p = lookUp(handle, "getParameterStepText"))
        p->getStepText(index, text);
    return text;
}

// Answers 0 for an unknown address too, so the result alone does not prove that the parameter
// exists.
int PluginSetup::getParameterIndex(const ParameterAddress& handle)
{
    Parameter* p = lookUp(handle, "getParameterIndex");
    return p != nullptr ? p->getIndex() : 0;
}

bool PluginSetup::isParameterSynced(const ParameterAddress& handle)
{
    Parameter* p = lookUp(handle, "isParameterSynced");
    return p != nullptr && p->isSynced();
}

}  // namespace qz
