/*
 * Appends formatted trace lines to the file named by an environment variable, and does nothing
 * when that is unset or empty.
 */
#include "wxWidgets/HostTrace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

// The file is opened and closed for each call, and the line goes out in a single write with its
// newline.
void hostTrace(const char* format, ...)
{
    const char* path = std::getenv("MAROVIA_HOST_TRACE");
    if (path == nullptr || path[0] == '\0')
        return;
    char line[512] = "host: ";
    va_list arguments;
    va_start(arguments, format);
    int length = 6 + std::vsnprintf(line + 6, sizeof(line) - 8, format, arguments);
    va_end(arguments);
    if (length > int(sizeof(line)) - 2)
        length = int(sizeof(line)) - 2;
    line[length++] = '\n';
    const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    [[maybe_unused]] const ssize_t written = write(fd, line, size_t(length));
    close(fd);
}
