// Groove downloads: the reply's reading, its bounds, and a new selection
// ending the download before it.
#include <cmath>

#include "online/GrooveReply.h"
#include "tests/Common/online/OnlineFixture.h"

using namespace onlinetest;

namespace {

// The attributes are pasted in as they are, so callers bring their own quotes. The result is
// always BW_OK, which leaves the attributes as the only reason for a refusal.
std::string grooveXml(const std::string& attributes)
{
    return "<BW_ServerResponse result=\"BW_OK\" " + attributes + "/>";
}

// Each event is a number and a time. The number packs status, data1 and data2 from the lowest byte
// up: 144 + 36 * 256 + 100 * 65536 = 6562960 reads back as 144, 36 and 100.
TEST(GrooveReplyReading, TheSixEightExampleGivesItsLoop)
{
    const std::string events = std::to_string(144 + 36 * 256 + 100 * 65536) + " 0 " + std::to_string(128 + 36 * 256)
                               + " 0.5 " + std::to_string(144 + 38 * 256 + 90 * 65536);   // no time: dropped
    const online::GrooveReply reply =
        online::parseGrooveReply(grooveXml("events=\"" + events + "\" timesig=\"6/8\" endtime=\"3\""));
    ASSERT_TRUE(reply.loop) << reply.errorText;
    const MidiLoop& loop = *reply.loop;
    EXPECT_EQ(loop.numerator, 6);
    EXPECT_EQ(loop.denominator, 8);
    EXPECT_EQ(loop.midiClocksPerClick, 24);
    EXPECT_EQ(loop.thirtySecondsPerQuarter, 8);
    EXPECT_DOUBLE_EQ(loop.length, 3.0);
    // Three numbers were sent but only two had a time, so the last one leaves no event and does
    // not spoil the reply.
    ASSERT_EQ(loop.events.size(), 2u);
    EXPECT_EQ(loop.events[0].status, 144);
    EXPECT_EQ(loop.events[0].data1, 36);
    EXPECT_EQ(loop.events[0].data2, 100);
    EXPECT_DOUBLE_EQ(loop.events[0].time, 0.0);
    EXPECT_EQ(loop.events[1].status, 128);
    EXPECT_DOUBLE_EQ(loop.events[1].time, 0.5);
}

// One bad field refuses the whole reply: there is no loop at all, and the text tells a service
// result from unreadable content.
TEST(GrooveReplyReading, BrokenOrHostileRepliesAreRefused)
{
    // The loop runs to the maximum inclusive, so this is one event too many. Each event is a valid
    // status at time 1, inside the length of 4, so the count alone causes the refusal.
    std::string many;
    for (size_t i = 0; i <= online::kMaxGrooveEvents; ++i)
        many += "144 1 ";
    // Most rows break one thing in an otherwise good reply: the time signature's form or range, an
    // event time that is infinite, negative or past the end (5 in a loop of 4), the loop's length,
    // or a status outside the accepted ones.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {grooveXml("events=\"144 0\" timesig=\"44\" endtime=\"4\""), "Internal server error."},
        {grooveXml("events=\"144 0\" timesig=\"4/4\""), "Internal server error."},
        {"<BW_ServerResponse result=\"BW_NO_MIDI\"/>", "MIDI missing on server."},
        {"<BW_ServerResponse result=\"BW_DENIED\"/>", "Internal error."},
        {"<BW_ServerResponse/>", "Internal error."},
        {"not xml", "Internal server error."},
        {grooveXml("events=\"144 0\" timesig=\"4/\" endtime=\"4\""), "Internal server error."},
        {grooveXml("events=\"144 0\" timesig=\"4/3\" endtime=\"4\""), "Internal server error."},
        {grooveXml("events=\"144 0\" timesig=\"0/4\" endtime=\"4\""), "Internal server error."},
        {grooveXml("events=\"144 0\" timesig=\"33/4\" endtime=\"4\""), "Internal server error."},
        {grooveXml("events=\"144 0\" timesig=\"4/64\" endtime=\"4\""), "Internal server error."},
        {grooveXml("events=\"144 1e999\" timesig=\"4/4\" endtime=\"4\""), "Internal server error."},
        {grooveXml("events=\"144 -1\" timesig=\"4/4\" endtime=\"4\""), "Internal server error."},
        {grooveXml("events=\"144 5\" timesig=\"4/4\" endtime=\"4\""), "Internal server error."},
        {grooveXml("events=\"144 0\" timesig=\"4/4\" endtime=\"1e999\""), "Internal server error."},
        {grooveXml("events=\"144 0\" timesig=\"4/4\" endtime=\"5000\""), "Internal server error."},
        {grooveXml("events=\"240 0\" timesig=\"4/4\" endtime=\"4\""), "Internal server error."},
        {grooveXml("events=\"100 0\" timesig=\"4/4\" endtime=\"4\""), "Internal server error."},
        {grooveXml("events=\"" + many + "\" timesig=\"4/4\" endtime=\"4\""), "Internal server error."},
    };
    for (const auto& [body, text] : cases)
    {
        const online::GrooveReply reply = online::parseGrooveReply(body);
        // The body is cut to 120 characters because the one with too many events would flood the
        // report.
        EXPECT_FALSE(reply.loop) << body.substr(0, 120);
        EXPECT_EQ(reply.errorText, text) << body.substr(0, 120);
    }
}

