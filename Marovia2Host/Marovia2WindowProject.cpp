// The main window's share of the project commands and of the commands of its
// menus: the title, the save-changes answer in the toolkit's ids, the tempo
// window beside the main window and the metronome dialog.
#include "Marovia2Host/Marovia2Window.h"

#include "wxWidgets/DisplayPlacement.h"
#include "wxWidgets/HostApp.h"
#include "wxWidgets/HostTrace.h"
#include "wxWidgets/MetronomeDialog.h"
#include "wxWidgets/TempoDialog.h"
#include "host/solohost.h"

#include <wx/intl.h>

void Marovia2Window::showTitle(const std::string& projectName)
{
    hostTrace("title %s", projectName.c_str());
    SetTitle(wxString::FromUTF8(projectName) + _(" - ") + wxString::FromUTF8(appInfo().appName));
}

void Marovia2Window::setProjectName(const char* name)
{
    // The instrument names its project (already checked: at most 1024 bytes of UTF-8).
    const std::string text = name;
    CallAfter([this, text] { showTitle(text); });
}

int32_t Marovia2Window::askSaveChanges()
{
    switch (promptSaveChanges()) {
    case HostAnswer::Yes: return wxID_YES;
    case HostAnswer::No: return wxID_NO;
    default: return wxID_CANCEL;
    }
}

void Marovia2Window::showTempo(int32_t bpm)
{
    if (tempoWindow_ != nullptr)
        tempoWindow_->setTempo(bpm);
}

void Marovia2Window::onSetTempo()
{
    if (tempoWindow_ == nullptr) {
        tempoWindow_ = new TempoDialog(*this, "Set Tempo");
        tempoWindow_->Bind(wxEVT_CLOSE_WINDOW, &Marovia2Window::onTempoDialogClosed, this);
        placeBeside(tempoWindow_, this, kTempoWindowGap);
        const int x = tempoWindow_->GetPosition().x;
        const int y = tempoWindow_->GetPosition().y;
        hostTrace("tempo window at %d,%d", x, y);
    }
    tempoWindow_->Show();
    tempoWindow_->Raise();
    tempoWindow_->SetFocus();
}

void Marovia2Window::onTempoDialogClosed(wxCloseEvent& event)
{
    // A modeless dialog hides itself on close; the next command makes a new one.
    if (tempoWindow_ != nullptr)
        tempoWindow_->Destroy();
    tempoWindow_ = nullptr;
    event.Skip();
}

void Marovia2Window::runMetronomeDialog(const std::vector<std::string>& clickNames)
{
    solohost* engine = getEngine();
    if (engine == nullptr)
        return;
    MetronomeDialog dialog(this, clickNames, *engine, MetronomeDialog::kMainWindowOptions);
    primeMetronomeDialog(dialog, *engine);
    hostTrace("metronome dialog");
    dialog.ShowModal();
}
