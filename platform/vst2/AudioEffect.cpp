#include "platform/vst2/AudioEffect.h"

#include "platform/vst2/AEffEditor.h"
#include "platform/vst2/ERect.h"
#include "foundation/Log.h"
#include "platform/vst2/VstOpcodes.h"
#include "platform/vst2/VstStrings.h"

#include <cmath>
#include <cstring>

namespace {

// Lets fill write a text into scratch room, then hands the host at most
// maxLen characters of it.
template <typename Fill>
void copyFilledText(void* ptr, size_t maxLen, Fill fill)
{
    char text[kVstTextScratch] = {};
    fill(text);
    text[kVstTextScratch - 1] = 0;
    vstStrncpy(static_cast<char*>(ptr), text, maxLen);
}

}  // namespace

AudioEffect::AudioEffect(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams)
    : audioMaster(audioMaster),
      numPrograms(numPrograms > 0 ? numPrograms : 0),
      numParams(numParams > 0 ? numParams : 0)
{
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = &AudioEffect::dispatchEffect;
    cEffect.process = &AudioEffect::processEffect;
    cEffect.setParameter = &AudioEffect::setParameterEffect;
    cEffect.getParameter = &AudioEffect::getParameterEffect;
    cEffect.numPrograms = this->numPrograms;
    cEffect.numParams = this->numParams;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.ioRatio = 1.0f;
    cEffect.object = this;
    cEffect.uniqueID = vstFourCC("NoEf");
    cEffect.version = 1;
    cEffect.processReplacing = &AudioEffect::processReplacingEffect;
    cEffect.processDoubleReplacing = &AudioEffect::processDoubleReplacingEffect;
}

AudioEffect::~AudioEffect()
{
    delete editor;
}

AudioEffect* AudioEffect::fromAeffect(AEffect* effect)
{
    if (!effect || effect->magic != kEffectMagic || !effect->object)
        return nullptr;
    return static_cast<AudioEffect*>(effect->object);
}

intptr_t AudioEffect::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    auto validParameter = [this](int32_t i) { return i >= 0 && i < numParams; };

    switch (opcode) {
    case effOpen:
        open();
        return 0;
    case effClose:
        close();
        return 0;
    case effSetProgram:
        if (value < 0 || value >= numPrograms) {
            logDebug("Host asked for program %ld of %d: ignored\n", static_cast<long>(value), numPrograms);
            return 0;
        }
        setProgram(static_cast<int32_t>(value));
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName: {
        if (!ptr)
            return 0;
        char name[kVstMaxProgNameLen + 1];
        vstStrncpy(name, static_cast<const char*>(ptr), kVstMaxProgNameLen);
        setProgramName(name);
        return 0;
    }
    case effGetProgramName:
        if (!ptr)
            return 0;
        copyFilledText(ptr, kVstMaxProgNameLen, [this](char* text) { getProgramName(text); });
        return 1;
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName:
        if (!ptr)
            return 0;
        if (!validParameter(index)) {
            *static_cast<char*>(ptr) = 0;
            return 0;
        }
        copyFilledText(ptr, kVstMaxParamStrLen, [this, opcode, index](char* text) {
            if (opcode == effGetParamLabel)
                getParameterLabel(index, text);
            else if (opcode == effGetParamDisplay)
                getParameterDisplay(index, text);
            else
                getParameterName(index, text);
        });
        return 1;
    case effSetSampleRate:
        // The negated test also refuses NaN.
        if (!(opt >= kMinSampleRate && opt <= kMaxSampleRate)) {
            logError("Host sample rate %g Hz refused: outside %g..%g Hz\n", static_cast<double>(opt),
                     static_cast<double>(kMinSampleRate), static_cast<double>(kMaxSampleRate));
            return 0;
        }
        setSampleRate(opt);
        return 1;
    case effSetBlockSize:
        if (value < 1 || value > kMaxBlockSize) {
            logError("Host block size %ld frames refused: outside 1..%d\n", static_cast<long>(value),
                     kMaxBlockSize);
            return 0;
        }
        setBlockSize(static_cast<int32_t>(value));
        return 1;
    case effMainsChanged:
        if (value) {
            resume();
        } else {
            suspend();
            logRefusedBlocks();
        }
        return 0;
    case effEditGetRect: {
        if (!ptr)
            return 0;
        ERect* rect = nullptr;
        bool answered = editor && editor->getRect(&rect) && rect;
        *static_cast<ERect**>(ptr) = answered ? rect : nullptr;
        return answered ? 1 : 0;
    }
    case effEditOpen:
        return editor && editor->open(ptr) ? 1 : 0;
    case effEditClose:
        if (editor)
            editor->close();
        return 0;
    case effEditIdle:
        if (editor)
            editor->idle();
        return 0;
    case effGetChunk: {
        if (!ptr)
            return 0;
        void* data = nullptr;
        int32_t size = getChunk(&data, index != 0);
        if (size <= 0 || !data) {
            *static_cast<void**>(ptr) = nullptr;
            return 0;
        }
        *static_cast<void**>(ptr) = data;
        return size;
    }
    case effSetChunk: {
        int32_t size = (ptr && value > 0 && value <= INT32_MAX) ? static_cast<int32_t>(value) : 0;
        return setChunk(size ? ptr : nullptr, size, index != 0);
    }
    default:
        return 0;
    }
}

