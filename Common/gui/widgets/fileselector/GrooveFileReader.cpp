// MIDI files out of folders and containers.
#include "gui/widgets/fileselector/GrooveFileReader.h"

#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "foundation/BufferedFile.h"
#include "sampledata/GFileSystem.h"
#include "foundation/Log.h"
#include "midi/LoopFile.h"
#include "midi/MidiFile.h"
#include "midi/MidiLoop.h"

bool readMidiFileFrom(GFileSystem* fileSystem, std::string_view path, MidiFile& out)
{
    if (!fileSystem)
        return false;
    std::vector<uint8_t> bytes;
    if (!fileSystem->readFile(path, bytes)) {
        logDebug("readMidiFileFrom: cannot read %.*s\n", static_cast<int>(path.size()), path.data());
        return false;
    }
    // The MIDI reader reads buffered files: the bytes go to an anonymous
    // in-memory file that it opens by its descriptor's path.
    const int fd = ::memfd_create("groove", MFD_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    if (ok) {
        const std::string fdPath = "/proc/self/fd/" + std::to_string(fd);
        ok = out.Read(fdPath.c_str()) == 1;
    }
    ::close(fd);
    return ok;
}

std::unique_ptr<MidiLoop> readMidiLoopFrom(GFileSystem* fileSystem, std::string_view path, double* tempo)
{
    MidiFile file;
    if (!readMidiFileFrom(fileSystem, path, file))
        return nullptr;
    return loopOfMidiFile(file, tempo);
}
