// The effect base of the VST2 layer: owns the effect record that the host sees,
// turns the host's calls on that record into virtual calls (the 1.0 opcodes
// here, the 2.x opcodes in AudioEffectX) and wraps the basic host callbacks.
//
// Host input is checked before it reaches a virtual: a null record, object or
// text pointer, a parameter or program index out of range, a sample rate that
// is not a finite number in [kMinSampleRate, kMaxSampleRate], a block size
// outside [1, kMaxBlockSize], null buffer arrays or channels, or a negative
// frame count are refused (logged on the GUI thread, counted on the audio
// thread) and never reach the plug-in. Texts written for the host are cut to
// the interface's limits whatever a virtual writes.
#pragma once

#include "platform/vst2/AEffect.h"

#include <atomic>
#include <cstdint>

class AEffEditor;

class AudioEffect
{
public:
    static constexpr float kMinSampleRate = 1000.0f;       // Hz
    static constexpr float kMaxSampleRate = 1536000.0f;    // Hz, 8 x 192 kHz
    static constexpr int32_t kMaxBlockSize = 1 << 20;      // frames

    AudioEffect(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams);
    // Deletes the editor.
    virtual ~AudioEffect();

    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    // Host to plug-in. dispatcher routes one opcode to the operations below.
    virtual intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

    virtual void open() {}
    virtual void close() {}
    virtual void setProgram(int32_t program) { curProgram = program; }
    virtual int32_t getProgram() { return curProgram; }
    virtual void setProgramName(const char* name);
    // Text outputs hold kVstMaxProgNameLen + 1 (program) or kVstMaxParamStrLen + 1
    // (parameter) bytes; the dispatcher cuts longer texts.
    virtual void getProgramName(char* name);
    virtual void getParameterLabel(int32_t index, char* label);
    virtual void getParameterDisplay(int32_t index, char* text);
    virtual void getParameterName(int32_t index, char* text);
    virtual void setSampleRate(float newSampleRate) { sampleRate = newSampleRate; }
    virtual void setBlockSize(int32_t newBlockSize) { blockSize = newBlockSize; }
    virtual void suspend() {}
    virtual void resume() {}
    // Points *data at the state; answers its size in bytes (0: none). The data
    // stays valid until the next call.
    virtual int32_t getChunk(void** data, bool isPreset = false);
    virtual int32_t setChunk(void* data, int32_t byteSize, bool isPreset = false);
    // value is normalized, 0..1.
    virtual void setParameter(int32_t index, float value);
    virtual float getParameter(int32_t index);

    // Audio thread. process adds to the outputs (deprecated by the interface;
    // a plug-in may use the slot as its own block body).
    virtual void process(float** inputs, float** outputs, int32_t sampleFrames);
    virtual void processReplacing(float** inputs, float** outputs, int32_t sampleFrames);
    virtual void processDoubleReplacing(double** inputs, double** outputs, int32_t sampleFrames);

    // Set-up, normally from the constructor.
    void setUniqueID(int32_t id) { cEffect.uniqueID = id; }
    void setNumInputs(int32_t inputs);
    void setNumOutputs(int32_t outputs);
    void setInitialDelay(int32_t frames);
    void canProcessReplacing(bool state = true) { setFlag(effFlagsCanReplacing, state); }
    void canDoubleReplacing(bool state = true) { setFlag(effFlagsCanDoubleReplacing, state); }
    void programsAreChunks(bool state = true) { setFlag(effFlagsProgramChunks, state); }
    // Takes ownership; the host learns that an editor exists.
    void setEditor(AEffEditor* newEditor);

    AEffect* getAeffect() { return &cEffect; }
    AEffEditor* getEditor() { return editor; }
    float getSampleRate() const { return sampleRate; }
    int32_t getBlockSize() const { return blockSize; }
    int32_t getNumInputs() const { return cEffect.numInputs; }
    int32_t getNumOutputs() const { return cEffect.numOutputs; }
    audioMasterCallback getAudioMaster() const { return audioMaster; }

    // Plug-in to host.
    int32_t getMasterVersion();
    int32_t getCurrentUniqueId();
    void masterIdle();
    // Sets the parameter and tells the host that the user changed it.
    virtual void setParameterAutomated(int32_t index, float value);

    // Audio calls refused because the host passed unusable buffers, since the
    // effect was created. The GUI thread logs new ones at the next suspend.
    uint32_t refusedBlocks() const { return refusedBlockCount.load(std::memory_order_relaxed); }

    // The effect behind a record, or null when the record is null or not ours.
    static AudioEffect* fromAeffect(AEffect* effect);

protected:
    // Calls the host; 0 when there is no host callback.
    intptr_t callHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f) const;
    void setFlag(int32_t flag, bool state);
    void logRefusedBlocks();

    audioMasterCallback audioMaster;
    AEffEditor* editor = nullptr;
    float sampleRate = 44100.0f;     // Hz
    int32_t blockSize = 1024;        // frames
    int32_t numPrograms;
    int32_t numParams;
    int32_t curProgram = 0;
    AEffect cEffect{};

private:
    static intptr_t dispatchEffect(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                   void* ptr, float opt);
    static void processEffect(AEffect* effect, float** inputs, float** outputs, int32_t sampleFrames);
    static void processReplacingEffect(AEffect* effect, float** inputs, float** outputs,
                                       int32_t sampleFrames);
    static void processDoubleReplacingEffect(AEffect* effect, double** inputs, double** outputs,
                                             int32_t sampleFrames);
    static void setParameterEffect(AEffect* effect, int32_t index, float value);
    static float getParameterEffect(AEffect* effect, int32_t index);

    template <typename Sample>
    bool buffersUsable(Sample** inputs, Sample** outputs, int32_t sampleFrames);

    std::atomic<uint32_t> refusedBlockCount{0};
    uint32_t loggedRefusedBlocks = 0;
};
