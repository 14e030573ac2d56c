/*
 * Checks that a library manifest is believed only when signature, owner and contents all hold. The
 * first test compares the signature code with the openssl command in both directions. The next
 * ones build libraries with makeLibrary, damage them on disk and load them through
 * loadLibraryManifest, reading the refusal reason from the captured error log. The last ones hand
 * text straight to parseLibraryManifest, where no signature is involved. The setting that admits
 * unsigned libraries outlives a single load, so the test that changes it sets it for each row and
 * turns it off at the end.
 */
#include "kit/LibraryManifest.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/Common/kit/KitTestSupport.h"
#include "kit/LibrarySignature.h"
#include "tests/support/TestSupport.h"

using namespace kittest;
using testsupport::TempDir;

namespace {

std::string bytesOf(const std::string& path) { return testsupport::readFile(path); }

}  // namespace

// Signatures made here are checked by the openssl command, and signatures the
// openssl command makes (Ed25519, RSA-PSS over SHA-256) are accepted here.
TEST(LibrarySignature, AgreesWithTheOpensslCommand)
{
    // Without the command there is nothing to compare with, so the test is skipped instead of
    // failing.
    if (!testsupport::haveProgram("openssl"))
        GTEST_SKIP() << "no openssl command";
    TempDir dir;
    const std::string library = makeLibrary(dir.file("MVX_One"), "MVX_One", "One");
    testsupport::writeFile(dir.file("test.pub"), testPublicKey());
    // With -rawin openssl takes the manifest's own bytes as the message, so this passes only if
    // the .sig file is a bare detached signature over exactly those bytes. Standard error is
    // joined to the output so that a failure shows openssl's message.
    const auto ours = testsupport::runCommand(
        "openssl pkeyutl -verify -pubin -inkey " + testsupport::shellQuote(dir.file("test.pub")) + " -rawin -in "
        + testsupport::shellQuote(library + "/library.manifest") + " -sigfile "
        + testsupport::shellQuote(library + "/library.manifest.sig") + " 2>&1");
    EXPECT_EQ(ours.exitCode, 0) << ours.output;

    const std::string manifest = bytesOf(library + "/library.manifest");
    const auto* message = reinterpret_cast<const uint8_t*>(manifest.data());
    // The name in what also becomes the file name of the row's key and signature, so it must
    // differ between rows and be usable as a file name.
    struct Row
    {
        const char* what;
        const char* keygen;
        const char* sign;
    };
    // The commands name their files through $K, $M and $S, which the loop below puts into the
    // environment of the shell that runs them.
    const Row rows[] = {
        {"Ed25519", "openssl genpkey -algorithm ed25519 -out \"$K\"",
         "openssl pkeyutl -sign -inkey \"$K\" -rawin -in \"$M\" -out \"$S\""},
        {"RSA-PSS", "openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out \"$K\"",
         "openssl dgst -sha256 -sign \"$K\" -sigopt rsa_padding_mode:pss -sigopt rsa_pss_saltlen:-1 -out \"$S\" "
         "\"$M\""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        const std::string key = dir.file(std::string(row.what) + ".pem");
        const std::string sig = dir.file(std::string(row.what) + ".sig");
        // The assignments stand before sh -c, so they reach only the inner shell. The command has
        // to be quoted as one word: if the outer shell expanded "$K" itself, the assignment on the
        // same line would not have taken effect yet.
        const std::string vars = "K=" + testsupport::shellQuote(key) + " M="
                                 + testsupport::shellQuote(library + "/library.manifest")
                                 + " S=" + testsupport::shellQuote(sig) + " sh -c ";
        ASSERT_EQ(testsupport::runCommand(vars + testsupport::shellQuote(row.keygen) + " 2>/dev/null").exitCode, 0);
        ASSERT_EQ(testsupport::runCommand(vars + testsupport::shellQuote(row.sign) + " 2>/dev/null").exitCode, 0);
        const std::string publicPem =
            testsupport::runCommand("openssl pkey -pubout -in " + testsupport::shellQuote(key)).output;
        // A signature is binary and may hold zero bytes. The string keeps its full length, and the
        // span below takes that size, not a terminator. The span points into this string, which
        // must therefore outlive it.
        const std::string signature = bytesOf(sig);
        const std::span<const uint8_t> sigBytes {reinterpret_cast<const uint8_t*>(signature.data()), signature.size()};
        std::string why;
        // The fresh public key is handed in directly here, so this checks the algorithm alone. The
        // second call takes no key and relies on the trusted ones, so the same valid signature
        // must fail there.
        EXPECT_TRUE(librarysig::verifyDetachedWithKey({message, manifest.size()}, sigBytes, publicPem, &why)) << why;
        // Not trusted until installed.
        EXPECT_FALSE(librarysig::verifyDetached({message, manifest.size()}, sigBytes));
    }
}

// A library is listed only when its manifest's exact bytes carry a signature
// of a trusted key; the development setting admits unsigned libraries, never
// wrongly signed ones.
TEST(LibraryManifest, OnlyCorrectlySignedManifestsAreBelieved)
{
    TempDir dir;
    // Built once, outside the loop, and signed with the same trusted key as the rows' libraries.
    // Its signature is therefore valid in itself and fails in another folder only because the
    // message differs.
    const std::string other = makeLibrary(dir.file("MVX_Other"), "MVX_Other", "Other");
    // One way to spoil a library: damage receives the folder after it has been written and signed.
    // The reason is compared only when listed is false, so rows that are listed leave it empty.
    struct Row
    {
        const char* what;
        bool admitUnsigned;
        std::function<void(const std::string&)> damage;
        bool listed;
        const char* reason;
    };
    // Makes a damage step for one position. XOR with 1 always changes the byte and keeps the
    // file's length, so the signature fails over a single bit. The position must lie inside the
    // manifest, since it is not checked.
    const auto flipByte = [](size_t at) {
        return [at](const std::string& folder) {
            std::string text = bytesOf(folder + "/library.manifest");
            text[at] = static_cast<char>(text[at] ^ 0x01);
            testsupport::writeFile(folder + "/library.manifest", text);
        };
    };
    const Row rows[] = {
        {"signed", false, [](const std::string&) {}, true, ""},
        {"flipped byte in the id", false, flipByte(4), false, "signature does not match"},
        {"flipped last byte", false, [&](const std::string& f) { flipByte(bytesOf(f + "/library.manifest").size() - 1)(f); },
         false, "signature does not match"},
        {"flipped byte, unsigned admitted", true, flipByte(12), false, "signature does not match"},
        {"another manifest's signature", false,
         [&](const std::string& f) {
             // makeLibrary has already written a signature here, and copy_file reports an error
             // for an existing target unless told to overwrite.
             std::filesystem::copy_file(other + "/library.manifest.sig", f + "/library.manifest.sig",
                                        std::filesystem::copy_options::overwrite_existing);
         },
         false, "signature does not match"},
        {"signed by an untrusted key", false,
         [](const std::string& f) { ASSERT_TRUE(signLibraryManifest(f, untrustedPrivateKey())); }, false,
         "signature does not match"},
        {"flipped signature byte", false,
         [](const std::string& f) {
             std::string sig = bytesOf(f + "/library.manifest.sig");
             // Only the top bit of one byte changes and the size stays the same, so the refusal
             // must come from the verification and not from the size check that the empty
             // signature file meets.
             sig[10] = static_cast<char>(sig[10] ^ 0x80);
             testsupport::writeFile(f + "/library.manifest.sig", sig);
         },
         false, "signature does not match"},
        {"empty signature file", true, [](const std::string& f) { testsupport::writeFile(f + "/library.manifest.sig", ""); },
         false, "signature has an impossible size"},
        {"unsigned", false, [](const std::string& f) { std::filesystem::remove(f + "/library.manifest.sig"); }, false,
         "the manifest is not signed"},
        {"unsigned, admitted", true, [](const std::string& f) { std::filesystem::remove(f + "/library.manifest.sig"); },
         true, ""},
        {"no manifest", true, [](const std::string& f) { std::filesystem::remove(f + "/library.manifest"); }, false,
         "no library.manifest"},
    };
    int n = 0;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // A new capture for each row, so that a message logged for an earlier row cannot satisfy
        // the search below.
        LogCapture log;
        // All rows share one scratch folder, so the counter gives each its own library: MVX_Lib0,
        // MVX_Lib1 and so on. The same name serves as folder and identifier, which keeps the check
        // for a foreign manifest out of these rows.
        const std::string name = "MVX_Lib" + std::to_string(n++);
        const std::string folder = makeLibrary(dir.file(name), name, "Lib", "version \"1.2\"\n");
        row.damage(folder);
        setUnsignedLibrariesAdmitted(row.admitUnsigned);
        LibraryManifest manifest;
        EXPECT_EQ(loadLibraryManifest(folder, name, manifest), row.listed);
        if (row.listed)
            EXPECT_EQ(manifest.version, "1.2");
        else
            EXPECT_NE(log.errors().find("Library '" + folder + "' not listed: " + row.reason), std::string::npos)
                << log.errors();
    }
    // Later tests in the same program would otherwise start with the value of the last row, which
    // is true.
    setUnsignedLibrariesAdmitted(false);
}

