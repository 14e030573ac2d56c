// The editor of an instrument with a song track: moves the song's play
// position (or asks the standalone program to play from it) and records
// events played live into the track. MvEditorBase adds the groove preview
// layer that the main window browses with. GUI thread, except
// recordLiveEvent, which the instrument's MIDI entry may call on the audio
// thread: it only reaches the track's lock-free recording ring.
#pragma once

#include <cstdint>
#include <string>

#include "gui/editor/EditorBase.h"
#include "gui/editor/GrooveBase.h"

class MidiPlayer;
class SongEditorLink;
class SongMidiTrack;

class SongEditorBase : public EditorBase35
{
public:
    // A live hit without its own note-off ends this much later (beats); an
    // event this close before an active loop's end starts at the loop start.
    static constexpr double kLiveNoteLength = 0.125;

    explicit SongEditorBase(SongEditorLink* link);

    // Under the standalone program while the song plays (and is not being
    // restarted) the program plays on from the position ('splp'); otherwise
    // the song track's play head moves there and the audio thread relocates.
    virtual void setSongPosition(double beats);
    // An event played live at sampleOffset frames into the current block,
    // while the track records. A controller (176) switches the track's
    // controller recording on first; withNoteOff adds the note-off 0.125
    // beats later. extra is kept for the instrument's own use.
    virtual void recordLiveEvent(int32_t status, int32_t data1, int32_t data2, int32_t sampleOffset,
                                 bool withNoteOff, int32_t extra);

    // The instrument's song track unless the main window puts its own in.
    SongMidiTrack* songTrack = nullptr;

protected:
    SongEditorLink* songEditorLink;
};

// The song editor with the groove preview layer; the instrument's groove
// player previews, its folders are the browser's.
class MvEditorBase : public SongEditorBase, public GrooveHost, public GrooveBase
{
public:
    explicit MvEditorBase(SongEditorLink* link);

    // GrooveHost.
    MidiPlayer* previewPlayer() override;
    std::string userMidiFolder() override;
    std::string midiRootFolder() override;
    int32_t dragFileOut(const std::string& path) override;
    ShellOpener* shell() override { return this; }
    using EditorBase35::dragFileOut;

    // The instrument is going away (its destructor deletes us later): the
    // preview player lets go of our loop and nothing reaches the instrument.
    virtual void detachFromInstrument();
};
