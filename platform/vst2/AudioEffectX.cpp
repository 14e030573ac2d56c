#include "platform/vst2/AudioEffectX.h"

#include "platform/vst2/AEffEditor.h"
#include "platform/vst2/VstOpcodes.h"
#include "platform/vst2/VstStrings.h"

#include <cmath>
#include <cstring>

namespace {

// Room for whatever a virtual writes before the text is cut to its limit;
// answers what fill answers.
template <typename Fill>
bool writeTextOut(void* ptr, size_t maxLen, Fill fill)
{
    char text[kVstTextScratch] = {};
    bool answer = fill(text);
    text[kVstTextScratch - 1] = 0;
    vstStrncpy(static_cast<char*>(ptr), text, maxLen);
    return answer;
}

// A host text, terminated within our own room whatever the host passed.
struct BoundedText
{
    explicit BoundedText(const void* ptr) { vstStrncpy(text, static_cast<const char*>(ptr), kVstTextScratch - 1); }
    char text[kVstTextScratch];
};

unsigned char keyByte(intptr_t value)
{
    return value >= 0 && value <= 255 ? static_cast<unsigned char>(value) : 0;
}

unsigned char keyByte(float value)
{
    return value >= 0.0f && value <= 255.0f ? static_cast<unsigned char>(value) : 0;
}

bool isFiniteValue(double value)
{
    return std::isfinite(value);
}

}  // namespace

AudioEffectX::AudioEffectX(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams)
    : AudioEffect(audioMaster, numPrograms, numParams)
{
}

AudioEffectX::~AudioEffectX() = default;

intptr_t AudioEffectX::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    auto validParameter = [this](int32_t i) { return i >= 0 && i < numParams; };

    switch (opcode) {
    case effProcessEvents:
        return deliverEvents(static_cast<VstEvents*>(ptr));
    case effCanBeAutomated:
        return validParameter(index) && canParameterBeAutomated(index) ? 1 : 0;
    case effString2Parameter: {
        if (!validParameter(index))
            return 0;
        if (!ptr)
            return string2parameter(index, nullptr) ? 1 : 0;
        BoundedText text(ptr);
        return string2parameter(index, text.text) ? 1 : 0;
    }
    case effGetProgramNameIndexed:
        if (!ptr)
            return 0;
        return writeTextOut(ptr, kVstMaxProgNameLen, [&](char* text) {
                   return getProgramNameIndexed(static_cast<int32_t>(value), index, text);
               })
                   ? 1
                   : 0;
    case effGetInputProperties:
    case effGetOutputProperties: {
        const int32_t pins = opcode == effGetInputProperties ? cEffect.numInputs : cEffect.numOutputs;
        if (!ptr || index < 0 || index >= pins)
            return 0;
        VstPinProperties properties{};
        bool answered = opcode == effGetInputProperties ? getInputProperties(index, &properties)
                                                        : getOutputProperties(index, &properties);
        if (!answered)
            return 0;
        properties.label[sizeof(properties.label) - 1] = 0;
        properties.shortLabel[sizeof(properties.shortLabel) - 1] = 0;
        std::memcpy(ptr, &properties, sizeof(properties));
        return 1;
    }
    case effGetPlugCategory:
        return getPlugCategory();
    case effSetSpeakerArrangement:
        return setSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement*>(value),
                                     static_cast<VstSpeakerArrangement*>(ptr))
                   ? 1
                   : 0;
    case effSetBypass:
        return setBypass(value != 0) ? 1 : 0;
    case effGetEffectName:
        if (!ptr)
            return 0;
        return writeTextOut(ptr, kVstMaxEffectNameLen, [this](char* text) { return getEffectName(text); }) ? 1 : 0;
    case effGetVendorString:
        if (!ptr)
            return 0;
        return writeTextOut(ptr, kVstMaxVendorStrLen, [this](char* text) { return getVendorString(text); }) ? 1 : 0;
    case effGetProductString:
        if (!ptr)
            return 0;
        return writeTextOut(ptr, kVstMaxProductStrLen, [this](char* text) { return getProductString(text); }) ? 1
                                                                                                               : 0;
    case effGetVendorVersion:
        return getVendorVersion();
    case effVendorSpecific:
        return vendorSpecific(index, value, ptr, opt);
    case effCanDo: {
        if (!ptr)
            return 0;
        BoundedText text(ptr);
        return canDo(text.text);
    }
    case effGetTailSize:
        return getTailSize();
    case effIdle:
        return fxIdle();
    case effGetParameterProperties:
        if (!ptr || !validParameter(index))
            return 0;
        return getParameterProperties(index, static_cast<VstParameterProperties*>(ptr)) ? 1 : 0;
    case effGetVstVersion:
        return getVstVersion();
    case effEditKeyDown:
    case effEditKeyUp: {
        if (!editor)
            return 0;
        VstKeyCode key{index, keyByte(value), keyByte(opt)};
        return (opcode == effEditKeyDown ? editor->onKeyDown(key) : editor->onKeyUp(key)) ? 1 : 0;
    }
    case effSetEditKnobMode:
        return editor && editor->setKnobMode(static_cast<int32_t>(value)) ? 1 : 0;
    case effGetMidiKeyName: {
        if (!ptr)
            return 0;
        MidiKeyName keyName;
        std::memcpy(&keyName, ptr, sizeof(keyName));   // the host's program and key number
        keyName.keyName[0] = 0;
        int32_t answer = getMidiKeyName(index, &keyName);
        keyName.keyName[sizeof(keyName.keyName) - 1] = 0;
        std::memcpy(ptr, &keyName, sizeof(keyName));
        return answer;
    }
    case effStartProcess:
        return startProcess();
    case effStopProcess:
        return stopProcess();
    case effGetNumMidiInputChannels:
        return getNumMidiInputChannels();
    case effGetNumMidiOutputChannels:
        return getNumMidiOutputChannels();
    default:
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