// A signed manifest is believed for its own library only, and its names must
// stay inside the library folder.
TEST(LibraryManifest, RefusesManifestsOfOtherLibrariesAndNamesThatLeaveTheFolder)
{
    TempDir dir;
    LogCapture log;
    const std::string copy = dir.file("MVX_Copy");
    // The signature is good, but the identifier inside is not the one the folder is loaded under.
    // This is the case of a signed manifest copied into another library's folder.
    makeLibrary(copy, "MVX_Original", "Original");
    LibraryManifest manifest;
    EXPECT_FALSE(loadLibraryManifest(copy, "MVX_Copy", manifest));
    EXPECT_NE(log.errors().find("the manifest is that of 'MVX_Original'"), std::string::npos);

    // Each line breaks one rule: a step upwards, an absolute path, a backslash, or a container
    // that is not a plain file name. The backslash line holds two backslashes in the parsed text,
    // because the C++ literal halves the four.
    const char* unsafe[] = {"prefix \"../up\"\n", "prefix \"/etc/\"\n", "prefix \"a\\\\b\"\n",
                            "container \"sub/Kit.bwfs\"\n", "container \"..\"\n",
                            "product \"P\" \"/abs\" 1 2 3 4 5 6 7 8\n", "product \"P\" \"a/../b\" 1 2 3 4 5 6 7 8\n"};
    for (const char* line : unsafe)
    {
        SCOPED_TRACE(line);
        // A valid id and name come first, so the refusal can only be due to the line under test.
        EXPECT_FALSE(parseLibraryManifest(std::string("id \"X\"\nname \"X\"\n") + line, "m", manifest));
    }
    EXPECT_FALSE(parseLibraryManifest("name \"no id\"\n", "m", manifest));
}

