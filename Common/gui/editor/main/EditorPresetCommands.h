// The main editor's mixer, kit and preset commands and what they keep
// between two commands: when the last preset change was made, the library
// menu's choice until it is applied, the hi-hat slider's pending audition,
// the piece the percussion switch selected and the kit text captured for a
// comparison. GUI thread only: every command comes from a control of the
// window. Changes that the audio thread reads go through the mixer's route
// hand-over or under the instrument's front lock.
//
// The part holds the editor's commands of these names (refreshMixerView,
// stepPreset, saveUserPreset, percussionSwitched, …); the editor keeps each as
// a forward, since the dispatcher, the menus and the tests reach them there.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class BlockEditing;
class KitLayout;
class KitPieces;
class Zod2Idiz;
struct EditorPageViews;
struct EditorTopBar;
struct EditorUpdateState;
namespace VSTGUI {
class CControl;
}  // namespace VSTGUI

class EditorPresetCommands
{
public:
    static constexpr const char* kPercussionUndoName = "Percussion Variation";

    // What the commands reach of the window besides their own state. The
    // instrument pointer is the editor's own, null once it shut down.
    struct Window
    {
        Zod2Idiz* const& instrument;
        EditorTopBar& topBar;                         // the preset menus and the memory icon
        EditorPageViews& pageViews;                   // the mixer page's view and the library preset count
        EditorUpdateState& updateState;               // the memory warning's flags
        KitPieces& pieces;                            // the drums page's pieces and hi-hat controls
        BlockEditing& blockEdits;                     // the MIDI edit popup the percussion switch retargets
        const std::unique_ptr<KitLayout>& kitLayout;  // the opening's kit layout
        std::function<void(bool)> showPresetChangedIcon;
        std::function<void()> updateLibraryLabel;
        std::function<void(int32_t)> setAllChannelOutputs;
        std::function<std::optional<std::string>(int32_t)> libraryProgramName;
        std::function<void()> computeExpectedMemory;  // the loading meter's full scale
        std::function<int32_t()> pieceCount;
        std::function<void(double, int32_t)> startAmountChange;  // amount, piece
        std::function<bool()> windowShown;                       // the window is open and built
        std::function<void()> soloSelectedInstruments;
        std::function<uint32_t()> ticks;  // the editor's frame ticks (ms)
    };
    explicit EditorPresetCommands(Window window);

    void refreshMixerView();
    void setAudiencePerspective(bool audience);
    void applyRelativeVolume(int32_t strip);
    void stripOutputChosen(int32_t strip, int32_t id);
    void markPresetChange();
    void userPresetRequested(int32_t index);
    void userPresetListChanged();
    // The preset menu shows what is loaded: a user preset (the program's
    // entry checked alone, the user presets' entry marked, the preset's name
    // shown) or the library program (its entry current and checked alone, its
    // title shown).
    void showUserPresetInMenu();
    void showLibraryPresetInMenu();
    bool saveUserPreset(const std::string& name);
    void libraryPresetChosen(int32_t program);
    void stepPreset(int32_t direction);
    void memoryPageAnswered();
    void kitPresetApplied();
    bool saveKitLayout();
    void hiHatButtonChosen(bool open);
    void percussionSwitched(int32_t index, float value);
    void hiHatSliderMoved(int32_t piece, int32_t articulation, float value);
    // The MIDI learn presets menu chose a preset: applied, then shown as chosen.
    void learnPresetChosen(VSTGUI::CControl* control);
    // Names agree up to and including the first "/" of current (whole without one).
    static bool sameProgramCategory(std::string_view current, std::string_view other);
    // The neighbouring program of the same category; never program 0.
    static std::optional<int32_t> neighbourProgram(int32_t current, int32_t direction, int32_t count,
                                                   const std::function<std::optional<std::string>(int32_t)>& nameOf);
    // The slider's open amount as the velocity it auditions with.
    static int32_t hiHatAuditionVelocity(float sliderValue);

    void hiHatAuditionStarted(int32_t piece)
    {
        hiHatAuditioned = true;
        hiHatPiece = piece;
    }
    // A played note on the slider's piece lets the slider audition again.
    void notePlayed(int32_t piece)
    {
        if (piece == hiHatPiece)
            hiHatAuditioned = false;
    }

    uint32_t presetChangeTime = 0;  // ms (the frame's ticks) of the last preset change
    int32_t chosenLibrary = -1;     // the library menu's choice until applied
    bool hiHatAuditioned = false;   // the slider auditioned its piece; it waits for a played note
    int32_t hiHatPiece = -1;        // the kit piece the hi-hat slider auditions
    int32_t selectedPiece = -1;
    std::string kitSnapshot;
    int32_t presetMenuLibrary = -1;  // the library whose presets the preset menu lists
    int32_t userPresetsChanged = 0;  // the user presets changed since the menus were built

private:
    Window window;
};
