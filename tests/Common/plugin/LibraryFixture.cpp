/*
 * Builds sound library folders on disk for the instrument tests and signs their manifests with a
 * key pair generated at run time. A global test environment installs the public half before the
 * first test and clears it after the last, while makeLibrary signs with the private half.
 * makeKitLibrary writes sounds, setup and pad texts first and ends in makeLibrary. Failures are
 * non-fatal expectations, so a folder path is returned even then.
 */
#include "tests/Common/plugin/LibraryFixture.h"

#include "kit/LibraryManifest.h"
#include "kit/LibrarySignature.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    // Built at the first call and shared from then on. A second pair would sign manifests that do
    // not match the installed public key.
    static const TestKey key;
    return key;
}

class TrustedKeyEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { librarysig::installTrustedKeyForTesting(testKey().publicPem); }
    void TearDown() override { librarysig::installTrustedKeyForTesting(""); }
};

// Runs before main, so the environment is registered before the tests start; gtest owns and
// deletes the object.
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
    // Signing needs the complete manifest, moreLines included, already in the folder.
    EXPECT_TRUE(signLibraryManifest(folder, testKey().privatePem, &why)) << why;
    return folder;
}

std::string makeKitLibrary(const std::string& addOnFolder, const std::string& id, const std::string& name,
                           const testkit::KitSpec& spec, const std::vector<KitPad>& pads,
                           const std::string& drumSuffix, const std::string& moreManifest)
{
    const std::string folder = addOnFolder + "/" + id;
    EXPECT_TRUE(testkit::makeTestKit(folder, spec));
    std::vector<std::string> positions;
    // Keeps the order of first appearance: pads at A, B, A give the positions A, B.
    for (const KitPad& pad : pads)
        if (std::find(positions.begin(), positions.end(), pad.position) == positions.end())
            positions.push_back(pad.position);
    std::string setup = "name \"" + name + "\"\npadconfig \"pads\"\n";
    for (const std::string& position : positions) {
        setup += "position \"" + position + "\" {\n drum \"" + position + " " + drumSuffix + "\" {\n";
        for (const KitPad& pad : pads)
            if (pad.position == position)
                setup += "  pad \"" + pad.articulation + "\" \"" + pad.pattern + "\"\n";
        setup += " }\n}\n";
    }
    std::string text;
    for (const KitPad& pad : pads) {
        // Only a pad whose pattern is also the name of a microphone in the spec gets a closemic
        // line.
        const bool ownMic = std::any_of(spec.mics.begin(), spec.mics.end(),
                                        [&](const testkit::MicSpec& m) { return m.name == pad.pattern; });
        text += "pad {\n name \"" + pad.pattern + "\"\n filename \"" + pad.pattern + "\"\n key " +
                std::to_string(pad.key) + "\n usemic ALL\n";
        if (ownMic)
            text += " closemic \"" + pad.pattern + "\"\n";
        text += "}\n";
    }
    putFile(folder + "/uberconfig", setup);
    putFile(folder + "/pads", text);
    makeLibrary(folder, id, name, "product \"Test\" \"" + spec.productFolder + "\" 1 1 0 0 0 0 0 0\n" + moreManifest);
    return folder;
}

}  // namespace libfixture
