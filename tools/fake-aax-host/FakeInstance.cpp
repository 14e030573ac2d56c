/*
 * Builds what a host must hand to a plug-in's render procedure and owns it for the life of the
 * instance. Creation turns the component's field descriptions into a table of pointers to buffers,
 * counters, MIDI nodes and private blocks, then makes and initialises the parameters object. The
 * table is built once; a render call only changes the values behind it. The order for a call is to
 * queue its MIDI, then beginCall, the procedure run on context(), and endCall. Chunks and
 * parameter changes go straight to the parameters object, so they need a successful create first.
 */
#include "tools/fake-aax-host/FakeInstance.h"

#include "platform/aax/AAX_CEffectGUI.h"
#include "platform/aax/AAX_SPlugInChunk.h"
#include "tools/fake-aax-host/FakeCollection.h"
#include "tools/fake-aax-host/FakeTransport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace fakeaax {

FakeInstance::FakeInstance(const EffectDescription& effect, const InstanceOptions& options, FakeTransport& transport,
                           AssertionLog& assertions)
    : effect_(effect), options_(options), transport_(transport), assertions_(assertions),
      automation_(options.maxAutomation)
{
}

FakeInstance::~FakeInstance()
{
    // The GUI object was initialised with the parameters object, so it goes first. After a failed
    // create the pointer may be null, which delete accepts.
    editor_.reset();
    delete parameters_;
}

FakeEditor* FakeInstance::openEditor(const EditorOptions& options, std::string& error)
{
    // The GUI object is made once and reused while the editor exists; a later call shows it again
    // with the new options.
    if (!editor_) {
        const auto creator =
            reinterpret_cast<AAX_CreateEffectGUIProc>(effect_.procedure(AAX_eProcPtrID_Create_EffectGUI));
        if (!parameters_ || !creator) {
            error = "the effect registered no GUI creator";
            return nullptr;
        }
        AAX_CEffectGUI* gui = creator();
        if (!gui) {
            error = "the GUI creator answered null";
            return nullptr;
        }
        editor_ = std::make_unique<FakeEditor>(gui, parameters_);
    }
    if (!editor_->show(options, error)) {
        editor_.reset();
        return nullptr;
    }
    return editor_.get();
}

FakeMidiNode* FakeInstance::makeNode(const FieldDescription& field)
{
    // Nodes are held by pointer, so the addresses put in the context survive growth of the vector.
    nodes_.push_back(std::make_unique<FakeMidiNode>(field.midiType, field.name, options_.maxPackets, &transport_));
    return nodes_.back().get();
}

bool FakeInstance::create(double sampleRate, bool sampleRateKnown, std::string& error)
{
    if (effect_.components.empty() || !component().process) {
        error = "the effect has no component with a render procedure";
        return false;
    }
    const auto creator =
        reinterpret_cast<AAX_CreateEffectParametersProc>(effect_.procedure(AAX_eProcPtrID_Create_EffectParameters));
    if (!creator) {
        error = "the effect registered no effect-parameters creator";
        return false;
    }
    const ComponentDescription& described = component();
    controller_ = std::make_unique<FakeController>(
        assertions_, static_cast<AAX_EStemFormat>(described.property(AAX_eProperty_InputStemFormat, 0)),
        static_cast<AAX_EStemFormat>(described.property(AAX_eProperty_OutputStemFormat, 0)),
        described.outputChannels(), effect_.identifier);
    controller_->setSampleRate(sampleRate, sampleRateKnown);

    const int32_t frames = std::max(options_.maxFrames, 1);
    inputs_.assign(size_t(described.inputChannels()), std::vector<float>(size_t(frames), 0.0f));
    outputs_.assign(size_t(described.outputChannels()), std::vector<float>(size_t(frames), 0.0f));
    for (auto& channel : inputs_)
        inputPointers_.push_back(channel.data());
    for (auto& channel : outputs_)
        outputPointers_.push_back(channel.data());
    // A null closes each list: two channels give {first, second, null}, and with no channels the
    // slot still points at a valid list.
    inputPointers_.push_back(nullptr);
    outputPointers_.push_back(nullptr);

    context_.assign(size_t(described.fieldCount()), nullptr);
    for (const FieldDescription& field : described.fields) {
        // The slot follows the field's own index, not its place in the list; a slot that no field
        // claims stays null.
        void*& slot = context_[size_t(field.index)];
        switch (field.kind) {
        case FieldDescription::Kind::AudioIn:
            slot = inputPointers_.data();
            break;
        case FieldDescription::Kind::AudioOut:
            slot = outputPointers_.data();
            break;
        case FieldDescription::Kind::BufferLength:
            slot = &bufferLength_;
            break;
        case FieldDescription::Kind::Clock:
            slot = &clock_;
            break;
        case FieldDescription::Kind::MidiNode: {
            FakeMidiNode* node = makeNode(field);
            // The first local input node takes the queued packets; further ones only get their
            // context slot and the calls around a render.
            if (field.midiType == AAX_eMIDINodeType_LocalInput && !inputNode_)
                inputNode_ = node;
            if (field.midiType == AAX_eMIDINodeType_LocalOutput && !outputNode_)
                outputNode_ = node;
            slot = static_cast<AAX_IMIDINode*>(node);
            break;
        }
        case FieldDescription::Kind::PrivateData:
            // Filled with a non-zero pattern, so a field the plug-in leaves unset does not pass
            // for zeroed memory. Adding blocks may move the inner vectors, but the storage they
            // own stays put, so the slots remain valid.
            privateData_.emplace_back(size_t(std::max(field.bytes, 0)), uint8_t(0xA5));
            slot = privateData_.back().data();
            break;
        case FieldDescription::Kind::Meters:
            meters_.assign(field.meterIDs.size(), 0.0f);
            for (float& meter : meters_)
                meterPointers_.push_back(&meter);
            slot = meterPointers_.data();
            break;
        }
    }

    parameters_ = creator();
    if (!parameters_) {
        error = "the effect-parameters creator answered null";
        return false;
    }
    // A failing Initialize does not fail create; callers read the answer from initResult().
    initResult_ = parameters_->Initialize(controller_.get(), &automation_);
    size_t block = 0;
    for (const FieldDescription& field : described.fields)
        if (field.kind == FieldDescription::Kind::PrivateData) {
            // Blocks were added in field order above, so the same walk pairs each field with its
            // own block.
            std::vector<uint8_t>& data = privateData_[block++];
            parameters_->ResetFieldData(field.index, data.data(), static_cast<uint32_t>(data.size()));
        }
    return true;
}

