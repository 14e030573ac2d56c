// The audio device host's worker for the standalone engine. Despite its name
// it starts no thread: process() runs the engine's block on the caller's
// thread (the device's audio thread).
#pragma once

#include "host/CWorkThread.h"

class solohost;

class SoloWorkThread : public CWorkThread
{
public:
    explicit SoloWorkThread(solohost* engine) : engine_(engine) {}

    // Keeps the block's arguments and runs it; true.
    bool process(float** outputs, const float* const* inputs, int32_t frames) override;

protected:
    // solohost::process with the kept arguments when an engine is linked.
    void run() override;

private:
    solohost* engine_;
    float** outputs_ = nullptr;
    const float* const* inputs_ = nullptr;
    int32_t frames_ = 0;
};
