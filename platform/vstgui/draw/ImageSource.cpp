/*
 * Finds the bytes of one image and hands them out as a sequential stream. openImageSource tries
 * the given folder first, then the skin folder from the environment, then the built-in resources,
 * and fills the source only at the first hit, so a failed call leaves it unchanged. A hit sets
 * either the descriptor or the memory fields, and readImageData picks its branch by the
 * descriptor. The destructor closes an open file, while resource bytes are only pointed at and are
 * not freed here.
 */
#include "platform/vstgui/draw/ImageSource.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/Resources.h"

namespace VSTGUI {

ImageSource::~ImageSource()
{
    if (file >= 0)
        ::close(file);
}

namespace {

std::string imageFileName(const CResourceDescription& description)
{
    if (description.type == CResourceDescription::kIntegerType) {
        // Number 128 gives bmp00128.png. The longest int takes 11 characters, 18 with the prefix
        // and extension, so the name always fits.
        char name[32];
        std::snprintf(name, sizeof name, "bmp%05d.png", static_cast<int>(description.id));
        return name;
    }
    return description.name;
}

// Opens path for reading when it is an existing regular file.
int openRegularFile(const std::string& path)
{
    std::string native;
    if (!toNativePath(path, native))
        return -1;
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info {};
    // A directory can be opened for reading too, hence the type check. It asks the descriptor, not
    // the path, so the answer belongs to the very file that will be read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void setOrigin(ImageSource& source, const std::string& text)
{
    // Keep the end of long paths: it names the image.
    const size_t keep = sizeof source.origin - 1;
    // origin holds 64 bytes, so 63 characters stay: a 100-character path loses its first 37. The
    // copy below includes the terminating zero.
    const std::string shown = text.size() > keep ? text.substr(text.size() - keep) : text;
    std::memcpy(source.origin, shown.c_str(), shown.size() + 1);
}

}  // namespace

bool openImageSource(ImageSource& source, const CResourceDescription& description, const char* folder)
{
    if (description.type == CResourceDescription::kUnknownType)
        return false;
    const std::string fileName = imageFileName(description);
    if (folder && *folder) {
        for (const char* middle : {"", "/Graphics"}) {
            const std::string path = std::string(folder) + middle + "/" + fileName;
            if (path.size() > kMaxImagePathBytes) {
                logError("Image path longer than %zu bytes skipped: '%.60s...'\n", kMaxImagePathBytes, path.c_str());
                continue;
            }
            const int fd = openRegularFile(path);
            if (fd >= 0) {
                source.file = fd;
                setOrigin(source, path);
                return true;
            }
        }
    }
    const std::string resourceName = description.type == CResourceDescription::kIntegerType
        ? std::to_string(description.id)
        : description.name;
    if (const char* skin = std::getenv(kSkinFolderVariable); skin != nullptr && *skin != 0) {
        std::string path = std::string(skin) + "/";
        for (char c : resourceName)
            path.push_back(c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c);
        // A resource name with a slash, or a path over the limit, goes straight on to the built-in
        // resources.
        if (path.size() <= kMaxImagePathBytes && resourceName.find('/') == std::string::npos) {
            if (const int fd = openRegularFile(path); fd >= 0) {
                source.file = fd;
                setOrigin(source, path);
                return true;
            }
        }
    }
    const std::span<const uint8_t> bytes = findResource("PNG", resourceName);
    if (bytes.empty() || bytes.size() > UINT32_MAX)
        return false;
    source.memory = bytes.data();
    source.size = static_cast<uint32_t>(bytes.size());
    source.position = 0;
    setOrigin(source, "resource PNG " + resourceName);
    return true;
}

size_t readImageData(ImageSource& source, uint8_t* buffer, size_t length)
{
    if (source.file >= 0) {
        size_t done = 0;
        // read may deliver less than asked, so the loop gathers the rest. End of file, or an error
        // other than an interruption, ends it, and the caller sees a short count.
        while (done < length) {
            const ssize_t n = ::read(source.file, buffer + done, length - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        return done;
    }
    // position never passes size, so this subtraction cannot wrap. With 5 bytes left, a request
    // for 8 answers 0 and leaves position where it was.
    if (!source.memory || length > source.size - source.position)
        return 0;
    std::memcpy(buffer, source.memory + source.position, length);
    source.position += static_cast<uint32_t>(length);
    return length;
}

}  // namespace VSTGUI
