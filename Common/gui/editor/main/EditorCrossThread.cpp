/*
 * Carries status texts, lamp activity and progress from other threads to the GUI thread without
 * making either side wait. setStatusText and notify leave their values in atomics and a fixed
 * buffer; serveAudioNotices takes them in the idle pass and copies them into EditorUpdateState.
 * The text buffer belongs to whoever turns statusBusy from false to true, and the side that finds
 * it true gives up at once.
 */
#include "gui/editor/main/EditorCrossThread.h"

#include <cstring>

#include "gui/editor/main/EditorUpdateState.h"
#include "platform/vstgui/view/COnOffButton.h"

namespace {

// A lamp lights at activity and goes out after its hold time without any.
void updateActivityLamp(bool activity, uint32_t now, uint32_t& litAt, bool& lit, VSTGUI::COnOffButton* lamp)
{
    // The age is an unsigned difference, so it survives a wrap of the clock: litAt 0xFFFFFF00 and
    // now 0x100 give 512, still within the hold of 1000.
    if (activity) {
        litAt = now;
        lit = true;
    } else if (lit && now - litAt > EditorCrossThread::kMidiOutLampHold) {
        lit = false;
    }
    if (lamp && lamp->getValue() != (lit ? 1.f : 0.f)) {
        lamp->setValue(lit ? 1.f : 0.f);
        lamp->invalid();
    }
}

}  // namespace

void EditorCrossThread::setStatusText(const char* text)
{
    if (!text || statusBusy.exchange(true, std::memory_order_acquire))
        return;  // the GUI is reading it: this text is skipped, the next one shows
    std::strncpy(statusBuffer, text, sizeof(statusBuffer) - 1);
    // strncpy writes no terminator when the text has 127 characters or more; such a text is cut to
    // 127.
    statusBuffer[sizeof(statusBuffer) - 1] = '\0';
    // Relaxed is enough here, because the release of statusBusy below publishes both the buffer
    // and this flag.
    statusPending.store(true, std::memory_order_relaxed);
    statusBusy.store(false, std::memory_order_release);
}

void EditorCrossThread::notify(int32_t code)
{
    if (code == 4)
        midiOutActivity.store(true, std::memory_order_release);
    else if (code == 3)
        libraryPresetChanged.store(1, std::memory_order_release);
}

void EditorCrossThread::serveAudioNotices(EditorUpdateState& shown, VSTGUI::COnOffButton* midiOutLamp, uint32_t now)
{
    updateActivityLamp(midiOutActivity.exchange(false, std::memory_order_acq_rel), now, shown.midiOutLitAt,
                       shown.midiOutLit, midiOutLamp);
    // If a writer holds the buffer, the text stays pending and the next idle pass takes it.
    if (!statusBusy.exchange(true, std::memory_order_acquire)) {
        if (statusPending.exchange(false, std::memory_order_relaxed))
            shown.statusText = statusBuffer;
        statusBusy.store(false, std::memory_order_release);
    }
    shown.progressShown = progress.load(std::memory_order_acquire);
}
