// What the Songwright panel and its lists ask of the editor, besides what
// the model asks (SongwrightServices): the structure lists and the
// structure track, the previews of the source groove, of a
// suggestion and of a structure, the drags of suggestions and structures,
// the song track's state and its loop replacement, the block clipboard, and
// the searches and browser moves the menus start. The editor answers them
// (for the groove database provider too: the views never reach it
// directly). All calls come from the GUI thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vstgui/draw/CPoint.h"
#include "songwright/SongStructures.h"
#include "songwright/SongwrightModel.h"
#include "foundation/StringList.h"
#include "platform/vstgui/view/ViewTypes.h"

class MidiDragRectListener;
class MidiDrumContainer;
class MidiLoop;
class PieceVendor;
class SongTrack;

class SongwrightBridge : public SongwrightServices
{
public:
    ~SongwrightBridge() override = default;

    // --- grooves and previews -----------------------------------------------------------------
    // Plays (or stops) the Songwright's source groove.
    virtual void previewSongwrightGroove(bool play) = 0;
    // Plays (or stops) the Songwright's preview loop (a suggestion or the structure).
    virtual void previewSongPart(bool play) = 0;
    // The preview player plays the Songwright's preview loop.
    virtual bool isPreviewingSongParts() = 0;
    // The preview jumps there (beats) at its next block.
    virtual void setPreviewPendingPosition(double beats) = 0;
    // Beats of the loop the preview plays.
    virtual double previewLoopLength() = 0;

    // --- drags --------------------------------------------------------------------------------
    // The mouse moves with a button held over an entry of that kind (0 to 6
    // a part list, 7 the structure); the point is in frame space.
    virtual void dragSongwrightItem(const VSTGUI::CPoint& framePoint, int32_t kind, VSTGUI::CButtonState buttons) = 0;
    virtual void dropSongwrightItem(const VSTGUI::CPoint& framePoint) = 0;
    // The editor's listener of the source block's drag rectangle (may be none).
    virtual MidiDragRectListener* dragRectListener() { return nullptr; }

    // --- kit and song track -------------------------------------------------------------------
    // The song track's kit-piece mapping; null while there is none (lists stay empty).
    virtual PieceVendor* songPieceVendor() = 0;
    virtual int songBlockCount() = 0;
    virtual int selectedSongBlockCount() = 0;
    virtual bool isSongRecording() = 0;
    // "Replace Loop(s)": the groove of every block of that part type (or of
    // every selected block) becomes the loop, as one undo step.
    virtual void replaceLoops(int partType, const MidiLoop& loop, const StringList& pathParts,
                              const std::string& name, bool selectedOnly) = 0;
    // The block clipboard: a copy of the block; the clipboard's first block or none.
    virtual void copyBlockToClipboard(const MidiDrumContainer& block) = 0;
    virtual MidiDrumContainer* clipboardBlock() = 0;

    // --- song structures ----------------------------------------------------------------------
    virtual const std::vector<SongStructureEntry>& userStructureList() = 0;
    virtual const std::vector<SongStructureGroup>& factoryStructureGroups() = 0;
    virtual void scanFactoryStructures() = 0;
    virtual void refreshUserSongStructures() = 0;
    // List -1 the user list, 0 and up the factory groups.
    virtual void selectSongStructure(int list, int entry) = 0;
    virtual void applySongStructure(int list, int entry) = 0;
    // The structure track the selected structure was loaded into.
    virtual const SongTrack* structureTrack() = 0;
    virtual void saveTrackAsStructure() = 0;
    virtual bool renameUserSongStructure(int index, const std::string& name) = 0;
    // Deletes the user structure's file (only inside the user folder).
    virtual bool removeUserSongStructure(int index) = 0;

    // --- database, browser and searches -------------------------------------------------------
    // The groove database is open and no worker rebuilds it.
    virtual bool isDatabaseReady() = 0;
    // The provider can take user MIDI now (database usable, no user MIDI job running).
    virtual bool canTakeUserMidi() = 0;
    // The '/'-joined parts name an existing groove file.
    virtual bool filePartsExist(const StringList& parts) = 0;
    virtual void showInBrowser(const StringList& parts, const std::string& path) = 0;
    virtual void showSearchPage() = 0;
    // "Search with Tags" for the groove at path (loop: the groove itself,
    // for a groove the database does not know), intensities low to high.
    virtual void searchWithTagsOf(const std::string& path, const MidiLoop* loop, int low, int high) = 0;
    virtual void cancelKnockseekSearch() = 0;
    virtual void startKnockseekSearch(MidiDrumContainer& block) = 0;
    // Adds the held groove (the panel's selected suggestion) to the user MIDI.
    virtual void addHeldGrooveToUserMidi() = 0;
    // Shows or hides the Songwright area of the editor.
    virtual void setSongwrightAreaShown(bool show, bool animate) = 0;
};
