/*
 * Writes the editor's "Editor { … }" block into the instrument's state and reads it back entry by
 * entry. Reading runs through a small reader that hands each entry to readStateEntry, which either
 * applies it or, while the instrument has no pads, stores it as text. That text is replayed
 * through the same reader by applyPendingState, and writing triggers the replay first when it is
 * due. Entries for a Songwright without a model are kept as text in the same way and written out
 * again unchanged. Two editor settings take a separate route through the instrument's setting
 * store.
 */
#include "gui/editor/main/EditorSavedState.h"

#include "foundation/ConfigFileReader.h"
#include "foundation/Log.h"
#include "foundation/RawConfigFile.h"
#include "foundation/ReaderContext.h"
#include "foundation/StringUtil.h"
#include "foundation/TextStream.h"
#include "gui/editor/main/EditorDatabaseHolder.h"
#include "gui/editor/main/BrowserLists.h"
#include "gui/editor/main/EditorPageState.h"
#include "gui/editor/main/MainPageIds.h"
#include "gui/editor/main/SongAreaViews.h"
#include "gui/song/SongTrackView.h"
#include "gui/song/SongViewContainer.h"
#include "gui/widgets/fileselector/FileSelector.h"
#include "gui/editor/PreviewControl.h"
#include "midi/SongLimits.h"
#include "plugin/NameToken.h"
#include "plugin/InstrumentSongLink.h"
#include "plugin/SongTrackPlug.h"
#include "provider/BrowserStateText.h"
#include "provider/ProviderTypes.h"
#include "songtrack/MVSongMidiTrack.h"
#include "songwright/SongwrightModel.h"

namespace {

// Reads the editor's block: every entry, nested "Editor" blocks included,
// goes to the saved state.
class EditorBlockReader : public ConfigFileReader
{
public:
    // Holds only a reference to the state, so a reader must not outlive it; the functions here
    // create one on the stack for a single block or text.
    explicit EditorBlockReader(EditorSavedState& state) : state(state) {}
    int readEntry(ReaderContext& ctx) override { return state.readStateEntry(ctx); }

private:
    EditorSavedState& state;
};

// The stretch factor a saved 0.666667 stands for.
double snappedStretch(double value)
{
    // Six decimals cannot hold two thirds, so a stretch written as 0.666667 would come back
    // slightly off. Everything strictly between 0.6 and 0.7 becomes exactly 2.0 / 3.0, so 0.65
    // does too, while 0.6, 0.7 and 1.0 pass unchanged.
    return value > 0.6 && value < 0.7 ? 2.0 / 3.0 : value;
}

}  // namespace

// The window holds references to the editor's own pointers, so a song track set or exchanged later
// is seen here without another call. Those variables must outlive this object.
EditorSavedState::EditorSavedState(Window window) : window(std::move(window)) {}

void EditorSavedState::writeStateBlock(TextStream& out, int32_t, int32_t, int32_t)
{
    // Waiting entries are applied before anything is written, so the values below already include
    // them. Without pads they stay in the text and are appended at the end instead.
    if (window.songLayer && window.songLayer->hasPads() && !pendingStateText.empty())
        applyPendingState();
    out << "Editor { ";
    out.newline();

    out << "SongTrack {";
    out.newline();
    if (auto* track = dynamic_cast<MVSongMidiTrack*>(window.songTrack))
        track->writeText(out, -1, 1);
    else if (window.songTrack)
        window.songTrack->writeChunk(out, -1, 1);
    out << "}";
    out.newline();

    // Without a groove database the same keys are still written, with default or empty values, so
    // the block has the same entries either way.
    BrowserStateText* browser = window.databaseHolder.browserStateText();
    if (browser) {
        browser->writeVisibleResultColumns(out);
        browser->writeVisibleFilterColumns(out);
        browser->writeBrowserHeight(out);
        browser->writeSelectedTags(out);
        browser->writeExcludedTags(out);
        browser->writeSelectedFile(out);
    } else {
        out << "VisibleResultColumns " << ProviderTypes::kDefaultResultColumnsText;
        out.newline();
        out << "VisibleFilterColumns " << ProviderTypes::kDefaultFilterColumnsText;
        out.newline();
        out << "BrowserHeight " << ProviderTypes::kInitialBrowserHeight;
        out.newline();
        out << "SelectedTags ";
        out.newline();
        out << "ExcludedTags ";
        out.newline();
        out << "SelectedFile ";
        out.newline();
    }

    // A path still stored here is one the browser has not taken yet, since readStateEntry clears
    // it after a successful selection. It therefore goes before the browser's current path;
    // otherwise saving early would lose the wanted folder.
    std::string path = selectedBrowserPath;
    if (path.empty() && window.lists.libraryBrowser)
        path = window.lists.libraryBrowser->path();
    out << "SelectedBrowserPath ";
    writeQuotedName(out, path);
    out.newline();

    if (browser) {
        browser->writeKnockseekLoop(out);
        browser->writeFavoritesOnly(out);
    } else {
        out << "ClearKnockseek";
        out.newline();
        out << "BrowserIsFavorite 0";
        out.newline();
    }

    out << "PreviewInOriginalTempo " << orgTempoPreview;
    out.newline();
    out << "MidiStretchFactor " << window.stretch;
    out.newline();
    const PreviewControl preview(window.songLink ? window.songLink->previewPlayer() : nullptr);
    out << "BrowserVelocity " << preview.velocityOffset();
    out.newline();

    // Three cases in order of preference: the live model writes itself, text kept from an earlier
    // reading goes out as it came, and with neither an entry that clears the Songwright is
    // written.
    if (songwrightModel) {
        songwrightModel->writeState(out);
    } else if (!keptSongwrightText.empty()) {
        out << keptSongwrightText;
    } else {
        out << "ClearSongwright 0";
        out.newline();
    }

    out << "VisibleTab " << window.pageState.currentPage;
    out.newline();
    // Entries that still wait for the instrument's pads follow the current
    // values, so a later reading ends with them.
    out << pendingStateText;
    // Each kept entry ends with its own line break, so this brace starts a new line even after
    // waiting entries.
    out << "}";
    out.newline();
}

