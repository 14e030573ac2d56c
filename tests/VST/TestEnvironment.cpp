// Every test of the program runs with its own registry hives, log folder and
// home folder.
#include "Log.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class InstrumentEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        dir_ = new testsupport::TempDir();
        setenv("MAROVIA_REGISTRY_DIR", dir_->file("registry").c_str(), 1);
        setenv("XDG_STATE_HOME", dir_->file("state").c_str(), 1);
        // The instrument makes its writeable folders below the user's folders.
        setenv("HOME", dir_->file("home").c_str(), 1);
        setenv("XDG_DATA_HOME", dir_->file("home/.local/share").c_str(), 1);
        setenv("XDG_CONFIG_HOME", dir_->file("home/.config").c_str(), 1);
        setLogFolder(dir_->file("logs"));
    }
    void TearDown() override
    {
        delete dir_;
        dir_ = nullptr;
    }

private:
    testsupport::TempDir* dir_ = nullptr;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new InstrumentEnvironment);

}  // namespace
