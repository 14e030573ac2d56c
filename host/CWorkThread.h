// A worker that the audio device's callback runs once per block.
#pragma once

#include <cstdint>

class CWorkThread
{
public:
    virtual ~CWorkThread() = default;
    // Runs one block on the calling thread; outputs holds 32 buffer pointers.
    virtual bool process(float** outputs, const float* const* inputs, int32_t frames) = 0;

protected:
    virtual void run() = 0;
};
