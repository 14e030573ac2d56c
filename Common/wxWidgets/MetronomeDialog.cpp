/*
 * Builds the metronome settings dialog and keeps its controls and a MetronomeListener in step. The
 * constructor creates only the controls the options ask for, and primeMetronomeDialog then fills
 * them from the engine. After that each user change goes from a control's event to its handler and
 * straight on to the listener. The "Play:" list depends on the time-signature denominator, so it
 * must be filled before a beat length is shown or read. Its entries map back to kNoteValues by
 * counting the rows offered for that denominator.
 */
#include "wxWidgets/MetronomeDialog.h"

#include "wxWidgets/DisplayPlacement.h"
#include "wxWidgets/HostTrace.h"
#include "host/MetronomeListener.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

// The row order is the order of the "Play:" list. A row is offered while the denominator does not
// exceed its last number: 2 offers all seven, 4 offers five, 8 offers "Eighth Notes", "Sixteenth
// Notes" and "Sixteenth Triplet Notes", and 16 only "Sixteenth Notes".
const MetronomeDialog::NoteValue MetronomeDialog::kNoteValues[7] = {
    {"Half Notes", 2.0f, 2},
    {"Quarter Notes", 1.0f, 4},
    {"Quarter Triplet Notes", 2.0f / 3.0f, 2},
    {"Eighth Notes", 0.5f, 8},
    {"Eighth Triplet Notes", 1.0f / 3.0f, 4},
    {"Sixteenth Notes", 0.25f, 16},
    {"Sixteenth Triplet Notes", 1.0f / 6.0f, 8},
};

namespace {

wxStaticText* label(wxWindow* parent, const char* text, int minWidth = -1)
{
    return new wxStaticText(parent, wxID_ANY, text, wxDefaultPosition, wxSize(minWidth, -1), 0, "staticText");
}

}  // namespace

