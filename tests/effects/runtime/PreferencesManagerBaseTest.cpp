// The typed preferences base, through a small product-like subclass: readers
// keep members and file in step (the file read back by Python's XML reader),
// writers store and announce changes.
#include "effects/runtime/PreferencesManagerBase.h"

#include "tests/effects/runtime/PropertiesFileText.h"
#include "tests/effects/runtime/RuntimeLog.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Passing false gives the stored texts as they are, so a string appears without quotes; the
// framework preferences' test passes true to get JSON.
std::string storedValues(const std::string& path)
{
    return storedProperties(path, false);
}

// The using-declarations below make protected readers and writers callable from the tests, which
// can then also use them one at a time.
class ProductPreferences : public qz::PreferencesManagerBase
{
public:
    // setFile() calls this, so a test finds changed filled right after it. The list is cleared
    // first and describes the latest read alone. Its order matters: tests refer to gain as
    // changed[2] and to folder as changed[5].
    void readPreferences(bool) override
    {
        changed.clear();
        changed.push_back(readBool(flag, "flag"));
        changed.push_back(readInt(count, "count"));
        changed.push_back(readFloat(gain, "gain"));
        changed.push_back(readInt64(stamp, "stamp"));
        changed.push_back(readString(name, "name"));
        changed.push_back(readFile(folder, "folder"));
    }
    void preferenceChanged(const juce::String& key) override { announced.push_back(key.toStdString()); }

    using PreferencesManagerBase::readFile;
    using PreferencesManagerBase::readFloat;
    using PreferencesManagerBase::readInt;
    using PreferencesManagerBase::writeFile;
    using PreferencesManagerBase::writeInt64;

    bool flag = false;
    int count = 7;
    // One half has an exact binary form, so the text and the member can be compared without
    // rounding.
    float gain = 0.5f;
    juce::int64 stamp = 12;
    juce::String name = "plain";
    juce::File folder{"/tmp/default-folder"};

    std::vector<bool> changed;
    std::vector<std::string> announced;
};

class PreferencesManagerBaseTest : public testing::Test
{
protected:
    void writeStored(const std::string& values) { writePropertiesFile(path, values); }

    // Members are initialised in the order they are declared: path needs dir, and file needs path.
    // Reordering them would use an object before it is constructed.
    testsupport::TempDir dir;
    std::string path = dir.file("product.xml");
    juce::File file{juce::String(path)};
};

// With no file yet, each reader stores its member's current value and reports false, as the member
// itself did not change. The flag is stored as 0.
TEST_F(PreferencesManagerBaseTest, MissingKeysAreWrittenWithTheMembersValues)
{
    ProductPreferences preferences;
    preferences.setFile(file, false);
    EXPECT_EQ(preferences.changed, std::vector<bool>(6, false));  // readInt among them: false
    EXPECT_EQ(storedValues(path),
              "count=7\nflag=0\nfolder=/tmp/default-folder\ngain=0.5\nname=plain\nstamp=12\n");
}

TEST_F(PreferencesManagerBaseTest, StoredValuesReplaceTheMembers)
{
    // The stored values differ from the members' defaults, so the six readers must report a
    // change. Passing through a double would turn the stamp 9007199254740993 into
    // 9007199254740992.
    writeStored("  <VALUE name=\"flag\" val=\"1\"/>\n  <VALUE name=\"count\" val=\"-42\"/>\n"
                "  <VALUE name=\"gain\" val=\"0.25\"/>\n  <VALUE name=\"stamp\" val=\"9007199254740993\"/>\n"
                "  <VALUE name=\"name\" val=\"B&#228;r\"/>\n  <VALUE name=\"folder\" val=\"/srv/kits\"/>\n");
    ProductPreferences preferences;
    preferences.setFile(file, false);
    EXPECT_EQ(preferences.changed, std::vector<bool>(6, true));
    EXPECT_TRUE(preferences.flag);
    EXPECT_EQ(preferences.count, -42);
    EXPECT_EQ(preferences.gain, 0.25f);
    EXPECT_EQ(preferences.stamp, 9007199254740993LL);  // beyond a double's integers
    EXPECT_EQ(preferences.name, juce::String::fromUTF8("B\xc3\xa4r"));
    EXPECT_EQ(preferences.folder, juce::File("/srv/kits"));

    // Members and file now agree, so reading the same values again reports no change.
    preferences.readPreferences(false);
    EXPECT_EQ(preferences.changed, std::vector<bool>(6, false));
}

