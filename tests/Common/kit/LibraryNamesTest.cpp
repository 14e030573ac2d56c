/*
 * Runs a table of texts through the three name checks, which differ in whether they admit a slash
 * inside, a slash at the end, or nothing at all.
 */
#include "kit/LibraryNames.h"

#include <gtest/gtest.h>

TEST(LibraryNames, OnlyNamesInsideTheLibrary)
{
    struct Row
    {
        std::string_view text;
        bool plain, relative, prefix;
    };
    using namespace std::string_literals;
    // Dots are judged by whole path component, so "..x" passes while "Kit/.." fails. The last row
    // needs its explicit length 3: without it the view would end at the zero byte and test the
    // acceptable name "a".
    const Row rows[] = {
        {"pads", true, true, true},
        {"Kit2/pads", false, true, true},
        {"Kit2/", false, false, true},
        {"Mod_", true, true, true},
        {"", false, false, true},
        {".", false, false, false},
        {"..", false, false, false},
        {"../pads", false, false, false},
        {"a/../b", false, false, false},
        {"a/./b", false, false, false},
        {"/etc/passwd", false, false, false},
        {"a\\b", false, false, false},
        {"a//b", false, false, false},
        {"..x", true, true, true},
        {"Kit/..", false, false, false},
        {std::string_view("a\0b", 3), false, false, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.text));
        EXPECT_EQ(isPlainName(row.text), row.plain);
        EXPECT_EQ(isLibraryRelativePath(row.text), row.relative);
        EXPECT_EQ(isConfigPrefix(row.text), row.prefix);
    }
}
