// What the processor offers beyond the x86-64 baseline (SSE2), for the loops
// that choose a faster version at their first call.
#pragma once

inline bool cpuHasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}

inline bool cpuHasFma()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("fma") != 0;
}
