// The song and the project as files (SongFiles.h).
#include "gui/editor/main/SongFiles.h"

#include <algorithm>

#include "mixer/AuxChannel.h"
#include "midi/LoopContainer.h"
#include "foundation/Log.h"
#include "midi/LoopFile.h"
#include "midi/MidiLoopL.h"
#include "midi/MidiProvider.h"
#include "mixer/Mixer.h"
#include "foundation/PathUtil.h"
#include "midi/SongMidiTrack.h"
#include "foundation/StringList.h"
#include "gui/editor/main/GrooveTransfer.h"
#include "gui/editor/MVSongEditor.h"
#include "gui/editor/main/UserLibraryState.h"
#include "gui/editor/main/EditorTransport.h"
#include "gui/editor/main/GroovePaths.h"
#include "gui/editor/main/MainPages.h"
#include "plugin/MixerChannelView.h"
#include "plugin/MixerSection.h"
#include "plugin/ProjectFile.h"
#include "plugin/SongTrackPlug.h"
#include "plugin/VendorCodes.h"
#include "platform/vst2/VstFileType.h"
#include "foundation/KnownFolders.h"

#include <cstdio>
#include <filesystem>
#include <mutex>

namespace {

// Names the track in the MIDI file unless exactly one selected block lends its own name.
constexpr const char* kSongTrackName = "Marovia 2 Song";
constexpr const char* kOpenProjectTitle = "Open Project";

// The folder of the last opened project: one for every editor of the process.
std::mutex gProjectFolderLock;
// Empty until a project has been picked in this process; lastProjectFolder answers with the user
// files folder until then.
std::string gProjectFolder;

// Whether a mixer channel plays through an output other than the main pair.
bool anyChannelOnOwnOutput(MixerSection& section)
{
    // Looks only at the channels the view displays, and passes over those that aren't an
    // AuxChannel. Route 0 counts as the main pair, so the first channel with another effective
    // route settles the answer.
    Mixer& mixer = section.getMixer();
    const MixerChannelView& view = section.channelView();
    for (int32_t i = 0; i < view.displayChannelCount; ++i)
        if (auto* channel = dynamic_cast<AuxChannel*>(mixer.getChannel(view.displayChannels[size_t(i)])))
            if (channel->effectiveRoute() != 0)
                return true;
    return false;
}

}  // namespace

// False means there was no track, no loop to write, or a failed write. With addToDatabase the
// result is the import's own, except where the library can't take the file: the MIDI file is on
// disk by then, so that still counts as success.
bool SongFiles::writeSongMidi(const std::string& path, bool selectedOnly, bool addToDatabase)
{
    if (!songEditor.songTrack)
        return false;
    const std::unique_ptr<MidiLoopL> song = songEditor.songTrack->buildTrackLoop(-1, selectedOnly);
    if (!song)
        return false;

    std::string trackName = kSongTrackName;
    if (selectedOnly) {
        // Counts the selected blocks and remembers the last one found, because a block's name fits
        // the file only when it is the sole one selected. With two or more the fixed song name
        // stays.
        const LoopContainer* only = nullptr;
        int selected = 0;
        for (int i = 0; i < songEditor.songTrack->containerCount(); ++i)
            if (const LoopContainer* block = songEditor.songTrack->placementAt(i); block && block->isSelected()) {
                only = block;
                ++selected;
            }
        if (selected == 1 && only) {
            // A block with no browser path parts gives its plain name. Otherwise the parts are
            // joined with slashes, so "A" and "B" become "A/B", and groovePaths turns that into
            // the browser path.
            trackName = only->browserPathParts.empty()
                            ? only->Name
                            : groovePaths.browserPathForFile(only->browserPathParts.join('/'));
        }
    }
    // A fixed tempo above zero wins over the sequencer's current one: fixed 140 writes 140, while
    // fixed 0 with a current tempo of 95 writes 95. With no song layer or sequencer, 120 stands.
    double songTempo = 120.0;
    if (MVSongTrackPlug* layer = instrument.songLayer; layer && layer->songSequencer) {
        const double fixed = layer->songSequencer->getFixedTempo();
        songTempo = fixed > 0.0 ? fixed : layer->songSequencer->currentTempo();
    }
    if (!writeLoopAsMidiFile(*song, trackName, songTempo, songEditor.songTrack->numerator,
                             songEditor.songTrack->denominator, path)) {
        logError("Song MIDI: could not write \"%s\"\n", path.c_str());
        return false;
    }
    if (!addToDatabase)
        return true;
    const std::string root = userLibrary.userMidiFolder;
    if (!rows->canAddUserMidi() || root.empty() || !rows->isUserLibraryPath(root))
        return true;
    // The import gets the name of the folder that holds the file and the file's base name;
    // backslashes become slashes before that folder name is cut out.
    std::string parent = parentPath(path);
    std::replace(parent.begin(), parent.end(), '\\', '/');
    return rows->importMidiFile(path, root, fileNameOf(parent), fileBaseName(path));
}

