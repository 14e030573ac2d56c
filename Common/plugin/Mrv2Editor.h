// The instrument's editor as the instrument core sees it: the window state
// and the displays that the processing road and the GUI operations tell.
// The editor views implement these operations; the instrument hands the
// editor's kit object (kitEditor, which the host's editor opcodes reach) to
// the VST2 layer and calls the editor only through this class. An
// instrument without an editor (no GUI built into the deliverable) skips
// every call. The instrument core links no widget kit: the editor brings it.
#pragma once

#include "platform/vst2/AEffEditor.h"
#include "foundation/ReaderContext.h"
#include "foundation/TextStream.h"

#include <cstdint>

class Zod2Idiz;

class Mrv2Editor
{
public:
    virtual ~Mrv2Editor() = default;

    // The editor as the VST2 layer knows it (the instrument owns it through
    // that pointer and deletes it with itself).
    virtual AEffEditor* kitEditor() = 0;

    // Whether the window is open; builds the views of an open window that
    // waited for the instrument (after its initialisation, a kit load or a
    // state).
    virtual bool isEditorOpen() { return false; }
    virtual void buildViewsIfPending() {}

    // The instrument goes away: stop worker threads, clear the idle hook.
    virtual void instrumentClosing() {}
    // At the instrument's open.
    virtual void basicInit() {}
    // After a sample-rate change.
    virtual void markForUpdate() {}

    // Displays told by the processing road (some on the audio thread).
    virtual void showPadHit(int32_t /*key*/, int32_t /*flag*/) {}
    virtual void midiInputLight(bool /*on*/) {}
    virtual void showMidiInput(int32_t /*status*/, int32_t /*data1*/) {}
    virtual void setStatusText(const char* /*text*/) {}
    virtual void showProgress(float /*fraction*/) {}
    virtual void refreshTransport() {}
    // 3: program changed; 4: MIDI output activity.
    virtual void notify(int32_t /*code*/) {}
    virtual void audioTap(float** /*outputs*/, int32_t /*frames*/) {}

    // Kit displays.
    virtual void refreshKitDisplay() {}
    virtual void showNoKit() {}
    virtual void refreshPresetDisplay() {}

    // Song and transport.
    virtual void recordMidi(int32_t /*status*/, int32_t /*data1*/, int32_t /*data2*/, int32_t /*deltaFrames*/,
                            bool /*realtime*/, bool /*fromHost*/) {}
    virtual bool captureRunning() { return false; }
    // The song track's undo and redo lists changed (GUI thread).
    virtual void undoCountsChanged(int32_t /*undoCount*/, int32_t /*redoCount*/) {}
    // The groove player finished its last pass (audio thread: only take note).
    virtual void groovePlayerStopped() {}
    // The editor's block of the instrument's state text ("Editor {" … "}")
    // and its reading; the state passes the indexes -1, -1, -1. Without a
    // block of its own the editor writes nothing and skips what it reads.
    virtual void writeStateBlock(TextStream& /*out*/, int32_t /*a*/, int32_t /*b*/, int32_t /*c*/) {}
    virtual int readStateBlock(ReaderContext& ctx, int32_t /*a*/, int32_t /*b*/, int32_t /*c*/)
    {
        ctx.skipBlock();
        return 1;
    }
    // A state text was read: every view shows the new state (no kit yet:
    // the general update; with one: the views are rebuilt).
    virtual void updateAllViews() {}
    virtual void rebuildViews() {}
    // The standalone program switched its metronome: the editor's button
    // shows the new state.
    virtual void setMetronomeButton(bool /*on*/) {}
};

// Creates the instrument's editor, or null when the deliverable carries none.
Mrv2Editor* createEditor(Zod2Idiz* instrument);
// The deliverable (or a test program) that carries an editor installs its
// maker before instruments are created; null: no editor.
using EditorFactory = Mrv2Editor* (*)(Zod2Idiz* instrument);
void setEditorFactory(EditorFactory factory);