// A NaN compares unequal even to itself, so the reader reports a change at the first read and
// again when the member and the file both hold NaN.
TEST_F(PreferencesManagerBaseTest, ANaNAlwaysDiffers)
{
    ProductPreferences preferences;
    preferences.gain = std::numeric_limits<float>::quiet_NaN();
    preferences.setFile(file, false);
    EXPECT_TRUE(preferences.changed[2]);
    EXPECT_TRUE(std::isnan(preferences.gain));
    EXPECT_TRUE(preferences.readFloat(preferences.gain, "gain"));
}

TEST_F(PreferencesManagerBaseTest, WritersStoreAtOnceAndAnnounceOnlyChanges)
{
    ProductPreferences preferences;
    preferences.setFile(file, false);

    // The values passed equal the members' defaults, so nothing is announced although the last
    // argument asks for it.
    preferences.writeInt64(preferences.stamp, 12, "stamp", true);
    preferences.writeFile(preferences.folder, juce::File("/tmp/default-folder"), "folder", true);
    EXPECT_TRUE(preferences.announced.empty());

    // The number does not fit in 32 bits, which checks that the full width is stored. The last
    // argument selects the announcement: stamp passes true, while folder passes false and is
    // stored silently.
    preferences.writeInt64(preferences.stamp, -5000000000LL, "stamp", true);
    preferences.writeFile(preferences.folder, juce::File("/srv/other"), "folder", false);
    EXPECT_EQ(preferences.stamp, -5000000000LL);
    EXPECT_EQ(preferences.folder, juce::File("/srv/other"));
    EXPECT_EQ(preferences.announced, std::vector<std::string>{"stamp"});
    // Saved on every change: the file already holds both.
    const std::string stored = storedValues(path);
    EXPECT_NE(stored.find("stamp=-5000000000\n"), std::string::npos) << stored;
    EXPECT_NE(stored.find("folder=/srv/other\n"), std::string::npos) << stored;
}

// Without a file the member is still assigned and the change still announced; there is just
// nothing to save to, and getFile() stays null.
TEST_F(PreferencesManagerBaseTest, WritersWithoutAFileOnlyAssign)
{
    ProductPreferences preferences;
    preferences.writeInt64(preferences.stamp, 99, "stamp", true);
    EXPECT_EQ(preferences.stamp, 99);
    EXPECT_EQ(preferences.announced, std::vector<std::string>{"stamp"});
    EXPECT_EQ(preferences.getFile(), nullptr);
}

TEST_F(PreferencesManagerBaseTest, BadInputIsLoggedAndLeavesTheMember)
{
    // The stored path is relative. The reader rejects it, logs the key and keeps the default
    // folder, reporting no change.
    writeStored("  <VALUE name=\"folder\" val=\"kits/relative\"/>\n");
    ProductPreferences preferences;
    clearErrorLog();
    preferences.setFile(file, false);
    EXPECT_FALSE(preferences.changed[5]);
    EXPECT_EQ(preferences.folder, juce::File("/tmp/default-folder"));
    EXPECT_NE(errorLogText().find("Preference 'folder' holds a path that is not absolute"), std::string::npos)
        << errorLogText();

    // A reader without a file.
    ProductPreferences unopened;
    clearErrorLog();
    // Reading before setFile() returns false, keeps the count of 7 and logs the key.
    EXPECT_FALSE(unopened.readInt(unopened.count, "count"));
    EXPECT_EQ(unopened.count, 7);
    EXPECT_NE(errorLogText().find("Preference 'count' read without a preferences file"), std::string::npos);
}

}  // namespace
