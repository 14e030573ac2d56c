// Test helper: sends both logs into a scratch folder for the life of the
// object and reads them back.
#pragma once

#include <string>

#include "foundation/Log.h"
#include "tests/support/TestSupport.h"

class LogCapture
{
public:
    LogCapture()
    {
        setConsoleMode(false);
        setLogFolder(dir_.path());
        resetErrorLogRunForTesting();
        openDebugLog();
    }
    ~LogCapture()
    {
        closeDebugLog();
        setLogFolder("");
    }

    // The error log without its TIMESTAMP line.
    std::string errors() const
    {
        std::string text = testsupport::readFile(dir_.file("errlog.doc"));
        if (text.rfind("TIMESTAMP ", 0) == 0)
            text.erase(0, text.find('\n') + 1);
        return text;
    }
    std::string debug() const { return testsupport::readFile(dir_.file("logfile.doc")); }

private:
    testsupport::TempDir dir_;
};
