// Opening addresses and files, and showing files in the file manager: which
// targets are refused, and that the programs get exactly one argument each,
// never through a shell. Fake xdg-open and dbus-send scripts on the PATH
// record the arguments they get, one per line.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/vstgui/view/CFrame.h"
#include "tests/platform/vstgui/x11/FakePrograms.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "tests/Common/foundation/LogCapture.h"
#include "platform/vstgui/x11/ShellServices.h"
#include "platform/vstgui/view/ShellTargets.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace VSTGUI;

// Each case runs through checkOpenTarget and is compared on both kind and argument, so a refusal
// also has to leave the argument empty.
TEST(ShellTargets, OnlyWebAndMailAddressesAndExistingPathsAreOpened)
{
    // Local paths are accepted only when they exist, so the accepted path cases need a real folder
    // with a real file in it.
    testsupport::TempDir place;
    testsupport::writeFile(place.file("groove.mid"), "MThd");
    struct Case
    {
        std::string target;
        std::string folder;
        ShellTarget::Kind kind;
        std::string argument;
    };
    // Web schemes match in any letter case, but the address passes on exactly as spelled. A
    // relative target is joined to the folder and normalised: "./sub/../groove.mid" comes out as
    // the plain path of groove.mid although sub is never created. A folder that is itself relative
    // gives no base, so the target is refused even though the file exists under another folder.
    // For file URIs, a "localhost" host is dropped, while another host or a URI naming a file is
    // refused.
    const Case cases[] = {
        {"https://example.org/x", "", ShellTarget::kAddress, "https://example.org/x"},
        {"HTTP://Example.org/Manual?page=2#top", "", ShellTarget::kAddress, "HTTP://Example.org/Manual?page=2#top"},
        {"mailto:support@example.org", "", ShellTarget::kAddress, "mailto:support@example.org"},
        {"javascript:x", "", ShellTarget::kRefused, ""},
        {"$(rm -rf ~)", "", ShellTarget::kRefused, ""},
        {"file:///etc/passwd", "", ShellTarget::kRefused, ""},
        {"ftp://example.org/x", "", ShellTarget::kRefused, ""},
        {"https://exa mple.org", "", ShellTarget::kRefused, ""},
        {"https://example.org/\nrm", "", ShellTarget::kRefused, ""},
        {"http:/example.org", "", ShellTarget::kRefused, ""},
        {"https:///path", "", ShellTarget::kRefused, ""},
        {"mailto:", "", ShellTarget::kRefused, ""},
        {"-rf", "", ShellTarget::kRefused, ""},
        {"", "", ShellTarget::kRefused, ""},
        {place.file("groove.mid"), "", ShellTarget::kLocalPath, place.file("groove.mid")},
        {"groove.mid", place.path(), ShellTarget::kLocalPath, place.file("groove.mid")},
        {"./sub/../groove.mid", place.path(), ShellTarget::kLocalPath, place.file("groove.mid")},
        {place.path(), "", ShellTarget::kLocalPath, place.path()},
        {"missing.mid", place.path(), ShellTarget::kRefused, ""},
        {"groove.mid", "relative/folder", ShellTarget::kRefused, ""},
        // Folders also as file URIs, which pass on as URIs.
        {fileUri(place.path()), "", ShellTarget::kLocalPath, fileUri(place.path())},
        {"file://localhost" + place.path() + "/sub/..", "", ShellTarget::kLocalPath, fileUri(place.path())},
        {fileUri(place.file("groove.mid")), "", ShellTarget::kRefused, ""},
        {fileUri(place.file("missing")), "", ShellTarget::kRefused, ""},
        {"file://example.org" + place.path(), "", ShellTarget::kRefused, ""},
        {"file:" + place.path(), "", ShellTarget::kRefused, ""},
        {fileUri(place.path()) + "%00", "", ShellTarget::kRefused, ""},
    };
    for (const Case& c : cases) {
        const ShellTarget checked = checkOpenTarget(c.target, c.folder);
        EXPECT_EQ(checked.kind, c.kind) << c.target << " (" << checked.reason << ")";
        EXPECT_EQ(checked.argument, c.argument) << c.target;
    }
    EXPECT_EQ(checkOpenTarget(std::string(5000, 'a')).kind, ShellTarget::kRefused);
    // The explicit length keeps the embedded NUL: 4 + 1 + 2 = 7 characters. Without it the string
    // would end at "/tmp", an existing folder, and the case would test something else.
    EXPECT_EQ(checkOpenTarget(std::string("/tmp\0/x", 7)).kind, ShellTarget::kRefused);

    EXPECT_EQ(checkRevealTarget("/tmp/not there.mid").argument, "/tmp/not there.mid");   // need not exist
    // Revealing takes local paths only, so an address that checkOpenTarget accepts is refused
    // here.
    EXPECT_EQ(checkRevealTarget("https://example.org").kind, ShellTarget::kRefused);
    EXPECT_EQ(checkRevealTarget("").kind, ShellTarget::kRefused);
}

