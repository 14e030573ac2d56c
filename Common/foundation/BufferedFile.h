// Buffered file access with stdio-style modes. Texts are written to a file
// through a TextStream over a BufferedFileSink (BufferedFileSink.h).
#pragma once

#include <cstddef>
#include <cstdint>

// A file with a 32 KB buffer. Reading and writing share the buffer: switching
// direction in mode "r+" flushes pending output or drops read-ahead first.
struct BufferedFile
{
    static constexpr size_t kBufferBytes = 32 * 1024;

    int handle = -1;
    bool writing = false;      // the buffer holds output not yet written
    bool canRead = false;
    bool canWrite = false;
    bool failed = false;       // a write to the file failed; reported by fileClose
    size_t position = 0;       // next byte in the buffer (read: to hand out, write: to fill)
    size_t filled = 0;         // read-ahead bytes in the buffer
    unsigned char buffer[kBufferBytes];
};

// Modes "r", "r+", "w" (create or truncate), "w+", "a" (append), "a+"; a "b"
// anywhere is ignored. Null when the path cannot be used or the file cannot be
// opened or created.
BufferedFile* fileOpen(const char* path, const char* mode);

// Flushes pending output, closes and frees. 0 on success, -1 when buffered
// output could not be written (the data is lost, so the caller may want to
// know). A null file is ignored.
int fileClose(BufferedFile* file);

// The next byte (0..255), or -1 at the end of the file or on an error.
int fileGetc(BufferedFile* file);

// Reads up to count items of size bytes; answers the number of whole items read.
size_t fileRead(void* data, size_t size, size_t count, BufferedFile* file);

// Writes one byte; answers it, or -1 on failure.
int filePutc(int byte, BufferedFile* file);

// Writes the text without its terminating zero; 0 on success, -1 on failure.
int filePuts(const char* text, BufferedFile* file);

// Writes count items of size bytes; blocks larger than the buffer bypass it
// (after the buffer is flushed, so the byte order is kept). Answers the number
// of whole items written.
size_t fileWrite(const void* data, size_t size, size_t count, BufferedFile* file);

// Writes pending output to the file. 0 on success, -1 on failure.
int fileFlush(BufferedFile* file);
