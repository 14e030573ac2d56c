#include "foundation/Stopwatch.h"

#include <cerrno>
#include <ctime>

int Stopwatch::elapsed(int* ms) const
{
    const auto total = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_);
    const long long milliseconds = total.count();
    if (ms != nullptr)
        *ms = static_cast<int>(milliseconds % 1000);
    return static_cast<int>(milliseconds / 1000);
}

void sleepMs(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    timespec remaining {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR)
    {
    }
}
