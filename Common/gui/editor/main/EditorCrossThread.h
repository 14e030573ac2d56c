// The main editor's state that threads other than the GUI thread touch: the
// audio thread, the sample loader, the bounce thread and the instrument's
// idle raise these, the GUI thread's idle pass reads and clears them. Only
// atomics, two single-producer rings and the status text's buffer taken
// with a try flag live here, so no one blocks: a field that needs a lock or
// is used on the GUI thread alone belongs to another part of the editor.
//
// The part holds the editor's setStatusText and notify (any thread: atomics
// and the try flag only) and serveAudioNotices (the GUI thread's idle pass);
// the editor keeps them as forwards, as the instrument calls them there.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "gui/editor/main/PadHitRing.h"

struct EditorUpdateState;
namespace VSTGUI {
class COnOffButton;
}  // namespace VSTGUI

struct EditorCrossThread
{
    static constexpr uint32_t kMidiOutLampHold = 1000;  // ms the MIDI output lamp stays lit after activity

    // Any thread: a text taken only when the GUI is not reading the last one
    // (that text is skipped, the next one shows).
    void setStatusText(const char* text);
    // Any thread: 3 the library preset changed, 4 MIDI output activity.
    void notify(int32_t code);
    // GUI thread: the MIDI output lamp (now: the editor's ms clock), the
    // status text and the progress into what the update shows.
    void serveAudioNotices(EditorUpdateState& shown, VSTGUI::COnOffButton* midiOutLamp, uint32_t now);

    // The transport: the song's start, a change made off the GUI thread, and
    // the transport parameters' flags (MIDI learn or host automation).
    std::atomic<double> playStartPosition{0.0};      // beats where the song last started
    std::atomic<bool> playStartKnown{false};         // cleared once a rewind went back to it
    std::atomic<bool> transportShownPending{false};  // a transport change off the GUI thread
    std::atomic<bool> armedWhileStopped{false};
    std::atomic<bool> songChangedFlag{false};
    // The thread that made the editor; onGuiThread compares against it.
    std::atomic<std::thread::id> guiThread{std::this_thread::get_id()};
    // The instrument's program or library changed (any thread).
    std::atomic<bool> programChanged{false};
    std::atomic<bool> tapRecorderActive{false};
    std::atomic<uint32_t> audioStamp{0};           // the clock at the last audio block
    std::atomic<bool> windowShown{false};          // the views exist (read by the audio thread)
    std::atomic<int32_t> libraryPresetChanged{0};  // notify(3) may come from the audio thread
    std::atomic<bool> stateApplied{false};         // a state text was read (the host's thread)
    // Raised by the audio thread, the loader or the bounce thread.
    std::atomic<bool> midiOutActivity{false};
    std::atomic<bool> audioProcessed{false};
    std::atomic<float> progress{-1.f};
    // The instrument's hits as they were played (key in the low 16 bits,
    // velocity in the high 16 bits); the idle pass decodes them.
    PadHitRing instrumentHits;
    // Hits to show (byte 0 piece, byte 1 articulation, byte 2 velocity).
    PadHitRing padHitRing;
    // A status text written by a worker: a fixed buffer taken with a try flag.
    std::atomic<bool> statusBusy{false};
    std::atomic<bool> statusPending{false};
    char statusBuffer[128]{};
    // The instrument's idle: whether another instance holds the groove database.
    std::atomic<bool> databaseLockedElsewhere{false};
};
