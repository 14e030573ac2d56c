// Bus layouts of a processor as text for logs, and their comparison.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace qz {

// "IN = { Stereo, }, OUT = { Stereo, }"
juce::String describeBusesLayout(const juce::AudioProcessor::BusesLayout& layout);

// Same number of input and of output sets, each equal to its counterpart.
bool busesLayoutsEqual(const juce::AudioProcessor::BusesLayout& a, const juce::AudioProcessor::BusesLayout& b);

}  // namespace qz
