// What the groove browser panel asks of the editor beyond the services its
// columns use: result commands that reach the song, the clipboard, the file
// browser, Songwright and the user MIDI folders; the preview's tempo,
// velocity and info text; the rhythm pattern's preview and drag; the
// database cover and the editor's millisecond clock. The editor implements
// it; tests give a fake.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/browser/BrowserPanelServices.h"

class MidiContainer;
class MidiDragRectListener;
class MidiDrumContainer;
class MidiDrumContainerListener;
class MidiLoop;

class GrooveBrowserBridge : public BrowserPageServices
{
public:
    // --- results ---------------------------------------------------------------------------
    // The path key of a result row.
    virtual std::string getGrooveKey(int row) = 0;
    // The file browser's path of a groove path ('/' separated).
    virtual std::string toBrowserPath(const std::string& path) = 0;
    // Switches to the file browser and opens the folder the parts name.
    virtual void showInFileBrowser(const std::vector<std::string>& parts, const std::string& name, bool flag) = 0;
    // Starts Songwright with the groove; tempo -1 when it has none of its own.
    virtual void useWithSongwright(const MidiLoop* loop, double tempo, const std::vector<std::string>& pathParts,
                                   const std::string& name, bool flag) = 0;
    // Puts a copy of the block on the editor's block clipboard.
    virtual void copyToClipboard(MidiDrumContainer& block) = 0;
    // The first block on the clipboard; none when it is empty.
    virtual MidiDrumContainer* getClipboardBlock() = 0;
    virtual void addSelectionToUserMidi() = 0;
    // Opens the tag edit view for the selected grooves.
    virtual void editTagsOfSelection() = 0;
    // Asks for confirmation, then removes the selected grooves.
    virtual void removeSelectionFromDatabase() = 0;
    // The listener new song blocks report to (the song's piece mapping).
    virtual MidiDrumContainerListener* getBlockListener() = 0;

    // --- preview ---------------------------------------------------------------------------
    virtual void setOriginalTempoPreview(bool on) = 0;
    // One line on the modified preview settings ("* Play at ...").
    virtual std::string getPreviewInfoText() = 0;
    virtual void openTempoFactorMenu() = 0;
    // Back to factor 1 (a refreshed preview when it was not 1).
    virtual void resetTempoFactor() = 0;
    // A length multiplier: 2 plays at half speed, 0.5 at double speed.
    virtual double getTempoFactor() = 0;
    // The groove player's velocity offset, -127 .. 127.
    virtual int getPreviewVelocity() = 0;
    // Sets the offset and tells the editor's velocity control.
    virtual void setPreviewVelocity(int offset) = 0;

    // --- the rhythm pattern of the drop zone ------------------------------------------------
    virtual void startPatternPreview() = 0;
    virtual void stopPatternPreview() = 0;
    virtual bool isPatternPreviewPlaying() = 0;
    // The drag rectangle over the pattern reports to it (tag 14).
    virtual MidiDragRectListener* getDragRectListener() = 0;
    // The pattern leaves by a drag (to the song track, or to the host).
    virtual void startPatternDrag(MidiContainer& pattern) = 0;

    // --- database and clock ----------------------------------------------------------------
    // Shows the database status cover of a kind (3 while databases reopen).
    virtual void showDatabaseCover(int kind, bool flag) = 0;
    // The editor's millisecond clock.
    virtual int32_t getTimeMs() = 0;
};
