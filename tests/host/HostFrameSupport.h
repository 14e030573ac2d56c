// The main window's tests: scripted dialogs, the product window with a
// recorded stand-in for its GUI toolkit, settings hives of a row's own and
// plug-in folders holding a copy of a test synth under the product's name.
#pragma once

#include "host/HostDialogs.h"
#include "host/Marovia2Frame.h"
#include "tests/support/TestSupport.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Dialogs that answer from a script and keep what they showed.
class ScriptedDialogs : public HostDialogs
{
public:
    struct Shown
    {
        std::string kind;     // "message", "question", "chooser", "file", "choice" or "several"
        HostMessage message;  // the chooser's: its message as text, the start folder as caption;
                              // a file dialog's: its title as caption, start folder as text
    };

    HostAnswer showMessage(const HostMessage& message) override;
    std::unique_ptr<HostQuestion> createQuestion(const HostMessage& message) override;
    std::unique_ptr<HostDirChooser> createDirChooser(const std::string& message, const std::string& defaultPath,
                                                     bool mustExist, const std::string& name) override;

    std::string chooseFile(const HostFileRequest& request) override;
    int chooseOne(const HostChoiceRequest& request) override;
    bool chooseSeveral(const HostChoiceRequest& request, std::vector<int>& ticked) override;
    bool openAddress(const std::string& address) override;

    // Kinds shown, in order ("question chooser message ...").
    std::string sequence() const;
    int count(const std::string& kind) const;

    std::vector<Shown> shown;
    std::deque<HostAnswer> questionAnswers;                  // when empty: No ("&Quit")
    std::deque<std::optional<std::string>> chooserAnswers;   // a folder, or none (cancelled); empty: cancel
    std::deque<HostAnswer> messageAnswers;                   // when empty: Ok
    std::deque<std::string> fileAnswers;                     // a path, "" cancels; when empty: cancel
    std::deque<int> choiceAnswers;                           // a position, -1 cancels; when empty: cancel
    std::deque<std::optional<std::vector<int>>> severalAnswers;   // ticked, or none (cancel)
    std::vector<HostFileRequest> fileRequests;
    std::vector<HostChoiceRequest> choiceRequests;
    std::vector<std::string> addresses;
    // Runs while a message is showing (a hand-over arriving then, for instance).
    std::function<void(const Shown&)> whileShowing;
    int questionsBuilt = 0;
    int choosersBuilt = 0;
    std::string chooserName;
    bool chooserMustExist = false;
};

// The product's main window with a recorded window.
class TestFrame : public Marovia2Frame
{
public:
    TestFrame(solohost* engine, ScriptedDialogs& dialogs, MidiInputOptions midi = {});

    void* nativeWindowHandle() override { return &windowHandle; }
    bool isMinimised() override { return minimised; }
    void restoreWindow() override
    {
        minimised = false;
        ++restores;
    }
    bool isMaximised() override { return maximised; }
    void getWindowPosition(int& x, int& y) override
    {
        x = positionX;
        y = positionY;
    }
    void resizeToEditor(int32_t slot, int32_t width, int32_t height) override
    {
        sizes.push_back({slot, width, height});
    }
    void maximize(bool on) override { maximised = on; }
    void setMinClientSize(int32_t width, int32_t height) override { minimumSizes.push_back({0, width, height}); }
    void setProjectName(const char* name) override { projectNames.emplace_back(name); }
    int32_t askSaveChanges() override { return ++saveQuestions, saveAnswer; }
    void showAudioSettings(int32_t page) override { settingsPages.push_back(page); }
    // Recorded, unless the real project commands are under test.
    void openWithPrompt(const std::string& path) override
    {
        if (realProjectCommands)
            return Marovia2Frame::openWithPrompt(path);
        opened.push_back(path);
    }
    bool saveAs() override
    {
        ++saveAsCalls;
        return realProjectCommands ? Marovia2Frame::saveAs() : false;
    }
    void showTitle(const std::string& projectName) override { title = projectName + " - " + appInfo().appName; }
    void showTempo(int32_t bpm) override { shownTempos.push_back(bpm); }
    void runMetronomeDialog(const std::vector<std::string>& clickNames) override
    {
        metronomeDialogNames = clickNames;
        if (metronomeDialog)
            metronomeDialog();
    }
    void projectWrittenAside(const std::string& temporary) override
    {
        if (whenWrittenAside)
            whenWrittenAside(temporary);
    }
    void onVendorSpecific(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                          float opt) override
    {
        vendorCalls.push_back({opcode, index, value});
        Marovia2Frame::onVendorSpecific(effect, opcode, index, value, ptr, opt);
    }
    // With a built-in entry, instances come from it instead of the module.
    AEffect* createPlugInstance(PlugModule& module, bool quiet) override;

    struct Size
    {
        int32_t slot, width, height;
    };
    int windowHandle = 0;
    bool minimised = false;
    bool maximised = false;
    int restores = 0;
    int positionX = 0;
    int positionY = 0;
    std::vector<Size> sizes, minimumSizes;
    std::vector<std::string> projectNames;
    int saveQuestions = 0;
    int32_t saveAnswer = 0;
    std::vector<int32_t> settingsPages;
    std::vector<std::string> opened;
    int saveAsCalls = 0;
    bool realProjectCommands = false;
    std::string title;
    std::vector<int32_t> shownTempos;
    std::vector<std::string> metronomeDialogNames;
    std::function<void()> metronomeDialog;              // what the user does in it
    std::function<void(const std::string&)> whenWrittenAside;
    struct VendorCall
    {
        int32_t opcode, index;
        intptr_t value;
    };
    std::vector<VendorCall> vendorCalls;
    VstPluginMainProc builtInEntry = nullptr;

    // Adds device types to the audio host loadAudioSettings makes, before it initialises.
    std::function<void(AudioHost&)> addDeviceTypes;
    // Answers the documents folder instead of the system.
    std::optional<std::string> documents;

protected:
    std::unique_ptr<AudioHost> makeAudioHost() override;
    std::string documentsFolder() override;
};

// Settings hives of their own (user and machine) while it lives, with the
// program's preferences key set.
class ScopedHives
{
public:
    ScopedHives();
    ~ScopedHives();
    ScopedHives(const ScopedHives&) = delete;
    ScopedHives& operator=(const ScopedHives&) = delete;

    // A value of the machine hive, as an installation writes it.
    static void writeMachine(const char* key, const char* name, const std::string& text);

private:
    testsupport::TempDir dir_;
    std::string previous_;
    std::string previousKey_;
};

// A folder below dir holding `library` under the name "Marovia.so".
std::string pluginFolder(testsupport::TempDir& dir, const std::string& name, const char* library);

// A four-character code as its text ('aset' -> "aset").
std::string fourCCText(int32_t code);