// Controls the options leave out keep their null pointers, so methods that touch them test first.
// The parent may be null; the dialog then takes its scale from itself and is centred on the
// display.
MetronomeDialog::MetronomeDialog(wxWindow* parent, const std::vector<std::string>& clickNames,
                                 MetronomeListener& listener, int32_t options)
    : wxDialog(parent, wxID_ANY, "Metronome Settings", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
               "dialog"),
      options_(options), listener_(listener)
{
    const double scale = getDpiScale(parent != nullptr ? parent : this);
    // Scales a design size to the display: at a scale of 1.5, px(50) is 75.
    auto px = [scale](int size) { return int(size * scale); };
    wxArrayString names;
    for (const std::string& name : clickNames)
        names.Add(wxString::FromUTF8(name));

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->SetMinSize(px(200), -1);

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    if (options & kShowMetronomeOn) {
        metronomeOn_ = new wxCheckBox(this, kIdMetronomeOn, "Metronome ON", wxDefaultPosition, wxDefaultSize, 0,
                                      wxDefaultValidator, "check");
        top->SetMinSize(-1, px(50));
        top->Add(metronomeOn_, 0, wxALIGN_CENTER_VERTICAL | wxALL, px(5));
    }
    if (options & kShowClickOnPlay) {
        clickOnPlay_ = new wxCheckBox(this, kIdClickOnPlay, "ON only when the song track is playing",
                                      wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "check");
        // Read from the listener here because primeMetronomeDialog does not set this box.
        clickOnPlay_->SetValue(listener.getClickOnPlay());
        top->Add(clickOnPlay_, 0, wxALIGN_CENTER_VERTICAL | wxALL, px(5));
    }
    top->AddStretchSpacer(1);
    top->Add(label(this, "Play:"), 0, wxALIGN_CENTER_VERTICAL | wxALL, px(5));
    // Starts empty; showTimeSigDenominator fills it during priming.
    play_ = new wxChoice(this, kIdPlay, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0, wxDefaultValidator,
                         "choice");
    top->Add(play_, 0, wxALIGN_CENTER_VERTICAL | wxALL, px(5));
    column->Add(top, 0, wxEXPAND);

    if (!(options & kNoTimeSignature)) {
        auto* box = new wxStaticBox(this, wxID_ANY, "Time Signature", wxDefaultPosition, wxDefaultSize, 0,
                                    "groupBox");
        auto* group = new wxStaticBoxSizer(box, wxHORIZONTAL);
        numerator_ = new wxSpinCtrl(box, kIdNumerator, wxEmptyString, wxDefaultPosition, wxSize(px(50), -1),
                                    wxSP_ARROW_KEYS, 2, 31, 4);
        group->Add(numerator_, 0, wxALIGN_CENTER_VERTICAL | wxALL, px(5));
        group->Add(label(box, "/"), 0, wxALIGN_CENTER_VERTICAL | wxALL, px(5));
        const wxString denominators[] = {"2", "4", "8", "16"};
        denominator_ = new wxChoice(box, kIdDenominator, wxDefaultPosition, wxDefaultSize, 4, denominators, 0,
                                    wxDefaultValidator, "choice");
        // Index 1 is "4", which matches the numerator's starting value for a 4/4 default until
        // priming.
        denominator_->SetSelection(1);
        group->Add(denominator_, 0, wxALIGN_CENTER_VERTICAL | wxALL, px(5));
        column->Add(group, 0, wxEXPAND | wxALL, px(5));
    }

    auto* box = new wxStaticBox(this, wxID_ANY, "Click Sounds", wxDefaultPosition, wxDefaultSize, 0, "groupBox");
    auto* clicks = new wxStaticBoxSizer(box, wxVERTICAL);
    // Builds one row for a click sound and stores its two controls through the reference
    // parameters, so both rows share the layout and the list of names.
    auto addRow = [&](const char* title, int choiceId, int sliderId, wxChoice*& choice, wxSlider*& slider) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(label(box, title, px(82)), 0, wxALIGN_CENTER_VERTICAL | wxALL, px(5));
        choice = new wxChoice(box, choiceId, wxDefaultPosition, wxSize(px(125), -1), names, 0, wxDefaultValidator,
                              "choice");
        // With no click names there is no entry 0 to select.
        if (!names.empty())
            choice->SetSelection(0);
        row->Add(choice, 0, wxALIGN_CENTER_VERTICAL | wxALL, px(5));
        row->Add(label(box, "    dB:"), 0, wxALIGN_CENTER_VERTICAL | wxALL, px(5));
        slider = new wxSlider(box, sliderId, 0, kMinLevel, kMaxLevel, wxDefaultPosition, wxSize(px(150), -1),
                              wxSL_HORIZONTAL | wxSL_LABELS, wxDefaultValidator, "slider");
        row->Add(slider, 1, wxALIGN_CENTER_VERTICAL | wxALL, px(5));
        clicks->Add(row, 0, wxEXPAND);
    };
    addRow("First Beat:", kIdFirstBeatClick, kIdFirstBeatLevel, firstBeatClick_, firstBeatLevel_);
    addRow("Other Beats:", kIdOtherBeatsClick, kIdOtherBeatsLevel, otherBeatsClick_, otherBeatsLevel_);
    column->Add(clicks, 0, wxEXPAND | wxALL, px(5));

    if (options & kShowPreview) {
        preview_ = new wxToggleButton(this, kIdPreview, "Preview", wxDefaultPosition, wxSize(px(75), px(25)));
        column->Add(preview_, 0, wxALL, px(5));
    }
    if (wxStdDialogButtonSizer* buttons = CreateStdDialogButtonSizer(wxOK))
        column->Add(buttons, 0, wxALIGN_RIGHT | wxALL, px(5));
    // Comes after all controls are added, since the dialog's size is computed from them.
    SetSizerAndFit(column);
    if (parent != nullptr && parent->IsShown())
        CentreOnParent();
    else
        centreOnDisplay(this);

    // The events travel up from the controls to the dialog and are told apart by id. For a control
    // that was left out, the binding simply never fires.
    Bind(wxEVT_CHECKBOX, &MetronomeDialog::onMetronomeOnChanged, this, kIdMetronomeOn);
    Bind(wxEVT_CHECKBOX, &MetronomeDialog::onClickOnPlayChanged, this, kIdClickOnPlay);
    Bind(wxEVT_SPINCTRL, &MetronomeDialog::onNumeratorChanged, this, kIdNumerator);
    Bind(wxEVT_CHOICE, &MetronomeDialog::onDenominatorChanged, this, kIdDenominator);
    Bind(wxEVT_CHOICE, &MetronomeDialog::onPlayChanged, this, kIdPlay);
    Bind(wxEVT_CHOICE, &MetronomeDialog::onFirstBeatClickChanged, this, kIdFirstBeatClick);
    Bind(wxEVT_CHOICE, &MetronomeDialog::onOtherBeatsClickChanged, this, kIdOtherBeatsClick);
    // Every scroll event, dragging included.
    for (const wxEventTypeTag<wxScrollEvent>& type : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
                             wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK,
                             wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED}) {
        // Several of these events can come from one movement of the slider, so the listener may be
        // given the same gain more than once.
        Bind(type, &MetronomeDialog::onFirstBeatGainChanged, this, kIdFirstBeatLevel);
        Bind(type, &MetronomeDialog::onOtherBeatsGainChanged, this, kIdOtherBeatsLevel);
    }
    Bind(wxEVT_TOGGLEBUTTON, &MetronomeDialog::onPreviewToggled, this, kIdPreview);
}

