// The main window's project commands: new, open (with the save-changes
// prompt), save, save as, the unsaved-changes test against the saved chunk,
// the title, and the project file ("mrvpV 1 1", the metronome settings, then
// "size" and the instrument's chunk).
#include "host/HostFrame.h"

#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "platform/vst2/VstOpcodes.h"
#include "host/solohost.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <istream>
#include <locale>
#include <optional>
#include <sstream>

namespace {

// A regular file, reached through symbolic links if need be. An empty path, such as a cancelled
// file dialog gives, is false, and so are folders and devices.
bool projectFileExists(const std::string& path)
{
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Cuts before the last separator of either kind: "/a/song.x" gives "/a", and a bare "song.x" gives
// an empty string.
std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// "%g" (six significant digits, shortest of fixed and exponent), whatever the C locale.
std::string shortNumber(double value)
{
    // Six significant digits with sign, point and exponent stay far below 32 characters
    // (-1.23457e-308 takes 13), so the conversion cannot run out of room. It writes no terminator,
    // hence the string is built from both ends. 120.0 becomes "120", 0.1234567 becomes "0.123457".
    char text[32];
    const auto end = std::to_chars(text, text + sizeof(text), value, std::chars_format::general, 6).ptr;
    return std::string(text, end);
}

// Locale-free reading of a token's leading numeric part; 0 without one.
double leadingNumber(const std::string& token)
{
    std::istringstream in(token);
    in.imbue(std::locale::classic());
    double value = 0.0;
    // A number too large for a double also fails the extraction and gives 0. For a tempo or a beat
    // length unsoundValue then turns the file down; for a click volume 0 is a valid, silent
    // setting.
    return (in >> value) ? value : 0.0;
}

// The token's leading decimal digits after an optional sign; 0 without them.
long long leadingInteger(const std::string& token)
{
    char* end = nullptr;
    const long long value = std::strtoll(token.c_str(), &end, 10);
    // strtoll leaves end at the start when it found no digits. "4/4" gives 4, and a number beyond
    // the range is held at the nearest limit, which the later range checks still refuse.
    return end == token.c_str() ? 0 : value;
}

// Whitespace-separated tokens of a stream, none longer than the reader allows.
class TokenReader
{
public:
    explicit TokenReader(std::istream& in) : in_(in) {}

    // False at the end of the stream, and for a token that is too long (tooLong
    // then says so). The character that ends a token is taken with it.
    bool next(std::string& token)
    {
        token.clear();
        int c = in_.get();
        while (c != EOF && std::isspace(c))
            c = in_.get();
        while (c != EOF && !std::isspace(c)) {
            // Tested before the character is added, so a token of exactly kMaxTokenCharacters
            // still passes and the next character fails it. This bounds the memory a file without
            // any white space can take.
            if (token.size() == HostFrame::kMaxTokenCharacters) {
                tooLong = true;
                return false;
            }
            token += char(c);
            c = in_.get();
        }
        return !token.empty();
    }

    bool tooLong = false;

private:
    // Nothing is buffered here, so the stream's position is exactly one past the character that
    // ended the last token. readProject relies on that when it takes the chunk by position between
    // two calls. The stream must outlive the reader.
    std::istream& in_;
};

// A project's settings, applied only once all of them were found sound.
struct ProjectValues
{
    // An empty optional means the file had no such key, and the engine then keeps the value it
    // has.
    std::optional<double> tempo;
    std::optional<long long> numerator, denominator;
    std::optional<double> beatLength;
    std::optional<std::string> click1, click2;
    std::optional<double> click1Volume, click2Volume;
    std::optional<std::string> chunk;
};

// The loudest a click may be set, linear: the dialog's +12 dB and a little,
// as the instrument takes its click fader.
constexpr double kMaxClickGain = 4.0;

struct UnsoundValue
{
    // Points at string literals only, so it stays valid however long the result is kept. Null
    // means that no value was refused.
    const char* key = nullptr;
    double value = 0.0;
};

// The value that cannot go to the engine (they end up as divisors and gains
// there); no key when all are sound.
UnsoundValue unsoundValue(const ProjectValues& v)
{
    // Infinity would pass a plain comparison with 0, so it is excluded by name. NaN fails x > 0.0,
    // and it fails both comparisons of gain below.
    auto positive = [](double x) { return std::isfinite(x) && x > 0.0; };
    auto gain = [](double x) { return x >= 0.0 && x <= kMaxClickGain; };
    if (v.tempo && !(positive(*v.tempo) && *v.tempo <= 300.0))
        return {"tempo", *v.tempo};
    if (v.numerator && (*v.numerator < 1 || *v.numerator > 31))
        return {"timeSigNum", double(*v.numerator)};
    if (v.denominator) {
        const long long d = *v.denominator;
        // A note value has to be a power of two from 1 to 32; 3 or 64 refuses the whole project.
        if (d != 1 && d != 2 && d != 4 && d != 8 && d != 16 && d != 32)
            return {"timeSigDenum", double(d)};
    }
    if (v.beatLength && !positive(*v.beatLength))
        return {"clickDelta", *v.beatLength};
    if (v.click1Volume && !gain(*v.click1Volume))
        return {"click1Vol", *v.click1Volume};
    if (v.click2Volume && !gain(*v.click2Volume))
        return {"click2Vol", *v.click2Volume};
    return {};
}

}  // namespace

// --- saved chunk, title, filter -----------------------------------------------------------------

int32_t HostFrame::getPlugChunk(void** data)
{
    *data = nullptr;
    // Without an instrument the callers see a null pointer and size 0, which they treat as no
    // state. Otherwise the pointer refers to the instrument's own memory, so a caller must copy or
    // compare it before calling the instrument again.
    if (effect_ == nullptr)
        return 0;
    return int32_t(effect_->dispatcher(effect_, effGetChunk, 0, 0, data, 0.0f));
}

void HostFrame::storeSavedChunk()
{
    void* data = nullptr;
    const int32_t size = getPlugChunk(&data);
    // Cleared first, so an instrument that returns nothing leaves an empty baseline rather than
    // the one of the project before.
    savedChunk_.clear();
    if (size > 0 && data != nullptr)
        savedChunk_.assign(static_cast<const char*>(data), static_cast<const char*>(data) + size);
}

void HostFrame::releaseSavedChunk()
{
    savedChunk_.clear();
    // clear alone keeps the capacity, and a chunk can be large.
    savedChunk_.shrink_to_fit();
}

// Asks the instrument for its present chunk and compares it byte for byte with the one kept at the
// last new, open or save. The metronome values in the engine are not looked at.
bool HostFrame::isProjectModified()
{
    if (effect_ == nullptr)
        return false;
    void* data = nullptr;
    const int32_t size = getPlugChunk(&data);
    // With no chunk to be had, the project counts as changed only if there was one before.
    if (size <= 0 || data == nullptr)
        return !savedChunk_.empty();
    // The sizes are compared first, so memcmp never reads past the shorter of the two.
    return size_t(size) != savedChunk_.size() || std::memcmp(data, savedChunk_.data(), savedChunk_.size()) != 0;
}

std::string HostFrame::projectName() const
{
    if (projectPath_.empty())
        return "Untitled";
    const size_t slash = projectPath_.find_last_of("/\\");
    return slash == std::string::npos ? projectPath_ : projectPath_.substr(slash + 1);
}

void HostFrame::updateTitle()
{
    showTitle(projectName());
}

std::string HostFrame::projectFilter() const
{
    // A label and a pattern parted by a bar, the form the file dialogs are given for both opening
    // and saving.
    const std::string extension = kProjectExtension;
    return info_.appName + " Project (*." + extension + ")|*." + extension;
}

std::string HostFrame::projectFolder() const
{
    // Dialogs start beside the current project, or in the data folder while the project has no
    // file yet.
    return projectPath_.empty() ? dataFolder_ : folderOf(projectPath_);
}

void HostFrame::errorBox(const char* caption, const char* text)
{
    HostMessage message;
    message.caption = caption;
    message.text = text;
    message.style = kDialogOk | kDialogIconError | kDialogCentre;
    dialogs_.showMessage(message);
}

// --- commands -----------------------------------------------------------------------------------

HostAnswer HostFrame::promptSaveChanges()
{
    HostMessage message;
    message.caption = info_.appName;
    message.text = "Do you want to save changes to \"" + projectName() + "\"?";
    message.style = kDialogYesNo | kDialogCancel | kDialogCentre;
    message.noLabel = "Do&n't Save";
    // Yes is returned only after a save that worked. If the save fails, or its file dialog is
    // cancelled, the question is put again, so a caller never goes on as if the work were stored.
    for (;;) {
        restoreWindow();
        // Asked again each time: a save as gives the project its name.
        message.yesLabel = projectPath_.empty() ? "&Save..." : "&Save";
        const HostAnswer answer = dialogs_.showMessage(message);
        // Whatever is neither Yes nor No counts as Cancel, so an unexpected answer keeps the
        // project open.
        if (answer != HostAnswer::Yes)
            return answer == HostAnswer::No ? HostAnswer::No : HostAnswer::Cancel;
        if (save())
            return HostAnswer::Yes;
    }
}

void HostFrame::newProject()
{
    if (effect_ == nullptr)
        return;
    if (isProjectModified() && promptSaveChanges() == HostAnswer::Cancel)
        return;
    sendVendorSpecific(vstFourCC("clr1"), nullptr, 0.0f);
    // The baseline is taken after the instrument has handled the clear message, so the fresh
    // project starts out as unmodified.
    storeSavedChunk();
    projectPath_.clear();
    updateTitle();
    restoreWindow();
}

void HostFrame::openWithPrompt(const std::string& path)
{
    // One open at a time: a hand-over that arrives while the prompt shows is ignored.
    static bool openInProgress = false;
    if (openInProgress) {
        logDebug("An open request for \"%s\" came while another one was asking; ignored\n", path.c_str());
        return;
    }
    // Stays set through open as well, so a request arriving while the file dialog shows is ignored
    // too.
    openInProgress = true;
    if (isProjectModified() && promptSaveChanges() == HostAnswer::Cancel) {
        openInProgress = false;
        return;
    }
    open(path);
    openInProgress = false;
}

bool HostFrame::open(const std::string& requested)
{
    std::string path = requested;
    if (path.empty()) {
        HostFileRequest request;
        request.title = "Open Project";
        request.folder = projectFolder();
        request.filter = projectFilter();
        path = dialogs_.chooseFile(request);
    }
    // Ends without a message both for a cancelled dialog and for a path that is no regular file.
    if (!projectFileExists(path))
        return false;
    bool read = false;
    // Tells the two kinds of exception apart at the end: one thrown inside readProject gives
    // false, while one thrown after it succeeded, say while the title is updated, still gives true
    // because the project is already loaded.
    bool completed = false;
    try {
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            logError("Failed to open project \"%s\"\n", path.c_str());
            errorBox("File Error", "Failed to open file.");
            return false;
        }
        const std::string oldPath = projectPath_;
        // The new path is already in place while readProject hands the chunk to the instrument.
        // When readProject returns false the earlier path is put back.
        projectPath_ = path;
        read = readProject(file);
        completed = true;
        if (!read) {
            projectPath_ = oldPath;
            logError("Failed to read project file \"%s\"\n", path.c_str());
            errorBox("File Error", "Failed to read file.");
            return false;
        }
        // The baseline is what the instrument returns now, not the bytes from the file. An
        // instrument may write the same state differently, and the project would then look
        // modified at once.
        storeSavedChunk();
        updateTitle();
        // The fraction is cut off: a tempo of 120.5 is shown as 120.
        showTempo(int32_t(getTempo()));
        restoreWindow();
        return true;
    } catch (const std::exception& e) {
        logError("Caught an exception when trying to open/read \"%s\": %s\n", path.c_str(), e.what());
    } catch (...) {
        logError("Caught an exception when trying to open/read \"%s\"\n", path.c_str());
    }
    return completed && read;
}

