// The main window's project commands: new, open (with the save-changes
// prompt), save, save as, the unsaved-changes test against the saved chunk,
// the title, and the project file ("mrvpV 1 1", the metronome settings, then
// "size" and the instrument's chunk).
#include "Marovia2Window.h"

#include "AEffect.h"
#include "HostApp.h"
#include "HostTrace.h"
#include "VstOpcodes.h"
#include "solohost.h"

#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

constexpr size_t kMaxTokenCharacters = 1023;
constexpr std::streamoff kMaxProjectBytes = std::streamoff(1) << 30;   // far beyond any instrument state

bool isRegularFile(const std::string& path)
{
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string baseName(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

wxString fileFilter()
{
    const HostAppIdentity& id = hostAppIdentity();
    return wxString::FromUTF8(id.appName + " Project (*." + id.projectExtension + ")|*." + id.projectExtension);
}

void errorBox(wxWindow* parent, const char* caption, const char* message)
{
    wxMessageDialog(parent, message, caption, wxOK | wxICON_ERROR | wxCENTRE).ShowModal();
}

// Locale-free number reading of a token's leading numeric part; 0 without one.
double leadingNumber(const std::string& token)
{
    std::istringstream in(token);
    in.imbue(std::locale::classic());
    double value = 0.0;
    return (in >> value) ? value : 0.0;
}

long leadingInteger(const std::string& token)
{
    char* end = nullptr;
    const long value = std::strtol(token.c_str(), &end, 10);
    return end == token.c_str() ? 0 : value;
}

// The settings of a project file, applied only when all of them are sound.
struct ProjectValues
{
    std::optional<double> tempo;
    std::optional<long> numerator, denominator;
    std::optional<double> beatLength;
    std::optional<std::string> click1, click2;
    std::optional<double> click1Volume, click2Volume;
    std::optional<std::string> chunk;
};

bool sound(const ProjectValues& v)
{
    auto positive = [](double x) { return std::isfinite(x) && x > 0.0; };
    if (v.tempo && !(positive(*v.tempo) && *v.tempo <= 300.0))
        return false;
    if (v.numerator && (*v.numerator < 1 || *v.numerator > 31))
        return false;
    if (v.denominator && *v.denominator != 1 && *v.denominator != 2 && *v.denominator != 4 && *v.denominator != 8 &&
        *v.denominator != 16 && *v.denominator != 32)
        return false;
    if (v.beatLength && !positive(*v.beatLength))
        return false;
    for (const auto& volume : {v.click1Volume, v.click2Volume})
        if (volume && !(std::isfinite(*volume) && *volume >= 0.0))
            return false;
    return true;
}

}  // namespace

int32_t Marovia2Window::getPlugChunk(void** data)
{
    *data = nullptr;
    AEffect* effect = getEffect();
    if (effect == nullptr)
        return 0;
    return int32_t(effect->dispatcher(effect, effGetChunk, 0, 0, data, 0.0f));
}

void Marovia2Window::storeSavedChunk()
{
    void* data = nullptr;
    const int32_t size = getPlugChunk(&data);
    savedChunk_.clear();
    if (size > 0 && data != nullptr)
        savedChunk_.assign(static_cast<const char*>(data), static_cast<const char*>(data) + size);
}

bool Marovia2Window::isProjectModified()
{
    if (getEffect() == nullptr)
        return false;
    void* data = nullptr;
    const int32_t size = getPlugChunk(&data);
    if (size <= 0 || data == nullptr)
        return !savedChunk_.empty();
    return size_t(size) != savedChunk_.size() || std::memcmp(data, savedChunk_.data(), savedChunk_.size()) != 0;
}

void Marovia2Window::updateTitle()
{
    const std::string name = projectPath_.empty() ? std::string("Untitled") : baseName(projectPath_);
    SetTitle(wxString::FromUTF8(name) + _(" - ") + wxString::FromUTF8(hostAppIdentity().appName));
}

void Marovia2Window::setProjectName(const char* name)
{
    // The instrument names its project (already checked: at most 1024 bytes of UTF-8).
    const wxString text = wxString::FromUTF8(name);
    CallAfter([this, text] { SetTitle(text + _(" - ") + wxString::FromUTF8(hostAppIdentity().appName)); });
}

int Marovia2Window::promptSaveChanges()
{
    const std::string name = projectPath_.empty() ? std::string("Untitled") : baseName(projectPath_);
    for (;;) {
        restoreWindow();
        wxMessageDialog prompt(this, wxString::FromUTF8("Do you want to save changes to \"" + name + "\"?"),
                               wxString::FromUTF8(hostAppIdentity().appName), wxYES_NO | wxCANCEL | wxCENTRE);
        prompt.SetYesNoLabels(projectPath_.empty() ? "&Save..." : "&Save", "Do&n't Save");
        hostTrace("save-changes prompt");
        const int answer = prompt.ShowModal();
        if (answer != wxID_YES)
            return answer;
        if (save())
            return wxID_YES;
    }
}

int32_t Marovia2Window::askSaveChanges()
{
    return promptSaveChanges();
}

void Marovia2Window::newProject()
{
    if (getEffect() == nullptr)
        return;
    if (isProjectModified() && promptSaveChanges() == wxID_CANCEL)
        return;
    sendVendorSpecific(vstFourCC("clr1"), nullptr, 0.0f);
    storeSavedChunk();
    projectPath_.clear();
    updateTitle();
    restoreWindow();
}

void Marovia2Window::openWithPrompt(const std::string& path)
{
    // One open at a time: a hand-over that arrives while the prompt shows is ignored.
    static bool openInProgress = false;
    if (openInProgress)
        return;
    if (isProjectModified()) {
        openInProgress = true;
        if (promptSaveChanges() == wxID_CANCEL) {
            openInProgress = false;
            return;
        }
    }
    openInProgress = true;
    open(path);
    openInProgress = false;
}

bool Marovia2Window::open(const std::string& requested)
{
    std::string path = requested;
    if (path.empty()) {
        const std::string folder = projectPath_.empty() ? getDataFolder() : folderOf(projectPath_);
        wxFileDialog dialog(this, "Open Project", wxString::FromUTF8(folder), wxString(), fileFilter(),
                            wxFD_OPEN);
        hostTrace("open dialog");
        if (dialog.ShowModal() == wxID_OK)
            path = dialog.GetPath().utf8_string();
    }
    if (!isRegularFile(path))
        return false;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        wxLogError("Failed to open project \"%s\"", path.c_str());
        errorBox(this, "File Error", "Failed to open file.");
        return false;
    }
    file.seekg(0, std::ios::end);
    const std::streamoff length = file.tellg();
    file.seekg(0);
    std::string bytes;
    if (length > 0 && length <= kMaxProjectBytes) {
        bytes.resize(size_t(length));
        file.read(bytes.data(), length);
        bytes.resize(size_t(file.gcount()));
    }
    const std::string oldPath = projectPath_;
    projectPath_ = path;
    if (!readProject(bytes)) {
        projectPath_ = oldPath;
        wxLogError("Failed to read project file \"%s\"", path.c_str());
        errorBox(this, "File Error", "Failed to read file.");
        return false;
    }
    storeSavedChunk();
    updateTitle();
    restoreWindow();
    hostTrace("opened %s", path.c_str());
    return true;
}

