#include "LibrarySignature.h"

#include <memory>
#include <mutex>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include "Log.h"
#include "Registry.h"
#include "Resources.h"

namespace librarysig {
namespace {

struct PkeyFree
{
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree
{
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
struct BioFree
{
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;
using Bio = std::unique_ptr<BIO, BioFree>;

constexpr int kMinRsaBits = 2048;

// A key of an accepted type, or why not.
bool acceptedKey(EVP_PKEY* key, std::string* why)
{
    const int type = EVP_PKEY_get_base_id(key);
    if (type == EVP_PKEY_ED25519)
        return true;
    if (type == EVP_PKEY_RSA)
    {
        if (EVP_PKEY_get_bits(key) >= kMinRsaBits)
            return true;
        if (why)
            *why = "RSA key shorter than 2048 bits";
        return false;
    }
    if (why)
        *why = "key type is neither Ed25519 nor RSA";
    return false;
}

Pkey readPublicKey(std::string_view pem)
{
    Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio)
        return nullptr;
    Pkey key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (key && !acceptedKey(key.get(), nullptr))
        return nullptr;
    return key;
}

// RSA keys sign and verify with PSS over SHA-256; Ed25519 hashes by itself.
bool setUpPss(EVP_PKEY_CTX* pctx, bool verifying)
{
    return EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PSS_PADDING) > 0
           && EVP_PKEY_CTX_set_rsa_mgf1_md(pctx, EVP_sha256()) > 0
           && EVP_PKEY_CTX_set_rsa_pss_saltlen(pctx, verifying ? RSA_PSS_SALTLEN_AUTO : RSA_PSS_SALTLEN_DIGEST) > 0;
}

bool verifyWith(EVP_PKEY* key, std::span<const uint8_t> message, std::span<const uint8_t> signature)
{
    MdCtx ctx(EVP_MD_CTX_new());
    if (!ctx)
        return false;
    const bool rsa = EVP_PKEY_get_base_id(key) == EVP_PKEY_RSA;
    EVP_PKEY_CTX* pctx = nullptr;
    if (EVP_DigestVerifyInit(ctx.get(), &pctx, rsa ? EVP_sha256() : nullptr, nullptr, key) != 1)
        return false;
    if (rsa && !setUpPss(pctx, true))
        return false;
    return EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), message.data(), message.size()) == 1;
}

class TrustedKeys
{
public:
    // Runs f on every trusted key under the lock; stops at the first true.
    template <class F>
    bool any(F f)
    {
        std::lock_guard lock(mutex_);
        loadProductKey();
        if (productKey_ && f(productKey_.get()))
            return true;
        for (const Pkey& key : extraKeys_)
        {
            if (f(key.get()))
                return true;
        }
        return false;
    }
    bool empty()
    {
        std::lock_guard lock(mutex_);
        loadProductKey();
        return !productKey_ && extraKeys_.empty();
    }
    void add(Pkey key)
    {
        std::lock_guard lock(mutex_);
        extraKeys_.push_back(std::move(key));
    }
    void clearExtra()
    {
        std::lock_guard lock(mutex_);
        extraKeys_.clear();
    }

private:
    void loadProductKey()
    {
        if (productLoaded_)
            return;
        productLoaded_ = true;
        const std::span<const uint8_t> pem = findResource("LibraryKey", "product.pem");
        productKey_ = readPublicKey(std::string_view(reinterpret_cast<const char*>(pem.data()), pem.size()));
        if (!productKey_)
            logError("The built-in library key is missing or unusable; no library will verify\n");
    }

    std::mutex mutex_;
    bool productLoaded_ = false;
    Pkey productKey_;
    std::vector<Pkey> extraKeys_;
};

TrustedKeys& trustedKeys()
{
    static TrustedKeys keys;
    return keys;
}

}  // namespace

bool verifyDetached(std::span<const uint8_t> message, std::span<const uint8_t> signature, std::string* why)
{
    if (signature.empty() || signature.size() > kMaxSignatureBytes)
    {
        if (why)
            *why = "signature has an impossible size";
        return false;
    }
    if (trustedKeys().empty())
    {
        if (why)
            *why = "no trusted key";
        return false;
    }
    if (trustedKeys().any([&](EVP_PKEY* key) { return verifyWith(key, message, signature); }))
        return true;
    if (why)
        *why = "signature does not match the manifest";
    return false;
}

bool verifyDetachedWithKey(std::span<const uint8_t> message, std::span<const uint8_t> signature,
                           std::string_view publicKeyPem, std::string* why)
{
    Pkey key = readPublicKey(publicKeyPem);
    if (!key)
    {
        if (why)
            *why = "not a usable public key";
        return false;
    }
    if (signature.empty() || signature.size() > kMaxSignatureBytes || !verifyWith(key.get(), message, signature))
    {
        if (why)
            *why = "signature does not match the manifest";
        return false;
    }
    return true;
}

std::optional<std::vector<uint8_t>> signDetached(std::span<const uint8_t> message, std::string_view privateKeyPem,
                                                 std::string* why)
{
    Bio bio(BIO_new_mem_buf(privateKeyPem.data(), static_cast<int>(privateKeyPem.size())));
    Pkey key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key)
    {
        if (why)
            *why = "not a private key in PEM form";
        return std::nullopt;
    }
    if (!acceptedKey(key.get(), why))
        return std::nullopt;
    const bool rsa = EVP_PKEY_get_base_id(key.get()) == EVP_PKEY_RSA;
    MdCtx ctx(EVP_MD_CTX_new());
    EVP_PKEY_CTX* pctx = nullptr;
    size_t size = 0;
    if (!ctx || EVP_DigestSignInit(ctx.get(), &pctx, rsa ? EVP_sha256() : nullptr, nullptr, key.get()) != 1
        || (rsa && !setUpPss(pctx, false))
        || EVP_DigestSign(ctx.get(), nullptr, &size, message.data(), message.size()) != 1)
    {
        if (why)
            *why = "signing failed";
        return std::nullopt;
    }
    std::vector<uint8_t> signature(size);
    if (EVP_DigestSign(ctx.get(), signature.data(), &size, message.data(), message.size()) != 1)
    {
        if (why)
            *why = "signing failed";
        return std::nullopt;
    }
    signature.resize(size);
    return signature;
}

bool generateKeyPair(std::string& privateKeyPem, std::string& publicKeyPem)
{
    Pkey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    if (!key)
        return false;
    Bio priv(BIO_new(BIO_s_mem()));
    Bio pub(BIO_new(BIO_s_mem()));
    if (!priv || !pub || PEM_write_bio_PrivateKey(priv.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1
        || PEM_write_bio_PUBKEY(pub.get(), key.get()) != 1)
        return false;
    const auto take = [](BIO* bio) {
        char* data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        return std::string(data, static_cast<size_t>(size));
    };
    privateKeyPem = take(priv.get());
    publicKeyPem = take(pub.get());
    return true;
}

bool installTrustedKeyForTesting(std::string_view publicKeyPem)
{
    if (publicKeyPem.empty())
    {
        trustedKeys().clearExtra();
        return true;
    }
    Pkey key = readPublicKey(publicKeyPem);
    if (!key)
        return false;
    trustedKeys().add(std::move(key));
    return true;
}

bool unsignedLibrariesAdmitted()
{
    const std::optional<std::string> value = registryReadString("AllowUnsignedLibraries");
    return value && *value == "1";
}

}  // namespace librarysig