void AudioEffect::setProgramName(const char*)
{
}

void AudioEffect::getProgramName(char* name)
{
    *name = 0;
}

void AudioEffect::getParameterLabel(int32_t, char* label)
{
    *label = 0;
}

void AudioEffect::getParameterDisplay(int32_t, char* text)
{
    *text = 0;
}

void AudioEffect::getParameterName(int32_t, char* text)
{
    *text = 0;
}

int32_t AudioEffect::getChunk(void**, bool)
{
    return 0;
}

int32_t AudioEffect::setChunk(void*, int32_t, bool)
{
    return 0;
}

void AudioEffect::setParameter(int32_t, float)
{
}

float AudioEffect::getParameter(int32_t)
{
    return 0.0f;
}

void AudioEffect::process(float**, float**, int32_t)
{
}

void AudioEffect::processReplacing(float**, float**, int32_t)
{
}

void AudioEffect::processDoubleReplacing(double**, double**, int32_t)
{
}

void AudioEffect::setNumInputs(int32_t inputs)
{
    cEffect.numInputs = inputs > 0 ? inputs : 0;
}

void AudioEffect::setNumOutputs(int32_t outputs)
{
    cEffect.numOutputs = outputs > 0 ? outputs : 0;
}

void AudioEffect::setInitialDelay(int32_t frames)
{
    cEffect.initialDelay = frames > 0 ? frames : 0;
}

void AudioEffect::setEditor(AEffEditor* newEditor)
{
    if (editor && editor != newEditor)
        delete editor;
    editor = newEditor;
    setFlag(effFlagsHasEditor, editor != nullptr);
}

void AudioEffect::setFlag(int32_t flag, bool state)
{
    if (state)
        cEffect.flags |= flag;
    else
        cEffect.flags &= ~flag;
}

intptr_t AudioEffect::callHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) const
{
    if (!audioMaster)
        return 0;
    return audioMaster(const_cast<AEffect*>(&cEffect), opcode, index, value, ptr, opt);
}

int32_t AudioEffect::getMasterVersion()
{
    intptr_t version = callHost(audioMasterVersion);
    return version > 0 && version <= INT32_MAX ? static_cast<int32_t>(version) : 0;
}

int32_t AudioEffect::getCurrentUniqueId()
{
    return static_cast<int32_t>(callHost(audioMasterCurrentId));
}

void AudioEffect::masterIdle()
{
    callHost(audioMasterIdle);
}

