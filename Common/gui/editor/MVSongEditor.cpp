/*
 * Keeps the song window's displays in step with the instrument and its song track, and runs the
 * WAV export. Notifications from the loader and audio threads touch atomics and rings;
 * periodicUpdate turns the atomics into changes of the lamp, the memory meter and the busy
 * indicator. The same update polls a running export: startExport opens the progress page and
 * starts the work, abortExport only asks it to stop, and runExport writes the file and restores
 * the window. View pointers stay null until the window is built and again after destroyViews, and
 * songPlug is null after detachFromInstrument, so methods test what they use.
 */
#include "gui/editor/MVSongEditor.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/vstgui/view/AnimationTimingFunctions.h"
#include "platform/vstgui/view/Animator.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/ChoiceMenu.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "gui/widgets/ControlAnimations.h"
#include "gui/widgets/ControlWithDisable.h"
#include "gui/editor/EditorPages.h"
#include "foundation/Log.h"
#include "songtrack/MVSongMidiTrack.h"
#include "midi/MidiProvider.h"
#include "sampledata/SampleFile.h"
#include "sampledata/SampleMemory.h"
#include "sampler/MidiTarget.h"
#include "midi/SongMidiTrack.h"
#include "midi/TapInput.h"
#include "plugin/Zod2Idiz.h"

class SampleView;

using namespace VSTGUI;

MVSongEditor::MVSongEditor(Zod2Idiz* plug) : MidiLearnEditor<MvEditorBase, MVSongTrackPlug>(plug), songPlug(plug) {}

MVSongEditor::~MVSongEditor() = default;

void MVSongEditor::detachFromInstrument()
{
    // A running export stops before the instrument that renders it goes.
    if (exportRunning && songPlug) {
        // The abort flag must be up before the forced run: it makes runExport skip the WAV file
        // and do only the waiting and the cleanup. Both calls need songPlug, which is why it is
        // cleared last.
        abortExport();
        runExport(true);
    }
    learnPlug = nullptr;
    MidiLearnEditor<MvEditorBase, MVSongTrackPlug>::detachFromInstrument();
    songPlug = nullptr;
}

// --- notifications ----------------------------------------------------------------------------

void MVSongEditor::PlugWorking(bool working)
{
    // The latch is set before the release store, so a reader that acquires this state also finds
    // the latch. A stop leaves the latch alone; only serveWorkingState takes it down.
    if (working)
        workingStarted.store(true, std::memory_order_relaxed);
    workingNow.store(working, std::memory_order_release);
}

void MVSongEditor::midiInputLight(bool on)
{
    // Off calls are dropped. serveMidiActivity works out the off state itself, from a counter that
    // has not moved since the last update.
    if (on)
        midiEvents.fetch_add(1, std::memory_order_release);
}

void MVSongEditor::showMidiInput(int32_t /*status*/, int32_t /*data1*/)
{
    midiEvents.fetch_add(1, std::memory_order_release);
}

