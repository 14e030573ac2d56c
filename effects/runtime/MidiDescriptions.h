// Readable texts of MIDI messages for logs and debugging, and audio-buffer
// channel helpers.
#pragma once

#include <juce_core/juce_core.h>

namespace juce {
class MidiMessage;
template <typename SampleType> class AudioBuffer;
}  // namespace juce

namespace qz {

// "note 60 on vel: 100 (ch: 1 timestamp: 0)" and the like.
juce::String describeMidiMessage(const juce::MidiMessage& message);

// Copies the whole of channel first-1 into each channel from first to end-1
// and marks the buffer as not clear. Nothing happens for a buffer without
// samples; channels outside the buffer are left alone.
void copyChannelToRange(juce::AudioBuffer<float>& buffer, int first, int end);

// Clears the channels from first to end-1 unless the buffer is marked clear.
void clearChannelRange(juce::AudioBuffer<float>& buffer, int first, int end);

}  // namespace qz
