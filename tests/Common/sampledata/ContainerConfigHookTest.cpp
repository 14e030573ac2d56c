/*
 * Packs a small folder into a container, installs the hook and then opens texts in the container
 * through ConfigFile. The hook has to be in place before the first open.
 */
#include "foundation/ConfigFile.h"
#include "sampledata/ContainerConfigHook.h"
#include "tools/librarytool/LibraryTool.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/TestSupport.h"

TEST(ContainerConfigHook, ConfigFileOpensTextsInsideAContainer)
{
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir.file("lib/Configs"));
    testsupport::writeFile(dir.file("lib/Configs/micconf"), "miccount 4\n");
    testsupport::writeFile(dir.file("lib/uberconfig"), "name Kit\n");
    ASSERT_TRUE(librarytool::packFolder(dir.file("lib"), dir.file("lib.bwfs"), {}));
    installContainerConfigHook();

    // The container is found with and without the leading "&".
    for (const std::string& location : {"&" + dir.file("lib.bwfs"), dir.file("lib.bwfs")}) {
        ConfigFile micconf;
        EXPECT_TRUE(micconf.open("micconf", location)) << location;   // found under "Configs/"
        EXPECT_EQ(micconf.text(), "miccount 4\n");
        micconf.close();
        ConfigFile uber;
        EXPECT_TRUE(uber.open("UBERCONFIG", location));   // names inside compare without case
        EXPECT_EQ(uber.text(), "name Kit\n");
        uber.close();
        ConfigFile missing;
        // A name with ".." finds nothing, and close() is called after the failed open as well.
        EXPECT_FALSE(missing.open("../lib/uberconfig", location));
        missing.close();
    }
}