// Calls the listener, so the listener must outlive the dialog.
MetronomeDialog::~MetronomeDialog()
{
    // Closing the dialog ends the audition.
    listener_.setPreview(false);
}

// Amplitude gain, 20 dB per factor of ten: 0 dB gives 1.0, -12 dB about 0.25 and 12 dB about 3.98.
float MetronomeDialog::gainOfLevel(int decibels)
{
    return float(std::pow(10.0, decibels / 20.0));
}

// A gain of 0.5 is -6.02 dB and shows as -6; a gain of 10 is 20 dB and is held at 12.
int MetronomeDialog::levelOfGain(float gain)
{
    // Written as a negated comparison so that NaN, which fails every comparison, is caught
    // together with zero and negative gains before the logarithm.
    if (!(gain > 0.0f))
        return kMinLevel;   // silence (or no number) shows the lowest level
    const double level = std::trunc(20.0 * std::log10(double(gain)));
    return int(std::clamp(level, double(kMinLevel), double(kMaxLevel)));
}

void MetronomeDialog::showClick1Volume(float gain)
{
    firstBeatLevel_->SetValue(levelOfGain(gain));
}

void MetronomeDialog::showClick2Volume(float gain)
{
    otherBeatsLevel_->SetValue(levelOfGain(gain));
}

// Values other than 2, 8 and 16 select "4" in the control. Refilling the list resets its selection
// to the first entry, so showBeatLength has to be called afterwards.
void MetronomeDialog::showTimeSigDenominator(int32_t denominator)
{
    if (denominator_ != nullptr)
        denominator_->SetSelection(denominator == 2 ? 0 : denominator == 8 ? 2 : denominator == 16 ? 3 : 1);
    fillPlayChoice(denominator);
}

void MetronomeDialog::showTimeSigNumerator(int32_t numerator)
{
    if (numerator_ != nullptr)
        numerator_->SetValue(numerator);
}

// Counts only the rows offered for the current denominator, as fillPlayChoice does, so the
// position matches the list. With denominator 4 and a length of 0.5, "Quarter Notes" is position
// 0, the quarter triplet is skipped and "Eighth Notes" is selected at 1.
void MetronomeDialog::showBeatLength(float quarters)
{
    const int32_t denominator = currentDenominator();
    int position = 0;
    for (const NoteValue& value : kNoteValues) {
        if (denominator > value.maxDenominator)
            continue;
        // The tolerance absorbs rounding in lengths such as 1/3 that have no exact float.
        if (std::fabs(value.beatLength - quarters) < 0.0001f) {
            play_->SetSelection(position);
            return;
        }
        ++position;
    }
    // A length that is not on offer, such as 2.0 with denominator 4, shows the first entry; the
    // listener is not told.
    if (play_->GetCount() > 0)
        play_->SetSelection(0);
}

// Serves both priming and the check box. The listener is called only when its state differs, so
// priming with the engine's own value sends nothing back.
void MetronomeDialog::setMetronomeOn(bool on)
{
    if (metronomeOn_ != nullptr)
        metronomeOn_->SetValue(on);
    on_ = on;
    if (listener_.getMetronomeOn() != on)
        listener_.setMetronomeOn(on);
}

// Searches from the end, so of two equal names the later one is selected. If nothing matches, the
// selection stays as it was.
void MetronomeDialog::selectName(wxChoice* choice, const std::string& name)
{
    const wxString text = wxString::FromUTF8(name);
    for (int i = int(choice->GetCount()) - 1; i >= 0; --i)
        if (choice->GetString(unsigned(i)) == text) {
            choice->SetSelection(i);
            return;
        }
}

void MetronomeDialog::showClick1Name(const std::string& name)
{
    selectName(firstBeatClick_, name);
}

void MetronomeDialog::showClick2Name(const std::string& name)
{
    selectName(otherBeatsClick_, name);
}