int EditorSavedState::readStateBlock(ReaderContext& ctx, int32_t, int32_t, int32_t)
{
    // Returning 1 here as well lets the instrument's reader go on after a malformed entry.
    if (!ctx.opensBlock()) {
        ConfigFileReader::reportError(ctx, "Editor without its block ignored\n");
        return 1;
    }
    EditorBlockReader reader(*this);
    reader.readBlock(ctx);
    return 1;
}

void EditorSavedState::keepStateEntry(ReaderContext& ctx, std::string& into)
{
    // The entry as a line of its own, its block as it came. A token that
    // would not read back as one word is quoted.
    into += ctx.keyword();
    // Token 0 is the keyword, so the arguments run from 1. The opening brace counts as the last
    // token and is dropped, because the block part below writes its own; kept, it would appear
    // twice.
    size_t count = ctx.tokenCount();
    if (ctx.opensBlock() && count > 1 && ctx.token(count - 1) == "{")
        --count;  // the brace that opens the block
    for (size_t i = 1; i < count; ++i) {
        const std::string& token = ctx.token(i);
        into += ' ';
        // An empty token must be quoted too, or it would vanish and shift the arguments after it.
        // For example Rock stays bare, while My Grooves becomes "My Grooves".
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

int EditorSavedState::readStateEntry(ReaderContext& ctx)
{
    // The order of the tests matters: the pads check comes before all keys, so nothing is applied
    // early, and the browser's part gets its turn before the fallback for its keys.
    const std::string key = ctx.keyword();
    if (!window.songLayer || !window.songLayer->hasPads()) {
        // Kept whole until the pads exist: a state applied before its kit
        // is loaded loses nothing.
        keepStateEntry(ctx, pendingStateText);
        return 1;
    }
    if (key == "Editor") {
        // A nested block is read by a reader on this same object, so its entries come back here
        // one by one.
        if (ctx.opensBlock()) {
            EditorBlockReader reader(*this);
            reader.readBlock(ctx);
        }
        return 1;
    }
    if (key == "SongTrack") {
        readSongTrackEntry(ctx);
        return 1;
    }
    if (key == "TimeSig") {
        // Both numbers are read before the track is checked, numerator first: "TimeSig 6 8" gives
        // 6/8. The views are refreshed only when the window is shown.
        const int numerator = ctx.nextInt();
        const int denominator = ctx.nextInt();
        if (window.songTrack) {
            window.songTrack->numerator = numerator;
            window.songTrack->denominator = denominator;
        }
        if (window.windowShown()) {
            MRV2SongViewContainer* songView = window.songArea.songView;
            if (MVSongMidiTrackView* view = songView ? songView->getTrackView() : nullptr)
                view->updateTimeSignature();
            window.showTimeSignature();
        }
        return 1;
    }
    BrowserStateText* browser = window.databaseHolder.browserStateText();
    if (browser && browser->readBrowserStateEntry(ctx))
        return 1;
    // Reached when there is no browser state or it declined the entry. Naming the keys here keeps
    // them from being reported as illegal commands below.
    if (key == "VisibleResultColumns" || key == "VisibleFilterColumns" || key == "SelectedTags" || key == "ExcludedTags"
        || key == "SelectedFile" || key == "BrowserHeight" || key == "KnockseekLoop" || key == "ClearKnockseek"
        || key == "BrowserIsFavorite") {
        // No groove database behind this editor: nothing keeps them.
        ctx.skipBlock();
        return 1;
    }
    if (key == "SelectedBrowserPath") {
        const std::string path = ctx.nextText();
        // Stored first and cleared only when the browser finds the folder by either lookup. A path
        // that cannot be selected yet thus survives into the next saved state.
        selectedBrowserPath = path;
        if (window.lists.libraryBrowser && !path.empty()) {
            if (window.lists.libraryBrowser->selectPath(path) || window.lists.libraryBrowser->selectByKeyPath(path))
                selectedBrowserPath.clear();
        }
        return 1;
    }
    // The text is consumed and dropped, so states that carry this entry still read without an
    // error.
    if (key == "SearchText") {
        ctx.nextText();
        return 1;
    }
    if (key == "PreviewInOriginalTempo") {
        // Any number but 0 becomes 1 here, whereas the setting accepts the digits 0 to 9: a
        // setting of 5 is written into the block as 5 and read back as 1.
        orgTempoPreview = ctx.nextInt() != 0 ? 1 : 0;
        return 1;
    }
    if (key == "MidiStretchFactor") {
        window.stretch = snappedStretch(ctx.nextDoubleWithin(songlimits::kMinStretch, songlimits::kMaxStretch, 1.0));
        return 1;
    }
    if (key == "BrowserVelocity") {
        const int offset = ctx.nextIntWithin(-127, 127);  // added to the preview's velocities
        PreviewControl(window.songLink->previewPlayer()).setVelocityOffset(offset);
        return 1;
    }
    if (key == "Songwright" || key == "ClearSongwright") {
        if (songwrightModel) {
            songwrightModel->readStateEntry(ctx);
        } else {
            // Cleared first, so only the latest Songwright entry is kept and repeated entries do
            // not pile up.
            keptSongwrightText.clear();
            keepStateEntry(ctx, keptSongwrightText);
        }
        return 1;
    }
    if (key == "VisibleTab") {
        const int page = ctx.nextInt();
        // A page outside the saved range is ignored and the current page stays.
        if (page >= MainPageIds::kFirstSavedPage && page <= MainPageIds::kLastSavedPage)
            window.pageState.currentPage = page;
        return 1;
    }
    ConfigFileReader::reportError(ctx, "Illegal command '%s'\n", key.c_str());
    // The unknown entry's block is skipped with it; otherwise its lines would be taken for entries
    // of the editor.
    ctx.skipBlock();
    return 1;
}

void EditorSavedState::readSongTrackEntry(ReaderContext& ctx)
{
    // Captured before the track is checked, so the block is consumed even when no track can take
    // it and reading resumes after it.
    const std::string text = ctx.captureBlock();
    auto* track = dynamic_cast<MVSongMidiTrack*>(window.songTrack);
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

void EditorSavedState::songTrackReplaced()
{
    // A closed window has no views to refresh; the track itself already holds the new song.
    if (!window.windowShown())
        return;
    MVSongMidiTrackView* view = window.songArea.songView ? window.songArea.songView->getTrackView() : nullptr;
    if (view) {
        view->createBlockViews(-1, false);
        view->updateTimeSignature();
        view->updateBlockImages();
        view->setLoopOn(window.songTrack && window.songTrack->isLoopActive());
        view->invalid();
    }
    window.showTimeSignature();
    window.updateLoopButton();
    window.updateUndoRedoButtons();
}

void EditorSavedState::applyPendingState()
{
    if (pendingStateText.empty() || !window.songLayer || !window.songLayer->hasPads())
        return;
    // Moved out and cleared before reading, so the entries are applied once. The pads exist by
    // now, so readStateEntry applies them rather than storing them again.
    const std::string text = std::move(pendingStateText);
    pendingStateText.clear();
    RawConfigFile source;
    source.attachStream(text, "Editor");
    EditorBlockReader reader(*this);
    reader.readText(source);
}

// --- the settings -------------------------------------------------------------------------------

void EditorSavedState::loadEditorSettings()
{
    if (!window.songLayer)
        return;
    // A missing setting leaves the default without a log line; only a text that is present but
    // unusable is logged.
    if (auto text = window.songLayer->getSetting("OrgTempoPreview"); text && !readOrgTempoPreview(*text))
        logDebug("OrgTempoPreview \"%s\" ignored\n", text->c_str());
    // The browser collapses exactly while the Songwright is open: a session
    // that ended with the panel open starts with it open.
    if (auto text = window.songLayer->getSetting("BrowserExpanded"); text && !readBrowserExpanded(*text))
        logDebug("BrowserExpanded \"%s\" ignored\n", text->c_str());
}

void EditorSavedState::saveEditorSettings()
{
    if (!window.songLayer)
        return;
    // The number is limited to one digit, as the reader refuses longer texts: 12 would be saved as
    // "9". The Songwright's open flag is not saved, since reading derives it from the browser's.
    window.songLayer->setSetting("OrgTempoPreview", orgTempoPreviewText().c_str());
    window.songLayer->setSetting("BrowserExpanded", browserExpandedText());
}