class GrooveDownload : public OnlineFixture
{
};

TEST_F(GrooveDownload, TheGrooveComesOverHttpsAsALoop)
{
    services->setRoutes({{"/groove", {.body = grooveXml("events=\"6591632 0.25\" timesig=\"4/4\" endtime=\"4\"")}}});
    auto manager = makeManager();
    ASSERT_TRUE(manager->startDownload("Funk Pack/Verse 1.mid"));
    ASSERT_TRUE(listener.waitForEnd());
    EXPECT_EQ(listener.snapshot(), (std::vector<std::string> {"groove"}));
    ASSERT_TRUE(listener.lastLoop);
    EXPECT_EQ(listener.lastLoop->events.size(), 1u);
    EXPECT_EQ(manager->getState(), OnlineMidiManager::kPackListKnown);
    // The path is percent-encoded in the form body: the space becomes %20 and the slash %2F, so
    // the name stays one value.
    EXPECT_EQ(services->requests().at(0).body, "client=test&path=Funk%20Pack%2FVerse%201.mid");

    // The snapshot below is compared as a whole, so the first download's report has to go before
    // the second starts.
    listener.events.clear();
    services->setRoutes({{"/groove", {.status = 500, .body = "oops"}}});
    ASSERT_TRUE(manager->startDownload("x"));
    ASSERT_TRUE(listener.waitForEnd());
    EXPECT_EQ(listener.snapshot(), (std::vector<std::string> {"downloadError:Internal server error."}));
}

TEST_F(GrooveDownload, ANewSelectionEndsTheRunningDownloadWithoutAReport)
{
    // The low-speed limit is raised to 30 seconds so that it cannot end the stalled download; only
    // the new selection can do that within the test's time.
    registryWrite(1, "OnlineLowSpeedTime", "30");
    services->setRoutes({{"/groove", {.body = grooveXml("events=\"144 0\" timesig=\"4/4\" endtime=\"4\""), .stall = 30}}});
    auto manager = makeManager();
    ASSERT_TRUE(manager->startDownload("first"));
    // The second selection must wait until the server has logged the first request, or there might
    // be no transfer under way to end.
    ASSERT_TRUE(waitFor([&] { return !services->requests().empty(); }, 10000));
    EXPECT_EQ(manager->getState(), OnlineMidiManager::kDownloading);
    // The server reads its routes at every request, so the new route serves the second download
    // while the first still hangs in its 30-second stall.
    services->setRoutes({{"/groove", {.body = grooveXml("events=\"153 0 137 1\" timesig=\"3/4\" endtime=\"3\"")}}});
    const auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(manager->startDownload("second"));
    // Ending the old download must not wait for the server: 3 seconds is far below the 30 of the
    // stall.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(3));
    ASSERT_TRUE(listener.waitForEnd());
    // A late report from the first download gets 200 ms to turn up; without the pause the single
    // "groove" below would prove less.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(listener.snapshot(), (std::vector<std::string> {"groove"}));
    // The first route would have given 4/4, so a numerator of 3 shows that the loop is the second
    // one.
    EXPECT_EQ(listener.lastLoop->numerator, 3);
    manager->cancelDownload();
    manager->cancelDownload();   // none left: nothing happens
}

}  // namespace
