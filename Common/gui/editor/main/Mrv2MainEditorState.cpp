// The editor's block of the instrument's saved state: the song track, the
// groove browser's and search page's settings (the groove database
// provider's own lines), the preview settings, the Songwright source and the
// visible page, written in a fixed order and read entry by entry; and the
// "Save Project As" command that writes the whole state to a project file.
//
// The block is read on the thread that applies the state (host or GUI). The
// song track is rewritten only once the audio thread was seen leaving it
// (MVSongMidiTrack::readFromText); entries that arrive before the instrument
// has pads are kept and applied once it has them.
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/SongArea.h"
#include "gui/editor/main/EditorSavedState.h"

#include <filesystem>

#include "foundation/ConfigFileReader.h"
#include "gui/editor/main/EditorDatabase.h"
#include "gui/widgets/fileselector/FileSelector.h"
#include "foundation/Log.h"
#include "gui/song/MRV2SongMidiTrackView.h"
#include "songtrack/MVSongMidiTrack.h"
#include "midi/MvMidiPlayer.h"
#include "midi/SongLimits.h"
#include "plugin/NameToken.h"
#include "foundation/RawConfigFile.h"
#include "foundation/ReaderContext.h"
#include "provider/SQLMidiDataProvider.h"
#include "gui/song/SongViewContainer.h"
#include "songwright/SongwrightModel.h"
#include "foundation/StringUtil.h"
#include "foundation/TextStream.h"
#include "platform/vst2/VstFileType.h"
#include "plugin/Zod2Idiz.h"

namespace {

// Reads the editor's block: every entry, nested "Editor" blocks included,
// goes to the editor.
class MVSaveReader : public ConfigFileReader
{
public:
    explicit MVSaveReader(Mrv2MainEditor& editor) : editor(editor) {}
    int readEntry(ReaderContext& ctx) override { return editor.readStateEntry(ctx); }

private:
    Mrv2MainEditor& editor;
};

// The stretch factor a saved 0.666667 stands for.
double snappedStretch(double value)
{
    return value > 0.6 && value < 0.7 ? 2.0 / 3.0 : value;
}

}  // namespace

// --- writing ------------------------------------------------------------------------------------

void Mrv2MainEditor::writeStateBlock(TextStream& out, int32_t, int32_t, int32_t)
{
    if (instrument && instrument->hasPads() && !savedState->pendingStateText.empty())
        applyPendingState();
    out << "Editor { ";
    out.newline();

    out << "SongTrack {";
    out.newline();
    if (auto* track = dynamic_cast<MVSongMidiTrack*>(songTrack))
        track->writeText(out, -1, 1);
    else if (songTrack)
        songTrack->writeChunk(out, -1, 1);
    out << "}";
    out.newline();

    SQLMidiDataProvider* provider = services->database ? services->database->provider() : nullptr;
    if (provider) {
        provider->writeVisibleResultColumns(out);
        provider->writeVisibleFilterColumns(out);
        provider->writeBrowserHeight(out);
        provider->writeSelectedTags(out);
        provider->writeExcludedTags(out);
        provider->writeSelectedFile(out);
    } else {
        out << "VisibleResultColumns " << SQLMidiDataProvider::kDefaultResultColumnsText;
        out.newline();
        out << "VisibleFilterColumns " << SQLMidiDataProvider::kDefaultFilterColumnsText;
        out.newline();
        out << "BrowserHeight " << SQLMidiDataProvider::kInitialBrowserHeight;
        out.newline();
        out << "SelectedTags ";
        out.newline();
        out << "ExcludedTags ";
        out.newline();
        out << "SelectedFile ";
        out.newline();
    }

    std::string path = savedState->selectedBrowserPath;
    if (path.empty() && session->libraryBrowser)
        path = session->libraryBrowser->path();
    out << "SelectedBrowserPath ";
    writeQuotedName(out, path);
    out.newline();

    if (provider) {
        provider->writeKnockseekLoop(out);
        provider->writeFavoritesOnly(out);
    } else {
        out << "ClearKnockseek";
        out.newline();
        out << "BrowserIsFavorite 0";
        out.newline();
    }

    out << "PreviewInOriginalTempo " << savedState->orgTempoPreview;
    out.newline();
    out << "MidiStretchFactor " << stretch;
    out.newline();
    const MvMidiPlayer* player = instrument ? instrument->previewPlayer() : nullptr;
    out << "BrowserVelocity " << (player ? const_cast<MvMidiPlayer*>(player)->getVelocityOffset() : 0);
    out.newline();

    if (savedState->songwrightModel) {
        savedState->songwrightModel->writeState(out);
    } else if (!savedState->keptSongwrightText.empty()) {
        out << savedState->keptSongwrightText;
    } else {
        out << "ClearSongwright 0";
        out.newline();
    }

    out << "VisibleTab " << session->currentPage;
    out.newline();
    // Entries that still wait for the instrument's pads follow the current
    // values, so a later reading ends with them.
    out << savedState->pendingStateText;
    out << "}";
    out.newline();
}

