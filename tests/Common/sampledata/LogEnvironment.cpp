// Every refusal the tests provoke is logged: the logs of this test program go
// to a scratch folder, never to the user's log folder.
#include <gtest/gtest.h>

#include <memory>

#include "Log.h"
#include "TestSupport.h"

namespace {

class ScratchLogs : public ::testing::Environment
{
public:
    void SetUp() override
    {
        folder_ = std::make_unique<testsupport::TempDir>();
        setConsoleMode(false);
        setLogFolder(folder_->path());
    }
    void TearDown() override
    {
        setLogFolder("");
        folder_.reset();
    }

private:
    std::unique_ptr<testsupport::TempDir> folder_;
};

[[maybe_unused]] ::testing::Environment* const kScratchLogs = ::testing::AddGlobalTestEnvironment(new ScratchLogs);

}  // namespace
