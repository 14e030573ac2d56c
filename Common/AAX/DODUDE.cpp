/*
 * Runs one instrument, driven through its AEffect dispatcher, as an AAX effect instance.
 * EffectInit builds and opens the instrument, mirrors its parameters, and prepares the channel map
 * and buffers that render works from; the destructor closes it. Parameter changes and state chunks
 * go straight through to the instrument. A render call passes MIDI in, runs the instrument in
 * slices of at most kBlockSize frames, and then completes or bypasses the host's outputs. MIDI
 * packets dropped while rendering are only counted there, and the other entry points report the
 * count through flushRenderLog.
 */
#include "AAX/DODUDE.h"

#include "platform/aax/AAX_CParameter.h"
#include "platform/aax/AAX_IController.h"
#include "platform/aax/AAX_MIDI.h"
#include "platform/vst2/AEffEditor.h"
#include "AAX/AaxProduct.h"
#include "AAX/AaxRenderContext.h"
#include "AAX/AaxVariants.h"
#include "platform/vst2/AudioEffect.h"
#include "AAX/DODUDE_Desc.h"
#include "foundation/Log.h"
#include "platform/vst2/VstOpcodes.h"
#include "platform/vst2/VstSpeakerArrangement.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

// Bridges the time before resvd1 can be set, since the wrapper has no AEffect to store itself in
// until the factory has returned.
thread_local DODUDE* currentWrapper = nullptr;

namespace {

// The instance rendering on this thread, if any.
thread_local const DODUDE* renderingInstance = nullptr;

constexpr const char* kNoName = "Noname";

// The finite test is needed as well as the comparison, because positive infinity is greater than
// zero.
bool usableRate(double rate)
{
    return std::isfinite(rate) && rate > 0.0;
}

}  // namespace

DODUDE::DODUDE() = default;

DODUDE::~DODUDE()
{
    flushRenderLog();
    if (effect_)
        dispatch(effClose);   // the instrument ends itself
    // effClose has ended the instrument, so both pointers are stale here; nothing may delete it a
    // second time.
    effect_ = nullptr;
    instrument_ = nullptr;
}

// Needs a non-null effect_: callers test it first, or run only after EffectInit has set it.
intptr_t DODUDE::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

// --- set-up ----------------------------------------------------------------------------------

