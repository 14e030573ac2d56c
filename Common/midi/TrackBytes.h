// Byte-level helpers of MIDI track data: variable-length numbers, big-endian
// values and a bounds-checked reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace midi {

// The largest variable-length number a track may hold (four bytes of 7 bits).
inline constexpr uint32_t kMaxVarLen = 0x0FFFFFFF;

// A read position inside one track's bytes; every read stays inside them.
struct TrackBytes
{
    const uint8_t* data;
    size_t size;
    size_t pos = 0;

    bool atEnd() const { return pos >= size; }
    size_t remaining() const { return pos < size ? size - pos : 0; }
    // The byte at pos, consumed; 0 past the end.
    uint8_t next() { return pos < size ? data[pos++] : 0; }
    uint8_t peek(size_t ahead = 0) const { return pos + ahead < size ? data[pos + ahead] : 0; }
    void skip(size_t count) { pos = count < remaining() ? pos + count : size; }

    // A variable-length number: 7 bits a byte, most significant first, high
    // bit on every byte but the last. Stops at the end of the data and after
    // four bytes, so a damaged number cannot overflow.
    uint32_t varLen()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4 && pos < size; ++i) {
            const uint8_t byte = data[pos++];
            value = (value << 7) | (byte & 0x7F);
            if ((byte & 0x80) == 0)
                break;
        }
        return value;
    }
};

inline void putVarLen(std::vector<uint8_t>& out, uint32_t value)
{
    if (value > kMaxVarLen)
        value = kMaxVarLen;
    uint8_t groups[4];
    int count = 0;
    do {
        groups[count++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count > 1)
        out.push_back(static_cast<uint8_t>(groups[--count] | 0x80));
    out.push_back(groups[0]);
}

}  // namespace midi
