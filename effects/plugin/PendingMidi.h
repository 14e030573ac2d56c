// MIDI waiting to be handed from the audio thread to the message thread:
// events appended in time order to reserved storage, consecutive blocks one
// after the other from a running sample offset. Unlike juce::MidiBuffer,
// which searches for each event's place from the start, adding costs the same
// however many events wait, and nothing is allocated below the reserve.
// Not thread-safe: the owner guards it.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace qz {

class PendingMidi
{
public:
    explicit PendingMidi(size_t reservedBytes) { bytes.reserve(reservedBytes); }

    // At `position` samples; callers add in time order.
    void add(const juce::uint8* data, int size, int position)
    {
        if (data == nullptr || size <= 0)
            return;
        const auto header = sizeof(std::int32_t) + sizeof(std::int32_t);
        const size_t at = bytes.size();
        bytes.resize(at + header + static_cast<size_t>(size));
        const std::int32_t fields[2] = {position, size};
        std::memcpy(bytes.data() + at, fields, header);
        std::memcpy(bytes.data() + at + header, data, static_cast<size_t>(size));
    }

    void add(const juce::MidiMessage& message, int position)
    {
        add(message.getRawData(), message.getRawDataSize(), position);
    }

    // At the running offset.
    void add(const juce::MidiMessage& message) { add(message, runningOffset); }

    // The events of samples 0 … numSamples-1 after the blocks still waiting:
    // the running offset restarts at 0 when none waits, and grows by the
    // block's length.
    void addBlock(const juce::MidiBuffer& buffer, int numSamples)
    {
        if (isEmpty())
            runningOffset = 0;
        for (const auto metadata : buffer)
            if (metadata.samplePosition >= 0 && metadata.samplePosition < numSamples)
                add(metadata.data, metadata.numBytes, metadata.samplePosition + runningOffset);
        runningOffset += numSamples;
    }

    bool isEmpty() const { return bytes.empty(); }
    void clear() { bytes.clear(); }
    // Swaps the events only; each side keeps its running offset.
    void swapWith(PendingMidi& other) noexcept { bytes.swap(other.bytes); }

    // Calls visit(message) in order, each stamped with its position.
    template <typename Visit>
    void forEach(Visit&& visit) const
    {
        const auto header = sizeof(std::int32_t) + sizeof(std::int32_t);
        for (size_t at = 0; at + header <= bytes.size();)
        {
            std::int32_t fields[2];
            std::memcpy(fields, bytes.data() + at, header);
            visit(juce::MidiMessage(bytes.data() + at + header, fields[1], fields[0]));
            at += header + static_cast<size_t>(fields[1]);
        }
    }

private:
    std::vector<juce::uint8> bytes;
    int runningOffset = 0;
};

}  // namespace qz
