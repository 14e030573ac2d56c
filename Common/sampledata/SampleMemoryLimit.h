// The limit that loading keeps the memory of a kit's samples under, in MB
// (0: none). Loaders stop taking samples once the process's sample memory
// (SampleMemory.h) exceeds it.
#pragma once

#include <cstdint>

class SampleMemoryLimit
{
public:
    void setMB(uint32_t mb) { mb_ = mb; }
    uint32_t mb() const { return mb_; }
    // Whether a limit is set and the sample memory in MB exceeds it.
    bool exceeded() const;

private:
    uint32_t mb_ = 0;
};
