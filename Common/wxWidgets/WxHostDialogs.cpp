/*
 * Carries out the host's dialog requests with the toolkit's modal dialogs, so the host code sees
 * only its own request and answer types. Texts are UTF-8 on the host's side and are converted on
 * the way in and out. Messages and questions share one class, WxQuestion; the difference is
 * whether the caller keeps the object or it is shown once and dropped. The calls block until the
 * user answers, except openAddress(), which starts another program and returns.
 */
#include "wxWidgets/WxHostDialogs.h"

#include "wxWidgets/HostTrace.h"

#include <wx/choicdlg.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

// Every id but Yes, No and Cancel counts as Ok, so the answer is always one of the four.
HostAnswer hostAnswerFromId(int id)
{
    switch (id) {
    case wxID_YES: return HostAnswer::Yes;
    case wxID_NO: return HostAnswer::No;
    case wxID_CANCEL: return HostAnswer::Cancel;
    default: return HostAnswer::Ok;
    }
}

namespace {

// Each host flag adds its toolkit flag independently, and a bit not tested here is dropped.
// kDialogYesNo with kDialogCancel gives wxYES_NO | wxCANCEL, a box with three buttons.
long wxStyle(const HostMessage& message)
{
    long style = 0;
    if (message.style & kDialogOk)
        style |= wxOK;
    if (message.style & kDialogYesNo)
        style |= wxYES_NO;
    if (message.style & kDialogIconError)
        style |= wxICON_ERROR;
    if (message.style & kDialogIconExclamation)
        style |= wxICON_EXCLAMATION;
    if (message.style & kDialogCentre)
        style |= wxCENTRE;
    if (message.style & kDialogCancel)
        style |= wxCANCEL;
    if (message.style & kDialogNoDefault)
        style |= wxNO_DEFAULT;
    if (message.style & kDialogIconInformation)
        style |= wxICON_INFORMATION;
    return style;
}

class WxQuestion : public HostQuestion
{
public:
    WxQuestion(wxWindow* parent, const HostMessage& message)
        : dialog_(message.parented ? parent : nullptr, wxString::FromUTF8(message.text),
                  wxString::FromUTF8(message.caption), wxStyle(message))
    {
        // The toolkit takes the Yes and No labels in one call, so a custom text for either sends
        // both.
        if (!message.yesLabel.empty() || !message.noLabel.empty())
            dialog_.SetYesNoLabels(wxString::FromUTF8(message.yesLabel), wxString::FromUTF8(message.noLabel));
        if (!message.okLabel.empty())
            dialog_.SetOKLabel(wxString::FromUTF8(message.okLabel));
    }
    HostAnswer showModal() override { return hostAnswerFromId(dialog_.ShowModal()); }

private:
    wxMessageDialog dialog_;
};

class WxDirChooser : public HostDirChooser
{
public:
    WxDirChooser(const std::string& message, const std::string& path, bool mustExist, const std::string& name)
        : dialog_(nullptr, wxString::FromUTF8(message), wxString::FromUTF8(path),
                  wxDD_DEFAULT_STYLE | (mustExist ? wxDD_DIR_MUST_EXIST : 0), wxDefaultPosition, wxDefaultSize,
                  wxString::FromUTF8(name))
    {
    }
    void setPath(const std::string& path) override { dialog_.SetPath(wxString::FromUTF8(path)); }
    // Only a true result means that the user chose a folder; getPath() is meant to be read after
    // it.
    bool showModal() override { return dialog_.ShowModal() == wxID_OK; }
    std::string getPath() const override { return dialog_.GetPath().utf8_string(); }

private:
    wxDirDialog dialog_;
};

}  // namespace

HostAnswer WxHostDialogs::showMessage(const HostMessage& message)
{
    hostTrace("message %s", message.caption.c_str());
    return WxQuestion(parent_, message).showModal();
}

std::unique_ptr<HostQuestion> WxHostDialogs::createQuestion(const HostMessage& message)
{
    // The parent is fixed now: a later setParent() does not reach a question already created. The
    // caller owns it and may show it more than once.
    return std::make_unique<WxQuestion>(parent_, message);
}

std::unique_ptr<HostDirChooser> WxHostDialogs::createDirChooser(const std::string& message,
                                                                const std::string& defaultPath, bool mustExist,
                                                                const std::string& name)
{
    return std::make_unique<WxDirChooser>(message, defaultPath, mustExist, name);
}

std::string WxHostDialogs::chooseFile(const HostFileRequest& request)
{
    hostTrace("file dialog %s", request.title.c_str());
    wxFileDialog dialog(parent_, wxString::FromUTF8(request.title), wxString::FromUTF8(request.folder),
                        wxString::FromUTF8(request.defaultName), wxString::FromUTF8(request.filter),
                        request.save ? wxFD_SAVE : wxFD_OPEN);
    // An empty string means that the user cancelled.
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath().utf8_string() : std::string();
}

namespace {

// Keeps the order of the request, so a position in the dialog is also an index into
// request.choices.
wxArrayString choiceTexts(const HostChoiceRequest& request)
{
    wxArrayString texts;
    for (const std::string& choice : request.choices)
        texts.Add(wxString::FromUTF8(choice));
    return texts;
}

}  // namespace

int WxHostDialogs::chooseOne(const HostChoiceRequest& request)
{
    wxSingleChoiceDialog dialog(parent_, wxString::FromUTF8(request.message), wxString::FromUTF8(request.caption),
                                choiceTexts(request), static_cast<void**>(nullptr), wxCHOICEDLG_STYLE);
    // One entry can be selected here, so only the first requested position counts. Without one the
    // dialog keeps its own starting selection.
    if (!request.selected.empty())
        dialog.SetSelection(request.selected.front());
    return dialog.ShowModal() == wxID_OK ? dialog.GetSelection() : -1;
}

bool WxHostDialogs::chooseSeveral(const HostChoiceRequest& request, std::vector<int>& ticked)
{
    // Cleared before request.selected is read, so the two must not be the same vector. After a
    // cancel it stays empty; the result tells that apart from an OK with nothing ticked, which
    // returns true.
    ticked.clear();
    wxMultiChoiceDialog dialog(parent_, wxString::FromUTF8(request.message), wxString::FromUTF8(request.caption),
                               choiceTexts(request), wxCHOICEDLG_STYLE);
    wxArrayInt selections;
    for (int position : request.selected)
        selections.Add(position);
    dialog.SetSelections(selections);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    for (int position : dialog.GetSelections())
        ticked.push_back(position);
    return true;
}

bool WxHostDialogs::openAddress(const std::string& address)
{
    // An argument vector, never a shell: the address stays one argument.
    const char* argv[] = {"xdg-open", address.c_str(), nullptr};
    // The process id is positive once xdg-open has been started; true does not say that the
    // address was opened.
    return wxExecute(argv, wxEXEC_ASYNC) > 0;
}
