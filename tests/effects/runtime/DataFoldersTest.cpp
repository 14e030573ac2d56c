// Copies and moves that never overwrite, the user's language from the locale
// variables, the host format from the module's file name, and the VST run
// path written into the user's settings (read back from the hive file).
#include "effects/runtime/DataFolders.h"
#include "effects/runtime/HostFormat.h"

#include "foundation/Registry.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

using testsupport::TempDir;
using testsupport::readFile;

// The steps build on one another: what one call leaves on disk is the starting point of the next,
// so they cannot be reordered.
TEST(DataFolders, CopiesAndMovesNeverOverwrite)
{
    TempDir dir;
    const juce::File source(juce::String(dir.file("source")));
    const juce::File target(juce::String(dir.file("target")));
    const juce::File missing(juce::String(dir.file("missing")));

    source.replaceWithText("new");
    EXPECT_TRUE(qz::copyIfTargetMissing(source, target));
    EXPECT_EQ(target.loadFileAsString(), "new");
    // The target gets a text of its own, so that an overwrite would show up as "new" in the check
    // below.
    target.replaceWithText("old");
    EXPECT_FALSE(qz::copyIfTargetMissing(source, target));
    EXPECT_EQ(target.loadFileAsString(), "old");
    // "other" does not exist either, so only the absent source can make this copy fail.
    EXPECT_FALSE(qz::copyIfTargetMissing(missing, juce::File(juce::String(dir.file("other")))));

    // The last argument decides what happens to the source when the target exists: false leaves
    // it, true deletes it. Both calls return false because nothing was moved.
    EXPECT_FALSE(qz::moveIfTargetMissing(source, target, false));
    EXPECT_TRUE(source.existsAsFile());
    EXPECT_FALSE(qz::moveIfTargetMissing(source, target, true));
    EXPECT_FALSE(source.exists()) << "asked to delete the source when the target exists";
    EXPECT_EQ(target.loadFileAsString(), "old");
    // The roles are swapped: the source was just deleted, so its path is free to receive the
    // target's "old".
    EXPECT_TRUE(qz::moveIfTargetMissing(target, source, false));
    EXPECT_EQ(source.loadFileAsString(), "old");
    EXPECT_FALSE(target.exists());
    EXPECT_FALSE(qz::moveIfTargetMissing(missing, target, false));

    // HOME must be set when the tests run, since a std::string cannot be built from a null
    // pointer.
    EXPECT_EQ(qz::userHomeFolder().getFullPathName().toStdString(), std::string(std::getenv("HOME")));
}

