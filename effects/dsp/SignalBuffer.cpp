#include "effects/dsp/SignalBuffer.h"

#include <cstring>

#include "effects/dsp/SharedRandom.h"

namespace dsp {

void SignalBuffer::setFromBlock(const float* src)
{
    std::memmove(block_, src, sizeof block_);
}

void SignalBuffer::copyFrom(const SignalBuffer& other)
{
    std::memmove(block_, other.block_, sizeof block_);
}

void SignalBuffer::fill(int32_t mode)
{
    switch (mode) {
    case 1:
        for (float& s : block_)
            s = 1.0f;
        break;
    case 2:
        fillSharedNoise(block_, kBlockSize);
        break;
    default:
        for (float& s : block_)
            s = 0.0f;
        break;
    }
}

bool SignalBuffer::hasDenormal() const
{
    for (float s : block_) {
        uint32_t bits;
        std::memcpy(&bits, &s, sizeof bits);
        if ((bits & 0x7F800000u) == 0 && (bits & 0x007FFFFFu) != 0)
            return true;
    }
    return false;
}

}  // namespace dsp
