# Checks of the compiler's optimised code that the build answers with flags.

include(CheckCXXSourceRuns)

# GCC 12's straight-line (SLP) vectoriser, on by default at -O2, drops the
# rounding of two doubles to float when it stores them side by side as
# doubles: `a = static_cast<float>(x); b = static_cast<float>(y);` writes x
# and y unrounded. A song's visible area read back is one such pair. Where the
# probe below sees that, the straight-line vectoriser is switched off
# (loops are still vectorised: their conversions are kept).
function(marovia_check_float_rounding)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR CMAKE_CROSSCOMPILING)
    return()
  endif()
  set(CMAKE_REQUIRED_FLAGS "-O2")
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_runs([[
struct Pair { double a, b; };
__attribute__((noinline)) void store(Pair& p, double x, double y)
{
    p.a = static_cast<float>(x);
    p.b = static_cast<float>(y);
}
int main()
{
    volatile double x = 0.1, y = 64.3;
    Pair p{};
    store(p, x, y);
    return p.a == static_cast<double>(0.1f) && p.b == static_cast<double>(64.3f) ? 0 : 1;
}
]] MAROVIA_SLP_KEEPS_FLOAT_ROUNDING)
  if(NOT MAROVIA_SLP_KEEPS_FLOAT_ROUNDING)
    message(STATUS "The compiler's straight-line vectoriser loses float rounding: optimised builds use -fno-tree-slp-vectorize")
    # Debug builds run at -O0 (-O1 for TSan), where the pass never runs.
    add_compile_options($<$<NOT:$<CONFIG:Debug>>:-fno-tree-slp-vectorize>)
  endif()
endfunction()
