/*
 * Builds a small plug-in product whose resources, setup, engine and core are steered by tests
 * through process-wide settings. Two factory functions count their calls and return new objects.
 * The setup turns XML rows into parameters, files each under its address and hands it to one of
 * three effects; saving and loading go through those same addresses. The core attaches automations
 * to five of them, which carry normalized values between host and parameter. The settings are read
 * while resources are built and initialised, so a test must set them before that.
 */
#include "tests/effects/plugin/product/TestProduct.h"

#include "effects/runtime/Effect.h"
#include "tests/effects/plugin/product/ProductEditors.h"
#include "effects/runtime/ParameterFactory.h"
#include "effects/runtime/PlainParameters.h"
#include "effects/plugin/PluginHooks.h"
#include "effects/runtime/PreferencesSet.h"
#include "effects/runtime/StuffRepository.h"

#include <algorithm>

namespace qz {

PluginResources* createPluginResources()
{
    // Counted before anything is built, so an attempt whose initialisation fails is counted too.
    testproduct::resourceHookCalls().fetch_add(1);
    // Registers itself as the global instance; the last core deletes it.
    auto* resources = new testproduct::Resources();
    // A separate step after construction, because a virtual call made inside the base constructor
    // would not reach the overrides in Resources.
    resources->initialise();
    return resources;
}

PluginSetup* createPluginSetup()
{
    testproduct::setupHookCalls().fetch_add(1);
    return new testproduct::ProductSetup();
}

}  // namespace qz

