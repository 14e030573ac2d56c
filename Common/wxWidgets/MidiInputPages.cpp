/*
 * Builds the two MIDI pages of the settings dialog and carries the user's choices to the host. The
 * device page shows either a tick list or a text in its place, as hasInputs_ says, and keeps each
 * entry's selection equal to its tick, since rescanning and applying read the selections alone.
 * Ticking an input or choosing a channel only marks the page as changed; apply() then opens the
 * inputs or sets the channel. A rescan does not wait for that: it restarts the MIDI input at once
 * and fills the list again.
 */
#include "wxWidgets/MidiInputPages.h"

#include "host/HostFrame.h"
#include "host/MidiHost.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <string>

// midiIn_ refers to the main window's own MIDI input object, which must outlive the page. The list
// is filled before its ticks are set, because markOpenedInputs() passes over positions the list
// does not have, and hasInputs_ must be settled before rebuildSizer() reads it. The events are
// bound last, so nothing done here marks the page as changed.
MidiDevicePage::MidiDevicePage(solohost* engine, AudioSettingsDialog* owner, wxWindowID id, const wxPoint& position,
                               const wxSize& size, long style, const wxString& name)
    : AudioOptionsPageInterface(engine, owner, id, position, size, style, name),
      midiIn_(owner->getHostFrame().getMidiInput())
{
    mainSizer_ = new wxBoxSizer(wxVERTICAL);
    inputList_ = new wxCheckListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_MULTIPLE,
                                    wxDefaultValidator, "listBox");
    inputList_->Hide();
    noInputsText_ = new wxStaticText(this, wxID_ANY, "No MIDI input devices found.");
    rescanButton_ = new wxButton(this, wxID_ANY, "Rescan Devices");

    const std::vector<wxString> names = inputNames();
    hasInputs_ = !names.empty();
    if (hasInputs_) {
        inputList_->Append(names);
        inputList_->Show();
        markOpenedInputs();
        inputList_->SetFirstItem(0);
    }
    rebuildSizer();
    noInputsText_->Show(!hasInputs_);
    SetSizer(mainSizer_, false);
    bindEvents();
}

MidiDevicePage::~MidiDevicePage()
{
    unbindEvents();
}

void MidiDevicePage::bindEvents()
{
    inputList_->Bind(wxEVT_CHECKLISTBOX, &MidiDevicePage::onSelectionChanged, this);
    inputList_->Bind(wxEVT_LISTBOX, &MidiDevicePage::onSelectionChanged, this);
    rescanButton_->Bind(wxEVT_BUTTON, &MidiDevicePage::onRescanDevices, this);
}

void MidiDevicePage::unbindEvents()
{
    inputList_->Unbind(wxEVT_CHECKLISTBOX, &MidiDevicePage::onSelectionChanged, this);
    inputList_->Unbind(wxEVT_LISTBOX, &MidiDevicePage::onSelectionChanged, this);
    rescanButton_->Unbind(wxEVT_BUTTON, &MidiDevicePage::onRescanDevices, this);
}

// Outputs are left out, so a place in the result counts inputs only: with device 0 an input, 1 an
// output and 2 an input, device 2 stands at place 1.
std::vector<wxString> MidiDevicePage::inputNames()
{
    std::vector<wxString> names;
    const int count = midiIn_.getDeviceCount();
    for (int device = 0; device < count; ++device) {
        std::string name;
        bool isInput = false;
        midiIn_.getDeviceName(device, name, isInput);
        if (isInput)
            names.push_back(wxString::FromUTF8(name));
    }
    return names;
}

// Takes the numbers of the opened inputs as list positions and sets selection and tick together.
// With 2 entries, 0 and 1 are marked, while -1 and 2 are passed over.
void MidiDevicePage::markOpenedInputs()
{
    for (int input : midiIn_.openedInputs()) {
        if (input < 0 || unsigned(input) >= inputList_->GetCount())
            continue;
        inputList_->SetSelection(input);
        inputList_->Check(unsigned(input), true);
    }
}

void MidiDevicePage::rebuildSizer()
{
    // With false the sizer only lets go of the controls; they stay children of the page and can be
    // added again.
    mainSizer_->Clear(false);
    if (hasInputs_)
        mainSizer_->Add(inputList_, 5, wxEXPAND | wxTOP | wxLEFT | wxRIGHT | wxFIXED_MINSIZE, scaled(5));
    else
        mainSizer_->Add(noInputsText_, 1, wxEXPAND | wxALL, scaled(5));
    mainSizer_->Add(rescanButton_, 0, wxTOP | wxLEFT, scaled(3));
}

