#include "tools/solohost-run/HeadlessFrame.h"

#include "foundation/Log.h"

#include <cstdio>

namespace {

class UnansweredQuestion : public HostQuestion
{
public:
    explicit UnansweredQuestion(HostMessage message) : message_(std::move(message)) {}
    HostAnswer showModal() override
    {
        std::fprintf(stderr, "solohost-run: %s: %s [%s]\n", message_.caption.c_str(), message_.text.c_str(),
                     message_.noLabel.c_str());
        return HostAnswer::No;
    }

private:
    HostMessage message_;
};

class NoChooser : public HostDirChooser
{
public:
    void setPath(const std::string& path) override { path_ = path; }
    bool showModal() override { return false; }
    std::string getPath() const override { return path_; }

private:
    std::string path_;
};

}  // namespace

HostAnswer ConsoleDialogs::showMessage(const HostMessage& message)
{
    std::fprintf(stderr, "solohost-run: %s: %s\n", message.caption.c_str(), message.text.c_str());
    return HostAnswer::Ok;
}

std::unique_ptr<HostQuestion> ConsoleDialogs::createQuestion(const HostMessage& message)
{
    return std::make_unique<UnansweredQuestion>(message);
}

std::unique_ptr<HostDirChooser> ConsoleDialogs::createDirChooser(const std::string&, const std::string&, bool,
                                                                 const std::string&)
{
    return std::make_unique<NoChooser>();
}

bool HeadlessFrame::loadPlugInFrom(const std::string& path)
{
    plugInPath_ = path;
    if (loadPlugLibrary(path, getPlugModule(), false))
        setEffect(createPlugInstance(getPlugModule(), false));
    if (getEffect() == nullptr)
        setInitialisationFailed();
    return getEffect() != nullptr;
}

void HeadlessFrame::resizeToEditor(int32_t slot, int32_t width, int32_t height)
{
    logDebug("solohost-run: editor of slot %d asks for %d x %d\n", int(slot), int(width), int(height));
}

void HeadlessFrame::maximize(bool on)
{
    logDebug("solohost-run: the plug-in asks to %s the window\n", on ? "maximise" : "restore");
}

void HeadlessFrame::setMinClientSize(int32_t width, int32_t height)
{
    logDebug("solohost-run: smallest window %d x %d\n", int(width), int(height));
}

void HeadlessFrame::setProjectName(const char* name)
{
    logDebug("solohost-run: project \"%s\"\n", name);
}

void HeadlessFrame::showAudioSettings(int32_t page)
{
    logDebug("solohost-run: the plug-in asked for the audio settings (page %d); there is no dialog\n", int(page));
}

void HeadlessFrame::openWithPrompt(const std::string& path)
{
    logDebug("solohost-run: the plug-in asked to open a project%s%s; there is no dialog\n",
             path.empty() ? "" : " ", path.c_str());
}

bool HeadlessFrame::saveAs()
{
    logDebug("solohost-run: the plug-in asked to save the project; there is no dialog\n");
    return false;
}