void AudioEffect::setParameterAutomated(int32_t index, float value)
{
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

void AudioEffect::logRefusedBlocks()
{
    uint32_t refused = refusedBlockCount.load(std::memory_order_relaxed);
    if (refused != loggedRefusedBlocks) {
        logError("Host passed %u audio blocks with missing buffers; they were not processed\n",
                 refused - loggedRefusedBlocks);
        loggedRefusedBlocks = refused;
    }
}

// --- the record's entry points ---------------------------------------------

intptr_t AudioEffect::dispatchEffect(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                     void* ptr, float opt)
{
    AudioEffect* self = fromAeffect(effect);
    if (!self)
        return 0;
    if (opcode == effClose) {
        // The host gives the effect up with this call: the record goes with it.
        self->dispatcher(effClose, index, value, ptr, opt);
        delete self;
        return 1;
    }
    return self->dispatcher(opcode, index, value, ptr, opt);
}

template <typename Sample>
bool AudioEffect::buffersUsable(Sample** inputs, Sample** outputs, int32_t sampleFrames)
{
    if (sampleFrames == 0)
        return false;
    bool usable = sampleFrames > 0;
    const int32_t numInputs = cEffect.numInputs;
    const int32_t numOutputs = cEffect.numOutputs;
    if (numInputs > 0 && !inputs)
        usable = false;
    for (int32_t i = 0; usable && i < numInputs; ++i)
        usable = inputs[i] != nullptr;
    if (numOutputs > 0 && !outputs)
        usable = false;
    for (int32_t i = 0; usable && i < numOutputs; ++i)
        usable = outputs[i] != nullptr;
    if (!usable)
        refusedBlockCount.fetch_add(1, std::memory_order_relaxed);
    return usable;
}

void AudioEffect::processEffect(AEffect* effect, float** inputs, float** outputs, int32_t sampleFrames)
{
    AudioEffect* self = fromAeffect(effect);
    // Accumulating: refused blocks leave the host's buffers as they are.
    if (self && self->buffersUsable(inputs, outputs, sampleFrames))
        self->process(inputs, outputs, sampleFrames);
}

namespace {

template <typename Sample>
void silenceOutputs(Sample** outputs, int32_t numOutputs, int32_t sampleFrames)
{
    if (!outputs || sampleFrames <= 0)
        return;
    for (int32_t i = 0; i < numOutputs; ++i)
        if (outputs[i])
            std::memset(outputs[i], 0, sizeof(Sample) * static_cast<size_t>(sampleFrames));
}

}  // namespace

void AudioEffect::processReplacingEffect(AEffect* effect, float** inputs, float** outputs,
                                         int32_t sampleFrames)
{
    AudioEffect* self = fromAeffect(effect);
    if (!self)
        return;
    if (self->buffersUsable(inputs, outputs, sampleFrames))
        self->processReplacing(inputs, outputs, sampleFrames);
    else
        silenceOutputs(outputs, self->cEffect.numOutputs, sampleFrames);
}

void AudioEffect::processDoubleReplacingEffect(AEffect* effect, double** inputs, double** outputs,
                                               int32_t sampleFrames)
{
    AudioEffect* self = fromAeffect(effect);
    if (!self)
        return;
    if (self->buffersUsable(inputs, outputs, sampleFrames))
        self->processDoubleReplacing(inputs, outputs, sampleFrames);
    else
        silenceOutputs(outputs, self->cEffect.numOutputs, sampleFrames);
}

void AudioEffect::setParameterEffect(AEffect* effect, int32_t index, float value)
{
    AudioEffect* self = fromAeffect(effect);
    if (!self || index < 0 || index >= self->numParams || std::isnan(value))
        return;
    self->setParameter(index, std::fmin(std::fmax(value, 0.0f), 1.0f));
}

float AudioEffect::getParameterEffect(AEffect* effect, int32_t index)
{
    AudioEffect* self = fromAeffect(effect);
    if (!self || index < 0 || index >= self->numParams)
        return 0.0f;
    return self->getParameter(index);
}