// Sets the locale variables for its lifetime.
class LocaleVariables
{
public:
    // A null argument unsets its variable. All three are put in a known state, so the machine's
    // own locale cannot leak into a case.
    LocaleVariables(const char* all, const char* messages, const char* lang)
    {
        for (int i = 0; i < 3; ++i)
        {
            // The text is copied into a string at once, because a later setenv or unsetenv may
            // invalidate the pointer getenv returned.
            const char* old = std::getenv(names[i]);
            if (old != nullptr)
                saved[i] = old;
        }
        set("LC_ALL", all);
        set("LC_MESSAGES", messages);
        set("LANG", lang);
    }
    ~LocaleVariables()
    {
        // A variable that was not set before has an empty optional here and is unset again, rather
        // than left as an empty string.
        for (int i = 0; i < 3; ++i)
            set(names[i], saved[i] ? saved[i]->c_str() : nullptr);
    }

private:
    // Null and "" differ: null removes the variable, "" keeps it with an empty value. The language
    // cases use both.
    static void set(const char* name, const char* value)
    {
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // The index ties each name to its slot in saved.
    const char* names[3] = { "LC_ALL", "LC_MESSAGES", "LANG" };
    std::optional<std::string> saved[3];
};

TEST(DataFolders, TheLanguageComesFromTheLocaleVariables)
{
    struct Case
    {
        const char* all;
        const char* messages;
        const char* lang;
        const char* code;
    };
    // LC_ALL wins over LC_MESSAGES, which wins over LANG, and an empty value counts as not set.
    // The code is what precedes the underscore, so "pt_BR.UTF-8" gives "pt"; "C", "POSIX", "x1"
    // and no variable at all give "en".
    const Case cases[] = {
        { nullptr, nullptr, "de_AT.UTF-8", "de" },
        { nullptr, "fr_FR@euro", "de_AT.UTF-8", "fr" },
        { "pt_BR.UTF-8", "fr_FR", "de_AT", "pt" },
        { "", "", "sv", "sv" },
        { nullptr, nullptr, "C.UTF-8", "en" },
        { nullptr, nullptr, "POSIX", "en" },
        { nullptr, nullptr, nullptr, "en" },
        { nullptr, nullptr, "x1_YZ", "en" },
    };
    for (const Case& c : cases)
    {
        // Lives for one round, so the old environment is back before the next case starts.
        LocaleVariables variables(c.all, c.messages, c.lang);
        EXPECT_EQ(qz::userLanguageCode(), c.code) << (c.lang ? c.lang : "(no LANG)");
    }
}

TEST(HostFormat, TheModulesOrItsBundlesExtensionTellsTheFormat)
{
    struct Case
    {
        const char* path;
        bool vst, aax, rtas, cakewalk;
    };
    // The same .so name gives three answers depending on its folders: VST normally, AAX inside an
    // .aaxplugin bundle, Cakewalk below its internal folder. That folder matches in either case
    // and at a deeper level, but not for a .dll.
    const Case cases[] = {
        { "/home/u/.vst/Consolio.so", true, false, false, false },
        { "/opt/Consolio.aaxplugin", false, true, false, false },
        // The module of an AAX bundle on Linux.
        { "/opt/Consolio.aaxplugin/Contents/x86_64-linux/Consolio.so", false, true, false, false },
        { "/opt/Consolio.dpm", false, false, true, false },
        { "/opt/Cakewalk/Shared Utilities/Internal/Consolio.so", false, false, false, true },
        { "/opt/cakewalk/shared utilities/internal/x/Consolio.so", false, false, false, true },
        { "/opt/Cakewalk/Shared Utilities/Internal/Consolio.dll", false, false, false, false },
        { "/usr/bin/consolio", false, false, false, false },
    };
    for (const Case& c : cases)
    {
        const juce::File module(c.path);
        SCOPED_TRACE(c.path);
        EXPECT_EQ(qz::isVstPlugin(module), c.vst);
        EXPECT_EQ(qz::isAaxPlugin(module), c.aax);
        EXPECT_EQ(qz::isRtasPlugin(module), c.rtas);
        EXPECT_EQ(qz::isCakewalkInternalPlugin(module), c.cakewalk);
        EXPECT_FALSE(qz::isOtherPluginFormat(module));
    }
    // This test program is no plug-in.
    EXPECT_FALSE(qz::isVstPlugin());
    // Without an argument the functions judge the running module, so this name must follow the
    // test executable's.
    EXPECT_EQ(qz::pluginModuleFile().getFileName(), "test_effects_runtime");
}

TEST(HostFormat, TheVstRunPathGoesUnderTheMakerAndTheProduct)
{
    // MAROVIA_REGISTRY_DIR must be set before the test runs.
    const std::string hive = std::string(std::getenv("MAROVIA_REGISTRY_DIR")) + "/user/registry.txt";
    EXPECT_FALSE(qz::registerVstRunPath("Brantwick", "Consolio", juce::File("/opt/x/Consolio.aaxplugin")));
    EXPECT_FALSE(qz::registerVstRunPath("Brantwick", "Consolio",
                                        juce::File("/c/Cakewalk/Shared Utilities/Internal/Consolio.so")));
    // Shows that the two refused calls wrote nothing at the maker's level. It has to come before
    // the successful call, and needs a hive that does not hold the value yet.
    EXPECT_FALSE(registryRead(1, "VSTRunPath64", "SOFTWARE/Brantwick").has_value());

    ASSERT_TRUE(qz::registerVstRunPath("Brantwick", "Consolio", juce::File("/home/u/.vst/Brantwick/Consolio.so")));
    // The stored path is the folder holding the module, without "Consolio.so".
    EXPECT_EQ(registryRead(1, "VSTRunPath64", "SOFTWARE/Brantwick"), "/home/u/.vst/Brantwick");
    EXPECT_EQ(registryRead(1, "VSTRunPath64", "SOFTWARE/Brantwick/Consolio"), "/home/u/.vst/Brantwick");
    // Reading the file itself shows that the value has reached the disk, and in which form.
    const std::string text = readFile(hive);
    EXPECT_NE(text.find("\"VSTRunPath64\" \"/home/u/.vst/Brantwick\""), std::string::npos) << text;
}

}  // namespace
