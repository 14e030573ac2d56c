/*
 * Lets the user type or spin a tempo and hands it to the main window's frame at once, with no
 * button to confirm it. tempo_ holds the last value in force, which onText() falls back on;
 * setTempo() replaces it from outside without passing it on.
 */
#include "wxWidgets/TempoDialog.h"

#include "wxWidgets/DisplayPlacement.h"
#include "host/HostFrame.h"
#include "wxWidgets/HostWindow.h"

#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

TempoDialog::TempoDialog(HostWindow& owner, const wxString& title)
    : wxDialog(owner.frameWindow(), wxID_ANY, title, wxDefaultPosition, wxDefaultSize, kStyle, "dialog"),
      owner_(owner), tempo_(int32_t(owner.hostFrame().getTempo()))
{
    const double scale = getDpiScale(owner.frameWindow());
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, "Tempo:", wxDefaultPosition, wxDefaultSize, 0, "staticText"), 0,
             wxALIGN_CENTER_VERTICAL | wxRIGHT, int(5 * scale));
    spin_ = new wxSpinCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(int(50 * scale), -1),
                           wxSP_ARROW_KEYS, kMinTempo, kMaxTempo, tempo_, "wxSpinCtrl");
    row->Add(spin_, 0, wxALIGN_CENTER_VERTICAL);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(row, 0, wxALL, int(10 * scale));
    SetSizerAndFit(outer);
    // Bound after the control has its first value, so opening the dialog sends no tempo.
    spin_->Bind(wxEVT_SPINCTRL, &TempoDialog::onSpin, this);
    spin_->Bind(wxEVT_TEXT, &TempoDialog::onText, this);
}

TempoDialog::~TempoDialog()
{
    // The control is a child of the dialog and still exists here; the base class destroys it
    // later.
    spin_->Unbind(wxEVT_SPINCTRL, &TempoDialog::onSpin, this);
    spin_->Unbind(wxEVT_TEXT, &TempoDialog::onText, this);
}

void TempoDialog::onSpin(wxSpinEvent& event)
{
    tempo_ = spin_->GetValue();
    owner_.hostFrame().setTempo(tempo_);
    event.Skip();
}

// Runs at each change of the text, so typing 120 passes through the tempos 1 and 12. A value
// outside 1 to 300 leaves tempo_ as it was.
void TempoDialog::onText(wxCommandEvent& event)
{
    // The control reads its text as an integer clamped to its range (no number: its minimum).
    int value = spin_->GetValue();
    if (value < kMinTempo || value > kMaxTempo)
        value = tempo_;
    else
        tempo_ = value;
    // The field shows the value in force (its own setters send no events).
    spin_->SetValue(value);
    spin_->SetValue(wxString::Format("%d", value));
    owner_.hostFrame().setTempo(tempo_);
    event.Skip();
}

void TempoDialog::setTempo(int32_t bpm)
{
    tempo_ = bpm;
    spin_->SetValue(bpm);
    spin_->SetValue(wxString::Format("%d", int(bpm)));
}