AAX_Result DODUDE::EffectInit()
{
    // Going on would replace effect_ while the first instrument is still open, and that one would
    // never receive effClose.
    if (effect_) {
        logError("AAX: an instance was initialised twice\n");
        return AAX_ERROR_INVALID_ARGUMENT;
    }
    char bypassID[64] = {};
    GetMasterBypassParameter(bypassID, sizeof(bypassID));
    auto* bypass = new AAX_CParameter<bool>(bypassID, "Master Bypass", false, AAX_CBinaryTaperDelegate<bool>(),
                                            AAX_CBinaryDisplayDelegate<bool>("bypass", "on"), true);
    bypass->SetNumberOfSteps(2);
    bypass->SetType(AAX_eParameterType_Discrete);
    // If the manager refuses the parameter, bypass_ stays null and render treats the instance as
    // never bypassed.
    if (mParameterManager.AddParameter(bypass) == AAX_SUCCESS)
        bypass_ = bypass;

    AAX_IController* controller = Controller();
    // These values stand when there is no controller: no input stem and a stereo output. The
    // effect identifier then stays empty, which matches no variant and so yields no aux stems.
    AAX_EStemFormat inputStem = AAX_eStemFormat_None;
    AAX_EStemFormat outputStem = AAX_eStemFormat_Stereo;
    char effectID[256] = {};
    int32_t hostChannels = -1;
    if (controller) {
        controller->GetInputStemFormat(&inputStem);
        controller->GetOutputStemFormat(&outputStem);
        controller->GetEffectID(effectID, sizeof(effectID));
        effectID[sizeof(effectID) - 1] = 0;
        if (controller->GetOutputChannelCount(&hostChannels) != AAX_SUCCESS)
            hostChannels = -1;
    }
    inputStemChannels_ = aaxStemChannelCount(inputStem);
    outputStemChannels_ = aaxStemChannelCount(outputStem);
    // What the host's buffers hold; silenced whole even without an instrument.
    hostOutputChannels_ = hostChannels >= 0 ? hostChannels : outputStemChannels_;

    // Requests the instrument makes while it is being built find this
    // instance here, on this thread only, and only until the factory returns.
    currentWrapper = this;
    AudioEffect* instrument = createInstrument(&aaxHostCallback);
    currentWrapper = nullptr;
    if (!instrument) {
        logError("AAX: the instrument could not be created; the instance stays silent\n");
        reportAssertion("instrument != nullptr");
        return AAX_ERROR_NULL_OBJECT;
    }
    instrument_ = instrument;
    effect_ = instrument->getAeffect();
    // Stores the way back from the AEffect to this instance. It is set before effOpen so that it
    // is already in place for requests made while the instrument opens.
    effect_->resvd1 = reinterpret_cast<intptr_t>(this);

    dispatch(effOpen);
    // Only a yes: an instrument answering -1 ("no") is bypassed by the wrapper.
    softBypass_ = dispatch(effCanDo, 0, 0, const_cast<char*>("bypass")) > 0;

    // An effect with more channels than its stems is asked to narrow itself: one with 2 inputs and
    // 2 outputs on mono stems is offered 1 and 1. If it keeps its channels, prepareChannels feeds
    // the surplus inputs silence and sends the surplus outputs to the discard buffer.
    if (!(effect_->flags & effFlagsIsSynth)
        && (inputStemChannels_ < effect_->numInputs || outputStemChannels_ < effect_->numOutputs)) {
        VstSpeakerArrangement input{};
        VstSpeakerArrangement output{};
        input.numChannels = inputStemChannels_;
        input.type = inputStemChannels_ == 1 ? kSpeakerArrMono : kSpeakerArrStereo;
        output.numChannels = outputStemChannels_;
        output.type = outputStemChannels_ == 1 ? kSpeakerArrMono : kSpeakerArrStereo;
        dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&input), &output);
    }
    // Read after the arrangement request, since a changed arrangement may change the instrument's
    // delay.
    if (controller)
        controller->SetSignalLatency(effect_->initialDelay);

    double rate = 0.0;
    if (!controller || controller->GetSampleRate(&rate) != AAX_SUCCESS || !usableRate(rate))
        rate = kDefaultSampleRate;
    sampleRate_ = rate;
    // Rate and block size are given while the instrument is still switched off; effMainsChanged
    // with 1 comes last and starts it. The block size is a promise that render keeps by cutting
    // longer calls into slices.
    dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
    dispatch(effSetBlockSize, 0, kBlockSize);
    dispatch(effMainsChanged, 0, 1);

    for (int32_t i = 0; i < effect_->numParams; ++i) {
        char name[64] = {};
        // Filled in beforehand so that an instrument which writes nothing still ends up with a
        // name.
        std::strcpy(name, kNoName);
        dispatch(effGetParamName, i, 0, name);
        name[sizeof(name) - 1] = 0;
        // Our VST2 layer writes an empty name where a plug-in has none.
        if (name[0] == 0)
            std::strcpy(name, kNoName);
        name[kParameterNameLength] = 0;
        char identifier[16] = {};
        parameterIdFromIndex(identifier, sizeof(identifier), i);
        if (identifier[0] == 0)
            continue;
        // The instrument's current value becomes the parameter's default. The linear 0 to 1 taper
        // makes the real and normalized values the same number, so UpdateParameterNormalizedValue
        // can hand it on unscaled.
        auto* parameter = new AAX_CParameter<float>(identifier, name, effect_->getParameter(effect_, i),
                                                    AAX_CLinearTaperDelegate<float, 0>(0.0f, 1.0f),
                                                    AAX_CNumberDisplayDelegate<float, 2, 0>(), true);
        parameter->SetNumberOfSteps(21);
        mParameterManager.AddParameter(parameter);
    }

    // Which host channel each instrument output feeds: the main stem, then
    // the aux stems as the description found them for this variant.
    std::vector<AaxAuxStem> stems;
    // The mixdown variant and unknown words get no aux stems, so the outputs beyond the main stem
    // stay unmapped and are discarded.
    const int variant = findAaxVariant(aaxVariantWord(effectID));
    if (variant >= 0 && variant != kAaxMixdownVariant && aaxIsInstrument(effect_))
        stems = collectAuxStems(effect_, outputStemChannels_);
    const int32_t outputs = std::max(effect_->numOutputs, 0);
    const int32_t described = mapAaxOutputs(outputs, outputStemChannels_, stems, hostChannelOfOutput_);
    // Never more channels than the host's buffers hold.
    if (hostChannels < 0)
        hostOutputChannels_ = described;
    hostChannelFed_.assign(static_cast<size_t>(hostOutputChannels_), 0);
    outputsUsed_ = 0;
    // Removes mappings the host's buffers cannot take; channel is a reference, so the table itself
    // changes. With 2 host channels, the map 0, 1, 2, 3 becomes 0, 1, -1, -1 and outputsUsed_ ends
    // at 2.
    for (int32_t o = 0; o < outputs; ++o) {
        int32_t& channel = hostChannelOfOutput_[size_t(o)];
        if (o >= kMaxChannels || channel >= hostOutputChannels_)
            channel = -1;
        if (channel >= 0) {
            hostChannelFed_[size_t(channel)] = 1;
            ++outputsUsed_;
        }
    }
    inputsUsed_ = std::min(inputStemChannels_, kMaxChannels);
    // At least one entry, so that data() gives processReplacing a real array even when the
    // instrument has no inputs or no outputs. prepareChannels points the spare entry at a scratch
    // buffer.
    inputs_.assign(static_cast<size_t>(std::max(effect_->numInputs, 1)), nullptr);
    outputs_.assign(static_cast<size_t>(std::max(outputs, 1)), nullptr);
    // One block is enough for both scratch buffers, because render never asks for more than
    // kBlockSize frames at once and advanceChannels leaves pointers to them where they are.
    silentInput_.assign(kBlockSize, 0.0f);
    discardOutput_.assign(kBlockSize, 0.0f);
    midiEvents_.assign(kMaxMidiPackets, VstMidiEvent{});
    midiLists_.assign(kMaxMidiPackets, VstEventsArray<1>{});
    // The lists hold pointers into midiEvents_, so that vector must not be resized or reallocated
    // after this loop.
    for (int32_t k = 0; k < kMaxMidiPackets; ++k) {
        midiLists_[size_t(k)].numEvents = 1;
        midiLists_[size_t(k)].events[0] = reinterpret_cast<VstEvent*>(&midiEvents_[size_t(k)]);
    }
    return AAX_SUCCESS;
}

