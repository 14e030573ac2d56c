/*
 * Compares whole megabytes, so a limit of 100 is exceeded from 101.
 */
#include "sampledata/SampleMemoryLimit.h"

#include "sampledata/SampleMemory.h"

bool SampleMemoryLimit::exceeded() const
{
    return mb_ != 0 && sampleMemoryMB() > mb_;
}