void MVSongEditor::recordMidi(int32_t status, int32_t data1, int32_t data2, int32_t deltaFrames, bool realtime,
                              bool fromHost)
{
    // The song editor base records it first; host events bring their own
    // note-offs, the editor's own hits get one. A host event comes on the
    // audio thread through the track's ring; the editor's own hit (a click
    // on a kit piece) on the GUI thread goes into the take directly.
    if (fromHost)
        recordLiveEvent(status, data1, data2, deltaFrames, false, realtime ? 1 : 0);
    else if (songTrack)
        songTrack->recordMidiInput(status, data1, data2, deltaFrames, true, false);
    if (!fromHost)
        midiEvents.fetch_add(1, std::memory_order_release);
    // A struck note is a tap while the recorder records over the playing
    // groove player; the recorder only queues it, on a ring of the thread
    // the note came on.
    TapInput* recorder = tapRecorder.load(std::memory_order_acquire);
    // The mask strips the channel, so note-ons of all 16 channels pass. Velocity 0 is a note-off
    // in MIDI and is no tap. The pointer was loaded once into a local, so the null test and the
    // calls below see the same value even if setTapRecorder stores another meanwhile.
    if (recorder != nullptr && (status & 0xF0) == 0x90 && data2 > 0 && recorder->isTapping()) {
        if (songPlug && songPlug->playerIsPlaying()) {
            const double rate = songPlug->getSampleRate();
            // An event marked immediate is placed where the pass stands now.
            // The player's clock leads the host by the latency: a tap struck
            // at a frame answers what sounded there, that much earlier. A
            // click answers what sounds now, which the player passed that
            // much earlier too.
            const int32_t heard = deltaFrames - songPlug->timelineLeadFrames();
            // Frames become beats. At 48000 Hz, 120 beats per minute, deltaFrames 0 and a lead of
            // 24000 frames, heard is -24000 and the tap lies at -24000 / 48000 * 120 / 60 = -1
            // beat. Immediate events get 0, and so does a sample rate of 0, which could not be
            // divided by.
            const double beats = realtime || rate <= 0.0 ? 0.0 : heard / rate * songPlug->getPlaybackTempo() / 60.0;
            // A key mapped onto a pad taps as the pad's own note: the
            // search knows the kit's notes, not the player's extra keys.
            const MidiTarget* target = data1 > 0 && data1 < 128 ? songPlug->pads().keyTarget(data1) : nullptr;
            // Only keys 1 to 127 are looked up, and a target whose key is not above 0 does not
            // replace the struck note.
            const int32_t note = target && target->key() > 0 ? target->key() : data1;
            if (fromHost)
                recorder->recordTap(data2, note, realtime, beats);
            else
                recorder->recordScreenTap(data2, note, realtime, beats);
        }
    }
}

void MVSongEditor::serveWorkingState()
{
    // A start and stop between two updates still runs the meter once.
    const bool started = workingStarted.exchange(false, std::memory_order_relaxed);
    const bool now = workingNow.load(std::memory_order_acquire);
    // For a load that began and ended since the last update, started is true and now is false:
    // this call raises plugWorking, then the comparison below lowers it at once, which sets
    // loadingFinished for the meter.
    if (started && !plugWorking)
        plugWorkingChanged(true);
    if (plugWorking != now)
        plugWorkingChanged(now);
}

// Acts only on a change, so a repeated start or stop does nothing. plugWorking follows the loader
// even while the editor is closed; the memory estimate and the end-of-load animation need an open,
// built editor.
void MVSongEditor::plugWorkingChanged(bool working)
{
    logDebug("PlugWorking\n");
    if (working && !plugWorking) {
        if (isEditorOpen() && isBuilt())
            computeExpectedMemory(true);
        plugWorking = true;
    } else if (!working && plugWorking) {
        plugWorking = false;
        if (isEditorOpen() && isBuilt()) {
            // The estimate is taken again at the end, as the kit's need may differ from what it
            // was when loading started.
            computeExpectedMemory(true);
            loadingFinished = true;
        }
    }
    logDebug("PlugWorking DONE\n");
}

void MVSongEditor::serveMidiActivity()
{
    const uint32_t events = midiEvents.load(std::memory_order_acquire);
    // Many events between two updates count as one on, and an update without new events counts as
    // an off. The test is for inequality, so the counter may wrap around.
    midiActivity(events != midiEventsSeen);
    midiEventsSeen = events;
}

