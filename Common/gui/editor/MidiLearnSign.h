// The sign MIDI learn shows on the learned control when the window has no
// grey overlay: a skin image centred on the control, made once and kept in
// the frame, moved out of sight between controls.
#pragma once

#include <cstdint>

class CPict;
namespace VSTGUI {
class CFrame;
struct CRect;
}  // namespace VSTGUI

class MidiLearnSign
{
public:
    // Shows the sign centred on `at` (frame coordinates), adding the skin
    // image with the id to the frame the first time. False when that image
    // is missing.
    bool showCentredOn(VSTGUI::CFrame* frame, int32_t imageId, const VSTGUI::CRect& at);
    // Moves the sign out of sight, kept for the next control.
    void hide();
    // The frame went with its views, the sign with it.
    void dropWithFrame();

    bool isShown() const { return shown; }
    CPict* shownPicture() const { return shown ? picture : nullptr; }

private:
    CPict* picture = nullptr;   // owned by the frame
    bool shown = false;
};
