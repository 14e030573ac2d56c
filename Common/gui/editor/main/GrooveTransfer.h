// What the editor's groove transfers (drags to the host, drops onto the
// window, the user MIDI folders and the song exports) need of panels and of
// the groove database that are built elsewhere. The editor holds one of each
// seam; the defaults answer "nothing there", so the editor works, and its
// tests run, before the Knockseek panel, the Songwright panel, the search
// browser and the user groove database are wired in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vstgui/draw/CPoint.h"

class MidiLoop;

// The groove the active panel offers (the browser's preview groove by default).
struct CurrentGroove
{
    std::string portablePath;   // the groove file, portable form with "/"
    std::string name;           // as shown
    std::string browserPath;    // display names joined with "/"
    std::vector<std::string> browserPathParts;
    std::unique_ptr<MidiLoop> loop;   // a copy the caller owns; none without a groove
    double tempo = 120.0;
};

// The other panels' side of drags and drops (Knockseek, Songwright, search
// browser, settings view). Every answer of the base is "not there".
class GroovePeers
{
public:
    virtual ~GroovePeers() = default;

    // --- Knockseek --------------------------------------------------------------------------
    // The Knockseek pattern is being dragged (its drag source flag).
    virtual bool knockseekDragging() { return false; }
    virtual void clearKnockseekDrag() {}
    // The pattern the song area previews while it is dragged (not owned); none without one.
    virtual const MidiLoop* knockseekPattern() { return nullptr; }
    // Writes the pattern as a MIDI file ("Marovia 2 Song", the provider's tempo).
    virtual bool writeKnockseekMidi(const std::string& /*path*/) { return false; }
    // The tap recorder runs: drops are refused meanwhile.
    virtual bool knockseekRecording() { return false; }
    // The search page's drop zone lies under the frame point.
    virtual bool overKnockseekDropZone(const VSTGUI::CPoint& /*framePoint*/) { return false; }
    virtual void searchKnockseekWithLoop(const MidiLoop& /*groove*/, const std::string& /*path*/,
                                         const std::string& /*name*/)
    {
    }

    // --- Songwright ----------------------------------------------------------------------------
    // The part kind (0 to 7) of a Songwright list entry being dragged, -1 for none.
    virtual int32_t songwrightEntryDragKind() { return -1; }
    virtual bool songwrightSourceDragging() { return false; }
    // The selected suggestion's groove file, empty when none.
    virtual std::string songwrightSelectedEntryPath() { return {}; }
    // The path parts of the Songwright's source block.
    virtual std::vector<std::string> songwrightSourcePathParts() { return {}; }
    // The source block's loop (sourceBlock) or the selected suggestion's preview loop.
    virtual bool writeSongwrightDragMidi(const std::string& /*path*/, const std::string& /*trackName*/,
                                         bool /*sourceBlock*/)
    {
        return false;
    }
    virtual const MidiLoop* songwrightPreviewLoop(bool /*sourceBlock*/) { return nullptr; }
    // The Songwright panel's drop area lies under the frame point.
    virtual bool overSongwrightDrop(const VSTGUI::CPoint& /*framePoint*/) { return false; }
    virtual void setSongwrightSource(const MidiLoop& /*groove*/, double /*tempo*/, const std::string& /*path*/,
                                     const std::string& /*name*/)
    {
    }
    // The Songwright panel's drop marks go.
    virtual void endSongwrightDropFeedback() {}

    // --- drop marks of both panels ------------------------------------------------------------
    // While a groove is dragged in the window: the search page's drop zone and
    // the open Songwright panel's drop area show whether the frame point is over them.
    virtual void updateDropMarks(const VSTGUI::CPoint& /*framePoint*/) {}
    // The drag is over or left the window: both panels' drop marks go.
    virtual void hideDropMarks() {}

    // --- search browser and settings ---------------------------------------------------------
    // The search list's groove is being dragged (and its loop, not owned).
    virtual bool searchListDragging() { return false; }
    virtual const MidiLoop* searchListLoop() { return nullptr; }
    virtual void clearSearchListDrag() {}
    virtual bool settingsViewShown() { return false; }
};

// The user groove database's rows of the user MIDI folders. Paths are in
// portable form; folders end with "/". Statements carry their values bound,
// never spliced into the text.
class UserMidiRows
{
public:
    virtual ~UserMidiRows() = default;
    // Whether the database can take user MIDI now (not busy, no import or removal running).
    virtual bool canAddUserMidi() { return false; }
    // The user MIDI root is a user library of the database.
    virtual bool isUserLibraryPath(const std::string& /*root*/) { return false; }
    // A new file of the user MIDI folders: analysed and added.
    virtual bool importMidiFile(const std::string& /*path*/, const std::string& /*library*/,
                                const std::string& /*folder*/, const std::string& /*name*/)
    {
        return false;
    }
    // A user file's row follows its file (a move or a rename).
    virtual bool moveUserFile(const std::string& /*oldFolder*/, const std::string& /*newFolder*/,
                              const std::string& /*oldName*/, const std::string& /*newName*/)
    {
        return false;
    }
    virtual bool deleteUserFile(const std::string& /*folder*/, const std::string& /*name*/) { return false; }
    // Every row below the old folder moves below the new one.
    virtual bool renameUserFolder(const std::string& /*oldFolder*/, const std::string& /*newFolder*/) { return false; }
    // One statement with its values bound to ?1, ?2 …; SQLite's result code (0 done).
    virtual int execute(const std::string& /*sql*/, const std::vector<std::string>& /*values*/) { return 1; }
    // The search results are asked again.
    virtual void requery() {}
};
