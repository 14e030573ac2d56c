// The user's trusted-key folder: keys the user owns and nobody else can write
// verify libraries besides the built-in key; a folder or file that others
// could have written, a link, another owner's file or a text that is no key
// is refused, with one line in the error log each time the folder changes.
#include "kit/LibrarySignature.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/Common/kit/KitTestSupport.h"
#include "tests/support/TestSupport.h"

using kittest::LogCapture;
using testsupport::TempDir;

namespace {

std::span<const uint8_t> bytes(const std::string& text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

}  // namespace

TEST(TrustedKeyFolder, KeysTheUserOwnsVerifyAndAnythingElseIsRefusedWithALogLine)
{
    LogCapture log;
    namespace fs = std::filesystem;
    const std::string folder = librarysig::trustedKeyFolder();
    ASSERT_FALSE(folder.empty());
    fs::remove_all(folder);
    TempDir keys;
    ASSERT_TRUE(librarysig::writeKeyFiles(keys.file("user.key"), keys.file("user.pem")));
    const std::string message = "id \"MVX2_Own\"\nname \"Own\"\n";
    const auto signature = librarysig::signDetached(bytes(message), testsupport::readFile(keys.file("user.key")));
    ASSERT_TRUE(signature);
    auto verifies = [&] { return librarysig::verifyDetached(bytes(message), *signature); };

    // No folder: nothing but the built-in key, and nothing to report.
    EXPECT_FALSE(verifies());
    EXPECT_EQ(log.errors(), "");

    fs::create_directories(folder);
    ::chmod(folder.c_str(), 0700);
    const std::string key = folder + "/user.pem";
    fs::copy_file(keys.file("user.pem"), key);
    ::chmod(key.c_str(), 0644);
    EXPECT_TRUE(verifies());

    struct Case
    {
        const char* what;
        std::function<bool()> spoil;   // false: cannot be set up here
        std::function<void()> mend;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"a key others may write", [&] { return ::chmod(key.c_str(), 0666) == 0; },
         [&] { ::chmod(key.c_str(), 0644); }, "Trusted key " /* path */},
        {"a folder others may write", [&] { return ::chmod(folder.c_str(), 0777) == 0; },
         [&] { ::chmod(folder.c_str(), 0700); }, "Trusted-key folder "},
        {"a link to a key elsewhere",
         [&] {
             fs::remove(key);
             fs::create_symlink(keys.file("user.pem"), key);
             return true;
         },
         [&] {
             fs::remove(key);
             fs::copy_file(keys.file("user.pem"), key);
             ::chmod(key.c_str(), 0644);
         },
         "it is a symbolic link"},
        {"another user's key", [&] { return ::geteuid() == 0 && ::chown(key.c_str(), 65534, 65534) == 0; },
         [&] { (void)::chown(key.c_str(), ::geteuid(), ::getegid()); }, "it belongs to another user"},
    };
    for (const Case& c : cases) {
        if (!c.spoil()) {
            c.mend();
            continue;
        }
        const std::string before = log.errors();
        EXPECT_FALSE(verifies()) << c.what;
        EXPECT_FALSE(verifies()) << c.what;   // checked again: reported once
        const std::string added = log.errors().substr(before.size());
        EXPECT_EQ(count(added, " refused: "), 1) << c.what << ": " << added;
        EXPECT_NE(added.find(c.logged), std::string::npos) << c.what << ": " << added;
        c.mend();
        EXPECT_TRUE(verifies()) << "after " << c.what;
    }

    // A text that is no key is refused; the good key beside it still counts.
    testsupport::writeFile(folder + "/broken.pem", "-----BEGIN PUBLIC KEY-----\nnonsense\n");
    ::chmod((folder + "/broken.pem").c_str(), 0644);
    EXPECT_TRUE(verifies());
    EXPECT_NE(log.errors().find("broken.pem refused: it holds no usable public key"), std::string::npos);
    fs::remove_all(folder);
}

TEST(TrustedKeyFolder, NewKeysAreWrittenPrivateAndNeverOverAnExistingFile)
{
    TempDir dir;
    const mode_t saved = ::umask(0);   // a careless umask must not widen the private key
    const bool made = librarysig::writeKeyFiles(dir.file("k.key"), dir.file("k.pem"));
    ::umask(saved);
    ASSERT_TRUE(made);
    struct stat st{};
    ASSERT_EQ(::stat(dir.file("k.key").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(dir.file("k.pem").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    const std::string first = testsupport::readFile(dir.file("k.key"));
    std::string why;
    EXPECT_FALSE(librarysig::writeKeyFiles(dir.file("k.key"), dir.file("other.pem"), &why));
    EXPECT_NE(why.find("exist"), std::string::npos) << why;
    EXPECT_EQ(testsupport::readFile(dir.file("k.key")), first);
    EXPECT_FALSE(std::filesystem::exists(dir.file("other.pem")));
}
