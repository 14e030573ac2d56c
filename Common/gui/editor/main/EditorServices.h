// The services the main editor owns for its instrument's lifetime, whether or
// not a window is open: the user file tree's provider and listener, the
// groove database object and the lock it is made and dropped under, the song
// tracks (the editor's, handed to the instrument, and the Songwright's), the
// Songwright, the instrument's idle hook and the pads' flag source.
//
// Thread rule: made and dropped on the GUI thread. The database object is
// made or dropped only under databaseHandOver, which the instrument's idle
// thread takes while it polls the database; every other field is the GUI
// thread's. The destructor drops them in the order written there.
#pragma once

#include <memory>
#include <mutex>

class EditorDatabase;
class IdleHook;
class MRV2SongMidiTrack;
class Mrv2Songwright;
class PadFlagsSource;
class SongTrackLink;
class UserFileSystemProvider;
class UserTreeListener;

struct EditorServices
{
    EditorServices();
    ~EditorServices();
    EditorServices(const EditorServices&) = delete;
    EditorServices& operator=(const EditorServices&) = delete;

    std::unique_ptr<UserTreeListener> userTreeListener;
    std::unique_ptr<UserFileSystemProvider> userTreeProvider;
    std::unique_ptr<EditorDatabase> database;
    // Held while the database object is made or dropped, and by the idle
    // thread's poll while it asks it.
    std::mutex databaseHandOver;
    std::unique_ptr<SongTrackLink> trackLink;
    std::unique_ptr<MRV2SongMidiTrack> songwrightTrack;   // the Songwright's own track
    std::unique_ptr<Mrv2Songwright> songwright;           // reads both tracks and the database
    std::unique_ptr<IdleHook> instrumentIdleHook;
    std::unique_ptr<PadFlagsSource> padFlagsSource;
};
