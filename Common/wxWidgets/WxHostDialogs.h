// The main window's message boxes, questions, folder chooser, file dialogs
// and choice lists on the toolkit's modal dialogs.
#pragma once

#include "host/HostDialogs.h"

class wxWindow;

class WxHostDialogs : public HostDialogs
{
public:
    // parent: the window parented messages are centred over (may change later).
    void setParent(wxWindow* parent) { parent_ = parent; }

    HostAnswer showMessage(const HostMessage& message) override;
    std::unique_ptr<HostQuestion> createQuestion(const HostMessage& message) override;
    std::unique_ptr<HostDirChooser> createDirChooser(const std::string& message, const std::string& defaultPath,
                                                     bool mustExist, const std::string& name) override;
    std::string chooseFile(const HostFileRequest& request) override;
    int chooseOne(const HostChoiceRequest& request) override;
    bool chooseSeveral(const HostChoiceRequest& request, std::vector<int>& ticked) override;
    // xdg-open with the address as its one argument.
    bool openAddress(const std::string& address) override;

private:
    wxWindow* parent_ = nullptr;
};

// The toolkit's answer id as ours.
HostAnswer hostAnswerFromId(int id);