void MVSongEditor::midiActivity(bool on)
{
    if (!isEditorOpen() || !isBuilt())
        return;
    const uint32_t now = currentTicks();
    const bool lit = midiActivityLed && midiActivityLed->getValue() > 0.5f;
    if (on) {
        if (midiActivityLed && !lit) {
            midiActivityLed->setValue(1.f);
            midiActivityLed->invalid();
        }
        // Further events while the lamp is lit only renew the time, without a redraw.
        lastOnTicks = now;
        return;
    }
    if (!lit)
        return;
    // Lit at 1000, an off at 1060 darkens the lamp at once. An off at 1030 is too early: the time
    // moves back to 50, and the next off, say at 1060, sees 1010 ms and darkens it. The unsigned
    // subtraction stays right when the tick counter wraps or the backdating goes below zero.
    if (now - lastOnTicks > kLampMinimumOn) {
        midiActivityLed->setValue(0.f);
        midiActivityLed->invalid();
    } else {
        lastOnTicks -= kLampBackdate;   // the next off darkens it
    }
}

bool MVSongEditor::isMidiLampLit() const
{
    return midiActivityLed && midiActivityLed->getValue() > 0.5f;
}

bool MVSongEditor::setKnobMode(int32_t mode)
{
    if (mode < -1 || mode > 2)
        return false;
    userKnobMode = mode;
    return true;
}

// --- export ---------------------------------------------------------------------------------

void MVSongEditor::startExport(const std::string& path)
{
    // One export at a time: a second request is refused with a log line and leaves the running
    // one's path and progress page untouched.
    if (exportRunning || !songPlug) {
        logDebug("Export of \"%s\" refused: %s\n", path.c_str(), exportRunning ? "one runs" : "no instrument");
        return;
    }
    exportPath = path;
    exportAborted = false;
    exportDialog = new ProgressDialog(this);
    openModalPage(exportDialog);
    if (songPlug->previewPlayer())
        songPlug->playerStop();
    if (positionSlider) {
        positionSlider->setValue(0.f);
        positionSlider->invalid();
    }
    // Must be set before the failure branch below, because runExport returns at once while it is
    // false and the progress page would stay open.
    exportRunning = true;
    const size_t separator = path.find_last_of("/\\");
    // Either slash separates: "/home/me/song.wav" gives "/home/me", and a bare "song.wav" gives an
    // empty folder.
    lastExportFolder = separator == std::string::npos ? std::string() : path.substr(0, separator);
    if (!songPlug->startExport()) {
        logError("The song export could not start\n");
        // A failed start takes the same way out as an abort: no file is written, the page closes
        // and the position returns to 0.
        exportAborted = true;
        runExport(true);
    }
}

// Called with force false on each periodic update until the export thread has ended. True means
// that the export is over and the editor restored, not that a file was written; a failed write is
// only logged.
bool MVSongEditor::runExport(bool force)
{
    if (!exportRunning || !songPlug)
        return false;
    if (songPlug->exportRunning() && !force)
        return false;
    // Force alone does not discard the result: after the wait, a completed export is still written
    // unless exportAborted is set.
    if (force)
        songPlug->endExport();   // waits for the thread
    if (!exportAborted && songPlug->lastExportResult() && songPlug->exportLeft()) {
        const SampleView* left = songPlug->exportLeft();
        const SampleView* right = songPlug->exportRight();
        if (!writeSampleWaveFile(exportPath.c_str(), exportBits, left, right, nullptr))
            logError("Could not write the song to \"%s\"\n", exportPath.c_str());
    }
    songPlug->endExport();
    exportRunning = false;
    // The modal slot may hold another page by now; that one is left open and only the pointer to
    // the dialog is dropped.
    if (exportDialog && getModalPage() == exportDialog)
        closeModalPage();
    exportDialog = nullptr;
    if (songView)
        songView->invalid();
    setSongPosition(0.0);
    if (songTrack)
        songTrack->setPlayHeadPosition(0.0);
    return true;
}

void MVSongEditor::abortExport()
{
    // Nothing is torn down here. The next runExport that finds the thread finished sees the flag,
    // skips the file and closes the page.
    exportAborted = true;
    if (songPlug)
        songPlug->requestExportStop();
}

void MVSongEditor::setExportProgress(float fraction)
{
    if (exportDialog)
        exportDialog->setExportProgress(std::min(fraction, 1.0f));
}

// --- displays --------------------------------------------------------------------------------

