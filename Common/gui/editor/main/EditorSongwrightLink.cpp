// The main editor's Songwright.
#include "gui/editor/main/EditorSongwrightLink.h"

#include <algorithm>
#include <filesystem>
#include <unistd.h>

#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "plugin/Gorvik.h"
#include "gui/editor/GrooveBase.h"
#include "gui/editor/main/KitNoteListener.h"
#include "foundation/Log.h"
#include "songtrack/MRV2SongMidiTrack.h"
#include "midi/MidiDrumContainer.h"
#include "midi/MidiLoop.h"
#include "midi/MidiTrack.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/SongArea.h"
#include "gui/editor/main/GrooveTransfer.h"
#include "foundation/PathUtil.h"
#include "gui/editor/main/ProviderDatabase.h"
#include "provider/SQLMidiDataProvider.h"
#include "songwright/SQLSongwrightDatabase.h"
#include "gui/song/SongViewContainer.h"
#include "gui/songwright/SongwrightGUI.h"
#include "plugin/Zod2Idiz.h"

using namespace VSTGUI;

std::string Mrv2Songwright::factoryFolderOf(const std::string& writeableComPath)
{
    std::string folder = writeableComPath;
    std::replace(folder.begin(), folder.end(), '\\', '/');
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder + "Database/" + SQLMidiDataProvider::kCoreLibraryFolder + "/Songs";
}

Mrv2Songwright::Mrv2Songwright(Mrv2MainEditor& e)
    : EditorSongwright(Gorvik::writeablePath(), factoryFolderOf(Gorvik::writeableComPath())), editor(e)
{
}

Mrv2Songwright::~Mrv2Songwright()
{
    shutdown();
}

CViewContainer* Mrv2Songwright::buildPanel(const CRect& rect, CFrame* frame, bool open)
{
    auto* panel = new SongwrightGUI(rect, frame, *this, getModel(), editor.images(), open);
    setPanel(panel);
    return panel;
}

void Mrv2Songwright::useWithSongwright(MidiDrumContainer& block)
{
    // A block has no tempo of its own.
    if (!getModel().setSourceGroove(block.getPlayingLoop(), -1.0, block.browserPathParts.join('/'), block.Name, true))
        logDebug("Songwright: the block %s is not taken now\n", block.Name.c_str());
}

SQLMidiDataProvider* Mrv2Songwright::provider() const
{
    EditorDatabase* db = editor.getDatabase();
    return db ? db->provider() : nullptr;
}

// --- the model's services --------------------------------------------------------------------

std::string Mrv2Songwright::fullPathOfRow(const MidiEntityInfo& row)
{
    // A pure path function over the bridge's locked folder copy: the loader thread calls it.
    if (auto* db = dynamic_cast<ProviderDatabase*>(editor.getDatabase()))
        return db->getBridge().getResultPath(row);
    return appendPathComponent(row.path, row.fileName);
}

bool Mrv2Songwright::isDatabaseUsable()
{
    SQLMidiDataProvider* p = provider();
    return p && p->isDatabaseUsable();
}

bool Mrv2Songwright::isDatabaseReopening()
{
    SQLMidiDataProvider* p = provider();
    return p && p->isDatabaseLoading();
}

std::unique_ptr<SongwrightDatabase> Mrv2Songwright::openReadOnlyDatabase()
{
    SQLMidiDataProvider* p = provider();
    SQLMidiConnection* connection = p ? p->getActiveConnection() : nullptr;
    if (!connection)
        return nullptr;
    return SQLSongwrightDatabase::cloneReadOnly(*connection);
}

// --- the provider's side of the panel ---------------------------------------------------------

bool Mrv2Songwright::isDatabaseReady()
{
    EditorDatabase* db = editor.getDatabase();
    return db && db->isDatabaseAvailable();
}

bool Mrv2Songwright::canTakeUserMidi()
{
    SQLMidiDataProvider* p = provider();
    return p && p->isDatabaseUsable() && !p->isUserMidiThreadRunning();
}

bool Mrv2Songwright::filePartsExist(const StringList& parts)
{
    if (parts.empty())
        return false;
    const std::string path = fromPortable(parts.join('/'));
    return !path.empty() && ::access(path.c_str(), R_OK) == 0;
}

void Mrv2Songwright::showInBrowser(const StringList& parts, const std::string& path)
{
    editor.showInBrowser(parts.items(), path);
}

void Mrv2Songwright::showSearchPage()
{
    editor.showPage(Mrv2MainEditor::kSearchPage);
    editor.askToAddMountsToSearch(true);
}

