// Where image bytes come from: built-in resources by name (any case) or
// number, read in pieces that never pass the end.
#include "platform/vstgui/draw/ImageSource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "resources/ResourceTable.h"
#include "foundation/Resources.h"

using namespace VSTGUI;

namespace {

// The literal also holds a terminating zero, so the table ends this entry at kKnob + 10 to count
// the ten digits only.
const unsigned char kKnob[] = "0123456789";
const unsigned char kNumbered[] = "abc";
const ResourceTableEntry kTable[] = {
    {"PNG", "KNOB.PNG", kKnob, kKnob + 10},
    {"PNG", "152", kNumbered, kNumbered + 3},
    {"ConfigFile", "OTHER.PNG", kKnob, kKnob + 10},
};

// Each test sees only kTable as the resource table; afterwards an empty table takes its place, so
// no entry carries over to other tests.
class ImageSourceTest : public ::testing::Test
{
protected:
    void SetUp() override { setResourceTableForTesting(kTable); }
    void TearDown() override { setResourceTableForTesting({}); }
};

TEST_F(ImageSourceTest, ResourcesAreFoundByNameInAnyCaseOrByNumber)
{
    ImageSource byName;
    ASSERT_TRUE(openImageSource(byName, CResourceDescription("knob.png"), nullptr));
    // Comparing addresses, not contents, shows that the source points straight into the resource.
    // A file of -1 goes with a source that reads from memory.
    EXPECT_EQ(byName.memory, kKnob);
    EXPECT_EQ(byName.size, 10u);
    EXPECT_EQ(byName.file, -1);
    ImageSource byNumber;
    ASSERT_TRUE(openImageSource(byNumber, CResourceDescription(152), ""));
    EXPECT_EQ(byNumber.memory, kNumbered);
    ImageSource other;
    EXPECT_FALSE(openImageSource(other, CResourceDescription("other.png"), nullptr)) << "only type PNG";
    EXPECT_FALSE(openImageSource(other, CResourceDescription(7), nullptr));
    // The cast selects the constructor that takes a name; a null name is refused like an unknown
    // one.
    EXPECT_FALSE(openImageSource(other, CResourceDescription(static_cast<const char*>(nullptr)), nullptr));
}

TEST_F(ImageSourceTest, ReadsStopAtTheEndWithoutCopying)
{
    ImageSource source;
    ASSERT_TRUE(openImageSource(source, CResourceDescription("KNOB.PNG"), nullptr));
    unsigned char buffer[16] = {};
    EXPECT_EQ(readImageData(source, buffer, 4), 4u);
    EXPECT_EQ(std::memcmp(buffer, "0123", 4), 0);
    // A read that would pass the end is refused whole, not shortened to the 6 bytes left, and the
    // position stays at 4, so the next read can still fetch them.
    EXPECT_EQ(readImageData(source, buffer, 7), 0u) << "4 + 7 passes the 10 bytes";
    EXPECT_EQ(source.position, 4u);
    EXPECT_EQ(readImageData(source, buffer, 6), 6u);
    EXPECT_EQ(std::memcmp(buffer, "456789", 6), 0);
    EXPECT_EQ(readImageData(source, buffer, 1), 0u);
}

}  // namespace
