/*
 * Runs the dialog frame around four pages that share one interface: it creates them, shows one at
 * a time and applies their pending changes. A page's change handler calls markChanged, which sets
 * the page's flag and enables Apply; applyChanges later works through the flagged pages and
 * informs the main frame. The list selection, the Page enum and the index into pages_ are the same
 * number, so their orders must agree. Pages use the dialog during their own construction, for
 * scaling and to reach the device page, which fixes the order of steps in the dialog's
 * constructor.
 */
#include "wxWidgets/AudioSettingsDialog.h"

#include "wxWidgets/AudioDevicePage.h"
#include "wxWidgets/AudioOutputPage.h"
#include "wxWidgets/DisplayPlacement.h"
#include "host/HostFrame.h"
#include "wxWidgets/MidiInputPages.h"
#include "host/solohost.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include <algorithm>

AudioOptionsPageInterface::AudioOptionsPageInterface(solohost* engine, AudioSettingsDialog* owner, wxWindowID id,
                                                     const wxPoint& position, const wxSize& size, long style,
                                                     const wxString& name)
    : wxScrolledWindow(owner, id, position, size, style, name), ownerDialog_(owner), engine_(engine)
{
}

void AudioOptionsPageInterface::markChanged()
{
    wxButton* apply = ownerDialog_->getApplyButton();
    // The button is still null while the dialog's constructor creates the pages. Enabling it
    // matters beyond looks, since applyChanges does nothing while it is off.
    if (apply != nullptr && !apply->IsEnabled())
        apply->Enable();
    changed_ = true;
}

AudioHost* AudioOptionsPageInterface::audioHost() const
{
    return engine_ != nullptr ? engine_->getAudioHost() : nullptr;
}

int AudioOptionsPageInterface::scaled(int size) const
{
    return ownerDialog_->scaled(size);
}

wxStaticText* AudioOptionsPageInterface::makeLabel(const wxString& text, int width, long style)
{
    auto* label = new wxStaticText(this, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, style);
    // The minimum is the larger of the scaled width and the text's own width: for a scaled width
    // of 80, a text 120 wide gets 120. evenLabelWidths later reads this minimum back.
    label->SetMinSize(wxSize(std::max(scaled(width), label->GetBestSize().GetWidth()), -1));
    return label;
}

void AudioOptionsPageInterface::evenLabelWidths(const std::vector<wxStaticText*>& labels)
{
    int widest = 0;
    // Compares the minimum sizes set by makeLabel, so it works before any layout has run. Minimums
    // of 80 and 120 both become 120; null entries are skipped.
    for (const wxStaticText* label : labels)
        if (label)
            widest = std::max(widest, label->GetMinSize().GetWidth());
    for (wxStaticText* label : labels)
        if (label)
            label->SetMinSize(wxSize(widest, -1));
}