// --- reading ------------------------------------------------------------------------------------

int Mrv2MainEditor::readStateBlock(ReaderContext& ctx, int32_t, int32_t, int32_t)
{
    if (!ctx.opensBlock()) {
        ConfigFileReader::reportError(ctx, "Editor without its block ignored\n");
        return 1;
    }
    MVSaveReader reader(*this);
    reader.readBlock(ctx);
    return 1;
}

void Mrv2MainEditor::keepStateEntry(ReaderContext& ctx, std::string& into)
{
    // The entry as a line of its own, its block as it came. A token that
    // would not read back as one word is quoted.
    into += ctx.keyword();
    size_t count = ctx.tokenCount();
    if (ctx.opensBlock() && count > 1 && ctx.token(count - 1) == "{")
        --count;   // the brace that opens the block
    for (size_t i = 1; i < count; ++i) {
        const std::string& token = ctx.token(i);
        into += ' ';
        if (!token.empty() && token.find_first_of(" \t\"{}") == std::string::npos) {
            into += token;
        } else {
            into += '"';
            into += escapeQuotes(token);
            into += '"';
        }
    }
    if (ctx.opensBlock()) {
        into += " {\n";
        into += ctx.captureBlock();
        into += "}";
    }
    into += '\n';
}

int Mrv2MainEditor::readStateEntry(ReaderContext& ctx)
{
    const std::string key = ctx.keyword();
    if (!instrument || !instrument->hasPads()) {
        // Kept whole until the pads exist: a state applied before its kit
        // is loaded loses nothing.
        keepStateEntry(ctx, savedState->pendingStateText);
        return 1;
    }
    if (key == "Editor") {
        if (ctx.opensBlock()) {
            MVSaveReader reader(*this);
            reader.readBlock(ctx);
        }
        return 1;
    }
    if (key == "SongTrack") {
        readSongTrackEntry(ctx);
        return 1;
    }
    if (key == "TimeSig") {
        const int numerator = ctx.nextInt();
        const int denominator = ctx.nextInt();
        if (songTrack) {
            songTrack->numerator = numerator;
            songTrack->denominator = denominator;
        }
        if (isEditorOpen() && isBuilt()) {
            if (MRV2SongMidiTrackView* view = songArea->songView ? songArea->songView->songView() : nullptr)
                view->updateTimeSignature();
            showTimeSignature();
        }
        return 1;
    }
    SQLMidiDataProvider* provider = services->database ? services->database->provider() : nullptr;
    if (provider && provider->readBrowserStateEntry(ctx))
        return 1;
    if (key == "VisibleResultColumns" || key == "VisibleFilterColumns" || key == "SelectedTags" ||
        key == "ExcludedTags" || key == "SelectedFile" || key == "BrowserHeight" || key == "KnockseekLoop" ||
        key == "ClearKnockseek" || key == "BrowserIsFavorite") {
        // No groove database behind this editor: nothing keeps them.
        ctx.skipBlock();
        return 1;
    }
    if (key == "SelectedBrowserPath") {
        const std::string path = ctx.nextText();
        savedState->selectedBrowserPath = path;
        if (session->libraryBrowser && !path.empty()) {
            if (session->libraryBrowser->selectPath(path) || session->libraryBrowser->selectByKeyPath(path))
                savedState->selectedBrowserPath.clear();
        }
        return 1;
    }
    if (key == "SearchText") {
        ctx.nextText();
        return 1;
    }
    if (key == "PreviewInOriginalTempo") {
        savedState->orgTempoPreview = ctx.nextInt() != 0 ? 1 : 0;
        return 1;
    }
    if (key == "MidiStretchFactor") {
        stretch = snappedStretch(ctx.nextDoubleWithin(songlimits::kMinStretch, songlimits::kMaxStretch, 1.0));
        return 1;
    }
    if (key == "BrowserVelocity") {
        const int offset = ctx.nextIntWithin(-127, 127);   // added to the preview's velocities
        if (MvMidiPlayer* player = instrument->previewPlayer())
            player->setVelocityOffset(offset);
        return 1;
    }
    if (key == "Songwright" || key == "ClearSongwright") {
        if (savedState->songwrightModel) {
            savedState->songwrightModel->readStateEntry(ctx);
        } else {
            savedState->keptSongwrightText.clear();
            keepStateEntry(ctx, savedState->keptSongwrightText);
        }
        return 1;
    }
    if (key == "VisibleTab") {
        const int page = ctx.nextInt();
        if (page >= kMixerPage && page <= kSearchPage)
            session->currentPage = page;
        return 1;
    }
    ConfigFileReader::reportError(ctx, "Illegal command '%s'\n", key.c_str());
    ctx.skipBlock();
    return 1;
}

