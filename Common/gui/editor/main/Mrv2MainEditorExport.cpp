// The song leaves the instrument as a Standard MIDI File (the whole song or
// the selected blocks, shared by the song MIDI export, the export of the
// selection and the drag of song blocks) or rendered into a WAVE file by the
// instrument's export thread. A WAVE export that routes the mixer to the
// main output keeps the routing it found and puts it back once the export has
// ended, whether it finished, failed or was cancelled.
#include "gui/editor/main/Mrv2MainEditor.h"

#include <algorithm>

#include "mixer/AuxChannel.h"
#include "midi/LoopContainer.h"
#include "foundation/Log.h"
#include "midi/MidiContainer.h"
#include "midi/MidiFile.h"
#include "midi/MidiLoopL.h"
#include "midi/MidiProvider.h"
#include "midi/MidiTrack.h"
#include "mixer/Mixer.h"
#include "foundation/PathUtil.h"
#include "midi/SongMidiTrack.h"
#include "foundation/StringList.h"
#include "gui/editor/main/TransferState.h"
#include "platform/vst2/VstFileType.h"
#include "plugin/Zod2Idiz.h"

#include <cstdio>

namespace {

constexpr const char* kSongTrackName = "Marovia 2 Song";

// Whether a mixer channel plays through an output other than the main pair.
bool anyChannelOnOwnOutput(Zod2Idiz& instrument)
{
    Mixer& mixer = instrument.getMixer();
    for (int32_t i = 0; i < instrument.mixerView().displayChannelCount; ++i)
        if (auto* channel = dynamic_cast<AuxChannel*>(mixer.getChannel(instrument.mixerView().displayChannels[size_t(i)])))
            if (channel->effectiveRoute() != 0)
                return true;
    return false;
}

}  // namespace

bool Mrv2MainEditor::writeSongMidi(const std::string& path, bool selectedOnly, bool addToDatabase)
{
    if (!songTrack)
        return false;
    const std::unique_ptr<MidiLoopL> song = songTrack->buildTrackLoop(-1, selectedOnly);
    if (!song)
        return false;

    std::string trackName = kSongTrackName;
    if (selectedOnly) {
        const LoopContainer* only = nullptr;
        int selected = 0;
        for (int i = 0; i < songTrack->containerCount(); ++i)
            if (const MidiContainer* block = songTrack->containerAt(i); block && block->isSelected()) {
                only = block;
                ++selected;
            }
        if (selected == 1 && only) {
            trackName = only->browserPathParts.empty() ? only->Name
                                                       : browserPathForFile(only->browserPathParts.join('/'));
        }
    }
    MidiFile file(MidiFile::kNewFileDivision);
    MidiTrack& track = *file[0];
    track.setName(trackName);
    double songTempo = 120.0;
    if (instrument && instrument->songSequencer) {
        const double fixed = instrument->songSequencer->getFixedTempo();
        songTempo = fixed > 0.0 ? fixed : instrument->songSequencer->currentTempo();
    }
    track.tempo = songTempo;
    track.numerator = songTrack->numerator;
    track.denominator = songTrack->denominator;
    track.setFromMidiLoopL(*song, file.division);
    if (file.Write(path.c_str()) != 1) {
        logError("Song MIDI: could not write \"%s\"\n", path.c_str());
        return false;
    }
    if (!addToDatabase)
        return true;
    UserMidiRows& rows = userMidiRows();
    const std::string root = getUserMidiFolder();
    if (!rows.canAddUserMidi() || root.empty() || !rows.isUserLibraryPath(root))
        return true;
    std::string parent = parentPath(path);
    std::replace(parent.begin(), parent.end(), '\\', '/');
    return rows.importMidiFile(path, root, fileNameOf(parent), fileBaseName(path));
}

void Mrv2MainEditor::exportSongAsWave(int32_t bits)
{
    if (!songTrack || songTrack->containerCount() == 0 || !instrument)
        return;
    const VstFileType type("WAVE file", "", "wav", "wav");
    // The song's file dialogs share one folder: the MIDI export and import start there too.
    std::string folder = lastSongFolder();
    std::replace(folder.begin(), folder.end(), '\\', '/');
    const std::vector<std::string> chosen = runFileSelector("Save As", 1, &type, 1, folder.c_str());
    if (chosen.empty() || chosen.front().empty())
        return;
    // The routing is kept whole, so it comes back exactly, also after a
    // failed or cancelled export.
    TransferState& state = *transfer;
    state.outputsRerouted = anyChannelOnOwnOutput(*instrument);
    if (state.outputsRerouted) {
        instrument->takeRoutingSnapshot();
        setAllChannelOutputs(-2);
    }
    exportBits = bits == 24 ? 24 : 16;
    startExport(chosen.front());
    std::string done = getLastExportFolder();
    std::replace(done.begin(), done.end(), '\\', '/');
    if (!done.empty())
        setLastSongFolder(done);
    if (!isExportRunning())
        restoreExportRouting();   // it could not start
}

void Mrv2MainEditor::restoreExportRouting()
{
    TransferState& state = *transfer;
    if (!state.outputsRerouted || !instrument)
        return;
    state.outputsRerouted = false;
    instrument->applyRoutingSnapshot(nullptr);   // the snapshot taken as the export began
    // The export's "main output" waits as a pending route of each channel
    // until the audio thread takes it: the snapshot's route replaces it.
    Mixer& mixer = instrument->getMixer();
    for (int32_t i = 0; i < instrument->mixerView().displayChannelCount; ++i) {
        OutChannel* partner = nullptr;
        OutChannel* channel = mixer.getAnyChannel(instrument->mixerView().displayChannels[size_t(i)], &partner);
        for (OutChannel* each : {channel, partner})
            if (auto* aux = dynamic_cast<AuxChannel*>(each))
                aux->setPendingRoute(aux->route);
    }
    mixer.prepareOrder();
}