namespace testproduct {

// The function-local static is created on first use, so it is ready even for code that runs during
// static initialisation. Callers assign through the reference, and the value stays for later tests
// in the same process.
juce::File& resourcesRoot()
{
    static juce::File root;
    return root;
}

bool& resourcesShouldFail()
{
    static bool fail = false;
    return fail;
}

int& presetSlotsPerBank()
{
    static int slots = 8;
    return slots;
}

std::atomic<int>& resourceHookCalls()
{
    static std::atomic<int> calls{0};
    return calls;
}

std::atomic<int>& setupHookCalls()
{
    static std::atomic<int> calls{0};
    return calls;
}

namespace {

// Runs as the argument of the base constructor, once per Resources object. Changing the root or
// the slot count later affects only the next object.
qz::PluginResourcesConfig productConfig()
{
    const juce::File root = resourcesRoot();
    return qz::PluginResourcesConfig()
        .setBaseFolder(root.getChildFile("user"))
        .setSharedBaseFolder(root.getChildFile("shared"))
        .setCommonDocumentsBaseFolder(root.getChildFile("documents"))
        .setCheckInstallation(false)
        .setPresetSlotsPerBank(presetSlotsPerBank());
}

// The archive: one points file, whose point is "/meter".
juce::MemoryBlock makeArchive()
{
    juce::MemoryBlock zip;
    {
        // The inner scope matters: the stream may over-allocate the block while writing and trims
        // it to the written size in its destructor, which has to happen before the block is
        // returned.
        juce::MemoryOutputStream out(zip, false);
        juce::ZipFile::Builder builder;
        // The text is 13 bytes long, newline included, so the number must change with the text.
        // The final true makes the stream copy the bytes, as the temporary string dies at the end
        // of this statement. The builder takes ownership of the stream, and level 0 stores the
        // entry uncompressed.
        builder.addEntry(new juce::MemoryInputStream(juce::String("meter: 12,34\n").toRawUTF8(), 13, true), 0,
                         "points.txt", juce::Time::getCurrentTime());
        builder.writeToStream(out, nullptr);
    }
    return zip;
}

}  // namespace

Resources::Resources() : qz::PluginResources(productConfig()) {}

bool Resources::loadStuff(qz::StuffRepository& repository)
{
    const juce::MemoryBlock archive = makeArchive();
    // Any result other than exactly 1 fails the load, so adding an entry to the archive means
    // revisiting this comparison.
    return repository.loadZipData(archive.getData(), archive.getSize()) == 1;
}

void Resources::addPreferences(qz::PreferencesSet& preferences)
{
    preferences.addPreference(kMeterStyleId, "meterStyle", juce::var(1), false);
}

bool Resources::finishInitialisation() { return ! resourcesShouldFail(); }

// Engine

void ProductEngine::process(float* const* outputs, const float* const* inputs, int numSamples)
{
    // Only the first stage reads the inputs; the other two work in place on the outputs, which
    // puts the effects in series.
    if (numInputs > 0 && numOutputs > 0)
    {
        stages[0].process(outputs, inputs, numSamples);
        stages[1].process(outputs, outputs, numSamples);
        stages[2].process(outputs, outputs, numSamples);
    }
    // Silences the outputs that no stage wrote. With 1 input and 2 outputs the stages cover
    // channel 0 and this clears channel 1; without inputs it clears them all.
    for (int c = numInputs > 0 ? stages[0].channels : 0; c < numOutputs; ++c)
        std::fill(outputs[c], outputs[c] + numSamples, 0.0f);
    if (retired)
        return;
    // Added after the clearing, so a channel without a stage carries the marker too: with a marker
    // of 0.25 it reads 0.25 throughout.
    for (int c = 0; c < numOutputs; ++c)
        for (int i = 0; i < numSamples; ++i)
            outputs[c][i] += marker;
}

void ProductEngine::prepare(double rate, int ins, int outs)
{
    numInputs = ins;
    numOutputs = outs;
    for (auto& stage : stages)
    {
        stage.prepare(rate, ins, outs);
        // Set after the stage's own prepare, so these values win over whatever it assigned. With 2
        // inputs and 1 output, 1 channel is processed.
        stage.channels = juce::jmin(ins, outs);
        stage.decay = 0.0f;
    }
}

void ProductEngine::setParameter(int32_t effect, int engineIndex, float value)
{
    // Effect handles start at 1 and the array at 0, so handle 3 is stages[2]; other handles are
    // ignored without being logged.
    if (effect < 1 || effect > 3)
        return;
    auto& stage = stages[effect - 1];
    // Row 0 of every effect is its gain, in dB.
    if (engineIndex == 0)
        stage.gain = juce::Decibels::decibelsToGain(value);
    // Logs the value as received, so a gain entry stays in dB although the stage holds the linear
    // factor: 0 dB is logged as 0 while the factor is 1.
    stage.calls.push_back({effect, engineIndex, value});
}

// Setup

ProductSetup::ProductSetup()
{
    // Must come before the add calls, which put their parameters into these effects under the
    // group "main". The effects are identical at this point and are told apart only by their
    // position.
    for (auto& effect : effects)
    {
        effect = std::make_unique<qz::Effect>("test", "Test", kEngineId, "dynamics", 1.0f);
        effect->addGroup("main", "Main");
    }
    // The order of these calls is the order of the handles, and so the order in which createState
    // writes the parameters.
    add(1, R"(<param type="constant" name="trim" engine_index="1" default="0.5"/>)");
    add(1, R"(<param type="engine_continuous" name="gain" label="Gain" engine_index="0" default="0" automation="0"/>)");
    add(1, R"(<param type="float" name="mix" default="0.5" retainable="1" automation="1"/>)");
    add(1, R"(<param type="bool" name="enabled" label="Enabled" default="1" automation="2"/>)");
    add(1, R"(<param type="engine_continuous" name="meter" engine_index="2" default="0" volatile="1"/>)");
    add(2, R"(<param type="engine_bool" name="active" engine_index="1" default="1"/>)");
    add(2, R"(<param type="discrete" name="mode" default="0"><position label="a"/><position label="b"/></param>)");
    add(2, R"(<param type="engine_discrete" name="shape" label="Shape" engine_index="2" default="3" automation="3">)"
           R"(<position label="sine"/><position label="triangle"/><position label="saw"/><position label="square"/></param>)");
    add(2, R"(<param type="list" name="range" default="0"><position label="low" user_value="10"/>)"
           R"(<position label="high" user_value="20"/></param>)");
    add(2, R"(<param type="engine_discrete" name="slots" engine_index="5" default="0"/>)");
    add(2, R"(<param type="list" name="bands" default="0"><position label="1" user_value="1"/>)"
           R"(<position label="2" user_value="2"/><position label="3" user_value="3"/><position label="4" user_value="4"/>)"
           R"(<position label="5" user_value="5"/></param>)");
    add(3, R"(<param type="engine_list" name="ratio" engine_index="1" default="0"><position label="2:1" user_value="2"/>)"
           R"(<position label="4:1" user_value="4"/></param>)");
    add(3, R"(<param type="engine_syncable" name="time" label="Time" unit="s" engine_unsynced="2" default_unsynced="0.5" )"
           R"(engine_synced="3" default_synced="3" engine_sync="4" default_sync="1" automation="4">)"
           R"(<position label="1/1"/><position label="1/2"/><position label="1/4"/><position label="1/8"/></param>)");
    add(3, R"(<param type="engine_syncable" name="rate" unit="Hz" engine_unsynced="5" default_unsynced="100" )"
           R"(engine_synced="6" default_synced="0" engine_sync="7" default_sync="1"><position label="1/4"/></param>)");
    add(3, R"(<param type="engine_raw" name="table" engine_index="8" default="AAEC"/>)");
    add(3, R"(<param type="string" name="title" default="untitled"/>)");
    add(3, std::make_unique<qz::EventParameter>(-1, "trigger", "Trigger", 0.0f, ""));
}

void ProductSetup::add(int effect, const char* definition)
{
    const auto element = juce::parseXML(juce::String(definition));
    jassert(element != nullptr);
    add(effect, qz::createParameterFromXml(*element));
}

void ProductSetup::add(int effect, std::unique_ptr<qz::Parameter> parameter)
{
    jassert(parameter != nullptr);
    // Name and raw pointer are taken before the move below, which leaves the unique_ptr empty. For
    // effect 3 and "time" the key is (3, "time") and the owner becomes effects[2]; the map only
    // borrows the pointer.
    const qz::ParameterAddress address(effect, parameter->getName());
    handles.add(address);
    parameters[address] = parameter.get();
    effects[effect - 1]->addParameter(std::move(parameter), "main");
}

qz::Parameter* ProductSetup::findParameter(const qz::ParameterAddress& handle)
{
    // Uses find because operator[] would insert a null entry for an unknown address.
    const auto found = parameters.find(handle);
    return found != parameters.end() ? found->second : nullptr;
}

std::unique_ptr<juce::XmlElement> ProductSetup::createState(int)
{
    auto state = std::make_unique<juce::XmlElement>("product");
    state->setAttribute("marker", static_cast<double>(getMarker()));
    // Walks the array, not the map, to keep the order of addition. The subscript below finds an
    // entry each time, as add fills both containers together.
    for (const auto& handle : handles)
    {
        auto* parameter = parameters[handle];
        if (! parameter->isPersistent())
            continue;
        if (auto element = parameter->createStateXml())
        {
            // The name alone does not say which effect a parameter belongs to; loadState needs
            // both to rebuild the address.
            element->setAttribute("effect", handle.effectHandle);
            state->addChildElement(element.release());
        }
    }
    return state;
}

// An empty string means success. Loading stops at the first error, with earlier parameters already
// restored and pushed; parameters absent from the state keep their values.
juce::String ProductSetup::loadState(const juce::XmlElement& state, int)
{
    if (! state.hasTagName("product"))
        return "Not a product state: <" + state.getTagName() + ">";
    setMarker(static_cast<float>(state.getDoubleAttribute("marker", getMarker())));
    for (const auto* element : state.getChildIterator())
    {
        // A missing effect attribute reads as 0, which no effect uses, so the element is reported
        // as an unknown parameter.
        const qz::ParameterAddress handle(element->getIntAttribute("effect"), element->getStringAttribute("name"));
        auto* parameter = findParameter(handle);
        if (parameter == nullptr)
            return "Unknown parameter " + handle.parameterName;
        const auto result = parameter->restoreStateFromXml(*element);
        if (result.failed())
            return result.getErrorMessage();
        // Follows the restore, so that the engine receives the new value.
        pushParameterToEngine(handle);
    }
    return {};
}

// Automation

Automation::Automation(qz::PluginCore& owner, const qz::ParameterAddress& handle, const juce::String& name)
    : PluginAutomation(&owner, name, name, 0.5f), core(owner), target(handle)
{
}

// Counts each call, even without a setup; in that case lastPulled keeps its previous value, at
// first -1, which lies outside the normalized range.
void Automation::pullFromCore()
{
    ++pulls;
    if (auto* setup = core.getSetup())
        lastPulled = setup->getParameterNormalizedValue(target);
}

void Automation::applyFromHost(bool)
{
    core.setParameterNormalizedValue(target, getValue(), true);
}

// Core

qz::PluginCoreOptions Core::defaultOptions()
{
    return qz::PluginCoreOptions().withBuses(qz::BusesProperties()
                                                 .withInput("Input", juce::AudioChannelSet::stereo(), true)
                                                 .withOutput("Output", juce::AudioChannelSet::stereo(), true));
}

// The editor field is read on each call, so a test picks the variant before the editor is opened.
// The plain case leaves the switch and uses the base class's content.
std::unique_ptr<juce::Component> Core::createEditorContent()
{
    switch (editor)
    {
        case Editor::factories: return std::make_unique<FactoryEditorContent>(*this);
        case Editor::carers: return std::make_unique<CarerEditorContent>(*this);
        case Editor::plain: break;
    }
    return qz::PluginCore::createEditorContent();
}

Core::Core(const qz::PluginCoreOptions& options) : qz::PluginCore(options)
{
    // Without a setup there is nothing to automate: the core gets no automations and is not marked
    // as started.
    if (getSetup() == nullptr)
        return;
    // The order matches the automation attributes 0 to 4 in ProductSetup's definitions, from gain
    // at 0 to time at 4; change both together.
    addAutomation(new Automation(*this, handles::gain, "Gain"));
    addAutomation(new Automation(*this, handles::mix, "Mix"));
    addAutomation(new Automation(*this, handles::enabled, "Enabled"));
    addAutomation(new Automation(*this, handles::shape, "Shape"));
    addAutomation(new Automation(*this, handles::time, "Time"));
    // Comes last, once all five automations are in place.
    markStarted();
}

}  // namespace testproduct