TEST(ShellTargets, TheFrameRefusesBeforeAnyBackendSeesTheTarget)
{
    LogCapture log;
    // Nothing hands the backend to the frame, so it has to exist before the frame is created.
    Headless::Backend backend;
    auto* frame = new CFrame(CRect(0, 0, 100, 100), nullptr, nullptr);
    EXPECT_TRUE(frame->openUrl("https://example.org/x"));
    EXPECT_FALSE(frame->openUrl("javascript:x"));
    EXPECT_FALSE(frame->openUrl("$(rm -rf ~)"));
    EXPECT_FALSE(frame->revealInFileManager("mailto:x@example.org"));
    // Four calls were made and one may arrive. This is an ASSERT because the next line indexes the
    // first entry.
    ASSERT_EQ(backend.shellOpens().size(), 1u);
    EXPECT_EQ(backend.shellOpens()[0].target, "https://example.org/x");
    EXPECT_TRUE(backend.reveals().empty());
    EXPECT_NE(log.errors().find("Refused to open 'javascript:x'"), std::string::npos) << log.errors();
    EXPECT_NE(log.errors().find("Refused to open '$(rm -rf ~)'"), std::string::npos) << log.errors();
    frame->forget();
}

TEST(ShellServices, ProgramsGetEachTargetAsOneUntouchedArgument)
{
    xtest::FakePrograms fakes;
    fakes.add("xdg-open", 0, "sleep 1\n");   // still running when the call returns
    testsupport::TempDir place;
    // A shell would split this name at the spaces and the semicolon, and would run the touch,
    // leaving a file named pwned behind.
    const std::string awkward = place.file("a \"b\" $(touch pwned) ; `x` 'c'.mid");
    testsupport::writeFile(awkward, "");

    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(X11::openWithDesktop(awkward));
    // The fake sleeps for a full second, so a call that waited for it to finish could not return
    // within 800 ms.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(800));
    // Comparing with a one-element list checks both that the name was not split and that no
    // character changed.
    EXPECT_EQ(fakes.arguments("xdg-open"), std::vector<std::string> {awkward});
    // The touch would write to the working directory of whatever ran it, so both the temporary
    // folder and the test's own directory are checked.
    EXPECT_NE(access(place.file("pwned").c_str(), F_OK), 0);
    EXPECT_NE(access("pwned", F_OK), 0);

    // The started program is nobody's child here: no zombie is left to reap.
    errno = 0;
    int status = 0;
    // With WNOHANG, waitpid returns 0 for a child that is still running and a process id for one
    // that has ended. Only -1 with ECHILD means there is no child at all.
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);

    LogCapture log;
    // Although the program is started detached, a failed start still reaches the caller as false
    // and is logged by name.
    EXPECT_FALSE(X11::launchDetached({"marovia-no-such-program"}));
    EXPECT_NE(log.errors().find("'marovia-no-such-program' was not found"), std::string::npos);
}

TEST(ShellServices, AFolderWhoseNameStartsWithADashGoesOutAsAFileUri)
{
    xtest::FakePrograms fakes;
    fakes.add("xdg-open", 0);
    testsupport::TempDir place;
    const std::string folder = place.file("-rf folder");
    std::filesystem::create_directories(folder);
    const ShellTarget checked = checkOpenTarget(fileUri(folder));
    ASSERT_EQ(checked.kind, ShellTarget::kLocalPath) << checked.reason;
    EXPECT_TRUE(X11::openWithDesktop(checked.argument));
    EXPECT_EQ(fakes.arguments("xdg-open"), std::vector<std::string> {"file://" + place.path() + "/-rf%20folder"});
}

TEST(ShellServices, RevealAsksTheFileManagerAndFallsBackToTheFolder)
{
    xtest::FakePrograms fakes;
    testsupport::TempDir place;
    const std::string file = place.file("kit, take 2.wav");
    testsupport::writeFile(file, "");

    fakes.add("dbus-send", 0);
    fakes.add("xdg-open", 0);
    EXPECT_TRUE(X11::showInFileManager(file));
    const std::vector<std::string> call = fakes.arguments("dbus-send");
    // Stops the test here if the count differs, because the lines below index into the list.
    ASSERT_EQ(call.size(), 8u);
    EXPECT_EQ(call[3], "--dest=org.freedesktop.FileManager1");
    EXPECT_EQ(call[5], "org.freedesktop.FileManager1.ShowItems");
    // The comma would split dbus-send's array: the URI escapes it.
    EXPECT_EQ(call[6], "array:string:file://" + place.path() + "/kit%2C%20take%202.wav");
    // An exit status of 0 from dbus-send counts as success, so the fallback must stay unused.
    EXPECT_FALSE(fakes.ran("xdg-open"));

    fakes.forget("dbus-send");
    // The exit status of 1 is what triggers the fallback, so showInFileManager has to wait for
    // dbus-send. It then opens the containing folder, not the file itself, which would start the
    // program associated with it.
    fakes.add("dbus-send", 1);   // no file manager on the bus
    EXPECT_TRUE(X11::showInFileManager(file));
    EXPECT_EQ(fakes.arguments("xdg-open"), std::vector<std::string> {place.path()});
}

TEST(ShellServices, AProgramThatHangsIsKilledAtItsTimeout)
{
    xtest::FakePrograms fakes;
    fakes.add("slow-tool", 0, "sleep 10 & sleep 10\n");   // a child of its own goes too
    LogCapture log;
    const auto start = std::chrono::steady_clock::now();
    // A timeout is reported as -1, which keeps it apart from the exit status of a program that
    // finished, such as the 3 below.
    EXPECT_EQ(X11::runAndWait({"slow-tool"}, 200), -1);
    // The bound lies well above the 200 ms timeout, to allow for a slow machine, and well below
    // the 10 seconds that either sleep would take.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    // Its whole process group was ended: nothing of it holds the test's output open.
    EXPECT_NE(log.errors().find("did not finish within 200 ms"), std::string::npos);
    fakes.add("quick-tool", 3);
    EXPECT_EQ(X11::runAndWait({"quick-tool", "x"}, 2000), 3);
}

}  // namespace