TEST(LibraryManifest, ReadsEveryEntry)
{
    LogCapture log;
    LibraryManifest m;
    // The last line is an entry the parser does not know. Parsing must still succeed; the entry is
    // only logged, with its line number: it is the fifteenth line of this text.
    ASSERT_TRUE(parseLibraryManifest("id \"MVX2_Rock\"\n"
                                     "name \"Rock MVX\"\n"
                                     "secondname \"Rock Kit\"\n"
                                     "version \"1.3.0\"\n"
                                     "requires MV 2.3\n"
                                     "prefix \"Kit2/Rock_\"\n"
                                     "pack \"MMVX_RockGrooves\"\n"
                                     "container \"Rock.bwfs\"\n"
                                     "product \"Rock\" \"Sounds\" 1 2 3 4 5 6 7 8\n"
                                     "product \"Extra\" \"Extra/Sounds\" 0 0 0 0 0 0 0 0 9\n"
                                     "help \"Manual\" \"https://example.com/rock\"\n"
                                     "help \"Read me\" \"Docs/readme.txt\"\n"
                                     "tag rock \"big room\"\n"
                                     "singleprogram\n"
                                     "colour red\n",
                                     "manifest", m));
    EXPECT_EQ(m.id, "MVX2_Rock");
    EXPECT_EQ(m.name, "Rock MVX");
    EXPECT_EQ(m.secondName, "Rock Kit");
    EXPECT_EQ(m.version, "1.3.0");
    EXPECT_EQ(m.requiredVersion("MV"), "2.3");
    // Requirements are kept by product prefix. One that the manifest doesn't mention gives no
    // value, not an empty text.
    EXPECT_EQ(m.requiredVersion("XX"), std::nullopt);
    EXPECT_EQ(m.prefix, "Kit2/Rock_");
    EXPECT_EQ(m.pack, "MMVX_RockGrooves");
    EXPECT_EQ(m.container, "Rock.bwfs");
    ASSERT_EQ(m.products.size(), 2u);
    // A product line may carry eight or nine numbers. With eight, the ninth byte of the
    // description is 0; the second product gives all nine and ends in 9.
    EXPECT_EQ(m.products[0].description, (std::array<uint8_t, 9> {1, 2, 3, 4, 5, 6, 7, 8, 0}));
    EXPECT_EQ(m.products[1].folder, "Extra/Sounds");
    EXPECT_EQ(m.products[1].description[8], 9);
    ASSERT_EQ(m.help.size(), 2u);
    EXPECT_EQ(m.help[1].target, "Docs/readme.txt");
    // One tag line can hold several tags, and quotes keep "big room" together as one.
    EXPECT_EQ(m.tags, (std::vector<std::string> {"rock", "big room"}));
    EXPECT_TRUE(m.singleProgram);
    EXPECT_NE(log.errors().find("Error in configfile 'manifest' line 15 : unknown manifest entry 'colour'"),
              std::string::npos)
        << log.errors();
}
