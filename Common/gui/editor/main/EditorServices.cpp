#include "gui/editor/main/EditorServices.h"

#include "gui/editor/main/EditorDatabase.h"
#include "gui/editor/main/EditorSongwrightLink.h"
#include "gui/editor/main/SongTrackLink.h"
#include "gui/editor/main/UserTreeListener.h"
#include "gui/editor/params/KnobActions.h"
#include "songtrack/MRV2SongMidiTrack.h"
#include "gui/widgets/tree/FileSystemProvider.h"
#include "plugin/EditorLink.h"

EditorServices::EditorServices() = default;

EditorServices::~EditorServices()
{
    // The pads' flag source and the idle hook (already taken back from the
    // instrument by the editor) call into the editor only.
    padFlagsSource.reset();
    instrumentIdleHook.reset();
    // The Songwright reads its own track, the editor's song track and the
    // database: it goes before all three.
    songwright.reset();
    songwrightTrack.reset();
    trackLink.reset();
    // The database stops its provider's threads as it goes; the file tree's
    // provider and listener outlive it, as the browser's lists read them.
    database.reset();
    userTreeProvider.reset();
    userTreeListener.reset();
}
