#include "foundation/GrooveNames.h"

#include <gtest/gtest.h>

TEST(GrooveNames, DisplayNameDecodesStoredNames)
{
    const struct
    {
        const char* name;
        int length;
        bool keepHashes;
        const char* shown;
    } cases[] = {
        {"Rock_Beat_01.mid", -1, false, "Rock Beat 01"},
        {"AC#DC_Style.mid", -1, false, "AC/DC Style"},        // a single "#" stands for "/"
        {"Take##5.mid", -1, false, "Take#5"},                 // "##" stands for "#"
        {"AC#DC", -1, true, "AC#DC"},                          // kept on request
        {"Take##5", -1, true, "Take#5"},
        {"lib@Pack@Funk_1.mid", -1, false, "Funk 1"},         // after the last "@"
        {"Core^Brushes_Slow", -1, false, "Brushes Slow"},     // or "^"
        {"Groove.mid.bak", -1, false, "Groove"},              // ends where ".mid" begins
        {"Groove.MID", -1, false, "Groove.MID"},
        {"Shuffle_Blues.mid", 7, false, "Shuffle"},           // cut at the length first
        {"a@b_c", 3, false, "b"},
        {"Fill###", -1, false, "Fill#/"},
        {"", -1, false, ""},
        {"@", -1, false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(grooveDisplayName(c.name, c.length, c.keepHashes), c.shown) << c.name;
}

TEST(GrooveNames, CapitalizeKeepsFixedWords)
{
    const struct
    {
        const char* text;
        int mode;
        const char* result;
    } cases[] = {
        {"funky drummer groove", 1, "Funky Drummer Groove"},
        {"SLOW BLUES IN A MINOR", 1, "Slow Blues in a Minor"},
        {"the end of the road", 1, "The End of the Road"},    // a small word first is capitalised
        {"120 BPM rock", 1, "120 BPM Rock"},
        {"90 bpm shuffle", 1, "90 bpm Shuffle"},              // the number's unit keeps its form
        {"MVX jazz brushes", 1, "MVX Jazz Brushes"},
        {"rock-pop/fills (live)", 1, "Rock-Pop/Fills (Live)"},
        {"don't stop", 1, "Don't Stop"},
        {"8TH NOTE HATS", 1, "8th Note Hats"},
        {"  two  blanks ", 1, "  Two  Blanks "},
        {"Funky Drummer 120 BPM", 0, "funky drummer 120 BPM"},
        {"MVX Kit", 0, "MVX kit"},
        {"Caf\xc3\xa9 Groove", 1, "Caf\xc3\xa9 Groove"},      // other bytes pass unchanged
    };
    for (const auto& c : cases)
        EXPECT_EQ(capitalizeGrooveName(c.text, c.mode), c.result) << c.text;
}

TEST(GrooveNames, FolderDisplayName)
{
    EXPECT_EQ(grooveFolderDisplayName("rock_grooves.mid", true), "rock_grooves");
    EXPECT_EQ(grooveFolderDisplayName("rock.midi", true), "rock.midi");
    EXPECT_EQ(grooveFolderDisplayName("_rock_grooves", false), "Rock Grooves");
    EXPECT_EQ(grooveFolderDisplayName("Pack@ac#dc_FILLS", false), "Ac/Dc Fills");
}
