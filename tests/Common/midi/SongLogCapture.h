// Both logs of a test written into a folder of its own, to be read back.
#pragma once

#include <string>

#include "foundation/Log.h"
#include "tests/support/TestSupport.h"

class SongLogCapture
{
public:
    SongLogCapture()
    {
        setConsoleMode(false);
        setLogFolder(dir_.path());
        resetErrorLogRunForTesting();
        openDebugLog();
    }
    ~SongLogCapture()
    {
        closeDebugLog();
        setLogFolder("");
    }
    SongLogCapture(const SongLogCapture&) = delete;
    SongLogCapture& operator=(const SongLogCapture&) = delete;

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