AudioSettingsDialog::AudioSettingsDialog(solohost* engine, HostFrame& frame, wxWindow* parent, wxWindowID id,
                                         const wxString& title, const wxPoint& position, const wxSize& size,
                                         long style, int32_t initialPage)
    : wxDialog(parent, id, title, position, size, style, "dialog"), frame_(frame)
{
    // Both factors must be set before the first call of scaled(), which the page constructors also
    // make. With a display scale of 2 and a toolkit scale of 1, a width of 350 becomes 700; with
    // both at 2 it stays 350.
    scale_ = getDpiScale(parent != nullptr ? parent : this);
    // scaled() divides by this value, so a factor that is not positive is replaced by 1.
    toolkitScale_ = GetContentScaleFactor() > 0.0 ? GetContentScaleFactor() : 1.0;
    if (initialPage < 0 || initialPage >= kPageCount) {
        // The index comes from the plug-in's request.
        wxLogMessage("Audio settings: page %d does not exist, showing the first", int(initialPage));
        initialPage = kAudioDevicePage;
    }

    pageList_ = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE,
                              wxDefaultValidator, "listBox");
    // The entries must stand in the order of the Page enum, because the selected index is used
    // directly to pick from pages_.
    for (const char* entry : {"Audio Device", "Out Channels", "MIDI Device", "MIDI Channel"})
        pageList_->Append(entry);
    pageList_->SetSelection(initialPage);

    const wxSize pageSize(scaled(350), scaled(250));
    // Created first, because the output page's constructor asks this page for the selected device.
    pages_[kAudioDevicePage] =
        new AudioDevicePage(engine, this, wxID_ANY, wxDefaultPosition, pageSize, wxTAB_TRAVERSAL, "panel");
    // Each page starts hidden. Only the current one is shown and held by pageSizer_, so the others
    // take no room in the layout.
    pages_[kAudioDevicePage]->Hide();
    pages_[kOutChannelsPage] = new AudioOutputPage(engine, this, wxID_ANY, wxDefaultPosition, pageSize,
                                                   wxTAB_TRAVERSAL | wxVSCROLL, "panel");
    pages_[kOutChannelsPage]->SetScrollRate(scaled(5), scaled(5));
    pages_[kOutChannelsPage]->Hide();
    pages_[kMidiDevicePage] =
        new MidiDevicePage(engine, this, wxID_ANY, wxDefaultPosition, pageSize, wxTAB_TRAVERSAL, "panel");
    pages_[kMidiDevicePage]->Hide();
    pages_[kMidiChannelPage] =
        new MidiChannelPage(engine, this, wxID_ANY, wxDefaultPosition, pageSize, wxTAB_TRAVERSAL, "panel");
    pages_[kMidiChannelPage]->Hide();

    currentPageIndex_ = initialPage;
    currentPage_ = pages_[size_t(initialPage)];
    currentPage_->Show();
    pageSizer_ = new wxBoxSizer(wxVERTICAL);
    pageSizer_->Add(currentPage_, 1, wxEXPAND);

    auto* mainSizer = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* listColumn = new wxBoxSizer(wxVERTICAL);
    listColumn->Add(pageList_, 1, wxEXPAND | wxTOP | wxLEFT | wxFIXED_MINSIZE, scaled(5));
    row->Add(listColumn, 1, wxEXPAND | wxLEFT, scaled(5));
    row->Add(pageSizer_, 2, wxEXPAND);
    mainSizer->Add(row, 1, wxEXPAND | wxTOP, scaled(5));
    mainSizer->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL), 0,
                   wxEXPAND | wxTOP, scaled(20));

    buttonSizer_ = new wxStdDialogButtonSizer();
    // OK and Cancel get no handler in bindEvents; wxDialog's own handling of these standard ids
    // closes the dialog.
    okButton_ = new wxButton(this, wxID_OK, "");
    buttonSizer_->AddButton(okButton_);
    applyButton_ = new wxButton(this, wxID_APPLY, "");
    buttonSizer_->AddButton(applyButton_);
    cancelButton_ = new wxButton(this, wxID_CANCEL, "");
    buttonSizer_->AddButton(cancelButton_);
    applyButton_->Disable();
    buttonSizer_->Realize();
    mainSizer->Add(buttonSizer_, 0, wxEXPAND | wxALL, scaled(5));

    bindEvents();
    SetSizer(mainSizer);
    Layout();
    // The size has to be final before the window is centred, since both ways of centring compute
    // from it.
    Fit();

    // A hidden parent gives no useful position to centre on, so the display is used instead.
    if (parent != nullptr && parent->IsShown())
        CentreOnParent(wxBOTH);
    else
        centreOnDisplay(this);
}

AudioSettingsDialog::~AudioSettingsDialog()
{
    unbindEvents();
}

void AudioSettingsDialog::bindEvents()
{
    pageList_->Bind(wxEVT_LISTBOX, &AudioSettingsDialog::onPageChange, this);
    applyButton_->Bind(wxEVT_BUTTON, &AudioSettingsDialog::onApply, this);
}

