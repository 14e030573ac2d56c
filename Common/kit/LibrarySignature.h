// Trust in sound-library manifests: a detached signature over the manifest's
// exact bytes, checked with a public key built into the program, or with a
// public key the user put in the trusted-key folder of the user's settings.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Accepted key types: Ed25519, and RSA of at least 2048 bits with PSS padding
// over SHA-256. A signature is the raw signature bytes (64 for Ed25519).
namespace librarysig {

// Largest signature file read (an RSA-4096 signature is 512 bytes).
inline constexpr size_t kMaxSignatureBytes = 1024;

// True when the signature over message verifies with one of the trusted keys:
// the product key built into the program, the keys of the user's trusted-key
// folder, and any key a test installed. Otherwise false with the reason in why.
bool verifyDetached(std::span<const uint8_t> message, std::span<const uint8_t> signature, std::string* why = nullptr);

// The same check against one given public key (PEM) alone.
bool verifyDetachedWithKey(std::span<const uint8_t> message, std::span<const uint8_t> signature,
                           std::string_view publicKeyPem, std::string* why = nullptr);

// Signs message with a private key in PEM form (Ed25519, or RSA with PSS over
// SHA-256). None, with the reason in why, when the key cannot be used.
std::optional<std::vector<uint8_t>> signDetached(std::span<const uint8_t> message, std::string_view privateKeyPem,
                                                 std::string* why = nullptr);

// A new Ed25519 key pair in PEM form (PKCS#8 private key, SubjectPublicKeyInfo
// public key). False when the crypto library refuses.
bool generateKeyPair(std::string& privateKeyPem, std::string& publicKeyPem);

// The user's trusted-key folder: "TrustedKeys" in the user's settings folder
// (registryUserFolder). Every "*.pem" file in it holds one public key that the
// instrument trusts besides its own. The folder and each file must be the
// user's own and writable by nobody else; a symbolic link, another owner, a
// group- or world-writable mode, a file too large or no usable key is refused
// with a line in the error log. A missing folder holds no keys.
std::string trustedKeyFolder();

// Writes a new Ed25519 key pair: the private key (PEM) is created with mode
// 0600 where no file exists yet (never replaced, never readable by others
// even for a moment), the public key with mode 0644. False, with the reason
// in why, when either cannot be written.
bool writeKeyFiles(const std::string& privatePath, const std::string& publicPath, std::string* why = nullptr);

// Tests sign their fixture libraries with a key of their own: this adds its
// public half to the trusted keys. An empty text removes every added key
// (the built-in product key always stays). False for a text that is no
// usable public key.
bool installTrustedKeyForTesting(std::string_view publicKeyPem);

// The development setting "AllowUnsignedLibraries" (registry, value "1"):
// libraries without a signature file are listed. A signature that does not
// verify is never admitted.
bool unsignedLibrariesAdmitted();

}  // namespace librarysig