// Without the time-signature group the listener's value is returned as it is. Otherwise the
// selected text is read as a number, and one outside 2 to 16, such as the 0 that results from no
// selection, becomes 4.
int32_t MetronomeDialog::currentDenominator()
{
    if (denominator_ == nullptr)
        return listener_.getTimeSigDenominator();
    const int32_t value = int32_t(std::atoi(denominator_->GetStringSelection().utf8_string().c_str()));
    return value >= 2 && value <= 16 ? value : 4;
}

// Selecting an entry from code sends no choice event, so the listener does not learn of the new
// selection here; onDenominatorChanged passes it on itself.
void MetronomeDialog::fillPlayChoice(int32_t denominator)
{
    play_->Clear();
    for (const NoteValue& value : kNoteValues)
        if (denominator <= value.maxDenominator)
            play_->Append(value.label);
    if (play_->GetCount() > 0)
        play_->SetSelection(0);
}

// The reverse of showBeatLength, with the same skipping of rows: with denominator 8, selection 1
// is "Sixteenth Notes" and gives 0.25.
float MetronomeDialog::selectedBeatLength()
{
    const int32_t denominator = currentDenominator();
    const int selected = play_->GetSelection();
    int position = 0;
    for (const NoteValue& value : kNoteValues) {
        if (denominator > value.maxDenominator)
            continue;
        if (position == selected)
            return value.beatLength;
        ++position;
    }
    // Reached when nothing is selected or no row is offered: the length of one beat in quarter
    // notes, so 8 gives 0.5. The zero test avoids a division by zero.
    return denominator == 0 ? 1.0f : 4.0f / float(denominator);
}

void MetronomeDialog::onMetronomeOnChanged(wxCommandEvent& event)
{
    setMetronomeOn(event.IsChecked());
}

void MetronomeDialog::onClickOnPlayChanged(wxCommandEvent& event)
{
    listener_.setClickOnPlay(event.IsChecked());
    hostTrace("ClickOnPlay %d", event.IsChecked() ? 1 : 0);
}

void MetronomeDialog::onNumeratorChanged(wxSpinEvent& event)
{
    listener_.setTimeSigNumerator(event.GetPosition());
}

void MetronomeDialog::onDenominatorChanged(wxCommandEvent&)
{
    const int32_t denominator = currentDenominator();
    // Choosing the same denominator again must not refill the list, which would lose the chosen
    // note value.
    if (denominator == listener_.getTimeSigDenominator())
        return;
    listener_.setTimeSigDenominator(denominator);
    // The list is rebuilt before the beat length is read from it. Going from 4 to 8 leaves "Eighth
    // Notes" first, so 0.5 is sent.
    fillPlayChoice(denominator);
    listener_.setBeatLength(selectedBeatLength());
}

void MetronomeDialog::onPlayChanged(wxCommandEvent&)
{
    listener_.setBeatLength(selectedBeatLength());
}

void MetronomeDialog::onFirstBeatClickChanged(wxCommandEvent& event)
{
    // The index follows the order of the clickNames given to the constructor.
    listener_.selectClick1(event.GetSelection());
}

void MetronomeDialog::onOtherBeatsClickChanged(wxCommandEvent& event)
{
    listener_.selectClick2(event.GetSelection());
}

void MetronomeDialog::onFirstBeatGainChanged(wxScrollEvent& event)
{
    listener_.setClick1Volume(gainOfLevel(event.GetPosition()));
}

void MetronomeDialog::onOtherBeatsGainChanged(wxScrollEvent& event)
{
    listener_.setClick2Volume(gainOfLevel(event.GetPosition()));
}

void MetronomeDialog::onPreviewToggled(wxCommandEvent& event)
{
    listener_.setPreview(event.IsChecked());
}

// The denominator comes before the beat length, because setting it rebuilds the "Play:" list and
// resets the selection. Run it after construction and before the dialog is shown.
void primeMetronomeDialog(MetronomeDialog& dialog, MetronomeListener& engine)
{
    dialog.showClick1Volume(engine.getClick1Volume());
    dialog.showClick2Volume(engine.getClick2Volume());
    dialog.showTimeSigDenominator(engine.getTimeSigDenominator());
    dialog.showTimeSigNumerator(engine.getTimeSigNumerator());
    dialog.showBeatLength(engine.getBeatLength());
    dialog.setMetronomeOn(engine.getMetronomeOn());
    dialog.showClick1Name(engine.getClick1Name());
    dialog.showClick2Name(engine.getClick2Name());
}
