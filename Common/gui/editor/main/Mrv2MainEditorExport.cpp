// The song leaves the instrument as a Standard MIDI File or a WAVE file:
// the editor's calls, answered by its song files part (SongFiles.h).
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/SongFiles.h"

bool Mrv2MainEditor::writeSongMidi(const std::string& path, bool selectedOnly, bool addToDatabase)
{
    return songFiles->writeSongMidi(path, selectedOnly, addToDatabase);
}

void Mrv2MainEditor::exportSongAsWave(int32_t bits)
{
    songFiles->exportSongAsWave(bits);
}

void Mrv2MainEditor::restoreExportRouting()
{
    songFiles->restoreExportRouting();
}