// Asks for the target file first, so a cancelled dialog leaves the mixer untouched. The export may
// still be running when this returns, and the routing then stays changed until
// restoreExportRouting is called.
void SongFiles::exportSongAsWave(int32_t bits)
{
    if (!songEditor.songTrack || songEditor.songTrack->containerCount() == 0 || !instrument.mixerSection)
        return;
    const VstFileType type("WAVE file", "", "wav", "wav");
    // The song's file dialogs share one folder: the MIDI export and import start there too.
    std::string folder = EditorTransport::lastSongFolder();
    std::replace(folder.begin(), folder.end(), '\\', '/');
    const std::vector<std::string> chosen = songEditor.runFileSelector("Save As", 1, &type, 1, folder.c_str());
    if (chosen.empty() || chosen.front().empty())
        return;
    // The routing is kept whole, so it comes back exactly, also after a
    // failed or cancelled export.
    outputsRerouted = anyChannelOnOwnOutput(*instrument.mixerSection);
    // The snapshot must come before the outputs change, or it would record the export's routing
    // instead of the user's. When every displayed channel already plays through the main pair,
    // nothing is rerouted and the later restore does nothing.
    if (outputsRerouted) {
        instrument.mixerSection->takeRoutingSnapshot();
        pages.setAllChannelOutputs(-2);
    }
    // Any depth other than 24 becomes 16, so a request for 32 exports 16 bits. It is set before
    // the start because startExport receives only the path.
    songEditor.exportBits = bits == 24 ? 24 : 16;
    songEditor.startExport(chosen.front());
    std::string done = songEditor.getLastExportFolder();
    std::replace(done.begin(), done.end(), '\\', '/');
    if (!done.empty())
        EditorTransport::setLastSongFolder(done);
    // Whether the export started is read from its running state, as startExport's call gives no
    // result here.
    if (!songEditor.isExportRunning())
        restoreExportRouting();   // it could not start
}

// May be called repeatedly: the flag is cleared on the first restore, so a second call can't put
// an old snapshot over routes changed since. Without a mixer section it returns with the flag
// still set.
void SongFiles::restoreExportRouting()
{
    MixerSection* section = instrument.mixerSection;
    if (!outputsRerouted || !section)
        return;
    outputsRerouted = false;
    section->applyRoutingSnapshot(nullptr);   // the snapshot taken as the export began
    // The export's "main output" waits as a pending route of each channel
    // until the audio thread takes it: the snapshot's route replaces it.
    Mixer& mixer = section->getMixer();
    const MixerChannelView& view = section->channelView();
    for (int32_t i = 0; i < view.displayChannelCount; ++i) {
        // getAnyChannel can hand back a second channel through this pointer, and both need their
        // route set again. Either may be null, which the dynamic_cast below turns into a skip.
        OutChannel* partner = nullptr;
        OutChannel* channel = mixer.getAnyChannel(view.displayChannels[size_t(i)], &partner);
        for (OutChannel* each : {channel, partner})
            if (auto* aux = dynamic_cast<AuxChannel*>(each))
                aux->setPendingRoute(aux->route);
    }
    mixer.prepareOrder();
}

void SongFiles::openProject()
{
    if (instrument.songLayer && instrument.songLayer->hostIsStandalone && instrument.vendorCodes) {
        instrument.vendorCodes->sendToStandalone("load", nullptr, 0.0f);   // the host runs its own dialog
        return;
    }
    const VstFileType project(kProjectTypeName, "", kProjectExtension,
                              kProjectExtension);
    const std::string start = lastProjectFolder();
    const std::vector<std::string> chosen = songEditor.runFileSelector(kOpenProjectTitle, 0, &project, 1,
                                                                   start.empty() ? nullptr : start.c_str());
    if (chosen.empty() || chosen.front().empty())
        return;
    if (instrument.projectFile && !instrument.projectFile->openProject(chosen.front()))
        logError("The project '%s' could not be opened\n", chosen.front().c_str());
    // The folder is remembered even when the project failed to open, so the next dialog starts
    // where the user last chose a file.
    setLastProjectFolder(std::filesystem::path(chosen.front()).parent_path().string());
}

std::string SongFiles::lastProjectFolder()
{
    // The string is copied out while the lock is held, so a caller never reads it while another
    // editor is replacing it.
    std::lock_guard<std::mutex> hold(gProjectFolderLock);
    return gProjectFolder.empty() ? userFilesFolder() : gProjectFolder;
}

void SongFiles::setLastProjectFolder(std::string folder)
{
    std::lock_guard<std::mutex> hold(gProjectFolderLock);
    gProjectFolder = std::move(folder);
}
