#include "effects/runtime/MidiDescriptions.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cstring>

namespace qz {
namespace {

juce::String hexBytes(const void* data, int size)
{
    return juce::String::toHexString(data, size, 1);
}

juce::String describeKind(const juce::MidiMessage& m)
{
    using juce::String;
    if (m.isSysEx())
        return "sysex: " + hexBytes(m.getSysExData(), m.getSysExDataSize());
    if (m.isNoteOnOrOff())
        return "note " + String(m.getNoteNumber()) + (m.isNoteOn() ? " on" : " off")
               + " vel: " + String(m.getVelocity());
    if (m.isAllNotesOff())
        return "all notes off";
    if (m.isAllSoundOff())
        return "all notes off";
    if (m.isProgramChange())
        return "program change: " + String(m.getProgramChangeNumber());
    if (m.isPitchWheel())
        return "pitch: " + String(m.getPitchWheelValue());
    if (m.isAftertouch())
        return "aftertouch: " + String(m.getAfterTouchValue());
    if (m.isChannelPressure())
        return "channel pressure: " + String(m.getChannelPressureValue());
    if (m.isController())
        return "CC " + String(m.getControllerNumber()) + ": " + String(m.getControllerValue());
    if (m.isTrackMetaEvent())
        return "track meta event";
    if (m.isEndOfTrackMetaEvent())
        return "end of track meta event";
    if (m.isTrackNameEvent())
        return "track name meta event: " + m.getTextFromTextMetaEvent();
    if (m.isTextMetaEvent())
        return "other text meta event: " + m.getTextFromTextMetaEvent();
    if (m.isTempoMetaEvent())
        return "tempo meta event";
    if (m.isTimeSignatureMetaEvent())
    {
        int numerator = 0;
        int denominator = 0;
        m.getTimeSignatureInfo(numerator, denominator);
        return "time signature meta event: " + String(numerator) + "/" + String(denominator);
    }
    if (m.isKeySignatureMetaEvent())
        return "key signature meta event: " + String(m.getKeySignatureNumberOfSharpsOrFlats());
    if (m.isMidiChannelMetaEvent())
        return "channel meta event: " + String(m.getMidiChannelMetaEventChannel());
    if (m.isMetaEvent())
        return "other meta event: " + hexBytes(m.getMetaEventData(), m.getMetaEventLength());
    if (m.isActiveSense())
        return "active sense";
    if (m.isMidiStart())
        return "MIDI start";
    if (m.isMidiContinue())
        return "MIDI continue";
    if (m.isMidiStop())
        return "MIDI stop";
    if (m.isMidiClock())
        return "MIDI clock";
    if (m.isSongPositionPointer())
        return "song position pointer: " + String(m.getSongPositionPointerMidiBeat());
    return "unknown midi message: " + hexBytes(m.getRawData(), m.getRawDataSize());
}

}  // namespace

juce::String describeMidiMessage(const juce::MidiMessage& message)
{
    return describeKind(message) + " (ch: " + juce::String(message.getChannel())
           + " timestamp: " + juce::String(message.getTimeStamp()) + ")";
}

void copyChannelToRange(juce::AudioBuffer<float>& buffer, int first, int end)
{
    const int samples = buffer.getNumSamples();
    end = std::min(end, buffer.getNumChannels());
    if (samples <= 0 || first < 1 || first >= end)
        return;
    const float* source = buffer.getReadPointer(first - 1);
    for (int channel = first; channel < end; ++channel)
    {
        // getWritePointer marks the buffer as not clear, also when the source
        // channel is silent.
        std::memcpy(buffer.getWritePointer(channel), source, sizeof(float) * static_cast<size_t>(samples));
    }
}

void clearChannelRange(juce::AudioBuffer<float>& buffer, int first, int end)
{
    if (buffer.hasBeenCleared())
        return;
    first = std::max(first, 0);
    end = std::min(end, buffer.getNumChannels());
    for (int channel = first; channel < end; ++channel)
        buffer.clear(channel, 0, buffer.getNumSamples());
}

}  // namespace qz
