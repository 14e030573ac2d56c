/*
 * Bounded copy whose source scan stops at maxLen, so a source without a terminator is never
 * overread.
 */
#include "platform/vst2/VstStrings.h"

#include <cstring>

char* vstStrncpy(char* destination, const char* source, size_t maxLen)
{
    if (!destination)
        return destination;
    size_t length = source ? strnlen(source, maxLen) : 0;
    if (length)
        std::memcpy(destination, source, length);
    destination[length] = 0;
    return destination;
}
