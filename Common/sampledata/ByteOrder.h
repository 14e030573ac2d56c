// Little-endian reads and writes for the sample and container formats.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace le {

inline uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t u32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint64_t u64(const uint8_t* p) { return uint64_t(u32(p)) | (uint64_t(u32(p + 4)) << 32); }
inline int16_t i16(const uint8_t* p) { return int16_t(u16(p)); }
inline int32_t i32(const uint8_t* p) { return int32_t(u32(p)); }
inline float f32(const uint8_t* p)
{
    const uint32_t bits = u32(p);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}
inline double f64(const uint8_t* p)
{
    const uint64_t bits = u64(p);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}
// Signed 24-bit value from three bytes.
inline int32_t i24(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
}

inline void put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
inline void put24(std::vector<uint8_t>& out, int32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v >> 16));
}
inline void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, uint16_t(v));
    put16(out, uint16_t(v >> 16));
}
inline void put64(std::vector<uint8_t>& out, uint64_t v)
{
    put32(out, uint32_t(v));
    put32(out, uint32_t(v >> 32));
}
inline void putF32(std::vector<uint8_t>& out, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    put32(out, bits);
}
inline void putTag(std::vector<uint8_t>& out, std::string_view tag)
{
    for (size_t i = 0; i < 4; ++i)
        out.push_back(uint8_t(tag[i]));
}
inline void set32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
inline bool tagIs(const uint8_t* p, std::string_view tag) { return std::memcmp(p, tag.data(), 4) == 0; }

}  // namespace le