void Mrv2Songwright::searchWithTagsOf(const std::string& path, const MidiLoop* loop, int low, int high)
{
    // The provider derives the intensity range from the groove it finds.
    logDebug("Songwright: search with tags of %s (intensity %d to %d)\n", path.c_str(), low, high);
    if (SQLMidiDataProvider* p = provider())
        p->searchWithTagsOf(path, loop);
}

void Mrv2Songwright::searchKnockseekWithLoop(const MidiLoop& loop, const std::string& path, const std::string& name)
{
    if (SQLMidiDataProvider* p = provider())
        p->searchKnockseekWithLoop(&loop, path, name);
}

void Mrv2Songwright::cancelKnockseekSearch()
{
    if (SQLMidiDataProvider* p = provider())
        p->stopKnockseekThread();
}

void Mrv2Songwright::startKnockseekSearch(MidiDrumContainer& block)
{
    if (SQLMidiDataProvider* p = provider())
        p->startKnockseekSearch(&block, true, true);
}

void Mrv2Songwright::addHeldGrooveToUserMidi()
{
    editor.addHeldGrooveToUserMidi();
}

// --- the editor's hooks ------------------------------------------------------------------------

PieceVendor* Mrv2Songwright::kitVendor()
{
    MRV2SongMidiTrack* track = song();
    return track ? track->getPieceVendor() : nullptr;
}

MidiDrumContainerListener* Mrv2Songwright::kitListener()
{
    return &editor.songBlockListener();
}

MRV2SongMidiTrack* Mrv2Songwright::song()
{
    return dynamic_cast<MRV2SongMidiTrack*>(editor.songTrack);
}

MRV2SongMidiTrack* Mrv2Songwright::structure()
{
    return editor.getSongwrightTrack();
}

MRV2SongViewContainer* Mrv2Songwright::songContainer()
{
    return editor.getSongArea().songView;
}

MidiPlayer* Mrv2Songwright::player()
{
    return editor.getInstrument() ? editor.getInstrument()->previewPlayer() : nullptr;
}

void Mrv2Songwright::stopSong()
{
    editor.stopPlayback();
}

int Mrv2Songwright::songHostTempo()
{
    return editor.getInstrument() ? static_cast<int>(editor.getInstrument()->getPlaybackTempo() + 0.5) : 120;
}

void Mrv2Songwright::adoptTempoAndMeter(double tempo, int numerator, int denominator)
{
    editor.setSongTempo(tempo);
    if (MRV2SongMidiTrack* track = song()) {
        track->numerator = numerator;
        track->denominator = denominator;
    }
}

void Mrv2Songwright::showArea(bool show, bool animate)
{
    editor.showSongwrightArea(show, animate);
}

MidiLoop* Mrv2Songwright::readMidiLoop(std::string& path, float* tempo)
{
    path = fromPortable(path);
    return GrooveBase::readGrooveLoop(editor.folders, path, tempo).release();
}

std::string Mrv2Songwright::fromPortable(const std::string& path)
{
    return editor.getInstrument() ? editor.getInstrument()->fromPortablePath(path) : path;
}

std::string Mrv2Songwright::toPortable(const std::string& path)
{
    return editor.getInstrument() ? editor.getInstrument()->toPortablePath(path) : path;
}

int32_t Mrv2Songwright::activeSource()
{
    return editor.getActiveGrooveSource();
}

void Mrv2Songwright::setActiveSource(int32_t source)
{
    editor.setActiveGrooveSource(source);
}

bool Mrv2Songwright::insideWindow(const CPoint& framePoint)
{
    CFrame* frame = editor.getFrame();
    return frame && frame->getViewSize().pointInside(framePoint);
}

void Mrv2Songwright::showDragFeedback(const CPoint& framePoint)
{
    editor.onInternalDragMove(framePoint);
}

void Mrv2Songwright::dragGrooveToHost(bool sourceBlock)
{
    // A new file of the editor's drag folder for every drag.
    editor.dragSongwrightToHost(sourceBlock);
}

bool Mrv2Songwright::dropOnOtherPanels(const CPoint& framePoint, const MidiLoop& loop, const std::string& name,
                                       const std::string& path)
{
    GroovePeers& peers = editor.groovePeers();
    if (peers.overKnockseekDropZone(framePoint)) {
        peers.searchKnockseekWithLoop(loop, path, name);
        return true;
    }
    CViewContainer* panel = editor.getUserMidiPanel();
    if (panel && panel->isVisible() && editor.frameRectOf(panel).pointInside(framePoint) &&
        !editor.isBrowserExpanded()) {
        editor.addGrooveToUserMidi(name, StringList(path, '/').items(), editor.browserPathForFile(path), &loop,
                                   float(hostTempo()));
        return true;
    }
    return false;
}