// --- parameters ------------------------------------------------------------------------------

void DODUDE::parameterIdFromIndex(char* identifier, size_t size, int32_t index)
{
    // The number is padded to two digits: index 7 gives "pm07" and index 12 gives "pm12".
    if (identifier && size > 0)
        std::snprintf(identifier, size, "pm%.2d", static_cast<int>(index));
}

// Reads the number back out of an identifier: "pm07" gives 7. Other identifiers give -1, which
// callers take to mean that the parameter is not the instrument's.
int32_t DODUDE::parameterIndexFromId(const char* identifier) const
{
    if (!identifier || identifier[0] != 'p' || identifier[1] != 'm' || identifier[2] == 0)
        return -1;
    int32_t number = 0;
    for (const char* c = identifier + 2; *c; ++c) {
        if (*c < '0' || *c > '9')
            return -1;
        number = number * 10 + (*c - '0');
        // Tested after each digit, so that a long row of digits is refused before the number can
        // overflow.
        if (number > 99)
            return -1;
    }
    // Only the instrument's own parameters: a number beyond them is no parameter.
    const int32_t count = effect_ ? effect_->numParams : 0;
    // Without an instrument the count is 0 and no identifier is accepted.
    return number < count ? number : -1;
}

AAX_Result DODUDE::UpdateParameterNormalizedValue(const char* identifier, double value, AAX_EUpdateSource source)
{
    flushRenderLog();
    // The base class stores the value first; if it refuses, the instrument is not touched and
    // keeps matching the stored parameter.
    const AAX_Result result = AAX_CEffectParameters::UpdateParameterNormalizedValue(identifier, value, source);
    if (result != AAX_SUCCESS)
        return result;
    if (!effect_)
        return AAX_ERROR_NOT_INITIALIZED;
    const int32_t index = parameterIndexFromId(identifier);
    // Parameters of the wrapper's own, such as the master bypass, give -1 here. They are stored
    // but not sent on; render picks up the bypass at its next call.
    if (index >= 0) {
        // The value is read back from the parameter instead of being taken from the argument, so
        // the instrument gets what was actually stored.
        const AAX_IParameter* parameter = GetParameterByID(identifier);
        effect_->setParameter(effect_, index, static_cast<float>(parameter->GetNormalizedValue()));
    }
    return result;
}