bool FakeInstance::queuePacket(const AAX_CMidiPacket& packet)
{
    return inputNode_ && inputNode_->queue(packet);
}

bool FakeInstance::queueMessage(uint32_t timestamp, const std::vector<uint8_t>& bytes)
{
    // Cut into packets of up to four bytes sharing one timestamp: seven bytes become 4 and 3. An
    // empty message counts as not queued.
    bool queued = !bytes.empty();
    for (size_t at = 0; at < bytes.size(); at += 4) {
        AAX_CMidiPacket packet;
        packet.mTimestamp = timestamp;
        packet.mLength = static_cast<uint32_t>(std::min<size_t>(4, bytes.size() - at));
        std::memcpy(packet.mData, bytes.data() + at, packet.mLength);
        // queuePacket stands first so that the remaining packets are still tried after a refusal.
        queued = queuePacket(packet) && queued;
    }
    return queued;
}

void FakeInstance::queueScheduled(int64_t start, int32_t frames)
{
    // Needs events sorted by frame, as it stops at the first one beyond the block. With start 512
    // and 256 frames, frame 600 gets offset 88, frame 768 waits for the next block, and an overdue
    // frame 500 is moved to offset 0.
    while (nextScheduled_ < scheduled_.size() && scheduled_[nextScheduled_].frame < start + frames) {
        const testhost::ScheduledEvent& event = scheduled_[nextScheduled_++];
        const int64_t offset = std::max<int64_t>(event.frame - start, 0);
        queueMessage(static_cast<uint32_t>(offset), event.bytes);
    }
}

AAX_Result FakeInstance::setParameter(const char* identifier, double normalizedValue)
{
    return parameters_->UpdateParameterNormalizedValue(identifier, normalizedValue, AAX_eUpdateSource_Unspecified);
}

AAX_Result FakeInstance::saveChunk(std::vector<char>& data, AAX_CTypeID chunkID, int32_t room)
{
    uint32_t bytes = 0;
    AAX_Result result = parameters_->GetChunkSize(chunkID, &bytes);
    if (result != AAX_SUCCESS)
        return result;
    // A given room, 0 included, replaces the size answered, so GetChunk can be tried with a block
    // that is too short.
    const size_t capacity = room >= 0 ? size_t(room) : size_t(bytes);
    std::vector<char> block(kAAX_ChunkHeaderBytes + capacity + 1, '\0');
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(block.data());
    chunk->fSize = static_cast<int32_t>(capacity);
    chunk->fChunkID = chunkID;
    result = parameters_->GetChunk(chunkID, chunk);
    if (result != AAX_SUCCESS)
        return result;
    // fSize is read back after the plug-in had the chunk, so it is checked before it bounds the
    // copy.
    if (chunk->fSize < 0 || size_t(chunk->fSize) > capacity)
        return AAX_ERROR_INVALID_ARGUMENT;
    data.assign(chunk->fData, chunk->fData + chunk->fSize);
    return AAX_SUCCESS;
}

namespace {

std::vector<char> chunkBlock(const std::vector<char>& data, AAX_CTypeID chunkID)
{
    std::vector<char> block(kAAX_ChunkHeaderBytes + data.size() + 1, '\0');
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(block.data());
    chunk->fSize = static_cast<int32_t>(data.size());
    chunk->fChunkID = chunkID;
    std::copy(data.begin(), data.end(), chunk->fData);
    return block;
}

}  // namespace

AAX_Result FakeInstance::restoreChunk(const std::vector<char>& data, AAX_CTypeID chunkID)
{
    const std::vector<char> block = chunkBlock(data, chunkID);
    return parameters_->SetChunk(chunkID, reinterpret_cast<const AAX_SPlugInChunk*>(block.data()));
}

AAX_Result FakeInstance::compareChunk(const std::vector<char>& data, AAX_CTypeID chunkID, bool& equal)
{
    const std::vector<char> block = chunkBlock(data, chunkID);
    return parameters_->CompareActiveChunk(reinterpret_cast<const AAX_SPlugInChunk*>(block.data()), &equal);
}

void FakeInstance::beginCall(int64_t clock, int32_t frames)
{
    clock_ = clock;
    bufferLength_ = frames;
    // Whole buffers are marked, not just this call's frames, so writes past the requested length
    // show as well.
    if (options_.markOutputs)
        for (auto& channel : outputs_)
            std::fill(channel.begin(), channel.end(), kUntouched);
    // Each node publishes its queued packets now, so anything queued later misses this call.
    // calls_ still counts only the finished calls.
    for (auto& node : nodes_)
        node->beginCall(clock, calls_);
}

void FakeInstance::endCall()
{
    for (auto& node : nodes_)
        node->endCall();
    ++calls_;
}

}  // namespace fakeaax
