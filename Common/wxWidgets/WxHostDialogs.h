// The main window's message boxes, questions and folder chooser on the
// toolkit's modal dialogs.
#pragma once

#include "HostDialogs.h"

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

private:
    wxWindow* parent_ = nullptr;
};

// The toolkit's answer id as ours.
HostAnswer hostAnswerFromId(int id);