namespace {

// The next step's name on a list, empty when the list is.
std::string stepName(const std::deque<UndoEntry>& list)
{
    // A step opens with an entry whose continues flag is 0; its name is the step's.
    for (auto entry = list.rbegin(); entry != list.rend(); ++entry)
        if (!entry->continues)
            return entry->description;
    // Reached when no entry opens a step: the newest entry's name stands in.
    return list.empty() ? std::string() : list.back().description;
}

void showPossible(CControl* button, bool possible)
{
    if (!button)
        return;
    // Buttons with a disabled look of their own are switched through it; others merely stop taking
    // the mouse.
    if (auto* withLook = dynamic_cast<CKickButtonWithDisable*>(button))
        withLook->setEnabled(possible);
    else
        button->setMouseEnabled(possible);
    button->invalid();
}

}  // namespace

void MVSongEditor::updateUndoRedoButtons()
{
    if (!isBuilt() || !songTrack)
        return;
    const UndoHistory& history = songTrack->undoHistory();
    // Undo and redo are held back while recording or while an edit is still open (depth above 0),
    // since either would change the history under the running edit. The tooltips below depend on
    // the counts alone, so they name the step even then.
    const bool free = !songTrack->isRecording() && songTrack->editDepthNow() == 0;
    const bool canUndo = history.undoCount() > 0 && free;
    const bool canRedo = history.redoCount() > 0 && free;
    showPossible(undoButton, canUndo);
    showPossible(redoButton, canRedo);
    // Owned copies: the views keep their own, these outlive the next change.
    undoText = history.undoCount() > 0 ? "Undo " + stepName(history.undoEntries()) : "Nothing to undo ";
    redoText = history.redoCount() > 0 ? "Redo " + stepName(history.redoEntries()) : "Nothing to redo ";
    if (undoButton)
        setViewTooltip(undoButton, undoText.c_str());
    if (redoButton)
        setViewTooltip(redoButton, redoText.c_str());
}

// The numbers are menu positions and must match the order in which the menu is filled: 2/4 to 7/4
// take 0 to 5, so 4/4 gives 2, and the eighths follow from 6. 8/8 and 10/8 have no entry and give
// -1.
int32_t MVSongEditor::timeSignatureMenuIndex(int32_t numerator, int32_t denominator)
{
    if (denominator == 8) {
        switch (numerator) {
        case 5: return 6;
        case 6: return 7;
        case 7: return 8;
        case 9: return 9;
        case 11: return 10;
        case 12: return 11;
        default: return -1;
        }
    }
    return numerator >= 2 && numerator <= 7 ? numerator - 2 : -1;
}

void MVSongEditor::showTimeSignatureEntry(int32_t id)
{
    if (!timeSignatureMenu)
        return;
    if (id >= 0)
        timeSignatureMenu.select(id);
    timeSignatureMenu.redraw();
}

void MVSongEditor::openTimeSignatureMenu()
{
    if (timeSignatureMenu)
        timeSignatureMenu.view()->takeFocus();
}

void MVSongEditor::showTimeSignature()
{
    if (!songTrack)
        return;
    const int32_t index = timeSignatureMenuIndex(songTrack->numerator, songTrack->denominator);
    // A signature without an entry leaves the menu as it was; the standalone program still gets
    // the numbers.
    if (index >= 0)
        showTimeSignatureEntry(index);
    if (songPlug && songPlug->hostIsStandalone) {
        songPlug->sendToStandalone("tsnm", nullptr, float(songTrack->numerator));
        songPlug->sendToStandalone("tsdn", nullptr, float(songTrack->denominator));
    }
    if (songView)
        songView->invalid();
}

