// The vendor-specific codes of the instrument and the standalone program.
#include "plugin/VendorCodes.h"

#include "plugin/ClickSounds.h"
#include "foundation/ConfigFile.h"
#include "foundation/Log.h"
#include "mixer/GainLaws.h"
#include "mixer/Mic.h"
#include "plugin/MV2BaseClass.h"
#include "plugin/Mrv2Editor.h"
#include "plugin/XPad.h"
#include "midi/SongTrack.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

constexpr int32_t kBrwk = vstFourCC("brwk");

// A host text copied with a bound: at most kHostTextBound bytes, up to its
// first NUL, control characters replaced.
std::string boundedHostText(const void* ptr, size_t bound)
{
    if (ptr == nullptr)
        return {};
    const char* text = static_cast<const char*>(ptr);
    std::string copy(text, strnlen(text, bound));
    for (char& c : copy)
        if (static_cast<unsigned char>(c) < 32)
            c = '?';
    return copy;
}

}  // namespace

intptr_t VendorCodes::sendToStandalone(const char* code, void* ptr, float opt)
{
    if (!kit.hostIsStandalone || std::strlen(code) != 4)
        return 0;
    const int32_t value = int32_t(uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16
                                  | uint32_t(uint8_t(code[2])) << 8 | uint32_t(uint8_t(code[3])));
    return kit.hostVendorSpecific(kBrwk, value, ptr, opt);
}

void VendorCodes::setSongPlaying(bool play)
{
    // The standalone program owns the transport: the song follows it, so the
    // program is told to play from the song's position, or to stop.
    if (kit.hostIsStandalone) {
        if (play) {
            kit.songSequencer->setFixedTempo(0.0);
            sendToStandalone("splp", nullptr, float(kit.songArrangement()->getPlayHeadPosition()));
        } else {
            sendToStandalone("stop", nullptr, 0.0f);
        }
    }
    if (play)
        kit.startSongPlayback();
    else
        kit.stopSongPlayback();
}

intptr_t VendorCodes::vendorSpecific(intptr_t base, int32_t index, intptr_t value, void* ptr, float opt)
{
    if (index != kBrwk)
        return base;
    auto is = [value](const char(&code)[5]) { return value == intptr_t(vstFourCC(code)); };

    if (is("vers")) {
        if (ptr != nullptr)
            kit.hostVersion = boundedHostText(ptr, kHostTextBound);
        return 1;
    }
    if (is("bldn")) {
        if (ptr != nullptr)
            kit.hostBuild = boundedHostText(ptr, kHostTextBound);
        return 1;
    }
    if (is("cl1v")) {
        // The click sounds' fader: one float the audio thread reads per block,
        // within what a channel text may carry (NaN changes nothing).
        if (Mic* click = clicks.channels.mic(0); click != nullptr && opt == opt)
            click->volume.store(std::clamp(opt, 0.0f, kMaxTextGain));
        return 1;
    }
    if (is("cl2v"))
        return 1;
    if (is("clr1")) {
        ConfigFile empty;
        if (empty.open("empty")) {
            const bool wasActive = kit.isActive();
            if (!wasActive || kit.GoUnActive()) {
                kit.applyChunk(empty);
                if (wasActive)
                    kit.GoActive();
            } else {
                logError("The empty state was not applied: the audio thread did not leave its block\n");
            }
        } else {
            logError("No \"empty\" state text: the instrument is left as it is\n");
        }
        empty.close();
        return 1;
    }
    if (is("metr")) {
        // The standalone program clicks itself: its state only shows on the
        // editor's button, and the instrument's own click stays as it is.
        if (Mrv2Editor* view = kit.mrvEditor())
            view->setMetronomeButton(opt > 0.0f);
        return 1;
    }
    if (is("mich")) {
        // Channels 1 to 16, 0 for all; anything else (NaN included) leaves
        // the filter as it is.
        const int32_t channel = opt == opt && opt > -0.5f && opt < 16.5f ? int32_t(opt + 0.1f) - 1 : -2;
        if (channel < -1 || channel > 15) {
            logError("vendorSpecific 'mich' with channel %g refused (0 to 16)\n", double(opt));
            return 1;
        }
        kit.midiInChannel.store(channel, std::memory_order_release);
        return 1;
    }
    if (is("strt")) {
        setSongPlaying(true);
        return 1;
    }
    if (is("stop")) {
        setSongPlaying(false);
        return 1;
    }
    if (is("trln")) {
        // The song's end in beats: the end of its last block, -1 without one.
        const SongTrack* song = kit.songArrangement();
        const float end = song && song->containerCount() > 0 ? float(song->getTrackEnd()) : -1.0f;
        return sendToStandalone("trln", nullptr, end);
    }
    return 0;
}
