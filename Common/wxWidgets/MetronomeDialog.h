// The modal "Metronome Settings" dialog: how often the metronome clicks, the
// two click sounds and their levels, click only while the song track plays,
// and an audition. Every change reaches the engine at once through its
// MetronomeListener; there is no apply step and no cancel.
#pragma once

#include <wx/dialog.h>

#include <cstdint>
#include <string>
#include <vector>

class MetronomeListener;
class wxCheckBox;
class wxChoice;
class wxCommandEvent;
class wxScrollEvent;
class wxSlider;
class wxSpinCtrl;
class wxSpinEvent;
class wxToggleButton;

class MetronomeDialog : public wxDialog
{
public:
    // Options, fixed at construction.
    enum : int32_t
    {
        kNoTimeSignature = 1,   // leave out the time-signature group
        kShowMetronomeOn = 2,   // the "Metronome ON" check box
        kShowClickOnPlay = 4,   // the "ON only when the song track is playing" check box
        kShowPreview = 8,       // the "Preview" button
    };
    // What the main window passes: no time-signature group, no "Metronome ON".
    static constexpr int32_t kMainWindowOptions = 29;

    // Control ids.
    enum : int
    {
        kIdMetronomeOn = 100,
        kIdClickOnPlay = 101,
        kIdNumerator = 102,
        kIdDenominator = 103,
        kIdPlay = 104,
        kIdFirstBeatClick = 105,
        kIdOtherBeatsClick = 106,
        kIdFirstBeatLevel = 107,
        kIdOtherBeatsLevel = 108,
        kIdPreview = 109,
    };
    static constexpr int kMinLevel = -12;   // dB
    static constexpr int kMaxLevel = 12;

    // One entry of the "Play:" choice: a note value.
    struct NoteValue
    {
        const char* label;
        float beatLength;        // quarter notes
        int32_t maxDenominator;  // offered for time-signature denominators up to this
    };
    static const NoteValue kNoteValues[7];

    MetronomeDialog(wxWindow* parent, const std::vector<std::string>& clickNames, MetronomeListener& listener,
                    int32_t options);
    ~MetronomeDialog() override;

    // Priming, before the dialog runs.
    void showClick1Volume(float gain);
    void showClick2Volume(float gain);
    void showTimeSigDenominator(int32_t denominator);
    void showTimeSigNumerator(int32_t numerator);
    void showBeatLength(float quarters);
    void setMetronomeOn(bool on);
    void showClick1Name(const std::string& name);
    void showClick2Name(const std::string& name);

    int32_t currentDenominator();
    void fillPlayChoice(int32_t denominator);
    float selectedBeatLength();

    // Gain of a level in dB, and the level a gain shows (truncated toward zero).
    static float gainOfLevel(int decibels);
    static int levelOfGain(float gain);

    // The controls, for the tests that drive the dialog.
    wxChoice* playChoice() const { return play_; }
    wxChoice* firstBeatChoice() const { return firstBeatClick_; }
    wxChoice* otherBeatsChoice() const { return otherBeatsClick_; }
    wxSlider* firstBeatSlider() const { return firstBeatLevel_; }
    wxSlider* otherBeatsSlider() const { return otherBeatsLevel_; }
    wxToggleButton* previewButton() const { return preview_; }
    wxCheckBox* clickOnPlayBox() const { return clickOnPlay_; }
    wxChoice* denominatorChoice() const { return denominator_; }

private:
    void onMetronomeOnChanged(wxCommandEvent& event);
    void onClickOnPlayChanged(wxCommandEvent& event);
    void onNumeratorChanged(wxSpinEvent& event);
    void onDenominatorChanged(wxCommandEvent& event);
    void onPlayChanged(wxCommandEvent& event);
    void onFirstBeatClickChanged(wxCommandEvent& event);
    void onOtherBeatsClickChanged(wxCommandEvent& event);
    void onFirstBeatGainChanged(wxScrollEvent& event);
    void onOtherBeatsGainChanged(wxScrollEvent& event);
    void onPreviewToggled(wxCommandEvent& event);
    static void selectName(wxChoice* choice, const std::string& name);

    int32_t options_;
    wxSpinCtrl* numerator_ = nullptr;
    wxChoice* denominator_ = nullptr;
    wxCheckBox* metronomeOn_ = nullptr;
    wxToggleButton* preview_ = nullptr;
    wxChoice* play_ = nullptr;
    wxChoice* firstBeatClick_ = nullptr;
    wxSlider* firstBeatLevel_ = nullptr;
    wxChoice* otherBeatsClick_ = nullptr;
    wxSlider* otherBeatsLevel_ = nullptr;
    wxCheckBox* clickOnPlay_ = nullptr;
    MetronomeListener& listener_;
    bool on_ = false;
};

// Primes the dialog from the engine in the main window's order.
void primeMetronomeDialog(MetronomeDialog& dialog, MetronomeListener& engine);