std::string MVSongEditor::tempoFieldText(double tempo, bool integerOnly)
{
    char text[48];
    // Rounding to hundredths first decides whether decimals would show: 120.004 becomes 12000 and
    // prints "120", while 120.5 becomes 12050 and prints "120.50", or "121" with integerOnly.
    const double hundredths = std::round(tempo * 100.0);
    if (!integerOnly && std::fmod(hundredths, 100.0) != 0.0) {
        // Locale-free "%.2f".
        const auto end = std::to_chars(text, text + sizeof text, tempo, std::chars_format::fixed, 2).ptr;
        return std::string(text, end);
    }
    const auto end = std::to_chars(text, text + sizeof text, int(tempo + 0.5)).ptr;
    return std::string(text, end);
}

void MVSongEditor::showTempo(bool force, bool integerOnly)
{
    if (!songPlug)
        return;
    const double tempo = songPlug->getPlaybackTempo();
    // A change of integerOnly alone does not refresh the field; that takes force.
    if (tempo == shownTempo && !force)
        return;
    shownTempo = tempo;
    if (tempoField) {
        tempoField->setText(tempoFieldText(tempo, integerOnly).c_str());
        tempoField->invalid();
    }
    if (tempoSlider) {
        // The slider runs from 0 to 1, so 160 beats per minute stands at 0.5. bounceValue pulls a
        // tempo above kMaxTempo back to the end.
        tempoSlider->setValue(float(tempo / kMaxTempo));
        tempoSlider->bounceValue();
        tempoSlider->invalid();
    }
}

int32_t MVSongEditor::songLengthInBars() const
{
    if (!songTrack || songTrack->numerator <= 0)
        return 0;
    double end = songTrack->getTrackEnd();
    // The song's own track type keeps its length in an atomic, which takes precedence over the end
    // found by getTrackEnd.
    if (auto* track = dynamic_cast<const MVSongMidiTrack*>(songTrack))
        end = track->trackLength.load(std::memory_order_relaxed);
    // The end is in quarter notes. In 6/8, an end of 36 gives 8 * 36 / (6 * 4) = 12 bars. The cast
    // drops an unfinished bar: 38 in 4/4 is 9.5 and gives 9.
    return int32_t(double(songTrack->denominator) * end / (double(songTrack->numerator) * 4.0));
}

void MVSongEditor::setSongLengthViews(CViewContainer* container, CTextEdit* field)
{
    songLengthContainer = container;
    songLengthField = field;
    songLengthTop = container ? int(container->getViewSize().top) : 0;
}

void MVSongEditor::showSongLengthField(int x)
{
    showSongLengthField(CPoint(x, songLengthTop));
}

void MVSongEditor::showSongLengthField(const CPoint& corner)
{
    if (!songLengthField || !songLengthContainer || !frame)
        return;
    char text[16];
    // to_chars writes no terminator, so one byte is kept back for it.
    const auto end = std::to_chars(text, text + sizeof text - 1, songLengthInBars()).ptr;
    *end = '\0';
    songLengthField->setText(text);
    // Its top-left corner at the point, moved back inside the frame.
    CRect at = songLengthContainer->getViewSize();
    // In a frame 800 wide, a dialog 200 wide asked for at 700 lands at 600. The inner max keeps
    // the upper bound from going below 0, which std::clamp does not allow, so a dialog wider than
    // the frame starts at 0.
    const int left = std::clamp(int(corner.x), 0, std::max(0, frame->getWidth() - int(at.getWidth())));
    const int top = std::clamp(int(corner.y), 0, std::max(0, frame->getHeight() - int(at.getHeight())));
    at.offset(left - at.left, top - at.top);
    songLengthContainer->setViewSize(at);
    // The mouse area is separate from the view size and has to move along, or clicks would still
    // be taken at the old place.
    songLengthContainer->setMouseableArea(at);
    bringViewToFront(songLengthContainer);
    songLengthContainer->setVisible(true);
    frame->setFocusView(songLengthField);
    frame->invalid();
}

void MVSongEditor::hideSongLengthField()
{
    if (!songLengthContainer)
        return;
    songLengthContainer->setVisible(false);
    if (frame)
        frame->invalid();
}

