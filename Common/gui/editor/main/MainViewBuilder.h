// The main window's view tree, built anew at every opening in a fresh frame:
// background and drums page, pages, top bar with the loading meter and the
// menus, transport, kit pads from the library's layout text, and the finish;
// then what the built top bar and transport show (the play animation, the
// changed-preset sign, the MIDI output lamp's hint). It fills the views of
// one opening (EditorPageViews, EditorTopBar), which the frame owns; GUI
// thread only.
//
// It holds the editor besides: the editor is every control's listener and
// the frame's owner, and the build runs the other panels' build steps (the
// groove panel, the tap panel, the song area, the preset builder).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class BitmapCache;
class Mrv2MainEditor;
class PresetFrontLock;
class PresetMenuSettings;
class SongArea;
struct EditorCrossThread;
struct EditorDatabaseViews;
struct EditorImages;
struct EditorPageViews;
struct EditorSavedState;
struct EditorPageState;
struct EditorTopBar;
struct EditorUpdateState;
namespace VSTGUI {
class CControl;
}  // namespace VSTGUI

class MainViewBuilder
{
public:
    MainViewBuilder(Mrv2MainEditor& editor, EditorPageViews& views, EditorTopBar& topBar, EditorImages& images,
                    EditorPageState& pageState, EditorSavedState& savedState, EditorUpdateState& updateState,
                    EditorCrossThread& crossThread, SongArea& songArea, EditorDatabaseViews& databaseViews);
    ~MainViewBuilder();
    MainViewBuilder(const MainViewBuilder&) = delete;
    MainViewBuilder& operator=(const MainViewBuilder&) = delete;

    void buildViews();
    // The current sound library's folder; empty without one (the editor's
    // soundLibraryFolder, which a derived editor may answer itself).
    std::string soundLibraryFolder() const;
    // The title line of a library that requires a newer program, empty when
    // this version suffices.
    static std::string requirementTitle(const std::optional<std::string>& required);
    // Made once per editor; every opening's lists draw with the same ones.
    void buildScrollbarDrawers();
    // The instrument's MIDI output flag: the output lamp's tooltip follows it.
    void setMidiOutputEnabled(bool on);
    void releaseRegisteredSubmenus();
    // Plays the play button's 21-frame animation while the song plays.
    void updatePlayAnimation();
    // The top bar's sign that the kit differs from its preset.
    void showPresetChangedIcon(bool changed);
    // The top bar's library label: the chosen user preset's name, else the library's.
    void updateLibraryLabel();
    // The library preset menu's marks, kept with its build; nothing without the menu.
    // A user preset chosen: the "User Presets" entry checked and the name shown.
    static void showUserPresetName(EditorTopBar& topBar, const char* name);
    // The program's entry current and the "User Presets" entry unchecked.
    static void selectLibraryProgram(EditorTopBar& topBar, int32_t program);
    // A step to a neighbouring program: every check mark cleared, its entry current.
    static void stepLibraryProgram(EditorTopBar& topBar, int32_t program);
    // After a user preset loaded: the program's entry checked alone, the "User
    // Presets" entry checked and the name (when given) shown.
    static void showUserPresetInMenu(EditorTopBar& topBar, int32_t program, const char* name);
    // After a library preset loaded: the program's entry current and checked
    // alone, its title shown, the "User Presets" entry unchecked.
    static void showLibraryPresetInMenu(EditorTopBar& topBar, int32_t program);
    // The MIDI output lamp's hint: active only while the instrument's MIDI
    // output sends (its state 2 sends nothing).
    void setMidiOutputHint(bool active);
    VSTGUI::CControl* getTransportButton(int32_t tag) const;

private:
    void resetWindowState();
    void buildBackground(BitmapCache& cache, const std::string& skin);
    void buildBrowserViews(BitmapCache& cache);
    void buildTopBarViews(BitmapCache& cache);
    void buildDragSymbols(BitmapCache& cache);
    void buildTransportViews(BitmapCache& cache);
    void buildVolumeAndLamps(BitmapCache& cache);
    void buildKitPads(BitmapCache& cache);
    void buildVersionLabel();
    // With "Conveniences": reload the library, save the kit layout, the
    // audience perspective switch.
    void buildLayoutTools(BitmapCache& cache);
    void buildMainMenu();
    void buildPresetViews(BitmapCache& cache);
    // The library preset tree from the instrument's program names (index 0
    // carries the count from its seventh character on).
    void buildLibraryPresetMenu();
    void finishViews();

    Mrv2MainEditor& editor;
    EditorPageViews& views;
    EditorTopBar& topBar;
    EditorImages& images;
    EditorPageState& pageState;
    EditorSavedState& savedState;
    EditorUpdateState& updateState;
    EditorCrossThread& crossThread;
    SongArea& songArea;
    EditorDatabaseViews& databaseViews;
    std::unique_ptr<PresetFrontLock> kitMenuLock;   // the "User Kits" menu loads under it
    std::unique_ptr<PresetMenuSettings> userPresetSettings;   // the "User Presets" menu's routing setting
};