bool HostFrame::readProject(std::istream& in)
{
    // The whole file first (bounded), read as text: a carriage return before a line feed is not part of it.
    std::string text;
    char block[65536];
    // The last read is usually short and fails, but still delivers bytes, hence the test of
    // gcount. A file of 70000 bytes gives 65536, then 4464 with a failed read, then 0, which ends
    // the loop.
    while (in.read(block, sizeof(block)) || in.gcount() > 0) {
        text.append(block, size_t(in.gcount()));
        // Checked after each block, so no more than one block beyond the limit is ever held.
        if (int64_t(text.size()) > kMaxProjectBytes) {
            logError("The project file is larger than %lld bytes\n", static_cast<long long>(kMaxProjectBytes));
            return false;
        }
    }
    std::string lines;
    lines.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            lines += text[i];
    // Frees the first copy before the stream makes another one. lines itself stays, since the
    // chunk is cut from it below.
    text.clear();
    text.shrink_to_fit();

    std::istringstream stream(lines);
    TokenReader tokens(stream);
    std::string token;
    if (!tokens.next(token))
        return false;
    // Of the two numbers after the word only the second decides and has to be 1; the first must be
    // there but may have any value.
    if (token == std::string(kProjectExtension) + "V") {
        std::string first, second;
        if (!tokens.next(first) || !tokens.next(second) || leadingInteger(second) != 1)
            return false;
    } else if (token == "ThumpyardV") {
        // This older heading has its version as a separate word, which is read past without a
        // check. In "ThumpyardV0.0" it is part of the same word, so nothing more is taken.
        if (!tokens.next(token))
            return false;
    } else if (token != "ThumpyardV0.0") {
        return false;
    }

    ProjectValues values;
    std::string key;
    // The body is a run of key and value pairs in any order. An unknown key is dropped together
    // with its value, a repeated key takes the last value, and a key at the very end without a
    // value ends the loop without an error.
    while (tokens.next(key)) {
        std::string value;
        if (!tokens.next(value))
            break;
        if (key == "size") {
            const long long n = leadingInteger(value);
            // "size 0", or a value without digits, means there is no chunk, and the instrument is
            // then left as it is.
            if (n == 0)
                continue;
            // The one separator after the number went with it; then exactly n bytes, all in the file.
            const auto at = stream.tellg();
            // tellg gives -1 when the file ends right after the number, so that case is refused
            // here as well. The count is compared with the bytes left, not added to the position,
            // so a huge n cannot overflow. With 100 bytes in all and position 40, n may be 60 at
            // most.
            if (n < 0 || at < 0 || n > int64_t(lines.size()) - int64_t(at)) {
                logError("The project's chunk of %lld bytes does not fit in the file\n", n);
                return false;
            }
            values.chunk = lines.substr(size_t(at), size_t(n));
            // Continues behind the chunk, so its binary bytes are never read as keys.
            stream.seekg(at + std::streamoff(n));
        } else if (key == "tempo") {
            values.tempo = leadingNumber(value);
        } else if (key == "timeSigNum") {
            values.numerator = leadingInteger(value);
        } else if (key == "timeSigDenum") {
            values.denominator = leadingInteger(value);
        } else if (key == "clickDelta") {
            values.beatLength = leadingNumber(value);
        } else if (key == "click1") {
            values.click1 = value;
        } else if (key == "click2") {
            values.click2 = value;
        } else if (key == "click1Vol") {
            values.click1Volume = leadingNumber(value);
        } else if (key == "click2Vol") {
            values.click2Volume = leadingNumber(value);
        }
    }
    // next also returns false for a word that is too long, which ends the loop just as the end of
    // the file does. Only this flag keeps a half-read file from being applied.
    if (tokens.tooLong) {
        logError("The project file holds a word longer than %zu characters\n", kMaxTokenCharacters);
        return false;
    }
    // Nothing has reached the engine or the instrument so far, so a refused file leaves the
    // running project as it was.
    if (const UnsoundValue unsound = unsoundValue(values); unsound.key != nullptr) {
        logError("The project file's \"%s\" %g is out of range; the project is not opened\n", unsound.key,
                 unsound.value);
        return false;
    }

    if (engine_ != nullptr) {
        if (values.tempo)
            engine_->setTempo(*values.tempo);
        if (values.numerator)
            engine_->setTimeSigNumerator(int32_t(*values.numerator));
        if (values.denominator)
            engine_->setTimeSigDenominator(int32_t(*values.denominator));
        if (values.beatLength)
            engine_->setBeatLength(float(*values.beatLength));
        // An unknown click name gives a negative index, which is raised to 0, so the first click
        // is selected instead of the project being refused.
        if (values.click1)
            engine_->selectClick1(std::max(0, engine_->findClickIndex(*values.click1)));
        if (values.click2)
            engine_->selectClick2(std::max(0, engine_->findClickIndex(*values.click2)));
        if (values.click1Volume)
            engine_->setClick1Volume(float(*values.click1Volume));
        if (values.click2Volume)
            engine_->setClick2Volume(float(*values.click2Volume));
    }
    // The instrument's state goes last, after the metronome. A file without a chunk is still a
    // valid project.
    if (values.chunk) {
        std::istringstream chunk(*values.chunk);
        return readPlugChunk(chunk, int32_t(values.chunk->size()));
    }
    return true;
}

