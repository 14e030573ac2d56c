// Runs a check once with each version of the rack's straight pass-through
// loop this processor has (SSE2, then AVX2 where it runs), naming the version
// in failures, and leaves the loop in use as it found it.
#pragma once

#include <gtest/gtest.h>

#include "effects/core/PassThroughRun.h"

template <typename Check>
void forEachPassThroughLoop(Check&& check)
{
    const bool hadAvx2 = passthroughrun::usesAvx2();
    for (const bool avx2 : {false, true}) {
        if (!passthroughrun::useAvx2(avx2))
            break;  // no AVX2 on this processor
        SCOPED_TRACE(avx2 ? "AVX2" : "SSE2");
        check();
    }
    passthroughrun::useAvx2(hadAvx2);
}
