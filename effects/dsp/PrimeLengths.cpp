#include "effects/dsp/PrimeLengths.h"

namespace dsp {

int32_t hasSmallPrimeFactor(int32_t n)
{
    for (int32_t p : kSmallPrimes)
        if (n % p == 0)
            return 1;
    return 0;
}

int32_t nextCoprimeLength(int32_t n)
{
    n |= 1;
    while (n < 10000 && hasSmallPrimeFactor(n))
        n += 2;
    return n;
}

}  // namespace dsp
