/*
 * Passes MIDI between host and plug-in through two stores reserved at construction, whose capacity
 * serves as the limit, so neither moves in memory during a call. Packets must be queued before
 * beginCall, which publishes them; endCall discards them.
 */
#include "tools/fake-aax-host/FakeMidiNode.h"

namespace fakeaax {

namespace {

constexpr AAX_Result kNodeFull = -20097;

}  // namespace

FakeMidiNode::FakeMidiNode(AAX_EMIDINodeType type, std::string name, size_t capacity, AAX_ITransport* transport)
    : type_(type), name_(std::move(name)), transport_(type == AAX_eMIDINodeType_Transport ? transport : nullptr)
{
    packets_.reserve(capacity);
    posted_.reserve(type == AAX_eMIDINodeType_LocalOutput ? capacity * 8 : 0);
}

bool FakeMidiNode::queue(const AAX_CMidiPacket& packet)
{
    if (packets_.size() == packets_.capacity())
        return false;
    packets_.push_back(packet);
    return true;
}

void FakeMidiNode::beginCall(int64_t clock, int32_t call)
{
    clock_ = clock;
    call_ = call;
    postsThisCall_ = 0;
    stream_.mBufferSize = static_cast<uint32_t>(packets_.size());
    stream_.mBuffer = packets_.empty() ? nullptr : packets_.data();
}

void FakeMidiNode::endCall()
{
    // clear keeps the reserved storage; the stream is reset so that it does not point at dropped
    // packets.
    packets_.clear();
    stream_ = AAX_CMidiStream{};
}

AAX_CMidiStream* FakeMidiNode::GetNodeBuffer()
{
    return type_ == AAX_eMIDINodeType_Transport ? nullptr : &stream_;
}

AAX_Result FakeMidiNode::PostMIDIPacket(AAX_CMidiPacket* packet)
{
    if (!packet || type_ != AAX_eMIDINodeType_LocalOutput)
        return AAX_ERROR_INVALID_ARGUMENT;
    // The store spans calls until clearPosted, so it can fill up even without a post limit.
    if ((postLimit_ >= 0 && postsThisCall_ >= postLimit_) || posted_.size() == posted_.capacity()) {
        ++refusedPosts_;
        return kNodeFull;
    }
    ++postsThisCall_;
    // A timestamp of 20 in a call at clock 1000 is recorded as frame 1020.
    posted_.push_back({clock_ + packet->mTimestamp, call_, *packet});
    return AAX_SUCCESS;
}

}  // namespace fakeaax