void Mrv2MainEditor::readSongTrackEntry(ReaderContext& ctx)
{
    const std::string text = ctx.captureBlock();
    auto* track = dynamic_cast<MVSongMidiTrack*>(songTrack);
    if (!track) {
        logError("SongTrack: the editor has no song track of its own; the song was not read\n");
        return;
    }
    // Read only once the audio thread was seen leaving the track; on a
    // time-out the song stays as it was (the track logs it).
    if (!track->readFromText(text))
        return;
    songTrackReplaced();
}

void Mrv2MainEditor::songTrackReplaced()
{
    if (!isEditorOpen() || !isBuilt())
        return;
    MRV2SongMidiTrackView* view = songArea->songView ? songArea->songView->songView() : nullptr;
    if (view) {
        view->createBlockViews(-1, false);
        view->updateTimeSignature();
        view->updateBlockImages();
        view->setLoopOn(songTrack && songTrack->isLoopActive());
        view->invalid();
    }
    showTimeSignature();
    updateLoopButton();
    updateUndoRedoButtons();
}

void Mrv2MainEditor::applyPendingState()
{
    if (savedState->pendingStateText.empty() || !instrument || !instrument->hasPads())
        return;
    const std::string text = std::move(savedState->pendingStateText);
    savedState->pendingStateText.clear();
    RawConfigFile source;
    source.attachStream(text, "Editor");
    MVSaveReader reader(*this);
    reader.readText(source);
}

// --- project save -------------------------------------------------------------------------------

void Mrv2MainEditor::saveProjectAs()
{
    if (!instrument)
        return;
    if (isStandaloneHost()) {
        instrument->sendToStandalone("save", nullptr, 0.0f);   // the program saves its own project
        return;
    }
    const VstFileType project(kProjectTypeName, "", kProjectExtension, kProjectExtension);
    const std::string start = lastProjectFolder();
    const std::vector<std::string> chosen =
        runFileSelector(kSaveProjectTitle, 1, &project, 1, start.empty() ? nullptr : start.c_str());
    if (chosen.empty() || chosen.front().empty())
        return;
    if (!instrument->saveProject(chosen.front()))
        logError("The project '%s' could not be saved\n", chosen.front().c_str());
    setLastProjectFolder(std::filesystem::path(chosen.front()).parent_path().string());
}