AAX_Result DODUDE::NotificationReceived(AAX_CTypeID type, const void* data, uint32_t bytes)
{
    flushRenderLog();
    AAX_IController* controller = Controller();
    if (type == AAX_eNotificationEvent_SampleRateChanged && effect_ && controller) {
        double rate = 0.0;
        // A notice that repeats the current rate is ignored, which spares the instrument a
        // needless stop and restart.
        if (controller->GetSampleRate(&rate) == AAX_SUCCESS && usableRate(rate) && rate != sampleRate_) {
            // Between render calls: the instrument is switched off for the change.
            dispatch(effMainsChanged, 0, 0);
            dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
            dispatch(effMainsChanged, 0, 1);
            sampleRate_ = rate;
        }
    }
    return AAX_CEffectParameters::NotificationReceived(type, data, bytes);
}

// --- chunks ----------------------------------------------------------------------------------

int32_t DODUDE::takeChunk()
{
    // The instrument owns the buffer it answers with, so the bytes are copied into chunk_, where
    // they stay until the next takeChunk.
    void* data = nullptr;
    const intptr_t bytes = dispatch(effGetChunk, 0, 0, &data);
    // The upper limit leaves room for the chunk header, so that state plus header still fits in an
    // int32_t. A missing, empty or oversized state leaves chunk_ empty and the answer is 0.
    if (bytes <= 0 || !data || bytes > INT32_MAX - static_cast<intptr_t>(kAAX_ChunkHeaderBytes))
        chunk_.clear();
    else
        chunk_.assign(static_cast<const char*>(data), static_cast<const char*>(data) + bytes);
    return static_cast<int32_t>(chunk_.size());
}

AAX_Result DODUDE::GetNumberOfChunks(int32_t* count)
{
    if (!count)
        return AAX_ERROR_INVALID_ARGUMENT;
    if (!effect_)
        return AAX_ERROR_NOT_INITIALIZED;
    *count = 1;
    return AAX_SUCCESS;
}

AAX_Result DODUDE::GetChunkIDFromIndex(int32_t index, AAX_CTypeID* chunkID)
{
    // Index 0 is the only valid one, in step with the count of 1 from GetNumberOfChunks.
    if (index != 0)
        return AAX_ERROR_INVALID_CHUNK_INDEX;
    if (!chunkID)
        return AAX_ERROR_INVALID_ARGUMENT;
    *chunkID = kChunkID;
    return AAX_SUCCESS;
}

AAX_Result DODUDE::GetChunkSize(AAX_CTypeID chunkID, uint32_t* bytes)
{
    // Chunks with another identifier belong to the base class; the other chunk methods divide them
    // the same way. The size answered for our own counts the state alone, without the chunk
    // header.
    if (chunkID != kChunkID)
        return AAX_CEffectParameters::GetChunkSize(chunkID, bytes);
    flushRenderLog();
    if (!bytes)
        return AAX_ERROR_INVALID_ARGUMENT;
    if (!effect_)
        return AAX_ERROR_NOT_INITIALIZED;
    *bytes = static_cast<uint32_t>(takeChunk());
    return AAX_SUCCESS;
}

