// The two logs: the debug log "logfile.doc" and the error log "errlog.doc".
#pragma once

#include <string>
#include <string_view>

// Writes the formatted text to the debug log when it is open, else to standard
// output in console mode, else drops it. The text is written as given: callers
// add their own line end. Never fails towards the caller.
void logDebug(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Appends the formatted text to "errlog.doc" in the log folder (standard output
// in console mode). The first line of a run is preceded by a TIMESTAMP line.
void logError(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Counted opening of the debug log: the first open of the process creates
// "logfile.doc" in the log folder (fresh, unless another process is writing to
// it, in which case this one appends); the last close closes it. Closing more
// often than opening is ignored. Answers the count after the call.
int openDebugLog();
void closeDebugLog();
bool debugLogOpen();

// Folder of both logs. Default: $XDG_STATE_HOME/Brantwick/Marovia
// (~/.local/state/Brantwick/Marovia), created when first needed.
void setLogFolder(std::string_view folder);
std::string logFolder();

// In console mode both logs go to standard output (command-line tools, tests).
void setConsoleMode(bool on);
bool consoleMode();

// Leaves console mode for its lifetime, so that a tool's report on standard
// output is not mixed with the notes of the libraries it calls; they go to
// the log files instead. The mode before is restored at the end.
class QuietConsole
{
public:
    QuietConsole();
    ~QuietConsole();
    QuietConsole(const QuietConsole&) = delete;
    QuietConsole& operator=(const QuietConsole&) = delete;

private:
    bool wasConsole_;
};

// The text that ends the TIMESTAMP line of the error log.
void setLogVersionText(std::string_view text);

// Forgets that the TIMESTAMP line was written (a test can then see it again).
void resetErrorLogRunForTesting();
