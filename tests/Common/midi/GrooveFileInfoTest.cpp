// Groove tags in a file's text event and the groove file summary.
#include <gtest/gtest.h>

#include "midi/GrooveFileInfo.h"
#include "tests/Common/midi/MidiFileTestUtil.h"

using midifiletest::bytes;
using midifiletest::Bytes;

// Each row gives the input, the fields expected from it and the text that remains. Parsing
// consumes tags from the front, so the remainder shows where it stopped.
TEST(GrooveFileInfo, ParsesTagsIncludingTheLastOne)
{
    struct Case
    {
        const char* text;
        const char* genre;
        const char* feel;
        const char* song;
        const char* freeText;
        const char* rest;   // what is left unparsed
    };
    // Genres add up, each followed by a space, while Feel and Song hold the bare value. Unknown
    // keys such as Tempo are consumed without being stored. A tag without a colon is consumed too
    // but ends the parse, and only the first colon separates key from value, as "Take 2: loose"
    // shows.
    const Case cases[] = {
        {"<Genre:Rock> <Feel:Straight> <Genre:Pop> ", "Rock Pop ", "Straight", "", "", ""},
        {"<Genre:Rock>", "Rock ", "", "", "", ""},   // a final tag needs no character after it
        {"<Genre:Rock> <Feel:Straight>", "Rock ", "Straight", "", "", ""},
        {"<Feel:Half Time> <Tempo:120> <Song:Intro> ", "", "Half Time", "Intro", "", ""},
        {"<Note> <Feel:Straight> ", "", "", "", "", "<Feel:Straight> "},
        {"<FreeText:Take 2: loose> ", "", "", "", "Take 2: loose", ""},
        {"<genre:lower case keys are others> ", "", "", "", "", ""},
        {"no tags here", "", "", "", "", "no tags here"},
        {"><Feel:x> ", "", "", "", "", "Feel:x> "},   // an empty first tag ends the parse
        {"", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        // A fresh object for each row, since genres would otherwise pile up from one row to the
        // next.
        GrooveFileInfo info;
        info.text = c.text;
        info.parseTags();
        EXPECT_EQ(info.genre, c.genre) << c.text;
        EXPECT_EQ(info.feel, c.feel) << c.text;
        EXPECT_EQ(info.song, c.song) << c.text;
        EXPECT_EQ(info.freeText, c.freeText) << c.text;
        EXPECT_EQ(info.text, c.rest) << c.text;
    }

    GrooveFileInfo all;
    all.text = "<Lib:Studio> <Tool:Brushes> <Type:Fill> <Drummer:J. Doe> <Artist:Band> "
               "<LeadIns:2> <Lib:Live>";
    all.parseTags();
    EXPECT_EQ(all.lib, "Live");   // replaced on repeat
    EXPECT_EQ(all.tool, "Brushes");
    EXPECT_EQ(all.type, "Fill");
    EXPECT_EQ(all.drummer, "J. Doe");
    EXPECT_EQ(all.artist, "Band");
    EXPECT_EQ(all.leadIns, "2");
}

TEST(GrooveFileInfo, ReadsTempoMeterAndTagsFromAFile)
{
    testsupport::TempDir dir;
    const std::string tags = "<Genre:Funk> <Feel:Swing> <Song:Verse>";
    Bytes tempoTrack;
    tempoTrack.raw({0x00, 0xFF, 0x51, 0x03, 0x08, 0x52, 0xAE})   // 545454 us: 110 bpm
        .raw({0x00, 0xFF, 0x58, 0x04, 0x06, 0x03, 0x18, 0x08})
        .raw({0x00, 0xFF, 0x59, 0x02, 0xFD, 0x01})
        .raw({0x00, 0xFF, 0x54, 0x05, 0x01, 0x02, 0x03, 0x04, 0x05})
        .raw({0x00, 0xFF, 0x01, static_cast<int>(tags.size())})
        .text(tags)
        .raw({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20})   // a later tempo change
        .raw({0x00, 0xFF, 0x2F, 0x00});
    const auto drums = bytes({0x00, 0x99, 0x24, 0x64, 0x00, 0xF0, 0x02, 0x7E, 0xF7, 0x60, 0x89,
                              0x24, 0x00, 0x00, 0xFF, 0x01, 0x0C, '<', 'L', 'i', 'b', ':', 'S', 't',
                              'u', 'd', 'i', 'o', '>', 0x00, 0xFF, 0x2F, 0x00});
    const std::string path = dir.file("groove.mid");
    testsupport::writeBytes(path, Bytes().header(1, 2, 96).track(tempoTrack.data).track(drums).data);

    GrooveFileInfo info;
    // Capturing has to start before read(), which prints the key signature and SMPTE offset while
    // it goes through the file.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(info.read(path.c_str()));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "Track Sig 1 -3\nSMPTE offset 5 4 3 2 1\n");
    // The first tempo counts. The later change to 500000 us would give 120 and is not taken over.
    EXPECT_NEAR(info.tempo, 60000000.0 / 545454.0, 1e-9);
    EXPECT_EQ(info.numerator, 6);
    // The file stores the denominator as a power of two: 3 stands for 2^3 = 8.
    EXPECT_EQ(info.denominator, 8);
    EXPECT_EQ(info.genre, "Funk ");
    EXPECT_EQ(info.feel, "Swing");
    EXPECT_EQ(info.song, "Verse");
    // This tag is in the second track, so text events are gathered from more than the tempo track.
    EXPECT_EQ(info.lib, "Studio");

    GrooveFileInfo missing;
    EXPECT_FALSE(missing.read(dir.file("none.mid").c_str()));
}