bool HostFrame::readPlugChunk(std::istream& in, int32_t n)
{
    if (!in || n <= 0)
        return false;
    std::vector<char> buffer(static_cast<size_t>(n));
    in.read(buffer.data(), n);
    // A short read is refused before the instrument is called, so it never gets a chunk with a
    // missing tail.
    if (in.gcount() != n)
        return false;
    if (effect_ != nullptr)
        effect_->dispatcher(effect_, effSetChunk, 0, n, buffer.data(), 0.0f);
    return true;
}

bool HostFrame::save()
{
    // False means that nothing was stored, whether through an error or a cancelled dialog.
    return projectPath_.empty() ? saveAs() : writeProject(projectPath_);
}

bool HostFrame::saveAs()
{
    for (;;) {
        HostFileRequest request;
        request.title = "Save Project As...";
        request.folder = projectFolder();
        request.filter = projectFilter();
        request.save = true;
        std::string path = dialogs_.chooseFile(request);
        if (path.empty())
            return false;
        const size_t slash = path.find_last_of('/');
        const size_t dot = path.find_last_of('.');
        // Swaps the typed extension for the program's own. The dot counts only behind the last
        // slash and not directly after it: "/a/song.txt" loses ".txt", while "/a.b/song" and the
        // hidden "/a/.song" keep their names and just gain the extension.
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1))
            path.erase(dot);
        path += std::string(".") + kProjectExtension;
        struct stat info;
        // lstat does not follow links, so a link whose target is gone still counts as an existing
        // name and brings up the question. The test comes after the extension was changed, because
        // that is the name that will be written.
        if (lstat(path.c_str(), &info) != 0)
            return writeProject(path);
        HostMessage overwrite;
        overwrite.caption = "File already exists!";
        overwrite.text = "A file with this name already exists.\n\nOverwrite the file?";
        overwrite.style = kDialogYesNo | kDialogCancel | kDialogNoDefault | kDialogIconInformation;
        const HostAnswer answer = dialogs_.showMessage(overwrite);
        if (answer == HostAnswer::Yes)
            return writeProject(path);
        // No goes back to the file dialog for another name; any other answer gives up the save.
        if (answer != HostAnswer::No)
            return false;
    }
}

