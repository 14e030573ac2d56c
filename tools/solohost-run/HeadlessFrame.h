// The headless driver's main window: the product's window without one. What
// the plug-in asks of a window is logged; dialogs are console messages, and
// a question that needs a person is answered "Quit".
#pragma once

#include "host/HostDialogs.h"
#include "host/Marovia2Frame.h"

// Messages on standard error; no one answers questions or picks folders.
class ConsoleDialogs : public HostDialogs
{
public:
    HostAnswer showMessage(const HostMessage& message) override;
    std::unique_ptr<HostQuestion> createQuestion(const HostMessage& message) override;
    std::unique_ptr<HostDirChooser> createDirChooser(const std::string& message, const std::string& defaultPath,
                                                     bool mustExist, const std::string& name) override;
};

class HeadlessFrame : public Marovia2Frame
{
public:
    using Marovia2Frame::Marovia2Frame;

    // Loads the library at path (instead of locating it) and creates the instance.
    bool loadPlugInFrom(const std::string& path);

    void* nativeWindowHandle() override { return nullptr; }
    bool isMinimised() override { return false; }
    void restoreWindow() override {}
    bool isMaximised() override { return false; }
    void getWindowPosition(int& x, int& y) override { x = y = 0; }
    void resizeToEditor(int32_t slot, int32_t width, int32_t height) override;
    void maximize(bool on) override;
    void setMinClientSize(int32_t width, int32_t height) override;
    void setProjectName(const char* name) override;
    int32_t askSaveChanges() override { return 0; }
    void showAudioSettings(int32_t page) override;
    void openWithPrompt(const std::string& path) override;
    bool saveAs() override;
};