// Serves both a changed tick and a changed selection. Where the two differ the tick wins: a click
// on the text of an unticked entry leaves it unselected, and a ticked entry that lost its
// selection gets it back.
void MidiDevicePage::onSelectionChanged(wxCommandEvent& event)
{
    const int n = event.GetInt();
    if (n < 0 || unsigned(n) >= inputList_->GetCount())
        return;
    const bool selected = inputList_->IsSelected(n);
    const bool ticked = inputList_->IsChecked(unsigned(n));
    if (selected && !ticked)
        inputList_->Deselect(n);
    else if (ticked && !selected)
        inputList_->SetSelection(n);
    inputList_->Refresh();
    markChanged();
}

void MidiDevicePage::onRescanDevices(wxCommandEvent&)
{
    // The inputs are remembered by name, as their positions may differ after the restart.
    std::vector<std::string> names;
    wxArrayInt selections;
    inputList_->GetSelections(selections);
    for (int entry : selections)
        names.push_back(inputList_->GetString(unsigned(entry)).utf8_string());

    midiIn_.closeAll();
    // The same object, which the main window and the engine refer to, starts afresh.
    midiIn_.reset();
    // After reset() the object needs its engine again, before init() starts it.
    midiIn_.setHost(engine_);
    const bool started = midiIn_.init();
    if (started)
        midiIn_.openDevicesByName(names);
    relist(started);
}

void MidiDevicePage::relist(bool available)
{
    const bool hadInputs = hasInputs_;
    inputList_->Clear();
    const std::vector<wxString> inputs = available ? inputNames() : std::vector<wxString>();
    hasInputs_ = !inputs.empty();
    if (hasInputs_) {
        inputList_->Append(inputs);
        markOpenedInputs();
    }
    // The sizer is rebuilt only when list and text change places: going from 2 inputs to 0 does
    // so, going from 2 to 3 keeps it.
    if (hasInputs_ != hadInputs) {
        mainSizer_->Clear(false);
        if (hasInputs_)
            mainSizer_->Add(inputList_, 5, wxEXPAND | wxTOP | wxLEFT | wxRIGHT, scaled(5));
        else
            mainSizer_->Add(noInputsText_, 1, wxEXPAND | wxALL, scaled(10));
        mainSizer_->Add(rescanButton_, 0, wxTOP | wxLEFT, scaled(3));
    }
    inputList_->Show(hasInputs_);
    noInputsText_->Show(!hasInputs_);
    Layout();
}

bool MidiDevicePage::apply()
{
    wxArrayInt selections;
    inputList_->GetSelections(selections);
    std::vector<int> chosen(selections.begin(), selections.end());
    // The list promises no order for its selections, so they are sorted before they are handed on.
    // With nothing chosen, an empty vector goes out and the count sent is 0.
    std::sort(chosen.begin(), chosen.end());
    midiIn_.openNewDevice(chosen);
    ownerDialog_->getHostFrame().sendMidiDeviceCount(int(chosen.size()));
    return true;
}

MidiChannelPage::MidiChannelPage(solohost* engine, AudioSettingsDialog* owner, wxWindowID id,
                                 const wxPoint& position, const wxSize& size, long style, const wxString& name)
    : AudioOptionsPageInterface(engine, owner, id, position, size, style, name)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    wxStaticText* label = makeLabel("MIDI input channel:", 155);
    channelChoice_ = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(scaled(80), -1));
    // The order of the entries matters: "Any" is 0 and channels 1 to 16 follow, so apply() can
    // pass the position on as the channel number.
    channelChoice_->Append("Any");
    for (int channel = 1; channel <= 16; ++channel)
        channelChoice_->Append(wxString::Format("%d", channel));
    const uint32_t channel = owner->getHostFrame().getMidiChannel();
    // A value above 16 has no entry and leaves the choice empty.
    channelChoice_->SetSelection(channel <= 16 ? int(channel) : wxNOT_FOUND);
    row->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxALL, scaled(5));
    row->Add(channelChoice_, 0, wxALIGN_CENTER_VERTICAL | wxALL, scaled(5));
    // At the top of the page, as the other pages' first rows.
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row);
    SetSizer(column);
    bindEvents();
}

MidiChannelPage::~MidiChannelPage()
{
    unbindEvents();
}

void MidiChannelPage::bindEvents()
{
    channelChoice_->Bind(wxEVT_CHOICE, &MidiChannelPage::onChannelChanged, this);
}

void MidiChannelPage::unbindEvents()
{
    channelChoice_->Unbind(wxEVT_CHOICE, &MidiChannelPage::onChannelChanged, this);
}

void MidiChannelPage::onChannelChanged(wxCommandEvent&)
{
    markChanged();
}

bool MidiChannelPage::apply()
{
    ownerDialog_->getHostFrame().setMidiChannel(channelChoice_->GetSelection());
    return true;
}