intptr_t AudioEffectX::deliverEvents(VstEvents* events)
{
    if (!events || events->numEvents <= 0)
        return 0;
    // A list with holes or longer than we take is passed on as a compact copy
    // of its first kMaxHostEvents pointers: the plug-in never meets a null event.
    const int32_t count = events->numEvents < kMaxHostEvents ? events->numEvents : kMaxHostEvents;
    VstEvent* const* given = eventPointers(events);
    bool clean = count == events->numEvents;
    for (int32_t i = 0; clean && i < count; ++i)
        clean = given[i] != nullptr;
    if (clean)
        return processEvents(events);
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i)
        if (given[i])
            hostEvents.events[kept++] = given[i];
    if (kept == 0)
        return 0;
    hostEvents.numEvents = kept;
    hostEvents.reserved = events->reserved;
    return processEvents(hostEvents.list());
}

int32_t AudioEffectX::processEvents(VstEvents*)
{
    return 0;
}

bool AudioEffectX::canParameterBeAutomated(int32_t)
{
    return true;
}

bool AudioEffectX::string2parameter(int32_t, char*)
{
    return false;
}

bool AudioEffectX::getProgramNameIndexed(int32_t, int32_t, char*)
{
    return false;
}

bool AudioEffectX::getInputProperties(int32_t, VstPinProperties*)
{
    return false;
}

bool AudioEffectX::getOutputProperties(int32_t, VstPinProperties*)
{
    return false;
}

int32_t AudioEffectX::getPlugCategory()
{
    return (cEffect.flags & effFlagsIsSynth) ? kPlugCategSynth : kPlugCategUnknown;
}

bool AudioEffectX::setSpeakerArrangement(VstSpeakerArrangement*, VstSpeakerArrangement*)
{
    return false;
}

bool AudioEffectX::setBypass(bool)
{
    return false;
}

bool AudioEffectX::getEffectName(char*)
{
    return false;
}

bool AudioEffectX::getVendorString(char*)
{
    return false;
}

bool AudioEffectX::getProductString(char*)
{
    return false;
}

int32_t AudioEffectX::getVendorVersion()
{
    return 0;
}

intptr_t AudioEffectX::vendorSpecific(int32_t, intptr_t, void*, float)
{
    return 0;
}

int32_t AudioEffectX::canDo(const char*)
{
    return 0;
}

int32_t AudioEffectX::getTailSize()
{
    return 0;
}

bool AudioEffectX::getParameterProperties(int32_t, VstParameterProperties*)
{
    return false;
}

int32_t AudioEffectX::getVstVersion()
{
    return kVstVersion;
}

int32_t AudioEffectX::getMidiKeyName(int32_t, MidiKeyName*)
{
    return 0;
}

int32_t AudioEffectX::startProcess()
{
    return 0;
}

int32_t AudioEffectX::stopProcess()
{
    return 0;
}

int32_t AudioEffectX::getNumMidiInputChannels()
{
    return 0;
}

int32_t AudioEffectX::getNumMidiOutputChannels()
{
    return 0;
}

int32_t AudioEffectX::fxIdle()
{
    return 0;
}

void AudioEffectX::resume()
{
    wantEvents();
}

// --- host callbacks ----------------------------------------------------------

VstTimeInfo* AudioEffectX::getTimeInfo(int32_t filter)
{
    auto* info = reinterpret_cast<const VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
    if (!info)
        return nullptr;
    hostTime = *info;
    sanitizeTimeInfo(hostTime, sampleRate);
    return &hostTime;
}

