// MIDI between a host and an instance: packets, the buffer of one node for one
// render call, and the node itself. A transport node carries no packets but
// the host's transport.
#pragma once

#include "platform/aax/AAX.h"

class AAX_ITransport;

struct AAX_CMidiPacket
{
    uint32_t mTimestamp = 0;            // frames from the start of the render call
    uint32_t mLength = 0;               // bytes used of mData
    uint8_t mData[4] = {};
    bool mIsImmediate = false;
};

// The packets of one render call, in time order.
struct AAX_CMidiStream
{
    uint32_t mBufferSize = 0;           // packets
    AAX_CMidiPacket* mBuffer = nullptr;
};

class AAX_IMIDINode
{
public:
    virtual ~AAX_IMIDINode() = default;
    // Input nodes: the packets of this render call.
    virtual AAX_CMidiStream* GetNodeBuffer() = 0;
    // Output nodes: sends one packet; a failure means the node takes no more
    // in this call.
    virtual AAX_Result PostMIDIPacket(AAX_CMidiPacket* packet) = 0;
    // Transport nodes: the host's transport (null for other nodes).
    virtual AAX_ITransport* GetTransport() = 0;
};
