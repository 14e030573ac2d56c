/*
 * Fakes an effect engine and the setup around it, so that tests can see what reached the engine
 * and on which thread it died. The engine carries its tail level from block to block in an atomic,
 * and prepare and setParameter merely record their arguments. The setup owns its parameters in a
 * map keyed by address. The engine's destructor compares its thread with the shared mark, so a
 * test has to store that mark before the engine dies.
 */
#include "tests/effects/plugin/TestSetup.h"

#include "effects/runtime/ParameterFactory.h"

#include <cmath>

namespace testplugin {

std::atomic<std::thread::id>& ThreadMarks::audioThread()
{
    // A default id equals no running thread's id, so nothing counts as deleted on the audio thread
    // until a test stores one.
    static std::atomic<std::thread::id> id{};
    return id;
}

std::atomic<int>& ThreadMarks::deletedOnAudioThread()
{
    static std::atomic<int> count{0};
    return count;
}

std::atomic<int>& ThreadMarks::deleted()
{
    static std::atomic<int> count{0};
    return count;
}

TestEngine::~TestEngine()
{
    ThreadMarks::deleted().fetch_add(1);
    if (std::this_thread::get_id() == ThreadMarks::audioThread().load())
        ThreadMarks::deletedOnAudioThread().fetch_add(1);
}

void TestEngine::process(float* const* outputs, const float* const* inputs, int numSamples)
{
    if (duringProcess)
        duringProcess();
    float level = tail.load(std::memory_order_relaxed);
    for (int i = 0; i < numSamples; ++i)
    {
        // Input channel 0 alone decides between signal and tail, for every channel. With gain 1
        // and decay 0.5, inputs 0.5, 0, 0 give outputs 0.5, 0.25, 0.125.
        const float in = inputs[0][i];
        if (in != 0.0f)
            level = std::abs(in);
        else
            level *= decay;
        for (int c = 0; c < channels; ++c)
            outputs[c][i] = gain * inputs[c][i] + (in == 0.0f ? level : 0.0f);
    }
    tail.store(level, std::memory_order_relaxed);
}

void TestEngine::prepare(double rate, int ins, int outs)
{
    preparedRate = rate;
    preparedInputs = ins;
    preparedOutputs = outs;
}

void TestEngine::setParameter(int32_t effect, int engineIndex, float value)
{
    calls.push_back({effect, engineIndex, value});
}

qz::ParameterAddress TestSetup::add(int effectHandle, const char* definitionXml)
{
    // The text must be well-formed XML, because the result is dereferenced without a null check.
    const auto definition = juce::parseXML(juce::String(definitionXml));
    auto parameter = qz::createParameterFromXml(*definition);
    // The name has to be read before the parameter is moved away below.
    const qz::ParameterAddress address(effectHandle, parameter->getName());
    addParameter(address, std::move(parameter));
    return address;
}

void TestSetup::addParameter(const qz::ParameterAddress& address, std::unique_ptr<qz::Parameter> parameter)
{
    // Adding at an address already in use destroys the parameter stored there before.
    parameters[address] = std::move(parameter);
}

qz::Parameter* TestSetup::findParameter(const qz::ParameterAddress& handle)
{
    const auto found = parameters.find(handle);
    return found != parameters.end() ? found->second.get() : nullptr;
}

std::unique_ptr<juce::XmlElement> TestSetup::createState(int)
{
    auto state = std::make_unique<juce::XmlElement>("setup");
    state->setAttribute("id", id);
    return state;
}

juce::String TestSetup::loadState(const juce::XmlElement& state, int)
{
    // A refused state leaves id untouched; an empty string reports success.
    if (! state.hasTagName("setup"))
        return "not a setup";
    id = state.getIntAttribute("id");
    return {};
}

juce::AudioProcessor::BusesLayout stereoLayout()
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(juce::AudioChannelSet::stereo());
    layout.outputBuses.add(juce::AudioChannelSet::stereo());
    return layout;
}

TestSetup* makeRingingSetup(float level, float decay, double rate)
{
    auto* setup = new TestSetup;
    setup->setBusesLayout(stereoLayout());
    setup->setSampleRate(static_cast<float>(rate));
    setup->engine.tail = level;
    setup->engine.decay = decay;
    return setup;
}

}  // namespace testplugin
