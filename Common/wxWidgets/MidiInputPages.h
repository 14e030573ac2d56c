// The settings dialog's MIDI pages: "MIDI Device" ticks the inputs that
// feed the engine (and rescans them at once), "MIDI Channel" chooses the
// channel let through ("Any" for all).
#pragma once

#include "wxWidgets/AudioSettingsDialog.h"

#include <vector>

class CMidiInDevice;
class wxBoxSizer;
class wxButton;
class wxCheckListBox;
class wxChoice;
class wxStaticText;

class MidiDevicePage : public AudioOptionsPageInterface
{
public:
    MidiDevicePage(solohost* engine, AudioSettingsDialog* owner, wxWindowID id, const wxPoint& position,
                   const wxSize& size, long style, const wxString& name);
    ~MidiDevicePage() override;

    // Opens the ticked inputs and sends their count ('mdvc'); always true.
    bool apply() override;
    void bindEvents() override;
    void unbindEvents() override;

    // Keeps an entry's selection equal to its tick.
    void onSelectionChanged(wxCommandEvent& event);
    // Restarts the MIDI input, reopens the ticked inputs that still exist and relists them.
    void onRescanDevices(wxCommandEvent& event);
    // Lists the inputs as they are now (none when the MIDI input did not start), ticking the open ones.
    void relist(bool available = true);

    wxCheckListBox* inputList() const { return inputList_; }
    wxStaticText* noInputsText() const { return noInputsText_; }
    wxButton* rescanButton() const { return rescanButton_; }
    bool hasInputs() const { return hasInputs_; }

private:
    std::vector<wxString> inputNames();
    void markOpenedInputs();
    void rebuildSizer();

    wxBoxSizer* mainSizer_ = nullptr;
    wxCheckListBox* inputList_ = nullptr;
    wxStaticText* noInputsText_ = nullptr;
    wxButton* rescanButton_ = nullptr;
    CMidiInDevice& midiIn_;
    bool hasInputs_ = false;
};

class MidiChannelPage : public AudioOptionsPageInterface
{
public:
    MidiChannelPage(solohost* engine, AudioSettingsDialog* owner, wxWindowID id, const wxPoint& position,
                    const wxSize& size, long style, const wxString& name);
    ~MidiChannelPage() override;

    // The main window's MIDI channel = the selected entry (-1: none); always true.
    bool apply() override;
    void bindEvents() override;
    void unbindEvents() override;
    void onChannelChanged(wxCommandEvent& event);

    wxChoice* channelChoice() const { return channelChoice_; }

private:
    wxChoice* channelChoice_ = nullptr;
};
