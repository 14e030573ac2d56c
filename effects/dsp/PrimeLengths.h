// Delay lengths without small common factors, so that parallel delays of a
// reverb do not reinforce the same echoes.
#pragma once

#include <cstdint>

namespace dsp {

// The 24 odd primes 3 … 97.
inline constexpr int32_t kSmallPrimes[24] = {3,  5,  7,  11, 13, 17, 19, 23, 29, 31, 37, 41,
                                             43, 47, 53, 59, 61, 67, 71, 73, 79, 83, 89, 97};

// 1 when n is divisible by one of the small primes, else 0 (2 is not tested).
int32_t hasSmallPrimeFactor(int32_t n);

// n made odd, then raised by 2 while it is below 10000 and has a small prime
// factor: nextCoprimeLength(100) = 101; 10000 gives 10001 untested.
int32_t nextCoprimeLength(int32_t n);

}  // namespace dsp
