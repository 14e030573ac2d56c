// Base64 text and MD5 digests for the effect library: the standard encodings,
// written into caller-provided memory.
#pragma once

#include <cstddef>
#include <cstdint>

typedef struct evp_md_ctx_st EVP_MD_CTX;

namespace dsp {

// Base64 (RFC 4648: the standard alphabet, "=" padding) of `length` bytes,
// written to dst with a terminating zero; dst holds 4·ceil(length/3) + 1
// characters. Answers the characters written, the zero included (1 for no
// bytes or a negative length).
int32_t base64Encode(char* dst, const uint8_t* src, int32_t length);

// The MD5 digest (RFC 1321) of a message given in pieces of any size: the
// message length is counted in 64 bits, so messages of any length hash
// correctly. The digest comes out as the four 32-bit state words A, B, C, D
// (the digest's bytes read as little-endian words).
class Md5
{
public:
    Md5();
    ~Md5();
    Md5(const Md5&) = delete;
    Md5& operator=(const Md5&) = delete;

    // Starts a new message.
    void reset();
    void update(const void* data, size_t length);
    // The digest of everything given since reset; then starts anew. False
    // (logged, out zeroed) when the system's MD5 is not available.
    bool finish(uint32_t out[4]);

private:
    EVP_MD_CTX* context_ = nullptr;
    bool ok_ = false;
};

// The digest of `length` bytes in one call (a negative length counts as 0).
void md5Digest(uint32_t out[4], const void* data, int32_t length);

}  // namespace dsp
