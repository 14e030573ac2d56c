// One AAX instance of the instrument: creates and owns the instrument through
// the product's factory, drives it only through its VST2 record, mirrors its
// parameters as AAX parameters "pm00" … behind the master bypass, renders it
// with the host's MIDI and transport in slices of at most kBlockSize frames,
// answers its VST2 host callback, and carries its state chunk as the one
// AAX chunk 'vstc'.
//
// Threads: render and every host request the instrument makes inside it run
// on the host's render thread; parameter, chunk and notification calls on the
// host's other threads. No locks; render allocates nothing.
#pragma once

#include "platform/aax/AAX.h"
#include "AAX/DODUDE_CInstr.h"
#include "platform/vst2/VstEvents.h"
#include "platform/vst2/VstTimeInfo.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

class AAX_CEffectGUI;
class AAX_IMIDINode;
class AAX_IParameter;
class AAX_ITransport;
class AudioEffect;
struct AAX_CMidiPacket;
struct AEffect;

class DODUDE final : public DODUDE_CInstr
{
public:
    static constexpr AAX_CTypeID kChunkID = aaxFourCC("vstc");
    static constexpr int32_t kBlockSize = 1024;         // frames per processReplacing
    static constexpr int32_t kMaxChannels = 32;         // inputs and outputs used at most
    static constexpr int32_t kMaxMidiPackets = 2048;    // host packets passed per render call
    static constexpr double kDefaultSampleRate = 44100.0;
    static constexpr intptr_t kHostVersion = 2200;
    static constexpr int32_t kParameterNameLength = 8;
    static constexpr uint32_t kDefaultTicksPerQuarter = 960000;

    DODUDE();
    ~DODUDE() override;

    AAX_Result EffectInit() override;
    AAX_Result UpdateParameterNormalizedValue(const char* identifier, double value,
                                              AAX_EUpdateSource source) override;
    AAX_Result NotificationReceived(AAX_CTypeID type, const void* data, uint32_t bytes) override;
    AAX_Result GetNumberOfChunks(int32_t* count) override;
    AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* chunkID) override;
    AAX_Result GetChunkSize(AAX_CTypeID chunkID, uint32_t* bytes) override;
    AAX_Result GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* chunk) override;
    AAX_Result SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk) override;
    AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk, bool* equal) override;
    void render(AaxRenderContext* context) override;

    // "pm%.2d" of index.
    static void parameterIdFromIndex(char* identifier, size_t size, int32_t index);
    // The instrument's parameter an identifier names: "pm" and a decimal
    // number below the instrument's parameter count; -1 otherwise.
    int32_t parameterIndexFromId(const char* identifier) const;

    // The VST2 host callback's work for this instance (any thread).
    intptr_t dispatchHostRequest(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                 float opt);
    // The host's transport into record, as the mask asks; answers whether it plays.
    // Without a transport kept by a render call the record is left as it is.
    bool fillTimeInfo(int32_t mask, VstTimeInfo& record);
    // The instrument's MIDI events to the host's output node: only during this
    // instance's render call, while not bypassed, when the node was described.
    void sendEventsToHost(const VstEvents* events);

    // The instance's GUI object registers itself (null: unregisters whoever is
    // registered); window-size requests of the instrument go to its container.
    void registerEditor(AAX_CEffectGUI* editor) { editor_.store(editor, std::memory_order_release); }
    // Unregisters editor if it is the registered one (a newer GUI object stays).
    void unregisterEditor(AAX_CEffectGUI* editor)
    {
        editor_.compare_exchange_strong(editor, nullptr, std::memory_order_acq_rel);
    }
    AAX_CEffectGUI* registeredEditor() const { return editor_.load(std::memory_order_acquire); }

    AudioEffect* instrument() const { return instrument_; }
    AEffect* effect() const { return effect_; }
    const VstTimeInfo& timeInfo() const { return timeInfo_; }
    double sampleRate() const { return sampleRate_; }
    // Host channels of the main and aux output stems.
    int32_t hostOutputChannels() const { return hostOutputChannels_; }

private:
    // The instrument's state afresh into chunk_; answers its bytes.
    int32_t takeChunk();
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);
    void passMidiPackets(AAX_IMIDINode* node, int32_t frames);
    void prepareChannels(float** hostInputs, float** hostOutputs);
    void advanceChannels(int32_t frames);
    void finishOutputs(float** hostInputs, float** hostOutputs, int32_t frames, bool bypassed);
    void silenceHostOutputs(float** hostOutputs, int32_t frames);
    bool instrumentEditorOpen() const;
    bool renderingOnThisThread() const;
    // Writes what was counted on the render thread to the debug log (other threads).
    void flushRenderLog();

    AAX_IParameter* bypass_ = nullptr;           // owned by the parameter manager
    AudioEffect* instrument_ = nullptr;          // owned; ended by effClose
    AEffect* effect_ = nullptr;
    std::atomic<AAX_ITransport*> transport_{nullptr};   // kept from the last render call
    AAX_IMIDINode* midiOut_ = nullptr;           // during a render call only
    VstTimeInfo timeInfo_{};
    bool softBypass_ = false;
    bool lastBypass_ = false;
    std::vector<char> chunk_;                    // the last chunk taken, our own copy
    std::atomic<AAX_CEffectGUI*> editor_{nullptr};
    double sampleRate_ = 0.0;                    // Hz, as the instrument has it

    // Channels, set up by EffectInit.
    int32_t inputStemChannels_ = 0;
    int32_t outputStemChannels_ = 0;
    int32_t hostOutputChannels_ = 0;
    int32_t inputsUsed_ = 0;
    std::vector<int32_t> hostChannelOfOutput_;   // per instrument output; -1: discarded
    std::vector<uint8_t> hostChannelFed_;        // per host output channel
    int32_t outputsUsed_ = 0;
    std::vector<float*> inputs_;                 // per instrument input
    std::vector<float*> outputs_;                // per instrument output
    std::vector<float> silentInput_;             // kBlockSize frames of silence
    bool silentInputUsed_ = false;               // an input of the instrument reads it
    std::vector<float> discardOutput_;           // kBlockSize frames nobody hears

    // Host MIDI of one render call, each packet as a one-event list; the
    // events stay valid until the call ends, as VST2 promises.
    std::vector<VstMidiEvent> midiEvents_;
    std::vector<VstEventsArray<1>> midiLists_;

    std::atomic<uint32_t> droppedPackets_{0};
    std::atomic<uint32_t> eventListsWhileRendering_{0};
};

// The VST2 host callback the wrapper hands to the instrument factory. Finds the
// instance in the record's resvd1, else in currentWrapper; answers 0 without one.
intptr_t aaxHostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

// The instance whose EffectInit is creating its instrument on this thread
// (the record's resvd1 is not set yet); null at every other time.
extern thread_local DODUDE* currentWrapper;