void MVSongEditor::showLoopState()
{
    if (!loopButton || !songTrack)
        return;
    loopButton->setValue(songTrack->isLoopActive() ? 1.f : 0.f);
    loopButton->invalid();
}

double MVSongEditor::songEnd() const
{
    return songTrack && songTrack->containerCount() > 0 ? songTrack->getTrackEnd() : -1.0;
}

bool MVSongEditor::isSongPlaying() const
{
    return songTrack && songTrack->isPlaying();
}

// --- sound library path ------------------------------------------------------------------------

bool MVSongEditor::isInsideProgramFolders(const std::string& path)
{
    // The system's program folders: a library there cannot be written by the user.
    for (const char* folder : {"/usr", "/opt"}) {
        const size_t n = std::char_traits<char>::length(folder);
        // The folder must match as a whole component at the start: "/usr" and "/usr/lib" do,
        // "/usrdata" and "/home/usr" do not. The size test comes first, so path[n] is read only
        // where the path goes on.
        if (path.compare(0, n, folder) == 0 && (path.size() == n || path[n] == '/' || path[n] == '\\'))
            return true;
    }
    return false;
}

void MVSongEditor::setSoundLibraryPath(const std::string& path)
{
    if (isInsideProgramFolders(path)) {
        // Only one path can wait; a later one that needs confirmation replaces it.
        pendingLibraryPath = path;
        confirmLibraryPath = true;
        return;
    }
    soundLibraryPathChosen(path);
}

void MVSongEditor::confirmSoundLibraryPath()
{
    confirmLibraryPath = false;
    // The pending state is emptied before the handler runs, so a handler that calls
    // setSoundLibraryPath again does not have its new pending path wiped. The clear is needed
    // because a moved-from string has no specified content.
    const std::string path = std::move(pendingLibraryPath);
    pendingLibraryPath.clear();
    if (!path.empty())
        soundLibraryPathChosen(path);
}

bool MVSongEditor::soundsFitInMemory()
{
    const uint32_t limit = songPlug ? songPlug->memoryLimitMB() : 0;
    // A limit of 0 means unlimited, which is also the answer without an instrument.
    return limit == 0 || sampleMemoryMB() <= limit;
}

// --- memory meter and busy indicator ---------------------------------------------------------------

int32_t MVSongEditor::kitKilobytesNeeded()
{
    const uint64_t bytes = songPlug ? songPlug->kitMemoryNeeded() : 0;
    // Capped before narrowing, so a huge kit cannot turn into a negative size. Bytes are rounded
    // down to whole kilobytes.
    return int32_t(std::min<uint64_t>(bytes / 1024, uint64_t(INT32_MAX)));
}

int32_t MVSongEditor::computeExpectedMemory(bool store)
{
    const int32_t kilobytes = kitKilobytesNeeded();
    if (store)
        expectedMemory = kilobytes;
    return kilobytes;
}

void MVSongEditor::updateMemoryMeter()
{
    char text[48];
    const uint32_t loaded = loadedSampleKilobytes();
    // Adding 512 rounds to the nearest megabyte: 1535 KB shows 1, 1536 KB shows 2.
    std::snprintf(text, sizeof text, "Loaded %d MB", int((loaded + 512) / 1024));
    if (plugWorking) {
        // No bar without an estimate; this also keeps the division below from a zero divisor.
        if (expectedMemory > 0) {
            if (memoryBar) {
                // 512 KB loaded of 2048 expected gives 0.25. The clamp holds the bar at full when
                // more is loaded than was estimated.
                memoryBar->setValue(std::clamp(float(loaded) / float(expectedMemory), 0.f, 1.f));
                if (!memoryBar->isVisible()) {
                    memoryBar->setVisible(true);
                    if (memoryBar2)
                        memoryBar2->setVisible(true);
                }
                if (memoryBar->isDirty())
                    memoryBar->invalid();
            }
        }
        // A new load cuts short the closing animation of the previous one.
        if (loadingAnimationView && loadingAnimationView->isVisible())
            loadingAnimationView->setVisible(false);
    }
    if (loadingFinished) {
        loadingFinished = false;
        // This has to come before the bar is hidden below, because its visibility tells whether
        // there was a meter to animate away.
        if (memoryBar && memoryBar->isVisible() && loadingAnimationView && frame) {
            loadingAnimationView->setVisible(true);
            loadingAnimationView->setValue(0.f);
            frame->getAnimator()->addAnimation(loadingAnimationView, kLoadingAnimation,
                                               new ControlValueAnimation(1.f, true, this),
                                               new Animation::LinearTimingFunction(kLoadingAnimationTime));
        }
        if (memoryBar) {
            memoryBar->invalid();
            memoryBar->setVisible(false);
        }
        if (memoryBar2 && !addOnLoaded)
            memoryBar2->setVisible(false);
    }
    if (memoryMeterLabel && memoryMeterLabel->getTooltipText() != text)
        setViewTooltip(memoryMeterLabel, text);
}

