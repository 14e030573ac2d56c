// The update check's form and the reading of its replies, on loopback HTTPS.
#include "tests/Common/online/OnlineFixture.h"
#include "online/UpdateCheck.h"

#include <chrono>
#include <filesystem>

#include "online/OnlineEndpoints.h"

using namespace onlinetest;

namespace {

// Sends the update form for a fixed request over loopback HTTPS and checks both the body that
// arrives and the outcome read from the reply. The sample stands for six items: the software
// itself, two sound libraries, an add-on pack and two MIDI libraries. A well-formed reply
// therefore needs six children, which multiReply() and response() put together. Routes and
// endpoints must be set before runCheck(), which starts the thread and blocks until it is done.
online::UpdateRequest sampleRequest()
{
    online::UpdateRequest request;
    request.versionText = "2.2.1";
    request.soundLibraries = {{"Core Kit", "1.4"}, {"Vintage", ""}};
    request.addOnPacks = {{"Brush&Mallet", "2.0"}};
    request.midiLibraries = {{"Funk Grooves", "1.1"}, {"Jazz/Swing", ""}};
    return request;
}

// Gives the check up to 30 seconds. The outcome is read after isDone() reports true, because until
// then the thread may still be working on it.
online::UpdateOutcome runCheck(online::UpdateRequest request)
{
    online::UpdateCheckThread thread(std::move(request));
    EXPECT_TRUE(thread.start());
    EXPECT_TRUE(waitFor([&] { return thread.isDone(); }, 30000));
    return thread.outcome();
}

// An empty url leaves the attribute out altogether. The children go in unchanged, so a test can
// also insert elements that are no responses.
std::string multiReply(const std::vector<std::string>& children, const std::string& url = "")
{
    std::string xml = "<BW_ServerResponse result=\"BW_MULTI\"" + (url.empty() ? "" : " url=\"" + url + "\"") + ">";
    for (const std::string& c : children)
        xml += c;
    return xml + "</BW_ServerResponse>";
}

// Unlike the url above, an empty name or version is still written, as an empty attribute.
std::string response(const std::string& result, const std::string& name = "", const std::string& version = "")
{
    return "<Response result=\"" + result + "\" name=\"" + name + "\" version=\"" + version + "\"/>";
}

class UpdateCheck : public OnlineFixture
{
};

TEST_F(UpdateCheck, TheFormListsEveryItemInOrder)
{
    // One child for each of the six items, all up to date, so the outcome carries no message.
    services->setRoutes({{"/update", {.body = multiReply(std::vector<std::string>(6, response("BW_OK")))}}});
    const online::UpdateOutcome outcome = runCheck(sampleRequest());
    EXPECT_TRUE(outcome.message.empty()) << outcome.message;
    const auto requests = services->requests();
    ASSERT_EQ(requests.size(), 1u);
    // The numbering runs on through the groups: the software is 1, the sound libraries 2 and 3,
    // the add-on pack 4, the MIDI libraries 5 and 6. An empty version is sent as 1.0.0, and MIDI
    // items send an install path in place of a salt. Reserved characters are escaped, so
    // "Brush&Mallet" becomes Brush%26Mallet and can't split the form.
    EXPECT_EQ(requests[0].body,
              "client=test&platform=pc&multi=1&salt1=Marovia2&version1=2.2.1&type1=SOFTWARE"
              "&salt2=Core%20Kit&version2=1.4&type2=SOUNDLIB&salt3=Vintage&version3=1.0.0&type3=SOUNDLIB"
              "&salt4=Brush%26Mallet&version4=2.0&type4=SOUNDLIB"
              "&installpath5=Marovia%2FMidi%2FFunk%20Grooves&version5=1.1&type5=MIDI"
              "&installpath6=Marovia%2FMidi%2FJazz%2FSwing&version6=1.0.0&type6=MIDI");
}

TEST_F(UpdateCheck, RepliesGiveTheirLinesOrMessages)
{
    // What a reply must lead to. In the cases below a message comes without lines or page: a reply
    // gives either an error text or its results.
    struct Case
    {
        const char* name;
        std::string body;
        std::string message;
        std::vector<std::string> lines;
        std::string page;
    };
    const std::string ok = response("BW_OK");
    // Position matters: a product error in the first child fails the whole check, while the same
    // error in the third is passed over. So does the count, as five children for six items are
    // refused. Two equal updates for "Core Kit" 1.5 merge into one line, and an update without a
    // version gives just its name.
    const std::vector<Case> cases = {
        {"all up to date", multiReply(std::vector<std::string>(6, ok)), "", {}, ""},
        {"two equal children give one line",
         multiReply({ok, response("BW_UPDATE", "Core Kit", "1.5"), response("BW_UPDATE", "Core Kit", "1.5"), ok,
                     response("BW_UPDATE", "Funk Grooves"), ok},
                    "https://shop.example/download"),
         "", {"Core Kit version 1.5", "Funk Grooves"}, "https://shop.example/download"},
        {"one child fewer", multiReply(std::vector<std::string>(5, ok)), "Internal error - unknown server response.",
         {}, ""},
        {"first item product error", multiReply({response("BW_PRODUCT_ERROR"), ok, ok, ok, ok, ok}),
         "Internal error. Server returned error.", {}, ""},
        {"later product error changes nothing", multiReply({ok, ok, response("BW_PRODUCT_ERROR"), ok, ok, ok}), "",
         {}, ""},
        {"first item unknown", multiReply({response("BW_STRANGE"), ok, ok, ok, ok, ok}),
         "Unknown error response from server.", {}, ""},
        {"first child no response", multiReply({"<Other/>", ok, ok, ok, ok, ok}),
         "Internal error - unknown server response.", {}, ""},
        {"later child no response is passed over", multiReply({ok, "<Other/>", ok, ok, ok, ok}), "", {}, ""},
        {"input error", "<BW_ServerResponse result=\"BW_INPUT_ERROR\"/>", "Internal error. Server returned error.",
         {}, ""},
        {"other root", "<Reply result=\"BW_MULTI\"/>", "Unknown error response from server.", {}, ""},
        {"update without url opens the product page",
         multiReply({ok, response("BW_UPDATE", "Vintage", "2"), ok, ok, ok, ok}, "http://plain.example/"), "",
         {"Vintage version 2"}, ""},
    };
    for (const Case& c : cases)
    {
        services->setRoutes({{"/update", {.body = c.body}}});
        const online::UpdateOutcome outcome = runCheck(sampleRequest());
        EXPECT_EQ(outcome.message, c.message) << c.name;
        EXPECT_EQ(outcome.lines, c.lines) << c.name;
        // The https address is taken over as the page. The http one is dropped and leaves the page
        // empty, though its update line is kept.
        EXPECT_EQ(outcome.downloadPage, c.page) << c.name;
    }
}

TEST_F(UpdateCheck, TransferFailuresHaveTheirOwnTexts)
{
    // The body alone, a reply without children, would give the text for an unknown response.
    // Getting the server error instead shows that the status decides first.
    services->setRoutes({{"/update", {.status = 503, .body = multiReply({})}}});
    EXPECT_EQ(runCheck(sampleRequest()).message, "Internal server error.");
    // Nothing accepts connections on this port, so the failure comes before any HTTP reply.
    setEndpoint("UpdateAddress", "https://127.0.0.1:" + std::to_string(refusedPort()) + "/update");
    EXPECT_EQ(runCheck(sampleRequest()).message, "Couldn't establish internet connection.");
    // With no address at all there is nothing to connect to, and this has a text of its own.
    clearEndpoints();
    EXPECT_EQ(runCheck(sampleRequest()).message, "Couldn't initialize internet connection.");
}

// A self-hosted service as a user sets it up: an endpoint table file named
// by the setting "OnlineEndpoints", written with marovia-settings. Nothing
// reaches a service without it; a changed table is read again.
TEST_F(UpdateCheck, TheOnlineEndpointsSettingNamesTheTableOfASelfHostedService)
{
    // Removes the entries made by SetUp, so that only the setting can lead to a service.
    clearEndpoints();
    // Both paths give the same reply, so the path in the server's log is what tells the two tables
    // apart.
    services->setRoutes({{"/update", {.body = multiReply(std::vector<std::string>(6, response("BW_OK")))}},
                         {"/update2", {.body = multiReply(std::vector<std::string>(6, response("BW_OK")))}}});
    const online::UpdateOutcome none = runCheck(sampleRequest());
    EXPECT_FALSE(none.message.empty()) << "no table, no service";
    // The server is up and would have answered, so the empty log proves that nothing was sent.
    EXPECT_TRUE(services->requests().empty());

    const std::string table = home.file("endpoints.txt");
    // Covers a comment line, a bare value and a quoted value.
    testsupport::writeFile(table, "# our own update service\nUpdateAddress " + services->url("/update") +
                                      "\nUpdatePrefix \"client=selfhosted\"\n");
    // The setting is written by a separate program, so the check has to pick up a value that this
    // process didn't store.
    const auto written = testsupport::runCommand(std::string(MAROVIA_SETTINGS) + " write user SOFTWARE/Brantwick/Marovia2 " +
                                                 online::kEndpointTableSetting + " " + testsupport::shellQuote(table));
    ASSERT_EQ(written.exitCode, 0) << written.output;
    const online::UpdateOutcome outcome = runCheck(sampleRequest());
    EXPECT_TRUE(outcome.message.empty()) << outcome.message;
    auto requests = services->requests();
    ASSERT_EQ(requests.size(), 1u);
    // rfind with position 0 only matches at the start, so the prefix must open the form.
    EXPECT_EQ(requests[0].body.rfind("client=selfhosted&platform=pc", 0), 0u) << requests[0].body;

    // The table changes: the next check follows it.
    testsupport::writeFile(table, "UpdateAddress " + services->url("/update2") + "\nUpdatePrefix client=second\n"
                                  "Nonsense https://example.invalid/\n");
    // Both writes can fall within one tick of the file system's clock. Moving the time two seconds
    // ahead makes the change visible to a comparison of modification times.
    std::filesystem::last_write_time(table, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(2));
    // The new table also holds a line with an unknown name, which must not spoil the entries
    // before it.
    EXPECT_TRUE(runCheck(sampleRequest()).message.empty());
    requests = services->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].path, "/update2");
    EXPECT_EQ(requests[1].body.rfind("client=second&", 0), 0u) << requests[1].body;
    // TearDown doesn't cover this setting, so the test removes it itself. Otherwise later tests
    // would find a table named there.
    registryWrite(1, online::kEndpointTableSetting, nullptr);
}

}  // namespace
