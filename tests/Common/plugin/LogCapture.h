// Collects what the instrument writes to the debug and error logs while it lives.
#pragma once

#include "foundation/Log.h"
#include "tests/support/TestSupport.h"

#include <string>

// Points the log folder at a temporary directory while it lives, so log text can be read back. The
// destructor closes the debug log before restoring the folder, and dir_ goes only after that.
class LogCapture
{
public:
    LogCapture() : previous_(logFolder())
    {
        setLogFolder(dir_.path());
        resetErrorLogRunForTesting();
        openDebugLog();
    }
    ~LogCapture()
    {
        closeDebugLog();
        setLogFolder(previous_);
    }

    std::string debugText() const { return testsupport::readFile(dir_.file("logfile.doc")); }
    std::string errorText() const { return testsupport::readFile(dir_.file("errlog.doc")); }
    // Counts matches without overlap, because each search resumes behind the previous match.
    static int count(const std::string& text, const std::string& line)
    {
        int n = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + line.size()))
            ++n;
        return n;
    }

private:
    std::string previous_;
    testsupport::TempDir dir_;
};
