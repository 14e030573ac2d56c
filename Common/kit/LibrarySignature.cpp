#include "kit/LibrarySignature.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include "foundation/Log.h"
#include "foundation/PathUtil.h"
#include "foundation/Registry.h"
#include "foundation/Resources.h"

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

constexpr size_t kMaxKeyFileBytes = 16384;   // a PEM public key is a few hundred bytes

// Why a folder or file may not be trusted (empty: it may): it must be this
// user's and writable by nobody else.
std::string ownershipProblem(const struct stat& st)
{
    if (st.st_uid != geteuid())
        return "it belongs to another user";
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return "others may write to it";
    return {};
}

// The keys of the user's trusted-key folder, and what to report about the
// rest. `seen` describes the folder as read (names, sizes, times), so that a
// refusal is reported once, not at every check.
struct FolderKeys
{
    std::vector<Pkey> keys;
    std::vector<std::string> refusals;
    std::string seen;
};

FolderKeys readFolderKeys(const std::string& folder)
{
    FolderKeys out;
    struct stat st{};
    if (folder.empty() || lstat(folder.c_str(), &st) != 0)
        return out;   // no folder: no keys of the user's
    out.seen = std::to_string(st.st_mode) + ":" + std::to_string(st.st_uid) + ";";
    std::string problem = S_ISDIR(st.st_mode) ? ownershipProblem(st) : "it is not a folder";
    if (!problem.empty()) {
        out.refusals.push_back("Trusted-key folder " + folder + " refused: " + problem + "\n");
        return out;
    }
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return out;
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".pem") == 0)
            names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = appendPathComponent(folder, name);
        // No link is followed, and what is checked is the file that is read.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        struct stat fileStat{};
        if (fd < 0 || fstat(fd, &fileStat) != 0) {
            if (fd >= 0)
                ::close(fd);
            out.seen += name + ":unreadable;";
            out.refusals.push_back("Trusted key " + path + " refused: " +
                                   (lstat(path.c_str(), &fileStat) == 0 && S_ISLNK(fileStat.st_mode)
                                        ? "it is a symbolic link"
                                        : "it cannot be read") +
                                   "\n");
            continue;
        }
        out.seen += name + ":" + std::to_string(fileStat.st_mode) + ":" + std::to_string(fileStat.st_uid) + ":" +
                    std::to_string(fileStat.st_size) + ":" + std::to_string(fileStat.st_ctim.tv_sec) + ":" +
                    std::to_string(fileStat.st_ctim.tv_nsec) + ";";
        problem = !S_ISREG(fileStat.st_mode)             ? "it is not a regular file"
                  : fileStat.st_size > off_t(kMaxKeyFileBytes) ? "it is too large for a key"
                                                         : ownershipProblem(fileStat);
        std::string text;
        if (problem.empty()) {
            text.resize(size_t(fileStat.st_size));
            if (::read(fd, text.data(), text.size()) != ssize_t(text.size()))
                problem = "it cannot be read";
        }
        ::close(fd);
        Pkey key;
        if (problem.empty() && !(key = readPublicKey(text)))
            problem = "it holds no usable public key (Ed25519, or RSA of 2048 bits or more)";
        if (!problem.empty()) {
            out.refusals.push_back("Trusted key " + path + " refused: " + problem + "\n");
            continue;
        }
        out.keys.push_back(std::move(key));
    }
    return out;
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
        loadUserKeys();
        if (productKey_ && f(productKey_.get()))
            return true;
        for (const Pkey& key : userKeys_)
        {
            if (f(key.get()))
                return true;
        }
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
        loadUserKeys();
        return !productKey_ && userKeys_.empty() && extraKeys_.empty();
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

    // The user's folder is read at every check (a scan checks a few
    // libraries; keys may be added while a host runs); its refusals are
    // logged when the folder looks different from the last time.
    void loadUserKeys()
    {
        const std::string folder = trustedKeyFolder();
        FolderKeys read = readFolderKeys(folder);
        const std::string seen = folder + "|" + read.seen;
        if (seen != userFolderSeen_)
            for (const std::string& line : read.refusals)
                logError("%s", line.c_str());
        userFolderSeen_ = seen;
        userKeys_ = std::move(read.keys);
    }

    std::mutex mutex_;
    bool productLoaded_ = false;
    Pkey productKey_;
    std::vector<Pkey> userKeys_;
    std::string userFolderSeen_;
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

std::string trustedKeyFolder()
{
    const std::string settings = registryUserFolder();
    return settings.empty() ? std::string() : appendPathComponent(settings, "TrustedKeys");
}

bool writeKeyFiles(const std::string& privatePath, const std::string& publicPath, std::string* why)
{
    std::string privatePem, publicPem;
    if (!generateKeyPair(privatePem, publicPem))
    {
        if (why)
            *why = "key generation failed";
        return false;
    }
    // Created with its final mode (never wider, whatever the umask), and only
    // where no file exists yet.
    auto write = [&](const std::string& path, const std::string& text, mode_t mode) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd < 0)
            return false;
        bool ok = fchmod(fd, mode) == 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size());
        ok = ::close(fd) == 0 && ok;
        if (!ok)
            ::unlink(path.c_str());
        return ok;
    };
    if (!write(privatePath, privatePem, 0600))
    {
        if (why)
            *why = "cannot create " + privatePath + " (does it exist already?)";
        return false;
    }
    if (!write(publicPath, publicPem, 0644))
    {
        ::unlink(privatePath.c_str());
        if (why)
            *why = "cannot create " + publicPath + " (does it exist already?)";
        return false;
    }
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
