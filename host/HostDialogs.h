// The modal dialogs the standalone program's main window shows while it
// finds and loads the plug-in: message boxes, a two-button question and a
// directory chooser. The program's window supplies the GUI toolkit's
// dialogs; tests and the headless driver supply scripted or console ones.
#pragma once

#include <memory>
#include <string>
#include <vector>

// Style of a message box or question, as the toolkit's message dialogs take it.
enum HostDialogStyle : int
{
    kDialogOk = 1 << 0,
    kDialogYesNo = 1 << 1,
    kDialogIconError = 1 << 2,
    kDialogIconExclamation = 1 << 3,
    kDialogCentre = 1 << 4,
    kDialogCancel = 1 << 5,            // a third button, cancel
    kDialogNoDefault = 1 << 6,         // no is the default button
    kDialogIconInformation = 1 << 7,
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

// A file dialog: open an existing file or choose a name to save under.
struct HostFileRequest
{
    std::string title;
    std::string folder;        // where the dialog starts
    std::string defaultName;
    std::string filter;        // "description|pattern"
    bool save = false;         // save style, without the toolkit's own overwrite question
};

// A list to choose from: one entry, or any number of them.
struct HostChoiceRequest
{
    std::string message;
    std::string caption;
    std::vector<std::string> choices;
    std::vector<int> selected;   // preselected positions (one at most for a single choice)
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
    // The chosen path; empty when the dialog was cancelled.
    virtual std::string chooseFile(const HostFileRequest&) { return {}; }
    // The chosen position; -1 when the dialog was cancelled.
    virtual int chooseOne(const HostChoiceRequest&) { return -1; }
    // The ticked positions in list order; false when the dialog was cancelled.
    virtual bool chooseSeveral(const HostChoiceRequest&, std::vector<int>& ticked)
    {
        ticked.clear();
        return false;
    }
    // Has the desktop open a web page (its "open" verb); false when nothing could be started.
    virtual bool openAddress(const std::string&) { return false; }

protected:
    ~HostDialogs() = default;
};
