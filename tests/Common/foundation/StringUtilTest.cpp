/*
 * Checks the text helpers with small tables of edge cases: ordering, file names, quoting,
 * replacing, grid rounding, note names and formatting. The UTF-8 check is judged from outside
 * instead: its byte strings go to a Python script in one batch, and both the verdict and the
 * position of the fault are compared.
 */
#include "foundation/StringUtil.h"

#include "tests/support/PythonReference.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

TEST(StringUtil, NaturalCompareOrdersDigitRunsByValue)
{
    // Digit runs compare as numbers, so "Groove 2" comes before "Groove 10" although the character
    // 2 sorts after 1. In "Take 007b" and "Take 7a" the runs tie, and b against a decides.
    const struct
    {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"Groove 2", "Groove 10", -1},
        {"groove 10", "Groove 9", 1},
        {"abc", "ABD", -1},
        {"a01", "a1", -1},            // equal by value: case-insensitive text decides
        {"a1", "a01", 1},
        {"ABC", "abc", 0},
        {"x", "x1", -1},
        {"", "", 0},
        {"", "a", -1},
        {"Fill 100000000000000000000", "Fill 99999999999999999999", 1},   // runs longer than any integer
        {"Take 007b", "Take 7a", 1},
        {"Beat_2", "Beat 2", 1},      // "_" sorts after the blank
    };
    for (const auto& c : cases)
    {
        const int r = naturalCompare(c.a, c.b);
        // Reduces the result to -1, 0 or 1, because only its sign matters here.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << '"' << c.a << "\" vs \"" << c.b << '"';
        // Swapping the arguments must flip the sign; a sort relies on that.
        const int back = naturalCompare(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign) << "reverse of " << c.a;
    }
}