void AudioSettingsDialog::unbindEvents()
{
    pageList_->Unbind(wxEVT_LISTBOX, &AudioSettingsDialog::onPageChange, this);
    applyButton_->Unbind(wxEVT_BUTTON, &AudioSettingsDialog::onApply, this);
}

AudioDevicePage* AudioSettingsDialog::getAudioDevicePage() const
{
    // The cast relies on the constructor putting an AudioDevicePage in this slot; before that the
    // result is null.
    return static_cast<AudioDevicePage*>(pages_[kAudioDevicePage]);
}

AudioOutputPage* AudioSettingsDialog::getAudioOutputPage() const
{
    return static_cast<AudioOutputPage*>(pages_[kOutChannelsPage]);
}

HostDialogs& AudioSettingsDialog::getDialogs() const
{
    return frame_.getDialogs();
}

void AudioSettingsDialog::showCannotOpen(const std::string& device) const
{
    HostMessage message;
    message.caption = "Error";
    message.text = "Cannot open device " + device;
    message.style = kDialogOk | kDialogIconError | kDialogCentre;
    message.parented = false;
    getDialogs().showMessage(message);
}

void AudioSettingsDialog::applyChanges()
{
    // The button's state stands for "something is pending", so a second call without new changes
    // neither applies nor notifies again.
    if (!applyButton_->IsEnabled())
        return;
    // Flags are cleared one page at a time. If page 0 succeeds and page 2 fails, page 0 stays
    // applied and unflagged, Apply stays enabled, the frame is not notified, and the next attempt
    // starts with page 2.
    for (AudioOptionsPageInterface* page : pages_) {
        if (!page->isChanged())
            continue;
        // A page that fails keeps its changes pending, so the next OK or Apply tries again.
        if (!page->apply())
            return;
        page->setChanged(false);
    }
    applyButton_->Disable();
    // A device of the JACK type brings the program's JACK MIDI ports.
    if (frame_.followAudioDeviceWithMidi())
        static_cast<MidiDevicePage*>(pages_[kMidiDevicePage])->relist();
    frame_.notifyAudioSettingsChanged();
    frame_.setSaveAudioSettings(true);
}

void AudioSettingsDialog::onApply(wxCommandEvent&)
{
    applyChanges();
}

void AudioSettingsDialog::onPageChange(wxCommandEvent& event)
{
    const int index = event.GetSelection();
    // Selecting the current page again would only detach and re-add it, and an index of -1, sent
    // when nothing is selected, must not reach pages_.
    if (index == currentPageIndex_ || index < 0 || index >= kPageCount)
        return;
    // Only the Audio Device page asks. Changes on the other pages stay flagged while the user
    // moves around and are applied together later.
    if (currentPage_->isChanged() && currentPageIndex_ == kAudioDevicePage) {
        HostMessage prompt;
        prompt.caption = "Apply changes?";
        prompt.text = "You have made changes that need to be applied before you can switch to a different page.";
        prompt.style = kDialogOk | kDialogCancel | kDialogCentre;
        prompt.okLabel = "&Apply";
        prompt.parented = true;
        if (getDialogs().showMessage(prompt) != HostAnswer::Ok) {
            // The list box has already moved its highlight, so it is set back to the page still
            // shown. This sends no new event.
            pageList_->SetSelection(currentPageIndex_);
            return;
        }
        applyChanges();
    }
    AudioOptionsPageInterface* old = currentPage_;
    currentPageIndex_ = index;
    old->Hide();
    currentPage_ = pages_[size_t(index)];
    currentPage_->Show();
    // Detach takes the page out of the sizer without destroying it, so it keeps its controls and
    // pending changes for the next visit.
    pageSizer_->Detach(old);
    pageSizer_->Add(currentPage_, 1, wxEXPAND);
    pageSizer_->Layout();
    Layout();
}

void AudioSettingsDialog::refreshOutputPage(bool keepSelections)
{
    // Passes the device selected on the page, which need not have been applied yet.
    getAudioOutputPage()->fillOutputChoices(getAudioDevicePage()->getSelectedDeviceName(), keepSelections);
}
