/*
 * Registers a GoogleTest environment that sets up logging and shared resources around the whole
 * test run, and gives tests helpers for the log and XML; the log helpers work only between its
 * SetUp and TearDown, while the folder object exists.
 */
#include "tests/effects/chain/ChainTestSupport.h"

#include <gtest/gtest.h>

#include "foundation/Log.h"
#include "effects/chain/SharedRes.h"
#include "tests/support/TestSupport.h"

namespace {

// One scratch log folder and one set of shared resources for the program.
class ChainEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        dir = std::make_unique<testsupport::TempDir>();
        setConsoleMode(false);
        setLogFolder(dir->path());
        SharedRes::initialise();
    }
    void TearDown() override
    {
        SharedRes::deleteInstance();
        setLogFolder("");
        dir.reset();
    }

    std::string errorLogPath() const { return dir->file("errlog.doc"); }

private:
    std::unique_ptr<testsupport::TempDir> dir;
};

// Registered during static initialisation, before the tests run. GoogleTest owns and deletes the
// object; this pointer only borrows it.
ChainEnvironment* const environment =
    static_cast<ChainEnvironment*>(testing::AddGlobalTestEnvironment(new ChainEnvironment));

}  // namespace

std::string errorLogText()
{
    return testsupport::readFile(environment->errorLogPath());
}

void clearErrorLog()
{
    testsupport::writeFile(environment->errorLogPath(), "");
}

std::unique_ptr<juce::XmlElement> parseXml(const std::string& text)
{
    auto element = juce::parseXML(juce::String::fromUTF8(text.c_str()));
    // EXPECT_NE does not stop the test, so after a parse failure the caller still receives null.
    EXPECT_NE(element, nullptr) << text;
    return element;
}

std::string documentText(const juce::XmlElement& element)
{
    return element.toString().toStdString();
}