bool Marovia2Window::readProject(const std::string& raw)
{
    // Text mode: a carriage return before a line feed is not part of the file.
    std::string text;
    text.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i)
        if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n'))
            text += raw[i];

    size_t at = 0;
    bool tooLong = false;
    auto next = [&](std::string& token) {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
        const size_t start = at;
        while (at < text.size() && !std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
        token = text.substr(start, at - start);
        if (token.size() > kMaxTokenCharacters)
            tooLong = true;
        return !token.empty() && !tooLong;
    };

    const std::string extension = hostAppIdentity().projectExtension;
    std::string token;
    if (!next(token))
        return false;
    if (token == extension + "V") {
        std::string first, second;
        if (!next(first) || !next(second) || leadingInteger(second) != 1)
            return false;
    } else if (token == "ThumpyardV") {
        if (!next(token))
            return false;
    } else if (token != "ThumpyardV0.0") {
        return false;
    }

    ProjectValues values;
    std::string key;
    while (next(key)) {
        if (key == "size") {
            std::string count;
            if (!next(count))
                return false;
            const long n = leadingInteger(count);
            // One separator after the number, then exactly n bytes of the file.
            if (n <= 0 || at + 1 + size_t(n) > text.size())
                return false;
            values.chunk = text.substr(at + 1, size_t(n));
            at += 1 + size_t(n);
            continue;
        }
        std::string value;
        if (!next(value))
            break;
        if (key == "tempo")
            values.tempo = leadingNumber(value);
        else if (key == "timeSigNum")
            values.numerator = leadingInteger(value);
        else if (key == "timeSigDenum")
            values.denominator = leadingInteger(value);
        else if (key == "clickDelta")
            values.beatLength = leadingNumber(value);
        else if (key == "click1")
            values.click1 = value;
        else if (key == "click2")
            values.click2 = value;
        else if (key == "click1Vol")
            values.click1Volume = leadingNumber(value);
        else if (key == "click2Vol")
            values.click2Volume = leadingNumber(value);
    }
    if (tooLong || !sound(values))
        return false;

    if (solohost* engine = getEngine()) {
        if (values.tempo)
            engine->setTempo(*values.tempo);
        if (values.numerator)
            engine->setTimeSigNumerator(int32_t(*values.numerator));
        if (values.denominator)
            engine->setTimeSigDenominator(int32_t(*values.denominator));
        if (values.beatLength)
            engine->setBeatLength(float(*values.beatLength));
        if (values.click1)
            engine->selectClick1(std::max(0, engine->findClickIndex(*values.click1)));
        if (values.click2)
            engine->selectClick2(std::max(0, engine->findClickIndex(*values.click2)));
        if (values.click1Volume)
            engine->setClick1Volume(float(*values.click1Volume));
        if (values.click2Volume)
            engine->setClick2Volume(float(*values.click2Volume));
    }
    if (values.chunk) {
        if (AEffect* effect = getEffect())
            effect->dispatcher(effect, effSetChunk, 0, intptr_t(values.chunk->size()), values.chunk->data(), 0.0f);
    }
    return true;
}

