#include "resources/ResourceTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "tests/support/TestSupport.h"

// Every file below resources/ (and every generated skin image and font) is in
// the table, byte for byte, and followed by a 0 byte so that texts can be read
// as C strings.
TEST(ResourceTable, HoldsEveryFileOfTheResourceFolderExactly)
{
    const std::string root = testsupport::sourceDir() + "/resources/";
    const std::string generatedRoot = MAROVIA_GENERATED_RESOURCES "/";
    int checked = 0;
    for (const ResourceTableEntry& entry : builtInResourceTable())
    {
        ASSERT_NE(entry.type, nullptr);
        const std::string relative = std::string(entry.type) + "/" + entry.name;
        const bool generated = !std::filesystem::exists(root + relative);
        const std::string onDisk = testsupport::readFile((generated ? generatedRoot : root) + relative);
        const std::string_view inTable(reinterpret_cast<const char*>(entry.begin),
                                       static_cast<size_t>(entry.end - entry.begin));
        EXPECT_EQ(inTable, onDisk) << entry.type << "/" << entry.name;
        EXPECT_EQ(*entry.end, 0);
        ++checked;
    }
    EXPECT_GT(checked, 0);
}
