// The modal dialogs the standalone program's main window shows while it
// finds and loads the plug-in: message boxes, a two-button question and a
// directory chooser. The program's window supplies the GUI toolkit's
// dialogs; tests and the headless driver supply scripted or console ones.
#pragma once

#include <memory>
#include <string>

// Style of a message box or question, as the toolkit's message dialogs take it.
enum HostDialogStyle : int
{
    kDialogOk = 1 << 0,
    kDialogYesNo = 1 << 1,
    kDialogIconError = 1 << 2,
    kDialogIconExclamation = 1 << 3,
    kDialogCentre = 1 << 4,
};

enum class HostAnswer
{
    Ok,
    Yes,
    No,
    Cancel,
};

struct HostMessage
{
    std::string caption;
    std::string text;
    int style = kDialogOk | kDialogCentre;
    std::string okLabel;    // empty: the toolkit's own
    std::string yesLabel;
    std::string noLabel;
    bool parented = true;   // shown over the main window; false: without a parent
};

// A question built once and shown any number of times.
class HostQuestion
{
public:
    virtual ~HostQuestion() = default;
    virtual HostAnswer showModal() = 0;
};

// A directory chooser built once and shown any number of times.
class HostDirChooser
{
public:
    virtual ~HostDirChooser() = default;
    virtual void setPath(const std::string& path) = 0;
    // True when the user confirmed a folder.
    virtual bool showModal() = 0;
    virtual std::string getPath() const = 0;
};

class HostDialogs
{
public:
    virtual HostAnswer showMessage(const HostMessage& message) = 0;
    virtual std::unique_ptr<HostQuestion> createQuestion(const HostMessage& message) = 0;
    // mustExist: only an existing folder can be confirmed; name: the window's name.
    virtual std::unique_ptr<HostDirChooser> createDirChooser(const std::string& message,
                                                             const std::string& defaultPath, bool mustExist,
                                                             const std::string& name) = 0;

protected:
    ~HostDialogs() = default;
};
