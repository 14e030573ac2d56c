// The instrument's side of the offline bounce: taking the instrument out of
// processing and back, the run over a pad, a kit position or the whole kit,
// and the reset that makes every render start from silence.
#include "plugin/Zod2Idiz.h"

#include "foundation/Log.h"
#include "plugin/Mrv2Editor.h"
#include "sampler/Pad.h"
#include "plugin/PadBounce.h"
#include "kit/PosHolder.h"

// Runs an offline bounce in stages around a shared bounceState. Starting stores the settings,
// stops the loader, takes the instrument out of processing and restarts the loader thread with the
// request mark set. runBounce then renders what the state selects, and resumeAfterBounce restores
// the sample rate and block size and clears the marks. The request mark is stored last, with
// release order, so a thread that acquires it also sees the folder, bits and options.
void Zod2Idiz::startBounce(const std::string& folder, int32_t bits, int32_t options)
{
    bounceState.targetFolder = folder;
    bounceState.bits = bits;
    bounceState.options = options;
    stopLoader();
    bounceState.busy.store(true, std::memory_order_release);
    bounceState.cancel.store(false, std::memory_order_release);
    bounceState.errorCount = 0;
    suspendForBounce();
    bounceState.requested.store(true, std::memory_order_release);
    Loader::start();
}

void Zod2Idiz::startBounceSelection(const std::string& folder, int32_t bits, int32_t options, Position* selection,
                                    Pad* pad)
{
    // Selection and pad must be in place before startBounce raises the request. If both are set
    // the pad wins, and if both are null the whole kit is rendered.
    bounceState.selection = selection;
    bounceState.pad = pad;
    startBounce(folder, bits, options);
}

void Zod2Idiz::suspendForBounce()
{
    // A second call must not save again: by then the rate and block size may be the render's, and
    // the host's values would be lost.
    if (bounceState.suspended)
        return;
    GoUnActive();
    bounceState.savedSampleRate = getSampleRate();
    bounceState.savedBlockSize = getBlockSize();
    bounceState.suspended = true;
}

void Zod2Idiz::resumeAfterBounce()
{
    if (bounceState.suspended) {
        bounceState.suspended = false;
        if (bounceState.savedSampleRate != getSampleRate())
            setSampleRate(bounceState.savedSampleRate);
        if (bounceState.savedBlockSize != getBlockSize()) {
            setBlockSize(bounceState.savedBlockSize);
            // Latencies are worked out again after a block size change, provided compensation is
            // on and some output has latency.
            Mixer& mixer = getMixer();
            if (mixer.maxOutputLatency != 0 && mixer.latcomp)
                mixer.computeLatencies(mixer.activeOrder());
        }
        // Processing resumes once rate and block size are back, so no block runs with the render's
        // values.
        GoActive();
    }
    // The run is over: a later start finds the marks clear.
    bounceState.requested.store(false, std::memory_order_release);
    bounceState.busy.store(false, std::memory_order_release);
}

void Zod2Idiz::runBounce()
{
    BounceState& b = bounceState;
    const std::string folder = b.targetFolder;
    auto bounceEntries = [&](const Position& position) {
        for (const PadEntry& entry : position.padEntries) {
            // Cancel is checked between pads, so a pad already being rendered is finished first.
            if (b.cancel.load(std::memory_order_acquire))
                return;
            if (entry.pad == nullptr)
                continue;
            const std::string status = position.name + ": " + entry.lookupName();
            editorStatusText(status.c_str());
            b.resultPeak = BouncePad(*this, folder, *entry.pad, b.bits, b.options);
            // An error raises the same cancel mark, which ends this position and also the loop
            // over the kit below.
            if (b.errorCount != 0)
                b.cancel.store(true, std::memory_order_release);
        }
    };
    if (b.pad != nullptr) {
        editorStatusText(b.pad->padName.c_str());
        b.resultPeak = BouncePad(*this, folder, *b.pad, b.bits, b.options);
    } else if (b.selection != nullptr) {
        bounceEntries(*b.selection);
    } else {
        const PosHolder& positions = kitSetup().positions();
        for (size_t i = 0; i < positions.size() && !b.cancel.load(std::memory_order_acquire); ++i)
            if (const Position* position = positions.at(int(i)))
                bounceEntries(*position);
    }
    b.requested.store(false, std::memory_order_release);
    editorStatusText("");
}

void Zod2Idiz::resetForRender()
{
    // Voices are stopped before the buffers are cleared, so none can write sound into them again.
    stopAllVoicesAll();
    Mixer& mixer = getMixer();
    if (allocatedFrames_ > 0)
        mixer.clearAll(allocatedFrames_);
    mixer.reset();
    resetResamplers();
    carryCount = 0;
    engineRestarted();
}

void Zod2Idiz::editorProgress(float fraction)
{
    if (Mrv2Editor* view = mrvEditor())
        view->showProgress(fraction);
}

void Zod2Idiz::editorStatusText(const char* text)
{
    if (Mrv2Editor* view = mrvEditor())
        view->setStatusText(text);
}
