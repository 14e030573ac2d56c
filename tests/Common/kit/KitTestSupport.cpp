/*
 * Gives the test programs a registry folder and signing keys of their own, captures logs in a
 * temporary folder and writes small libraries to disk. The environment object is registered during
 * static initialisation, so its SetUp runs before the first test and the key trusted there belongs
 * to the pair that makeLibrary signs with.
 */
#include "tests/Common/kit/KitTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "kit/LibraryManifest.h"
#include "kit/LibrarySignature.h"
#include "foundation/Registry.h"

namespace kittest {
namespace {

struct Keys
{
    std::string privatePem, publicPem, untrustedPem, untrustedPublic;
    Keys()
    {
        librarysig::generateKeyPair(privatePem, publicPem);
        librarysig::generateKeyPair(untrustedPem, untrustedPublic);
    }
};

const Keys& keys()
{
    // Generated on the first call and kept until exit, so the references handed out below stay
    // valid and signing and checking use the same pair.
    static Keys k;
    return k;
}

// Every test program runs with settings of its own and the tests' key trusted.
class KitEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        setenv("MAROVIA_REGISTRY_DIR", registry_.path().c_str(), 1);
        librarysig::installTrustedKeyForTesting(keys().publicPem);
    }
    void TearDown() override
    {
        librarysig::installTrustedKeyForTesting("");
        unsetenv("MAROVIA_REGISTRY_DIR");
    }

private:
    testsupport::TempDir registry_;
};

// GoogleTest takes ownership of the environment and deletes it; the variable exists only to make
// the call run before main.
[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(new KitEnvironment);

}  // namespace

LogCapture::LogCapture()
{
    setConsoleMode(false);
    // The folder has to be set before openDebugLog, or the log would open elsewhere.
    setLogFolder(dir_.path());
    resetErrorLogRunForTesting();
    openDebugLog();
}

LogCapture::~LogCapture()
{
    // Runs before the member dir_ is destroyed, so the log is closed while its folder still
    // exists.
    closeDebugLog();
    setLogFolder("");
}

std::string LogCapture::errors() const
{
    std::string text = testsupport::readFile(dir_.file("errlog.doc"));
    // Drops a leading header line. If that line has no line break, npos + 1 wraps to 0 and nothing
    // is erased.
    if (text.rfind("TIMESTAMP ", 0) == 0)
        text.erase(0, text.find('\n') + 1);
    return text;
}

std::string LogCapture::debug() const
{
    return testsupport::readFile(dir_.file("logfile.doc"));
}

const std::string& testPrivateKey() { return keys().privatePem; }
const std::string& testPublicKey() { return keys().publicPem; }
const std::string& untrustedPrivateKey() { return keys().untrustedPem; }

void setUnsignedLibrariesAdmitted(bool on)
{
    registryWrite(1, "AllowUnsignedLibraries", on ? "1" : nullptr);
}

void putFile(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    testsupport::writeFile(path, text);
}

std::string makeLibrary(const std::string& folder, const std::string& id, const std::string& name,
                        const std::string& moreLines, bool sign)
{
    // moreLines is appended as given and has to bring its own line breaks. The manifest is written
    // before signing, which works on the folder.
    putFile(folder + "/" + kManifestFileName, "id \"" + id + "\"\nname \"" + name + "\"\n" + moreLines);
    if (sign)
    {
        std::string why;
        EXPECT_TRUE(signLibraryManifest(folder, testPrivateKey(), &why)) << why;
    }
    return folder;
}

}  // namespace kittest
