// One MIDI node of an instance's render context in the fake host: an input
// node with the packets of the next render call, an output node that records
// what the plug-in posts (into storage reserved beforehand, so posting never
// allocates), or the transport node.
#pragma once

#include "platform/aax/AAX_MIDI.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fakeaax {

struct PostedPacket
{
    int64_t frame = 0;                  // host clock of the call + the packet's timestamp
    int32_t call = 0;                   // render calls of the instance before it
    AAX_CMidiPacket packet;
};

class FakeMidiNode final : public AAX_IMIDINode
{
public:
    FakeMidiNode(AAX_EMIDINodeType type, std::string name, size_t capacity, AAX_ITransport* transport);

    AAX_EMIDINodeType type() const { return type_; }
    const std::string& name() const { return name_; }

    // Input: a packet for the next render call; false when the call is full.
    bool queue(const AAX_CMidiPacket& packet);
    size_t queued() const { return packets_.size(); }
    // Around a render call.
    void beginCall(int64_t clock, int32_t call);
    void endCall();

    // Output: at most limit posts per call succeed (-1: as many as fit).
    void setPostLimit(int32_t limit) { postLimit_ = limit; }
    const std::vector<PostedPacket>& posted() const { return posted_; }
    int64_t refusedPosts() const { return refusedPosts_; }
    void clearPosted() { posted_.clear(); }

    AAX_CMidiStream* GetNodeBuffer() override;
    AAX_Result PostMIDIPacket(AAX_CMidiPacket* packet) override;
    AAX_ITransport* GetTransport() override { return transport_; }

private:
    AAX_EMIDINodeType type_;
    std::string name_;
    AAX_ITransport* transport_;
    std::vector<AAX_CMidiPacket> packets_;
    AAX_CMidiStream stream_;
    std::vector<PostedPacket> posted_;
    int32_t postLimit_ = -1;
    int32_t postsThisCall_ = 0;
    int64_t refusedPosts_ = 0;
    int64_t clock_ = 0;
    int32_t call_ = 0;
};

}  // namespace fakeaax
