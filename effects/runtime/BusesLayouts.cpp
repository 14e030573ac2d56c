#include "effects/runtime/BusesLayouts.h"

namespace qz {
namespace {

juce::String describeSets(const juce::Array<juce::AudioChannelSet>& sets)
{
    juce::String text;
    for (const auto& set : sets)
        text << set.getDescription() << ", ";
    return text;
}

}  // namespace

juce::String describeBusesLayout(const juce::AudioProcessor::BusesLayout& layout)
{
    return "IN = { " + describeSets(layout.inputBuses) + "}, OUT = { " + describeSets(layout.outputBuses) + "}";
}

bool busesLayoutsEqual(const juce::AudioProcessor::BusesLayout& a, const juce::AudioProcessor::BusesLayout& b)
{
    return a.inputBuses == b.inputBuses && a.outputBuses == b.outputBuses;
}

}  // namespace qz
