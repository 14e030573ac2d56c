// One instance in the fake AAX host: the plug-in's effect-parameters object,
// its controller and automation, and its render context with the buffers,
// MIDI nodes and private data the component described.
#pragma once

#include "platform/aax/AAX_CEffectParameters.h"
#include "tools/testhost/AllocationCounter.h"
#include "tools/fake-aax-host/Description.h"
#include "tools/fake-aax-host/FakeEditor.h"
#include "tools/fake-aax-host/FakeAutomation.h"
#include "tools/fake-aax-host/FakeController.h"
#include "tools/fake-aax-host/FakeMidiNode.h"
#include "tools/testhost/MidiScript.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fakeaax {

class AssertionLog;
class FakeTransport;

struct InstanceOptions
{
    int32_t maxFrames = 8192;           // the longest render call
    size_t maxPackets = 1024;           // input packets per call
    size_t maxAutomation = 4096;        // automation requests kept
    bool markOutputs = true;            // fill the outputs with kUntouched before each call
};

// What an output holds where the plug-in did not write it.
inline constexpr float kUntouched = 1234.5f;

class FakeInstance
{
public:
    FakeInstance(const EffectDescription& effect, const InstanceOptions& options, FakeTransport& transport,
                 AssertionLog& assertions);
    ~FakeInstance();

    FakeInstance(const FakeInstance&) = delete;
    FakeInstance& operator=(const FakeInstance&) = delete;

    // Procedure 0, Initialize (answering EffectInit), then ResetFieldData of
    // every private-data field. False with error when no object was made.
    bool create(double sampleRate, bool sampleRateKnown, std::string& error);

    AAX_CEffectParameters* parameters() const { return parameters_; }
    AAX_Result initResult() const { return initResult_; }
    const EffectDescription& effect() const { return effect_; }
    const ComponentDescription& component() const { return effect_.components.front(); }
    FakeController& controller() { return *controller_; }
    FakeAutomation& automation() { return automation_; }
    FakeMidiNode* inputNode() { return inputNode_; }
    FakeMidiNode* outputNode() { return outputNode_; }

    int32_t inputChannels() const { return static_cast<int32_t>(inputs_.size()); }
    int32_t outputChannels() const { return static_cast<int32_t>(outputs_.size()); }
    // This call's buffers, maxFrames long.
    float* input(int32_t channel) { return inputs_[size_t(channel)].data(); }
    float* output(int32_t channel) { return outputs_[size_t(channel)].data(); }

    // A packet for the next render call; a message as bytes (at most four per packet).
    bool queuePacket(const AAX_CMidiPacket& packet);
    bool queueMessage(uint32_t timestamp, const std::vector<uint8_t>& bytes);

    // The parameters as the host moves them.
    AAX_Result setParameter(const char* identifier, double normalizedValue);

    // The chunk through GetChunkSize and GetChunk (room for exactly the size
    // answered, or room bytes when room >= 0); restored through SetChunk.
    AAX_Result saveChunk(std::vector<char>& data, AAX_CTypeID chunkID, int32_t room = -1);
    AAX_Result restoreChunk(const std::vector<char>& data, AAX_CTypeID chunkID);
    AAX_Result compareChunk(const std::vector<char>& data, AAX_CTypeID chunkID, bool& equal);

    // The editor: the GUI object through procedure 1, shown in a window of
    // the host's (see FakeEditor). Null with error when the effect has no GUI
    // creator, the creator answers null or the window cannot be made.
    FakeEditor* openEditor(const EditorOptions& options, std::string& error);
    // Hidden and its GUI object deleted.
    void closeEditor() { editor_.reset(); }
    FakeEditor* editor() const { return editor_.get(); }

    // Scripted MIDI of a whole render (frames from its start), and what it made.
    void schedule(std::vector<testhost::ScheduledEvent> events) { scheduled_ = std::move(events); }
    std::vector<std::vector<float>>& rendered() { return rendered_; }

    // The host's side of one render call.
    void beginCall(int64_t clock, int32_t frames);
    void endCall();
    void* context() { return context_.data(); }
    int32_t calls() const { return calls_; }

    // Scripted renders: the events of [start, start + frames) into the next call.
    void queueScheduled(int64_t start, int32_t frames);
    void resetSchedule() { nextScheduled_ = 0; }

private:
    FakeMidiNode* makeNode(const FieldDescription& field);

    EffectDescription effect_;
    InstanceOptions options_;
    FakeTransport& transport_;
    AssertionLog& assertions_;
    std::unique_ptr<FakeController> controller_;
    FakeAutomation automation_;
    AAX_CEffectParameters* parameters_ = nullptr;
    std::unique_ptr<FakeEditor> editor_;       // gone before the parameters object
    AAX_Result initResult_ = AAX_SUCCESS;

    std::vector<void*> context_;
    std::vector<std::vector<float>> inputs_;
    std::vector<std::vector<float>> outputs_;
    std::vector<float*> inputPointers_;
    std::vector<float*> outputPointers_;
    std::vector<std::vector<uint8_t>> privateData_;
    std::vector<std::unique_ptr<FakeMidiNode>> nodes_;
    FakeMidiNode* inputNode_ = nullptr;
    FakeMidiNode* outputNode_ = nullptr;
    std::vector<float> meters_;
    std::vector<float*> meterPointers_;
    int32_t bufferLength_ = 0;
    int64_t clock_ = 0;
    int32_t calls_ = 0;

    std::vector<testhost::ScheduledEvent> scheduled_;
    size_t nextScheduled_ = 0;
    std::vector<std::vector<float>> rendered_;
};

}  // namespace fakeaax