bool HostFrame::writeProject(const std::string& path)
{
    // Beside the target, so that the rename stays on one file system.
    const std::string temporary = path + ".saving-" + std::to_string(getpid());
    // Everything goes to this side file first, and the project's own name is replaced only by the
    // rename, so a failure on the way leaves the earlier project intact. O_TRUNC empties a
    // leftover of the same name.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        logError("Could not create \"%s\": %s\n", temporary.c_str(), std::strerror(errno));
        errorBox("File Error", "Could not create file.");
        return false;
    }
    std::string text = std::string(kProjectExtension) + "V 1 1\n";
    // Without an engine the metronome lines are left out, which readProject accepts as keys that
    // are not set.
    if (engine_ != nullptr) {
        text += "tempo " + shortNumber(engine_->getTempo()) + "\n";
        text += "timeSigNum " + std::to_string(engine_->getTimeSigNumerator()) + "\n";
        text += "timeSigDenum " + std::to_string(engine_->getTimeSigDenominator()) + "\n";
        text += "clickDelta " + shortNumber(engine_->getBeatLength()) + "\n";
        text += "click1 " + engine_->getClick1Name() + "\n";
        text += "click2 " + engine_->getClick2Name() + "\n";
        text += "click1Vol " + shortNumber(engine_->getClick1Volume()) + "\n";
        text += "click2Vol " + shortNumber(engine_->getClick2Volume()) + "\n";
    }
    // Sent before the chunk is fetched, so a change of state that the message causes is part of
    // what gets stored.
    sendProjectSaved(path);
    void* data = nullptr;
    const int32_t size = std::max<int32_t>(0, getPlugChunk(&data));
    // The instrument's buffer lasts only until its next call: the copy is taken now.
    std::vector<char> chunk;
    if (size > 0 && data != nullptr)
        chunk.assign(static_cast<const char*>(data), static_cast<const char*>(data) + size);
    // Counts the bytes really copied, so a size without data is written as "size 0". The line feed
    // is the one separator that readProject takes before it starts counting chunk bytes.
    text += "size " + std::to_string(chunk.size()) + "\n";
    text.append(chunk.data(), chunk.size());

    size_t written = 0;
    // write may take only part of the data, so it continues from where it stopped. An interrupted
    // call is repeated; any other error, or 0 bytes, ends the loop with written short of the
    // total.
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += size_t(n);
    }
    // The data is forced to disk before the rename. In the other order a power cut could leave the
    // project's name on an empty or partial file.
    const bool complete = written == text.size() && ::fsync(fd) == 0;
    // Closed on its own line so that it happens even when the writing failed. A late error
    // reported by close counts as a failure too.
    const bool closed = ::close(fd) == 0;
    if (complete && closed)
        projectWrittenAside(temporary);
    // The rename is tried only when the first two tests are passed, so an incomplete file never
    // takes the project's name.
    if (!complete || !closed || renameFile(temporary, path) != 0) {
        logError("Could not write the project \"%s\" (%zu of %zu bytes)\n", path.c_str(), written, text.size());
        ::unlink(temporary.c_str());
        errorBox("Write Error", "Could not write project to disk.");
        return false;
    }
    // The rename reaches the disk with the folder's own entry.
    const std::string folder = folderOf(path);
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // If the folder cannot be opened the save still counts as done, since the file already has its
    // name.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    // The baseline is the very bytes that were written. Path and baseline change only here, after
    // success, so a failed save leaves the project marked as modified.
    savedChunk_ = std::move(chunk);
    projectPath_ = path;
    updateTitle();
    return true;
}

