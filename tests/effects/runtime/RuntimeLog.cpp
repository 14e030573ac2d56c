/*
 * Points the framework's log at a temporary folder for the whole test run and lets tests read or
 * empty the error log there. The folder exists only from SetUp to TearDown, so both functions must
 * be called from running tests.
 */
#include "tests/effects/runtime/RuntimeLog.h"

#include <gtest/gtest.h>

#include <memory>

#include "foundation/Log.h"
#include "tests/support/TestSupport.h"

namespace {

// One scratch log folder for the whole program.
class LogFolderEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        dir = std::make_unique<testsupport::TempDir>();
        setConsoleMode(false);
        setLogFolder(dir->path());
    }
    void TearDown() override
    {
        setLogFolder("");
        dir.reset();
    }

    std::string errorLogPath() const { return dir->file("errlog.doc"); }

private:
    std::unique_ptr<testsupport::TempDir> dir;
};

// Registered during static initialisation, before any test runs. GoogleTest takes ownership of the
// environment, so nothing here may delete it.
LogFolderEnvironment* const environment =
    static_cast<LogFolderEnvironment*>(testing::AddGlobalTestEnvironment(new LogFolderEnvironment));

}  // namespace

std::string errorLogText()
{
    return testsupport::readFile(environment->errorLogPath());
}

void clearErrorLog()
{
    testsupport::writeFile(environment->errorLogPath(), "");
}
