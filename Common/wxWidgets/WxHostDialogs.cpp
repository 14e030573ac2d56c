#include "WxHostDialogs.h"

#include <wx/dirdlg.h>
#include <wx/msgdlg.h>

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
    return style;
}

class WxQuestion : public HostQuestion
{
public:
    WxQuestion(wxWindow* parent, const HostMessage& message)
        : dialog_(message.parented ? parent : nullptr, wxString::FromUTF8(message.text),
                  wxString::FromUTF8(message.caption), wxStyle(message))
    {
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
    bool showModal() override { return dialog_.ShowModal() == wxID_OK; }
    std::string getPath() const override { return dialog_.GetPath().utf8_string(); }

private:
    wxDirDialog dialog_;
};

}  // namespace

HostAnswer WxHostDialogs::showMessage(const HostMessage& message)
{
    return WxQuestion(parent_, message).showModal();
}

std::unique_ptr<HostQuestion> WxHostDialogs::createQuestion(const HostMessage& message)
{
    return std::make_unique<WxQuestion>(parent_, message);
}

std::unique_ptr<HostDirChooser> WxHostDialogs::createDirChooser(const std::string& message,
                                                                const std::string& defaultPath, bool mustExist,
                                                                const std::string& name)
{
    return std::make_unique<WxDirChooser>(message, defaultPath, mustExist, name);
}
