// What the library browser page asks of the window it is part of: the
// preview settings' changes, the library browser and the user MIDI panel's
// list, tree and divider, the remove question, the browser's menu commands
// and the settings window. The main editor answers it from its other parts.
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace VSTGUI {
class CControl;
struct CPoint;
}  // namespace VSTGUI
class PathTree;

class LibraryBrowserWindow
{
public:
    virtual ~LibraryBrowserWindow() = default;

    // The instrument's "Conveniences" setting: the developer's buttons show.
    virtual bool conveniencesOn() const = 0;
    virtual const std::string& getUserMidiFolder() const = 0;
    // The folder the user folder menu's "Open in" hands to the desktop.
    virtual std::string openUserFolder() const = 0;

    // The preview settings: the information strip, the player's tempo, the
    // stretch and what the page and the groove panel describe of them.
    virtual void showBrowserInfo(bool animate) = 0;
    virtual void applyPreviewTempo() = 0;
    virtual void applyPreviewStretch(double factor) = 0;
    virtual void updatePreviewInfo() = 0;

    // The library browser over the MIDI library folder (node: the tree to
    // show, none for the window's own).
    virtual void rebuildBrowser(PathTree* node) = 0;
    // The user MIDI panel: the file list of a tree path, the divider's new
    // height, the toggle's look while the panel is out of sight.
    virtual void rebuildUserFileList(const std::vector<std::string>& treePath) = 0;
    virtual int32_t onDividerMoved(int32_t tag, int32_t y) = 0;
    virtual void showUserMidiPanelHidden(bool hidden) = 0;
    // The remove confirmation of a tag at a frame point.
    virtual void showRemoveConfirmation(const VSTGUI::CPoint& where, int32_t tag) = 0;

    // The commands of the browser's menus, dialogs and covers; false for another.
    virtual bool browserMenuCommand(VSTGUI::CControl* control, int32_t command, float value) = 0;
    // The settings window opens on the tab at the next idle cycle.
    virtual void requestSettings(int32_t tab) = 0;
};