bool Marovia2Window::save()
{
    return projectPath_.empty() ? saveAsChecked() : writeProject(projectPath_);
}

void Marovia2Window::saveAs()
{
    saveAsChecked();
}

bool Marovia2Window::saveAsChecked()
{
    const std::string extension = hostAppIdentity().projectExtension;
    for (;;) {
        const std::string folder = projectPath_.empty() ? getDataFolder() : folderOf(projectPath_);
        wxFileDialog dialog(this, "Save Project As...", wxString::FromUTF8(folder), wxString(), fileFilter(),
                            wxFD_SAVE);
        hostTrace("save dialog");
        if (dialog.ShowModal() != wxID_OK)
            return false;
        std::string path = dialog.GetPath().utf8_string();
        const size_t slash = path.find_last_of('/');
        const size_t dot = path.find_last_of('.');
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
            path.erase(dot);
        path += "." + extension;
        if (!isRegularFile(path) && access(path.c_str(), F_OK) != 0)
            return writeProject(path);
        wxMessageDialog overwrite(this, "A file with this name already exists.\n\nOverwrite the file?",
                                  "File already exists!", wxYES_NO | wxCANCEL | wxNO_DEFAULT | wxICON_INFORMATION);
        const int answer = overwrite.ShowModal();
        if (answer == wxID_YES)
            return writeProject(path);
        if (answer == wxID_CANCEL)
            return false;
    }
}

bool Marovia2Window::writeProject(const std::string& path)
{
    // Written beside the target and renamed over it: a failed write keeps the old file.
    const std::string temporary = path + ".tmp-" + std::to_string(getpid());
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        errorBox(this, "File Error", "Could not create file.");
        return false;
    }
    std::string text = hostAppIdentity().projectExtension + "V 1 1\n";
    char line[128];
    if (solohost* engine = getEngine()) {
        std::snprintf(line, sizeof(line), "tempo %g\ntimeSigNum %d\ntimeSigDenum %d\nclickDelta %g\n",
                      engine->getTempo(), int(engine->getTimeSigNumerator()), int(engine->getTimeSigDenominator()),
                      double(engine->getBeatLength()));
        text += line;
        text += "click1 " + engine->getClick1Name() + "\nclick2 " + engine->getClick2Name() + "\n";
        std::snprintf(line, sizeof(line), "click1Vol %g\nclick2Vol %g\n", double(engine->getClick1Volume()),
                      double(engine->getClick2Volume()));
        text += line;
    }
    sendProjectSaved(path);
    void* data = nullptr;
    const int32_t size = std::max<int32_t>(0, getPlugChunk(&data));
    text += "size " + std::to_string(size) + "\n";
    if (size > 0 && data != nullptr)
        text.append(static_cast<const char*>(data), size_t(size));
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0 &&
                         fsync(fileno(file)) == 0;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        errorBox(this, "Write Error", "Could not write project to disk.");
        return false;
    }
    savedChunk_.assign(static_cast<const char*>(data), static_cast<const char*>(data) + size);
    projectPath_ = path;
    updateTitle();
    hostTrace("saved %s", path.c_str());
    return true;
}
