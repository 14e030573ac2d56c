#include "foundation/PathUtil.h"

#include <gtest/gtest.h>

TEST(PathUtil, PathStartsWithEndsAtAComponentBoundary)
{
    const struct
    {
        const char* path;
        const char* folder;
        bool inside;
    } cases[] = {
        {"/lib/Kits/Rock", "/lib/Kits", true},
        {"/lib/Kits", "/lib/Kits", true},          // equal texts count
        {"/lib/KitsExtra/a", "/lib/Kits", false},  // not at a separator
        {"/lib/Kits/a", "/lib/Kits/", true},       // the folder ends with one
        {"C:\\Lib\\Kits\\a", "C:/Lib/Kits", true}, // "/" and "\" compare equal
        {"/lib/kits/a", "/lib/Kits", false},       // letters keep their case
        {"/lib", "/lib/Kits", false},
        {"anything", "", true},                    // an empty folder holds every path
        {"", "", true},
        {"", "/lib", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pathStartsWith(c.path, c.folder), c.inside) << c.path << " in " << c.folder;
}

TEST(PathUtil, TrailingSeparatorsGoButARootStays)
{
    const struct
    {
        const char* path;
        const char* without;
    } cases[] = {
        {"/home/u/Grooves/", "/home/u/Grooves"},
        {"C:\\Grooves\\", "C:\\Grooves"},
        {"/home/u//\\", "/home/u"},  // every one of them, of either kind
        {"/home/u", "/home/u"},
        {"/", "/"},                 // the root stays a root
        {"//", "/"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withoutTrailingSeparators(c.path), c.without) << c.path;
}

TEST(PathUtil, ParentPathKeepsARootSeparator)
{
    const struct
    {
        const char* path;
        const char* parent;
    } cases[] = {
        {"/a/b/c.mid", "/a/b"},
        {"/a", "/"},
        {"/", "/"},
        {"C:\\Grooves", "C:\\"},
        {"C:\\Grooves\\Rock", "C:\\Grooves"},
        {"a\\b/c", "a\\b"},
        {"name", "name"},                 // no separator: the whole path
        {"", ""},
        {"/a/b/", "/a/b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parentPath(c.path), c.parent) << c.path;
}

TEST(PathUtil, FileNamesAndBaseNames)
{
    const struct
    {
        const char* path;
        const char* fileName;
        const char* baseName;
        const char* lastComponent;
    } cases[] = {
        {"/a/b/groove.mid", "groove.mid", "groove", "groove.mid"},
        {"C:\\x\\y.tar.gz", "y.tar.gz", "y.tar", "y.tar.gz"},
        {"/a/.profile", ".profile", ".profile", ".profile"},   // a leading dot is no extension
        {"/a/b/", "", "", ""},
        {"plain", "plain", "plain", "plain"},
        {"/a.b/c", "c", "c", "c"},                             // dots of folders do not count
        {"C:\\", "", "", "C:"},
        {"C:/", "", "", "C:"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(fileNameOf(c.path), c.fileName) << c.path;
        EXPECT_EQ(fileBaseName(c.path), c.baseName) << c.path;
        EXPECT_EQ(pathLastComponent(c.path), c.lastComponent) << c.path;
    }
}

TEST(PathUtil, AppendPathComponentAddsOneSeparator)
{
    EXPECT_EQ(appendPathComponent("/a", "b"), "/a/b");
    EXPECT_EQ(appendPathComponent("/a/", "b"), "/a/b");
    EXPECT_EQ(appendPathComponent("C:\\a\\", "b"), "C:\\a\\b");
    EXPECT_EQ(appendPathComponent("", "b"), "b");
}

TEST(PathUtil, SplitFirstComponentWalksAPath)
{
    const struct
    {
        const char* path;
        const char* first;   // nullptr: none
        const char* rest;
    } cases[] = {
        {"Rock/Fills/1", "Rock", "Fills/1"},
        {"Rock\\Fills", "Rock", "Fills"},
        {"Rock", "Rock", nullptr},
        {"Rock/", "Rock", nullptr},
        {"/Rock", nullptr, "Rock"},
        {"", nullptr, nullptr},
    };
    for (const auto& c : cases)
    {
        std::optional<std::string> rest;
        const std::optional<std::string> first = splitFirstComponent(c.path, rest);
        EXPECT_EQ(first.has_value(), c.first != nullptr) << c.path;
        if (first && c.first)
        {
            EXPECT_EQ(*first, c.first) << c.path;
        }
        EXPECT_EQ(rest.has_value(), c.rest != nullptr) << c.path;
        if (rest && c.rest)
        {
            EXPECT_EQ(*rest, c.rest) << c.path;
        }
    }
}

TEST(PathUtil, DotComponentsAreFoundAtEveryPlace)
{
    struct Case
    {
        const char* path;
        bool dot;
    };
    const Case cases[] = {
        {"a/b/c", false}, {"..", true}, {".", true}, {"../x", true}, {"a/..", true},
        {"a\\..\\b", true}, {"a/./b", true}, {"..a/b.", false}, {"a/.hidden", false}, {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hasDotComponent(c.path), c.dot) << c.path;
}
