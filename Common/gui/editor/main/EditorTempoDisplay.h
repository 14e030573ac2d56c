// The top bar's tempo display: the tempo field, the tempo slider and the
// "Follow Host Timeline" button show the song's tempo in force, the tempo
// button's drags and clicks change it or open the field. The views are the
// song editor's (owned by the frame, valid while the window is built); GUI
// thread only.
//
// The part holds the editor's tempoText, updateTempoDisplay, changeTempoBy and
// tempoControlClicked; the editor keeps each as a forward (the song views and
// the tempo button reach them there).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class Knockseek;
class InstrumentSongLink;
struct EditorTopBar;
namespace VSTGUI {
class CControl;
class CFrame;
class CTextEdit;
}  // namespace VSTGUI

class EditorTempoDisplay
{
public:
    static constexpr int32_t kTempoButtonTag = 87;
    static constexpr uint32_t kFollowHostBlinkMs = 200;  // ms of one blink of the follow-host button

    // What the display reaches: the instrument's song link as the editor
    // holds it (null once the editor shut down), its frame, the song editor's tempo views and what they
    // last showed, the top bar's views.
    struct Window
    {
        InstrumentSongLink* const& songLink;
        VSTGUI::CFrame* const& frame;
        VSTGUI::CTextEdit* const& tempoField;
        VSTGUI::CControl* const& tempoSlider;
        double& shownTempo;       // beats per minute last shown
        double& shownFixedTempo;  // the song's own tempo then (0: it followed the host)
        EditorTopBar& topBar;
        std::function<bool()> built;                    // the window's views exist
        std::function<const Knockseek*()> tapRecorder;  // the provider's tap recorder, if any
    };
    explicit EditorTempoDisplay(Window window);

    // The tempo field's text: whole rounds; otherwise a tempo with a fraction
    // shows its whole part followed by "...".
    static std::string tempoText(double tempo, bool whole);
    void updateTempoDisplay(bool force, bool whole);
    void changeTempoBy(int32_t tag, double delta);
    void tempoControlClicked(int32_t tag, int32_t kind);

private:
    bool standalone() const;

    Window window;
};
