// The standalone program's test hook: with MAROVIA_HOST_TRACE naming a file,
// the start-up steps, commands and exit are appended to it, one line each
// (O_APPEND, so the hosted test plug-in can write its own lines in between).
#pragma once

void hostTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
