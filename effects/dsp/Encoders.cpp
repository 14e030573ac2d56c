/*
 * Wraps the Base64 helper and OpenSSL's MD5 for callers with fixed buffers. Md5 carries its state
 * in ok_: a failed step makes later updates do nothing until finish reports it and resets.
 */
#include "effects/dsp/Encoders.h"

#include <openssl/evp.h>

#include <cstring>
#include <string>

#include "foundation/Base64.h"
#include "foundation/Log.h"

namespace dsp {

int32_t base64Encode(char* dst, const uint8_t* src, int32_t length)
{
    // The leading :: selects the global function; without it the name would find this one. A null
    // src also yields just the terminating zero.
    const std::string text = length > 0 && src != nullptr ? ::base64Encode(src, size_t(length))
                                                          : std::string();
    std::memcpy(dst, text.c_str(), text.size() + 1);
    return int32_t(text.size()) + 1;
}

Md5::Md5() : context_(EVP_MD_CTX_new())
{
    reset();
}

Md5::~Md5()
{
    EVP_MD_CTX_free(context_);
}

void Md5::reset()
{
    ok_ = context_ != nullptr && EVP_DigestInit_ex(context_, EVP_md5(), nullptr) == 1;
    if (!ok_)
        logError("Md5: the system's MD5 is not available\n");
}

void Md5::update(const void* data, size_t length)
{
    if (ok_ && length > 0)
        ok_ = EVP_DigestUpdate(context_, data, length) == 1;
}

bool Md5::finish(uint32_t out[4])
{
    unsigned char digest[EVP_MAX_MD_SIZE] = {};
    unsigned int size = 0;
    const bool ok = ok_ && EVP_DigestFinal_ex(context_, digest, &size) == 1 && size == 16;
    for (int i = 0; i < 4; ++i) {
        const unsigned char* p = digest + 4 * i;
        // Assembled by shifts, so the words don't depend on the host's byte order: bytes d4 1d 8c
        // d9 give 0xd98c1dd4.
        out[i] = ok ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                          uint32_t(p[3]) << 24
                    : 0;
    }
    if (!ok)
        logError("Md5: no digest\n");
    // A finalised context must be initialised again before it accepts more data.
    reset();
    return ok;
}

void md5Digest(uint32_t out[4], const void* data, int32_t length)
{
    Md5 md5;
    if (length > 0 && data != nullptr)
        md5.update(data, size_t(length));
    md5.finish(out);
}

}  // namespace dsp
