// The instrument's side of the offline bounce of pads.
#include "plugin/OfflineBounce.h"

#include "plugin/BounceHost.h"
#include "plugin/BounceState.h"
#include "foundation/Log.h"
#include "mixer/Mixer.h"
#include "plugin/Mrv2Editor.h"
#include "plugin/PadBounce.h"
#include "kit/PadEntry.h"
#include "kit/PosHolder.h"
#include "kit/Position.h"

void OfflineBounce::startBounce(const std::string& folder, int32_t bits, int32_t options)
{
    state.targetFolder = folder;
    state.bits = bits;
    state.options = options;
    // The loader thread is stopped before the run's marks change and processing goes off, and
    // starts again after requested is set, so it meets the new state as a whole.
    instrument.stopLoaderThread();
    state.busy.store(true, std::memory_order_release);
    // Clears a cancel left from an earlier run, such as the one runBounce raises on an error; left
    // set, it would make the next run skip every pad entry.
    state.cancel.store(false, std::memory_order_release);
    state.errorCount = 0;
    suspendForBounce();
    state.requested.store(true, std::memory_order_release);
    instrument.startLoaderThread();
}

void OfflineBounce::startBounceSelection(const std::string& folder, int32_t bits, int32_t options,
                                         Position* selection, Pad* pad, const std::string& padName)
{
    // The target is stored before startBounce, because the release store of requested in there
    // publishes it together with folder, bits and options.
    state.selection = selection;
    state.pad = pad;
    state.padName = padName;
    startBounce(folder, bits, options);
}

void OfflineBounce::suspendForBounce()
{
    // A second call must not save again: by then the instrument may hold the bounce's own rate and
    // block size, and the host's values would be lost.
    if (state.suspended)
        return;
    instrument.switchProcessingOff();
    state.savedSampleRate = instrument.hostSampleRate();
    state.savedBlockSize = instrument.hostBlockSize();
    state.suspended = true;
}

void OfflineBounce::resumeAfterBounce()
{
    // Rate, block size and latencies are put back while processing is still off. Without a
    // suspension, just the two marks are cleared.
    if (state.suspended) {
        state.suspended = false;
        if (state.savedSampleRate != instrument.hostSampleRate())
            instrument.setHostSampleRate(state.savedSampleRate);
        if (state.savedBlockSize != instrument.hostBlockSize()) {
            instrument.setHostBlockSize(state.savedBlockSize);
            Mixer& mixer = instrument.bounceMixer();
            if (mixer.maxOutputLatency != 0 && mixer.latcomp)
                mixer.computeLatencies(mixer.activeOrder());
        }
        instrument.switchProcessingOn();
    }
    // The run is over: a later start finds the marks clear.
    state.requested.store(false, std::memory_order_release);
    state.busy.store(false, std::memory_order_release);
}

// A pad takes precedence over a selection, and a selection over the whole kit. Cancel is looked at
// between pad entries here and between layers inside BouncePad.
void OfflineBounce::runBounce()
{
    BounceState& b = state;
    const std::string folder = b.targetFolder;
    auto bounceEntries = [&](const Position& position) {
        for (const PadEntry& entry : position.padEntries) {
            if (b.cancel.load(std::memory_order_acquire))
                return;
            if (entry.pad == nullptr)
                continue;
            const std::string status = position.name + ": " + entry.lookupName();
            editorStatusText(status.c_str());
            b.resultPeak = BouncePad(instrument, folder, *entry.pad, b.bits, b.options);
            // One output that fails to open ends the run: with three entries and an error in the
            // second, the third is not bounced.
            if (b.errorCount != 0)
                b.cancel.store(true, std::memory_order_release);
        }
    };
    if (b.pad != nullptr) {
        editorStatusText(b.padName.c_str());
        b.resultPeak = BouncePad(instrument, folder, *b.pad, b.bits, b.options);
    } else if (b.selection != nullptr) {
        bounceEntries(*b.selection);
    } else {
        const PosHolder& positions = instrument.bouncePositions();
        for (size_t i = 0; i < positions.size() && !b.cancel.load(std::memory_order_acquire); ++i)
            if (const Position* position = positions.at(int(i)))
                bounceEntries(*position);
    }
    // Only requested is cleared here; busy stays set until resumeAfterBounce has brought the
    // instrument back.
    b.requested.store(false, std::memory_order_release);
    editorStatusText("");
}

void OfflineBounce::editorStatusText(const char* text)
{
    if (Mrv2Editor* view = instrument.bounceEditor())
        view->setStatusText(text);
}