// --- menu and window commands ---------------------------------------------------------------------

void HostFrame::setTempo(double bpm)
{
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    // readProject accepts the same range from a file.
    if (!(bpm > 0.0 && bpm <= 300.0)) {
        logDebug("Tempo %g is outside 0 to 300; ignored\n", bpm);
        return;
    }
    if (engine_ != nullptr)
        engine_->setTempo(bpm);
}

double HostFrame::getTempo() const
{
    return engine_ != nullptr ? engine_->getTempo() : 120.0;
}

void HostFrame::onToggleMetronome()
{
    if (engine_ != nullptr)
        engine_->setMetronomeOn(!engine_->getMetronomeOn());
}

void HostFrame::onMetronomeSettings()
{
    if (engine_ == nullptr)
        return;
    std::vector<std::string> names;
    // The names are gathered in index order, so a position in the list is also the engine's click
    // index.
    for (int32_t i = 0; i < engine_->getClickCount(); ++i)
        names.push_back(engine_->getClickName(i));
    runMetronomeDialog(names);
    // Sent whenever the dialog call returns, whether or not anything was changed; the last
    // argument carries the on or off state as 1 or 0.
    if (effect_ != nullptr)
        effect_->dispatcher(effect_, effVendorSpecific, vstFourCC("brwk"), vstFourCC("metr"), nullptr,
                            engine_->getMetronomeOn() ? 1.0f : 0.0f);
}