void MVSongEditor::advanceBusyIndicator(uint32_t now, uint32_t last)
{
    if (!busyIndicator)
        return;
    if (busy) {
        busyIndicator->setVisible(true);
        // One sweep takes a second: 0.75 plus 300 ms passes 1 and starts again at 0. The unsigned
        // difference survives a wrap of the tick counter.
        float value = busyIndicator->getValue() + float(now - last) / 1000.f;
        if (value > 1.f)
            value = 0.f;
        busyIndicator->setValue(value);
        busyIndicator->invalid();
    } else if (busyIndicator->isVisible()) {
        busyIndicator->invalid();
        busyIndicator->setVisible(false);
    }
}

// --- frame and lifecycle --------------------------------------------------------------------------

void MVSongEditor::createFrame(void* parentWindow)
{
    auto* created = new MvSongFrame(frameRect(), parentWindow, this, this);
    created->setDropListener(this);
    created->setPressObserver(this);
    installFrame(created);
}

MvSongFrame* MVSongEditor::songFrame() const
{
    // Null before the frame exists as well as for a frame of another type.
    return dynamic_cast<MvSongFrame*>(frame);
}

void MVSongEditor::destroyViews()
{
    // These pointers own nothing, so clearing them deletes no view. They go first, so that nothing
    // here points at a view once the base tears the window down.
    songView = nullptr;
    songMidiTrackView = nullptr;
    undoButton = redoButton = nullptr;
    tempoField = nullptr;
    tempoSlider = nullptr;
    timeSignatureMenu = ChoiceMenu();
    setSongLengthViews(nullptr, nullptr);
    memoryMeterLabel = nullptr;
    memoryBar = memoryBar2 = nullptr;
    loadingAnimationView = nullptr;
    busyIndicator = nullptr;
    midiActivityLed = nullptr;
    loopButton = nullptr;
    positionSlider = nullptr;
    // No real tempo equals -1, so the first showTempo after reopening fills the new field even if
    // the tempo is unchanged.
    shownTempo = -1.0;
    // The export page goes with the modal slot.
    exportDialog = nullptr;
    MidiLearnEditor<MvEditorBase, MVSongTrackPlug>::destroyViews();
}

void MVSongEditor::periodicUpdate()
{
    // Comes before updateMemoryMeter, so a load that just started or ended reaches the meter in
    // the same pass.
    serveWorkingState();
    serveMidiActivity();
    serveLearnState();
    updateMemoryMeter();
    const uint32_t now = currentTicks();
    // The first update has no earlier time and passes now twice, giving a step of 0 instead of a
    // jump.
    advanceBusyIndicator(now, updateTicksKnown ? lastUpdateTicks : now);
    lastUpdateTicks = now;
    updateTicksKnown = true;
    if (exportRunning && songPlug) {
        // Progress goes first, since runExport may close the page and drop the dialog.
        setExportProgress(songPlug->exportProgress());
        runExport(false);
    }
}
