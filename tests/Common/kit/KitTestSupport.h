// Test helpers of the kit model: logs in a scratch folder, a signing key of
// the tests' own that the program trusts, and fixture libraries.
#pragma once

#include <string>

#include "foundation/Log.h"
#include "tests/support/TestSupport.h"

namespace kittest {

// Sends both logs into a scratch folder for the life of the object.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    // The error log without its TIMESTAMP line.
    std::string errors() const;
    std::string debug() const;

private:
    testsupport::TempDir dir_;
};

// The tests' private key (Ed25519, PEM); its public half is trusted for the
// whole test program. A second key that nobody trusts.
const std::string& testPrivateKey();
const std::string& testPublicKey();
const std::string& untrustedPrivateKey();

// The development setting that admits unsigned libraries.
void setUnsignedLibrariesAdmitted(bool on);

// Writes folder/library.manifest with the identifier, the display name and
// further lines, and signs it with the tests' key unless sign is false.
// Answers the folder.
std::string makeLibrary(const std::string& folder, const std::string& id, const std::string& name,
                        const std::string& moreLines = {}, bool sign = true);
// Creates the file (and its folders) with the text.
void putFile(const std::string& path, const std::string& text);

}  // namespace kittest
