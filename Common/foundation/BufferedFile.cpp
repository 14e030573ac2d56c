/*
 * Reads and writes files through one shared buffer, whose position and filled fields change
 * meaning with the direction. Each read passes startReading and each write startWriting; these
 * check the mode and settle what the other direction left in the buffer before it is reused. Small
 * transfers are copied through the buffer, large ones go directly between the file and the
 * caller's memory once the buffer is empty. A failed write is remembered in the file, so later
 * flushes and the close report it too.
 */
#include "foundation/BufferedFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/FileSystem.h"
#include "foundation/Log.h"

namespace {

ssize_t readSome(int fd, unsigned char* data, size_t size)
{
    // A signal can interrupt the call before any byte arrives; that is no error, so the read is
    // tried again.
    for (;;)
    {
        const ssize_t n = ::read(fd, data, size);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

// Drops read-ahead so that the file position is where the caller stands.
void leaveReading(BufferedFile* f)
{
    // The descriptor stands at the end of the read-ahead: with 32768 bytes filled and 100 handed
    // out, it moves back by 32668.
    if (!f->writing && f->position < f->filled)
        ::lseek(f->handle, -static_cast<off_t>(f->filled - f->position), SEEK_CUR);
    f->position = 0;
    f->filled = 0;
}

bool startWriting(BufferedFile* f)
{
    if (!f->canWrite)
        return false;
    if (!f->writing)
    {
        // Must run while writing is still false, since the seek back is skipped otherwise. It also
        // zeroes the position, which from here on counts pending output.
        leaveReading(f);
        f->writing = true;
    }
    return true;
}

bool startReading(BufferedFile* f)
{
    if (!f->canRead)
        return false;
    // Pending output has to reach the file before the buffer is refilled over it. After the flush
    // position and filled are both 0, so the next read fetches fresh bytes.
    if (f->writing && fileFlush(f) != 0)
        return false;
    f->writing = false;
    return true;
}

bool refill(BufferedFile* f)
{
    // End of file and a read error both leave the buffer empty and answer false; callers cannot
    // tell them apart here.
    const ssize_t n = readSome(f->handle, f->buffer, BufferedFile::kBufferBytes);
    f->position = 0;
    f->filled = n > 0 ? static_cast<size_t>(n) : 0;
    return n > 0;
}

}  // namespace

BufferedFile* fileOpen(const char* path, const char* mode)
{
    if (path == nullptr || mode == nullptr)
        return nullptr;
    std::string native;
    if (!toNativePath(path, native))
        return nullptr;

    // The plus may stand anywhere after the first letter, so "rb+" and "r+b" mean the same.
    const bool plus = std::strchr(mode, '+') != nullptr;
    int flags = O_CLOEXEC;
    bool canRead = false, canWrite = false;
    switch (mode[0])
    {
    case 'r':
        flags |= plus ? O_RDWR : O_RDONLY;
        canRead = true;
        canWrite = plus;
        break;
    case 'w':
        flags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
        canWrite = true;
        canRead = plus;
        break;
    case 'a':
        flags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        canWrite = true;
        canRead = plus;
        break;
    default:
        logDebug("fileOpen: unknown mode '%s' for %s\n", mode, path);
        return nullptr;
    }

    // Opened without waiting: a pipe (or a device) named where a file was
    // expected would otherwise hold the caller until a writer comes, maybe
    // for ever. Only regular files are taken; the flag goes again after.
    const int fd = ::open(native.c_str(), flags | O_NONBLOCK, 0666);
    if (fd < 0)
        return nullptr;
    struct stat info{};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        // A folder opens for reading here too, but holds no bytes to read.
        if (!S_ISDIR(info.st_mode))
            logError("%s is not a regular file; not opened\n", path);
        ::close(fd);
        // Set after the log call and the close, because either may change errno.
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    auto* file = new (std::nothrow) BufferedFile;
    if (file == nullptr)
    {
        ::close(fd);
        return nullptr;
    }
    file->handle = fd;
    file->canRead = canRead;
    file->canWrite = canWrite;
    if (canRead && !canWrite)
        posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return file;
}

int fileFlush(BufferedFile* f)
{
    if (f == nullptr)
        return -1;
    if (f->writing && f->position > 0)
    {
        // The failed mark is never cleared, so each later flush answers -1 even with nothing
        // pending.
        if (!writeFully(f->handle, f->buffer, f->position))
            f->failed = true;
        // The buffer is emptied after a failure as well; the bytes are given up rather than
        // written a second time.
        f->position = 0;
    }
    return f->failed ? -1 : 0;
}

int fileClose(BufferedFile* f)
{
    if (f == nullptr)
        return 0;
    int result = fileFlush(f);
    // A failing close counts only for a file that could be written. The object is freed in either
    // case, so the pointer is dead after this call.
    if (::close(f->handle) != 0 && f->canWrite)
        result = -1;
    delete f;
    return result;
}

int fileGetc(BufferedFile* f)
{
    if (f == nullptr || !startReading(f))
        return -1;
    if (f->position >= f->filled && !refill(f))
        return -1;
    return f->buffer[f->position++];
}

size_t fileRead(void* data, size_t size, size_t count, BufferedFile* f)
{
    if (f == nullptr || size == 0 || count == 0 || !startReading(f))
        return 0;
    // Keeps size * count from overflowing; a read may ask for less, as the result tells how much
    // came.
    if (count > SIZE_MAX / size)
        count = SIZE_MAX / size;
    auto* out = static_cast<unsigned char*>(data);
    const size_t wanted = size * count;
    size_t done = 0;
    while (done < wanted)
    {
        if (f->position < f->filled)
        {
            const size_t n = std::min(wanted - done, f->filled - f->position);
            std::memcpy(out + done, f->buffer + f->position, n);
            f->position += n;
            done += n;
            continue;
        }
        // The buffer is used up at this point, so reading past it keeps the byte order.
        if (wanted - done >= BufferedFile::kBufferBytes)
        {
            // Large reads go straight into the caller's memory.
            const ssize_t n = readSome(f->handle, out + done, wanted - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        else if (!refill(f))
        {
            break;
        }
    }
    // A partial item at the end is copied and consumed but not counted: 10 bytes read as items of
    // 4 give 2.
    return done / size;
}

int filePutc(int byte, BufferedFile* f)
{
    // Only the low eight bits are written and returned, so a byte of 255 is not mistaken for the
    // -1 of a failure.
    const unsigned char c = static_cast<unsigned char>(byte);
    return fileWrite(&c, 1, 1, f) == 1 ? c : -1;
}

int filePuts(const char* text, BufferedFile* f)
{
    if (text == nullptr)
        return -1;
    const size_t n = std::strlen(text);
    return fileWrite(text, 1, n, f) == n ? 0 : -1;
}

size_t fileWrite(const void* data, size_t size, size_t count, BufferedFile* f)
{
    if (f == nullptr || size == 0 || count == 0 || !startWriting(f))
        return 0;
    // Unlike a read, an overflowing write is refused whole instead of being shortened.
    if (count > SIZE_MAX / size)
        return 0;
    const auto* in = static_cast<const unsigned char*>(data);
    const size_t total = size * count;
    if (total > BufferedFile::kBufferBytes)
    {
        if (fileFlush(f) != 0)
            return 0;
        if (!writeFully(f->handle, in, total))
        {
            f->failed = true;
            return 0;
        }
        return count;
    }
    // With 30000 bytes pending, 2768 are free, so a block of 3000 flushes first. A block that gets
    // here always fits an empty buffer. Success means the bytes are buffered; a write error may
    // show only at a later flush or close.
    if (total > BufferedFile::kBufferBytes - f->position && fileFlush(f) != 0)
        return 0;
    std::memcpy(f->buffer + f->position, in, total);
    f->position += total;
    return count;
}
