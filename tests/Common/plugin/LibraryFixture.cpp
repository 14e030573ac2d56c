#include "LibraryFixture.h"

#include "LibraryManifest.h"
#include "LibrarySignature.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace libfixture {
namespace {

struct TestKey
{
    std::string privatePem, publicPem;
    TestKey() { librarysig::generateKeyPair(privatePem, publicPem); }
};

const TestKey& testKey()
{
    static const TestKey key;
    return key;
}

class TrustedKeyEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { librarysig::installTrustedKeyForTesting(testKey().publicPem); }
    void TearDown() override { librarysig::installTrustedKeyForTesting(""); }
};

[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(new TrustedKeyEnvironment);

}  // namespace

void putFile(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    testsupport::writeFile(path, text);
}

std::string makeLibrary(const std::string& folder, const std::string& id, const std::string& name,
                        const std::string& moreLines)
{
    putFile(folder + "/" + kManifestFileName, "id \"" + id + "\"\nname \"" + name + "\"\n" + moreLines);
    std::string why;
    EXPECT_TRUE(signLibraryManifest(folder, testKey().privatePem, &why)) << why;
    return folder;
}

}  // namespace libfixture