void AudioEffectX::sanitizeTimeInfo(VstTimeInfo& info, float fallbackSampleRate)
{
    if (!isFiniteValue(info.samplePos))
        info.samplePos = 0.0;
    if (!(info.sampleRate >= kMinSampleRate && info.sampleRate <= kMaxSampleRate))
        info.sampleRate = fallbackSampleRate;
    if (!isFiniteValue(info.nanoSeconds)) {
        info.nanoSeconds = 0.0;
        info.flags &= ~kVstNanosValid;
    }
    if (!isFiniteValue(info.ppqPos)) {
        info.ppqPos = 0.0;
        info.flags &= ~kVstPpqPosValid;
    }
    if (!(info.tempo >= kMinTempo && info.tempo <= kMaxTempo)) {
        info.tempo = 120.0;
        info.flags &= ~kVstTempoValid;
    }
    if (!isFiniteValue(info.barStartPos)) {
        info.barStartPos = 0.0;
        info.flags &= ~kVstBarsValid;
    }
    if (!isFiniteValue(info.cycleStartPos) || !isFiniteValue(info.cycleEndPos)) {
        info.cycleStartPos = 0.0;
        info.cycleEndPos = 0.0;
        info.flags &= ~kVstCyclePosValid;
    }
    if (info.timeSigNumerator < 1 || info.timeSigNumerator > 256 || info.timeSigDenominator < 1
        || info.timeSigDenominator > 256) {
        info.timeSigNumerator = 4;
        info.timeSigDenominator = 4;
        info.flags &= ~kVstTimeSigValid;
    }
}

bool AudioEffectX::sendVstEventsToHost(VstEvents* events)
{
    if (!events)
        return false;
    return callHost(audioMasterProcessEvents, 0, 0, events) == 1;
}

intptr_t AudioEffectX::hostVendorSpecific(int32_t index, intptr_t value, void* ptr, float opt)
{
    return callHost(audioMasterVendorSpecific, index, value, ptr, opt);
}

int32_t AudioEffectX::canHostDo(const char* text)
{
    if (!text)
        return 0;
    intptr_t answer = callHost(audioMasterCanDo, 0, 0, const_cast<char*>(text));
    return answer > 0 ? 1 : (answer < 0 ? -1 : 0);
}

bool AudioEffectX::needIdle()
{
    return callHost(audioMasterNeedIdle) != 0;
}

bool AudioEffectX::readHostText(int32_t opcode, char* text, size_t maxLen)
{
    if (!text)
        return false;
    char scratch[kVstTextScratch] = {};
    bool answered = callHost(opcode, 0, 0, scratch) != 0;
    scratch[kVstTextScratch - 1] = 0;
    vstStrncpy(text, scratch, maxLen);
    return answered;
}

bool AudioEffectX::getHostVendorString(char* text)
{
    return readHostText(audioMasterGetVendorString, text, kVstMaxVendorStrLen);
}

bool AudioEffectX::getHostProductString(char* text)
{
    return readHostText(audioMasterGetProductString, text, kVstMaxProductStrLen);
}

int32_t AudioEffectX::getHostVendorVersion()
{
    return static_cast<int32_t>(callHost(audioMasterGetVendorVersion));
}

bool AudioEffectX::beginEdit(int32_t index)
{
    return callHost(audioMasterBeginEdit, index) != 0;
}

bool AudioEffectX::endEdit(int32_t index)
{
    return callHost(audioMasterEndEdit, index) != 0;
}

bool AudioEffectX::ioChanged()
{
    return callHost(audioMasterIOChanged) != 0;
}

bool AudioEffectX::updateDisplay()
{
    return callHost(audioMasterUpdateDisplay) != 0;
}

bool AudioEffectX::sizeWindow(int32_t width, int32_t height)
{
    return callHost(audioMasterSizeWindow, width, height) != 0;
}

double AudioEffectX::updateSampleRate()
{
    intptr_t rate = callHost(audioMasterGetSampleRate);
    if (rate >= static_cast<intptr_t>(kMinSampleRate) && rate <= static_cast<intptr_t>(kMaxSampleRate))
        sampleRate = static_cast<float>(rate);
    return sampleRate;
}

int32_t AudioEffectX::updateBlockSize()
{
    intptr_t size = callHost(audioMasterGetBlockSize);
    if (size >= 1 && size <= kMaxBlockSize)
        blockSize = static_cast<int32_t>(size);
    return blockSize;
}

int32_t AudioEffectX::getCurrentProcessLevel()
{
    return static_cast<int32_t>(callHost(audioMasterGetCurrentProcessLevel));
}

void AudioEffectX::wantEvents(int32_t filter)
{
    callHost(audioMasterWantMidi, 0, filter);
}