AAX_Result DODUDE::GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* chunk)
{
    if (chunkID != kChunkID)
        return AAX_CEffectParameters::GetChunk(chunkID, chunk);
    flushRenderLog();
    if (!chunk)
        return AAX_ERROR_INVALID_ARGUMENT;
    if (!effect_)
        return AAX_ERROR_NOT_INITIALIZED;
    // Taken afresh: the instrument may have replaced its buffer since the
    // host asked for the size, and the state may have grown.
    const int32_t bytes = takeChunk();
    // On entry fSize is the room the host provides; on success it becomes the number of bytes
    // written. When the room is too small, the chunk is left untouched.
    if (chunk->fSize < bytes) {
        logError("AAX: the host's chunk holds %d bytes, the state needs %d\n", static_cast<int>(chunk->fSize),
                 static_cast<int>(bytes));
        return AAX_ERROR_CHUNK_TOO_SMALL;
    }
    if (bytes > 0)
        std::memcpy(chunk->fData, chunk_.data(), static_cast<size_t>(bytes));
    chunk->fSize = bytes;
    return AAX_SUCCESS;
}

AAX_Result DODUDE::SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk)
{
    if (chunkID != kChunkID)
        return AAX_CEffectParameters::SetChunk(chunkID, chunk);
    flushRenderLog();
    // A size of 0 is let through and reaches the instrument as an empty state; only a null chunk
    // or a negative size is refused.
    if (!chunk || chunk->fSize < 0) {
        logError("AAX: a state chunk without data was not applied\n");
        return AAX_ERROR_INVALID_ARGUMENT;
    }
    if (!effect_)
        return AAX_ERROR_NOT_INITIALIZED;
    // The dispatcher takes a non-const pointer for every opcode, hence the cast.
    dispatch(effSetChunk, 0, chunk->fSize, const_cast<char*>(chunk->fData));
    return AAX_SUCCESS;
}

AAX_Result DODUDE::CompareActiveChunk(const AAX_SPlugInChunk* chunk, bool* equal)
{
    if (!chunk || !equal)
        return AAX_ERROR_INVALID_ARGUMENT;
    if (chunk->fChunkID != kChunkID)
        return AAX_CEffectParameters::CompareActiveChunk(chunk, equal);
    flushRenderLog();
    if (!effect_)
        return AAX_ERROR_NOT_INITIALIZED;
    // Compares against the state as it is now, which also replaces the contents of chunk_. The
    // sizes are compared first, so memcmp stays within both buffers.
    const int32_t bytes = takeChunk();
    *equal = chunk->fSize == bytes && (bytes == 0 || std::memcmp(chunk->fData, chunk_.data(), size_t(bytes)) == 0);
    return AAX_SUCCESS;
}

// --- rendering -------------------------------------------------------------------------------

