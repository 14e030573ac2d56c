// Crash reports: on a fatal signal a report file (signal, fault address,
// backtrace, memory map) is written and its path printed, then the signal
// takes its default course (a core dump may follow).
#pragma once

#include <string_view>

struct CrashInfo
{
    int signal = 0;
    int code = 0;                        // si_code: how the signal came about
    const void* faultAddress = nullptr;
};

// Installs the handler for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT on an
// alternate stack of the calling thread. Everything the handler needs (folders,
// the version text, the time-zone offset) is prepared here, because the handler
// may only make async-signal-safe calls. False when a handler could not be set.
bool installCrashHandler(std::string_view versionText);

// Writes "<folder>/Marovia 2/<version>-YYYYMMDD-HHMMSS.dmp" into the first of
// the temporary, documents and application-data folders that works, then
// tells the user on standard error where it is (or that none could be made).
// Async-signal-safe. Always answers 1.
int writeCrashDump(const CrashInfo& info);
