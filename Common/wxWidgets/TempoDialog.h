// The "Set Tempo" tool window: one number field, the tempo in beats per
// minute, that changes the engine's tempo as it is typed or spun. The main
// window opens it beside itself and keeps it until it is closed.
#pragma once

#include <wx/dialog.h>
#include <wx/frame.h>

#include <cstdint>

class HostWindow;
class wxCommandEvent;
class wxSpinCtrl;
class wxSpinEvent;

class TempoDialog : public wxDialog
{
public:
    static constexpr int kMinTempo = 1;     // BPM
    static constexpr int kMaxTempo = 300;
    static constexpr long kStyle = wxCAPTION | wxCLOSE_BOX | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT;

    TempoDialog(HostWindow& owner, const wxString& title);
    ~TempoDialog() override;

    virtual void onSpin(wxSpinEvent& event);
    virtual void onText(wxCommandEvent& event);
    // Shows bpm without sending it anywhere (a project was opened).
    void setTempo(int32_t bpm);

    int32_t getTempo() const { return tempo_; }
    wxSpinCtrl* spinControl() const { return spin_; }

private:
    HostWindow& owner_;
    int32_t tempo_;
    wxSpinCtrl* spin_ = nullptr;
};