void DODUDE::render(AaxRenderContext* context)
{
    if (!context)
        return;
    // A null or non-positive length counts as 0 frames, so the code below can rely on frames never
    // being negative.
    const int32_t frames = context->bufferLength && *context->bufferLength > 0 ? *context->bufferLength : 0;
    float** hostInputs = context->audioInputs;
    float** hostOutputs = context->audioOutputs;
    if (!effect_ || !effect_->processReplacing) {
        silenceHostOutputs(hostOutputs, frames);
        return;
    }
    // The previous instance is restored at the end, so that a render call nested inside another on
    // the same thread does not wipe out the outer one's mark.
    const DODUDE* outer = renderingInstance;
    renderingInstance = this;

    bool bypassed = false;
    if (bypass_)
        bypass_->GetValueAsBool(&bypassed);
    // The instrument is told only of changes, not of the state at each call; lastBypass_ remembers
    // what it was last told.
    if (softBypass_ && bypassed != lastBypass_) {
        dispatch(effSetBypass, 0, bypassed ? 1 : 0);
        lastBypass_ = bypassed;
    }
    if (!bypassed) {
        // Set before the incoming packets are passed, so that the node is in place for events the
        // instrument sends in answer. While bypassed, no MIDI goes in either direction.
        if (hasOutputMidiNode.load(std::memory_order_relaxed))
            midiOut_ = context->outputMIDI;
        if (hasInputMidiNode.load(std::memory_order_relaxed) && context->inputMIDI)
            passMidiPackets(context->inputMIDI, frames);
    }
    // Updated even while bypassed, because the instrument keeps processing then too.
    if (hasTransportNode.load(std::memory_order_relaxed) && context->transport)
        transport_.store(context->transport->GetTransport(), std::memory_order_release);

    prepareChannels(hostInputs, hostOutputs);
    // The loop body runs at least once, so a call with 0 frames still reaches processReplacing,
    // with a slice of 0. A call of kBlockSize + 10 frames gives two slices, kBlockSize and 10,
    // with one advance between them.
    int32_t remaining = frames;
    do {
        const int32_t slice = std::min(remaining, kBlockSize);
        // Kept silent even if the instrument wrote into its inputs.
        if (silentInputUsed_ && slice > 0)
            std::fill_n(silentInput_.begin(), slice, 0.0f);
        effect_->processReplacing(effect_, inputs_.data(), outputs_.data(), slice);
        remaining -= slice;
        if (remaining > 0)
            advanceChannels(slice);
    } while (remaining > 0);
    // The wrapper bypasses only for an instrument that cannot do so itself; whatever that
    // instrument has just written is then overwritten.
    finishOutputs(hostInputs, hostOutputs, frames, bypassed && !softBypass_);

    // The node comes from this call's context and must not be used once the call is over.
    midiOut_ = nullptr;
    renderingInstance = outer;
}

void DODUDE::passMidiPackets(AAX_IMIDINode* node, int32_t frames)
{
    const AAX_CMidiStream* stream = node->GetNodeBuffer();
    if (!stream || !stream->mBuffer)
        return;
    const uint32_t lastFrame = frames > 0 ? static_cast<uint32_t>(frames - 1) : 0;
    int32_t used = 0;
    for (uint32_t p = 0; p < stream->mBufferSize; ++p) {
        const AAX_CMidiPacket& packet = stream->mBuffer[p];
        const uint8_t status = packet.mData[0];
        // Channel messages only: system messages are never passed on.
        if (packet.mLength == 0 || status < 0x80 || status > 0xEF)
            continue;
        // Goes on instead of leaving the loop, so that all further channel messages are counted
        // for flushRenderLog.
        if (used == kMaxMidiPackets) {
            droppedPackets_.fetch_add(1, std::memory_order_relaxed);
            continue;
        }
        // Each accepted packet gets its own event, list and dispatch, so a list already handed
        // over is not overwritten until a later render call.
        VstMidiEvent& event = midiEvents_[size_t(used)];
        event = VstMidiEvent{};
        event.type = kVstMidiType;
        event.byteSize = sizeof(VstMidiEvent);
        // A packet stamped beyond the call plays at its last frame.
        event.deltaFrames = static_cast<int32_t>(std::min(packet.mTimestamp, lastFrame));
        event.midiData[0] = static_cast<char>(status);
        // Data bytes are cut to 7 bits and missing ones become 0: the two-byte message C0 05 is
        // passed as C0 05 00.
        event.midiData[1] = static_cast<char>(packet.mLength > 1 ? packet.mData[1] & 0x7F : 0);
        event.midiData[2] = static_cast<char>(packet.mLength > 2 ? packet.mData[2] & 0x7F : 0);
        dispatch(effProcessEvents, 0, 0, midiLists_[size_t(used)].list());
        ++used;
    }
}

