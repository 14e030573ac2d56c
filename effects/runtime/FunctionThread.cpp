#include "effects/runtime/FunctionThread.h"

namespace qz {

FunctionThread::FunctionThread() : juce::Thread("FunctionThread", 0) {}

FunctionThread::~FunctionThread()
{
    stopThread(-1);
}

void FunctionThread::run()
{
    if (function)
        function();
}

}  // namespace qz
