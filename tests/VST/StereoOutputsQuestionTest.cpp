// Marovia.so in a Cakewalk-family host asks for the number of stereo
// outputs in a window of its own while the first instance is made: a person
// types the first button's key on a private Xvfb, the instance and every
// later one in the process report 16 outputs, and the answer is kept. Each
// case runs in a fresh process: the answer holds for the process.
// gtest before Xlib, whose macros (None) its headers would meet.
#include <gtest/gtest.h>

#include "tools/testhost/TestHost.h"
#include "tests/platform/vstgui/x11/XServer.h"
#include "tests/support/TestSupport.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

namespace {

const char* const kQuestionTitle = "Stereo Outputs - Marovia 2";

// The question's window once it shows, within ten seconds; 0 when it never does.
unsigned long waitForQuestion(xtest::Client& client, int seconds = 10)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        const auto found = client.viewableWindowsNamed(kQuestionTitle);
        if (!found.empty())
            return found.front();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

int hostAsksAndAPersonAnswers()
{
    int failures = 0;
    auto check = [&failures](bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "failed: %s\n", what);
            ++failures;
        }
    };
    xtest::Xvfb xvfb;
    if (!xvfb.ok()) {
        std::fprintf(stderr, "no Xvfb: %s\n", xvfb.error().c_str());
        return 1;
    }
    testsupport::TempDir home;
    setenv("MAROVIA_REGISTRY_DIR", home.path().c_str(), 1);
    std::filesystem::create_directories(home.file("user"));
    testsupport::writeFile(home.file("user/registry.txt"),
                           "key \"SOFTWARE/Brantwick/Marovia2\" {\n\"ShowOutputDialogOnStartup\" \"1\"\n}\n");

    auto answered = std::async(std::launch::async, [] {
        xtest::Client client;
        const unsigned long window = waitForQuestion(client);
        if (window == 0)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));   // painted
        const VSTGUI::CRect place = client.rootRect(window);
        client.keepIfAsked(window, VSTGUI::CRect(0, 0, place.width(), place.height()), "stereo-outputs-in-host");
        // The window goes at the key's press: xdotool may then fail to send
        // the release. The outputs tell whether it was answered.
        xtest::xdotool({"key", "--window", std::to_string(window), "8"});
        return true;
    });
    testhost::HostOptions options;
    options.vendor = "Twelve Tone Systems";
    options.product = "SONAR";
    {
        testhost::TestHost host(options);
        check(host.load(MAROVIA_PLUGIN), "the plug-in loads");
        check(answered.get(), "the question showed and was answered");
        check(host.effect() != nullptr && host.effect()->numOutputs == 16, "8 stereo outputs: 16 channels");
    }
    const std::string hive = testsupport::readFile(home.file("user/registry.txt"));
    check(hive.find("\"StereoOutputs\" \"8\"") != std::string::npos, "the answer is kept");
    check(hive.find("\"ShowOutputDialogOnStartup\" \"1\"") != std::string::npos, "and asked again next time");

    // A later instance of the process is not asked.
    auto askedAgain = std::async(std::launch::async, [] {
        xtest::Client client;
        return waitForQuestion(client, 2) != 0;
    });
    testhost::TestHost later(options);
    check(later.load(MAROVIA_PLUGIN), "a second instance loads");
    check(later.effect() != nullptr && later.effect()->numOutputs == 16, "it reports the same");
    check(!askedAgain.get(), "not asked again");
    return failures;
}

}  // namespace

TEST(VstStereoOutputs, ACakewalkFamilyHostAsksOnceInAWindowOfItsOwn)
{
    if (!testsupport::haveProgram("Xvfb") || !testsupport::haveProgram("xdotool"))
        GTEST_SKIP() << "Xvfb and xdotool are needed";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(hostAsksAndAPersonAnswers()), ::testing::ExitedWithCode(0), "");
}