void DODUDE::prepareChannels(float** hostInputs, float** hostOutputs)
{
    silentInputUsed_ = false;
    for (size_t i = 0; i < inputs_.size(); ++i) {
        float* host = hostInputs && static_cast<int32_t>(i) < inputsUsed_ ? hostInputs[i] : nullptr;
        inputs_[i] = host ? host : silentInput_.data();
        // The spare entry of an instrument without inputs does not count, so such an instrument
        // does not cause the silent buffer to be cleared for each slice.
        silentInputUsed_ = silentInputUsed_ || (!host && static_cast<int32_t>(i) < effect_->numInputs);
    }
    for (size_t o = 0; o < outputs_.size(); ++o) {
        // outputs_ can be one longer than the map when the instrument has no outputs; that spare
        // entry goes to the discard buffer.
        const int32_t channel = o < hostChannelOfOutput_.size() ? hostChannelOfOutput_[o] : -1;
        float* host = hostOutputs && channel >= 0 ? hostOutputs[channel] : nullptr;
        outputs_[o] = host ? host : discardOutput_.data();
    }
}

void DODUDE::advanceChannels(int32_t frames)
{
    // Scratch pointers are recognised by address and stay put, since those buffers are only one
    // block long and moving on would run past their end.
    for (float*& input : inputs_)
        if (input != silentInput_.data())
            input += frames;
    for (float*& output : outputs_)
        if (output != discardOutput_.data())
            output += frames;
}

// Works on the host's own channel pointers, because those in inputs_ and outputs_ have moved on by
// the slices already rendered.
void DODUDE::finishOutputs(float** hostInputs, float** hostOutputs, int32_t frames, bool ownBypass)
{
    if (!hostOutputs || frames <= 0)
        return;
    const size_t bytes = sizeof(float) * static_cast<size_t>(frames);
    if (ownBypass) {
        // Inputs are copied only if as many are used as outputs: 2 and 2 pass the sound through,
        // while 2 inputs against 6 outputs give silence on all six.
        const bool copyInputs = effect_->numInputs > 0 && inputsUsed_ == outputsUsed_ && hostInputs;
        for (size_t o = 0; o < hostChannelOfOutput_.size(); ++o) {
            const int32_t channel = hostChannelOfOutput_[o];
            float* out = channel >= 0 ? hostOutputs[channel] : nullptr;
            if (!out)
                continue;
            const float* in = copyInputs && static_cast<int32_t>(o) < inputsUsed_ ? hostInputs[o] : nullptr;
            // The host may use the same memory for input and output, which memmove permits and
            // memcpy does not.
            if (in)
                std::memmove(out, in, bytes);
            else
                std::memset(out, 0, bytes);
        }
    }
    // Host channels no output of the instrument feeds.
    for (int32_t c = 0; c < hostOutputChannels_; ++c)
        if (!hostChannelFed_[size_t(c)] && hostOutputs[c])
            std::memset(hostOutputs[c], 0, bytes);
}

void DODUDE::silenceHostOutputs(float** hostOutputs, int32_t frames)
{
    if (!hostOutputs || frames <= 0)
        return;
    // Relies on hostOutputChannels_ alone, which EffectInit sets before it creates the instrument,
    // so this also works when that creation failed.
    for (int32_t c = 0; c < hostOutputChannels_; ++c)
        if (hostOutputs[c])
            std::memset(hostOutputs[c], 0, sizeof(float) * static_cast<size_t>(frames));
}

bool DODUDE::renderingOnThisThread() const
{
    // The mark is thread-local, so rendering on another thread does not show here; with nested
    // calls only the innermost instance answers true.
    return renderingInstance == this;
}

bool DODUDE::instrumentEditorOpen() const
{
    // Before the instrument exists, or if it has no editor, the answer is false.
    AEffEditor* editor = instrument_ ? instrument_->getEditor() : nullptr;
    return editor && editor->isOpen();
}

void DODUDE::flushRenderLog()
{
    // exchange reads and clears the count in one step, so that an increment from the rendering
    // thread is never lost between the two. Relaxed order is enough, as the number guards no other
    // data.
    if (const uint32_t lists = eventListsWhileRendering_.exchange(0, std::memory_order_relaxed))
        logDebug("AudioMaster send Events (%u lists while rendering)\n", lists);
    if (const uint32_t dropped = droppedPackets_.exchange(0, std::memory_order_relaxed))
        logError("AAX: %u MIDI packets beyond %d in one render call were dropped\n", dropped,
                 static_cast<int>(kMaxMidiPackets));
}