void HostFrame::onOnlineSupport()
{
    if (!dialogs_.openAddress(kSupportAddress))
        logError("The support page %s could not be opened\n", kSupportAddress);
}

void HostFrame::onChooseMidiChannel()
{
    HostChoiceRequest request;
    request.message = "Please select MIDI in channel\n";
    request.caption = "Please select MIDI in channel";
    request.choices.push_back("Omni");
    for (int i = 1; i <= 16; ++i)
        request.choices.push_back(std::to_string(i));
    // "Omni" is entry 0 and channel n is entry n, so the position serves directly as the channel
    // number. A stored value outside 1 to 16 selects Omni.
    request.selected = {midiChannel_ >= 1 && midiChannel_ <= 16 ? int(midiChannel_) : 0};
    const int chosen = dialogs_.chooseOne(request);
    // An answer outside the list, such as a negative one, leaves the channel alone.
    if (chosen >= 0 && chosen <= 16)
        setMidiChannel(chosen);
}

void HostFrame::onChooseMidiDevices()
{
    HostMessage error;
    error.caption = "MIDI Error";
    error.style = kDialogOk | kDialogIconError | kDialogCentre;
    const int devices = midiIn_->getDeviceCount();
    if (devices == 0) {
        error.text = "No MIDI device available.";
        dialogs_.showMessage(error);
        return;
    }
    HostChoiceRequest request;
    request.message = "Choose MIDI IN devices:\n";
    request.caption = "MIDI Devices";
    for (int i = 0; i < devices; ++i) {
        std::string name;
        bool isInput = false;
        midiIn_->getDeviceName(i, name, isInput);
        // Only inputs enter the list, so positions count inputs and not devices: with an output,
        // then inputs A and B, A is 0 and B is 1. Even an input with an empty name is added, since
        // leaving one out would shift the numbers behind it.
        if (isInput)
            request.choices.push_back(name);
    }
    if (request.choices.empty()) {
        error.text = "No MIDI IN device available.";
        dialogs_.showMessage(error);
        return;
    }
    for (int input : midiIn_->openedInputs())
        if (input >= 0 && input < int(request.choices.size()))
            request.selected.push_back(input);
    std::vector<int> ticked;
    // Confirming with nothing ticked changes nothing; it does not close the inputs that are open.
    if (!dialogs_.chooseSeveral(request, ticked) || ticked.empty())
        return;
    midiIn_->openNewDevice(ticked);
}

void HostFrame::onActivate(bool active)
{
    if (active)
        sendVendorSpecific(vstFourCC("focu"), nullptr, 0.0f);
}