// User preset files are named like the preset: no name may reach a folder.
TEST(StringUtil, MakeSafeFileNameNeverNamesAFolder)
{
    // Blanks and dots at the end go in any mixture, so "Rock. . " becomes "Rock" and ".." becomes
    // empty and then "Untitled". Dots in front stay: in "../etc" just the slash is replaced.
    const struct
    {
        const char* text;
        const char* name;
    } cases[] = {
        {"My Kit", "My Kit"},
        {"  padded  ", "padded"},
        {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
        {"", "Untitled"},
        {"   ", "Untitled"},
        {".", "Untitled"},
        {"..", "Untitled"},
        {" ... ", "Untitled"},
        {"Rock.", "Rock"},
        {"Rock. . ", "Rock"},
        {".hidden", ".hidden"},
        {"../etc", ".._etc"},
        {"v1.2", "v1.2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(makeSafeFileName(c.text), c.name) << '"' << c.text << '"';
}

TEST(StringUtil, EscapeQuotesMakesOneQuotedToken)
{
    EXPECT_EQ(escapeQuotes("say \"hi\""), "say \"\"hi\"\"");
    // The explicit length 6 keeps the NUL inside the string. CR, LF and NUL turn into one blank
    // each, hence the two blanks before b.
    EXPECT_EQ(escapeQuotes(std::string("a\r\nb\0c", 6)), "a  b c");
    EXPECT_EQ(escapeQuotes(""), "");
    EXPECT_EQ(escapeQuotes("C:\\Path"), "C:\\Path");
}

TEST(StringUtil, ReplaceAllScansOnAfterEachReplacement)
{
    EXPECT_EQ(replaceAll("a-b-c", "-", "+"), "a+b+c");
    EXPECT_EQ(replaceAll("aaa", "a", "aa"), "aaaaaa");   // inserted text is not searched again
    EXPECT_EQ(replaceAll("aaaa", "aa", "a"), "aa");
    // An empty search text matches nowhere and leaves the text as it is.
    EXPECT_EQ(replaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(replaceAll("", "a", "b"), "");
}

TEST(StringUtil, CeilToGridToleratesTinyOffsets)
{
    // A value barely above a grid line counts as lying on it and comes back unchanged: 1 + 5e-9
    // stays, 1 + 2e-8 goes up to 2. For 2.6 on 0.25 the quotient 10.4 rises to 11, which gives
    // 2.75. A grid of zero or less means no rounding.
    const struct
    {
        double value;
        double grid;
        double result;
    } cases[] = {
        {0.5, 1.0, 1.0},        {1.0, 1.0, 1.0},        {1.0 + 5e-9, 1.0, 1.0 + 5e-9},
        {1.0 - 5e-9, 1.0, 1.0}, {1.0 + 2e-8, 1.0, 2.0}, {7.0, 0.0, 7.0},
        {7.0, -1.0, 7.0},       {-0.5, 1.0, 0.0},       {2.6, 0.25, 2.75},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ceilToGrid(c.value, c.grid), c.result) << c.value << " on " << c.grid;
}

TEST(StringUtil, MidiFileNamesByExtension)
{
    // The last extension alone counts, in any case.
    EXPECT_TRUE(isMidiFileName("groove.mid"));
    EXPECT_TRUE(isMidiFileName("/a/b/GROOVE.MIDI"));
    EXPECT_TRUE(isMidiFileName("x.Smf"));
    EXPECT_FALSE(isMidiFileName("groove"));
    EXPECT_FALSE(isMidiFileName("groove.mid.txt"));
    EXPECT_FALSE(isMidiFileName("groove.mi"));
}

TEST(StringUtil, NoteNamesWithOctaves)
{
    // The octave is the number divided by 12, minus 2: 60 gives 5 - 2 = 3, and 127 gives 10 - 2 =
    // 8 with remainder 7, a G. The second argument adds the octave, the third chooses sharps over
    // flats.
    EXPECT_EQ(noteName(60, true, true), "C3");
    EXPECT_EQ(noteName(0, true, true), "C-2");
    EXPECT_EQ(noteName(61, true, true), "C#3");
    EXPECT_EQ(noteName(61, true, false), "Db3");
    EXPECT_EQ(noteName(127, true, true), "G8");
    EXPECT_EQ(noteName(70, false, false), "Bb");
}

TEST(StringUtil, FormatStringGrowsBeyondItsSmallBuffer)
{
    const std::string big(1000, 'x');
    EXPECT_EQ(formatString("%s-%d", big.c_str(), 7), big + "-7");
}

// Python's strict decoder judges every byte string: the edge forms by name,
// then random strings made of the bytes where the rules change.
TEST(StringUtil, Utf8CheckAgreesWithPythonsStrictDecoder)
{
    std::vector<std::string> texts = {
        "", "plain", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x8E\xB5", "\xF4\x8F\xBF\xBF",  // valid
        "\x80", "\xBF", "\xC0\x80", "\xC1\xBF",      // stray continuation, overlong two-byte forms
        "\xE0\x80\x80", "\xE0\x9F\xBF",             // overlong three-byte forms
        "\xED\xA0\x80", "\xED\xBF\xBF",             // surrogates
        "\xF0\x80\x80\x80", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80",  // overlong, above U+10FFFF
        "\xFE", "\xFF", "a\xC3", "a\xE2\x82", "\xF0\x9F\x8E",        // invalid leads, cut short
        std::string("a\0b", 3),                         // NUL is a character
    };
    const unsigned char interesting[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2,
                                         0xDF, 0xE0, 0xE1, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF4, 0xF5, 0xFF};
    // The fixed seed gives the same strings on every run, so a failing index can be looked up
    // again.
    std::mt19937 random(20240611);
    for (int n = 0; n < 3000; ++n) {
        std::string text;
        const int length = int(random() % 7);
        for (int i = 0; i < length; ++i)
            text.push_back(char(interesting[random() % sizeof interesting]));
        texts.push_back(text);
    }
    std::string requests;
    for (size_t i = 0; i < texts.size(); ++i) {
        requests += "t" + std::to_string(i) + " ";
        // The bytes must be unsigned: a negative char would widen to a large value and print as
        // more than two digits. Text 2 is sent as "t2 c3a9".
        for (unsigned char c : texts[i]) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", c);
            requests += hex;
        }
        requests += "\n";
    }
    const auto reference = testsupport::runPythonReference(MAROVIA_TEST_DATA_DIR "/utf8_reference.py", requests);
    ASSERT_TRUE(reference.ok()) << reference.error;
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::vector<double>& expected = reference.at("t" + std::to_string(i));
        ASSERT_EQ(expected.size(), 2u) << i;
        // Starts at a value no text position can have, so a check that forgets to set it is
        // noticed.
        size_t bad = size_t(-1);
        const bool valid = isValidUtf8(texts[i], &bad);
        EXPECT_EQ(valid, expected[0] == 1.0) << "text " << i;
        if (!valid) {
            // The position is compared for invalid texts alone.
            EXPECT_EQ(double(bad), expected[1]) << "text " << i;
        }
    }
}
