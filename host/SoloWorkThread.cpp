/*
 * Parks the block's arguments in members because run() takes none, then calls it directly on the
 * same thread.
 */
#include "host/SoloWorkThread.h"

#include "host/solohost.h"

bool SoloWorkThread::process(float** outputs, const float* const* inputs, int32_t frames)
{
    outputs_ = outputs;
    inputs_ = inputs;
    frames_ = frames;
    run();
    return true;
}

void SoloWorkThread::run()
{
    if (engine_ != nullptr)
        engine_->process(outputs_, const_cast<float**>(inputs_), frames_);
}
