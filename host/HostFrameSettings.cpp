// The audio, MIDI and window preferences: restored at start-up, saved at exit.
#include "host/HostFrame.h"

#include "host/DeviceTypeNames.h"
#include "host/HostPrefs.h"
#include "foundation/Log.h"
#include "host/SoloWorkThread.h"
#include "host/solohost.h"

#include <algorithm>

namespace {

std::vector<std::string> splitList(const std::string& text)
{
    std::vector<std::string> items;
    size_t start = 0;
    while (start <= text.size()) {
        // find gives npos behind the last separator, which min turns into the text's length. start
        // then passes the end and the loop stops. Empty pieces are dropped, so "a;;b" gives a and
        // b.
        const size_t end = std::min(text.find(';', start), text.size());
        if (end > start)
            items.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

// current first, then each earlier item that differs from it, never one twice.
std::string mostRecentFirst(const std::string& current, const std::string& earlier)
{
    std::vector<std::string> items;
    if (!current.empty())
        items.push_back(current);
    // With "B" as current and "A;B;C" as earlier the result is "B;A;C". An empty current adds
    // nothing, and the earlier order stays.
    for (const std::string& item : splitList(earlier))
        if (std::find(items.begin(), items.end(), item) == items.end())
            items.push_back(item);
    std::string text;
    for (size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : ";") + items[i];
    return text;
}

std::string routingName(int output)
{
    return "EffectRouting" + std::to_string(output);
}

// "MidiDevice", then "MidiDevice1", "MidiDevice2", ...
std::string midiDeviceName(size_t position)
{
    return position == 0 ? std::string("MidiDevice") : "MidiDevice" + std::to_string(position);
}

// The stored names up to the first empty value, each once; count: values read.
std::vector<std::string> storedMidiNames(size_t& count)
{
    std::vector<std::string> names;
    count = 0;
    // count includes repeated names, which the list itself leaves out: stored values A, A, B give
    // two names and a count of 3. saveMidiSettings needs the full count to remove the surplus
    // entries.
    for (;; ++count) {
        const std::string name = prefsReadString(midiDeviceName(count));
        if (name.empty())
            break;
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    return names;
}

}  // namespace

std::unique_ptr<AudioHost> HostFrame::makeAudioHost()
{
    return std::make_unique<AudioHost>(this);
}

// --- audio ---------------------------------------------------------------------------------

bool HostFrame::loadAudioSettings()
{
    storedOutputDevice_ = prefsReadString("AudioOutDevice");
    const std::string storedType = deviceTypeFromApiName(prefsReadString("AudioAPI"));
    int bufferSize = 0;   // an ASIO driver chooses its own
    if (storedType != "ASIO") {
        bufferSize = prefsReadInt("BufferSize");
        // A size outside the limits is replaced by the default, not moved to the nearest limit.
        if (bufferSize < kSmallestBufferSize || bufferSize > kLargestBufferSize)
            bufferSize = kDefaultBufferSize;
    }

    // The earlier host is let go before the new one is made, so the two never exist side by side.
    releaseAudioHost();
    audioHost_ = makeAudioHost();
    if (engine_ != nullptr) {
        workThread_ = std::make_unique<SoloWorkThread>(engine_);
        // Processor and engine are connected before initialise, so a device that starts there
        // already has something to call.
        audioHost_->setProcessor(workThread_.get());
        engine_->setAudioHost(audioHost_.get());
    }
    audioHost_->initialise();
    // What initialisation found, to go back to when nothing stored opens.
    const std::string foundType = audioHost_->getDeviceTypeName();
    const std::string foundOutput = audioHost_->getOutputDeviceName();
    const std::string foundInput = audioHost_->getInputDeviceName();
    const int foundBuffer = audioHost_->getBufferSize();

    // The stored device is tried only when both its type and its name are known; otherwise the one
    // found by initialise stays. The chain below runs only if this attempt fails.
    if (!storedType.empty() && !storedOutputDevice_.empty()
        && !audioHost_->openNewDev(storedType, storedOutputDevice_, "", bufferSize)) {
        bool opened = false;
        const std::vector<std::string> types = splitList(prefsReadString("OldAPIs"));
        const std::vector<std::string> devices = splitList(prefsReadString("OldOutDevices"));
        // Types and devices are stored as two separate lists, so which belonged together is not
        // known and each pair is tried, the most recent first, until one opens.
        for (const std::string& type : types) {
            for (const std::string& device : devices) {
                if (audioHost_->openNewDev(deviceTypeFromApiName(type), device, "", bufferSize)) {
                    opened = true;
                    break;
                }
            }
            if (opened)
                break;
        }
        if (opened) {
            // An older device stands in for this run only: the preferred one stays stored.
            saveAudioSettings_ = false;
        } else if (!foundType.empty()) {
            audioHost_->openNewDev(foundType, foundOutput, foundInput, foundBuffer);
        }
    }
    // Read back from the host, since the device may have settled on another size than the one
    // asked for.
    bufferSize_ = audioHost_->getBufferSize();

    const bool multiOut = prefsReadInt("MultiOut") != 0;
    if (engine_ != nullptr)
        engine_->setMultiOut(multiOut);
    // The first two routes are on in either mode; the others follow the MultiOut setting. This
    // comes before applyStoredRouting, which may still switch single routes off.
    for (int route = 0; route < AudioHost::kRoutes; ++route)
        audioHost_->setRouteEnabled(route, multiOut || route < 2);
    applyStoredRouting();
    // Has to wait until the device is open, because it acts on the type of the device in use.
    followAudioDeviceWithMidi();
    return true;
}

void HostFrame::applyStoredRouting()
{
    const int channels = audioHost_->getNumOutputChannels();
    const int outputs = engine_ != nullptr ? engine_->getOutputCount() : solohost::kOutputCount;
    struct Route
    {
        bool change = false;
        bool enabled = true;
        int target = 0;
    };
    // The stored values are gathered here first and applied only when all were found valid, so a
    // bad entry near the end cannot leave half a routing behind.
    std::vector<Route> routes(static_cast<size_t>(outputs));
    bool any = false;
    bool valid = true;
    for (int i = 0; i < outputs && valid; ++i) {
        // A positive value is a channel counted from 1, a negative one means the output is off,
        // and 0 means nothing was stored. On a two-channel device 2 leads to channel index 1,
        // while 3 discards the whole routing.
        const int stored = prefsReadInt(routingName(i));
        if (stored > channels) {
            // A channel the device does not have: the whole routing falls back.
            valid = false;
        } else if (stored > 0) {
            routes[size_t(i)] = Route{true, true, stored - 1};
            any = true;
        } else if (stored < 0) {
            routes[size_t(i)] = Route{true, false, audioHost_->getRouteTarget(i)};
            any = true;
        }
    }
    // The fallback sends the first two outputs straight to the first two channels and leaves the
    // other routes as they are.
    if (!valid || !any) {
        for (int i = 0; i < 2; ++i) {
            audioHost_->setRouteEnabled(i, true);
            audioHost_->setRouteTarget(i, i);
        }
        return;
    }
    for (int i = 0; i < outputs; ++i) {
        const Route& route = routes[size_t(i)];
        if (!route.change)
            continue;
        // A stored channel changes only the target. Whether the route is on was decided before by
        // the MultiOut setting.
        if (route.enabled)
            audioHost_->setRouteTarget(i, route.target);
        else
            audioHost_->setRouteEnabled(i, false);
    }
}

void HostFrame::saveAudioSettings()
{
    if (audioHost_ == nullptr)
        return;
    // The host must let go of the work thread before it is destroyed at the end of this method.
    // Both steps happen even when the settings are not to be stored.
    audioHost_->setProcessor(nullptr);
    if (saveAudioSettings_) {
        const std::string output = audioHost_->getOutputDeviceName();
        prefsWriteString("AudioOutDevice", output);
        // The device in use moves to the front of the list, which loadAudioSettings searches from
        // the front when the preferred one does not open.
        prefsWriteString("OldOutDevices", mostRecentFirst(output, prefsReadString("OldOutDevices")));
        const std::string api = apiNameFromDeviceType(audioHost_->getDeviceTypeName());
        prefsWriteString("AudioAPI", api);
        prefsWriteString("OldAPIs", mostRecentFirst(api, prefsReadString("OldAPIs")));
        prefsWriteInt("BufferSize", audioHost_->getBufferSize());
        const int outputs = engine_ != nullptr ? engine_->getOutputCount() : solohost::kOutputCount;
        for (int i = 0; i < outputs; ++i) {
            prefsDelete(routingName(i));
            // The counterpart of applyStoredRouting: channel index 0 is stored as 1 and a disabled
            // route as -1, which keeps 0 free for an output that was never stored.
            prefsWriteInt(routingName(i), audioHost_->isRouteEnabled(i) ? audioHost_->getRouteTarget(i) + 1 : -1);
        }
        prefsWriteInt("MultiOut", engine_ != nullptr && engine_->getMultiOut() ? 1 : 0);
    }
    workThread_.reset();
}

// --- MIDI ----------------------------------------------------------------------------------

std::vector<std::string> HostFrame::loadMidiSettings()
{
    midiChannel_ = uint32_t(prefsReadInt("MidiChannel"));
    size_t count = 0;
    // The count matters only when the list is written back, so it is dropped here.
    return storedMidiNames(count);
}

void HostFrame::initMidiInput()
{
    std::vector<std::string> names = loadMidiSettings();
    // init stands first so that it runs even when no names are stored; the inputs can then still
    // be chosen later.
    if (midiIn_->init() && !names.empty())
        midiIn_->openDevicesByName(names);
    setMidiChannel(int32_t(midiChannel_));
    midiIn_->setHost(engine_);
    if (engine_ != nullptr)
        engine_->setMidiInDevice(midiIn_.get());
}

bool HostFrame::followAudioDeviceWithMidi()
{
    if (audioHost_ == nullptr || audioHost_->getDeviceTypeName() != "JACK")
        return false;
    // There is nothing to do without JACK inputs, or when their ports already run, so calling this
    // again after a change of device does no harm.
    JackMidiInputs* jack = midiIn_->jackInputs();
    if (jack == nullptr || jack->running())
        return false;
    if (!midiIn_->startJackPorts(kJackMidiPorts))
        return false;
    size_t count = 0;
    // The names are read again because the ports started just now may be among them, and those
    // could not be opened before they existed.
    std::vector<std::string> names = storedMidiNames(count);
    // Nothing was ever stored (the channel is saved with every exit): the
    // program's own ports play at once, as a JACK program's ports do.
    int channel = 0;
    if (!prefsReadIntChecked("MidiChannel", channel))
        for (int port = 0; port < jack->count(); ++port)
            names.push_back(JackMidiInputs::inputName(port));
    if (!names.empty())
        midiIn_->openDevicesByName(names);
    // The channel is set once more after the inputs have been opened.
    setMidiChannel(int32_t(midiChannel_));
    logDebug("MIDI input: %d JACK MIDI port(s) of the JACK audio device\n", jack->count());
    return true;
}

void HostFrame::saveMidiSettings()
{
    size_t storedCount = 0;
    std::vector<std::string> names = storedMidiNames(storedCount);

    // Only inputs present now change the list: a stored input that is
    // unplugged today stays stored for the day it comes back.
    const std::vector<int>& opened = midiIn_->openedInputs();
    const int devices = midiIn_->getDeviceCount();
    // input counts inputs only, the numbering that openedInputs uses. With an output, then inputs
    // A and B, and 1 as the opened number, it is B that is open.
    for (int device = 0, input = 0; device < devices; ++device) {
        std::string name;
        bool isInput = false;
        midiIn_->getDeviceName(device, name, isInput);
        if (!isInput)
            continue;
        const bool open = std::find(opened.begin(), opened.end(), input) != opened.end();
        // Counted before the test for an empty name, since an unnamed input also takes up a
        // number.
        ++input;
        if (name.empty())
            continue;
        const auto stored = std::find(names.begin(), names.end(), name);
        // A listed input that is present but closed is taken out, and an open one not yet listed
        // is added at the end. In the other two cases the list already agrees.
        if (stored != names.end() && !open)
            names.erase(stored);
        else if (stored == names.end() && open)
            names.push_back(name);
    }

    // The new list is written before the old values beyond it go: a crash in
    // between leaves a stale name at worst, never a lost one.
    bool written = true;
    for (size_t i = 0; i < names.size() && written; ++i)
        written = prefsWriteString(midiDeviceName(i), names[i]);
    if (written) {
        // With three values stored before and two names now, the third is deleted; storedMidiNames
        // would otherwise read on into it. When the list has grown, the loop does not run.
        for (size_t i = names.size(); i < storedCount; ++i)
            prefsDelete(midiDeviceName(i));
    } else {
        logError("The MIDI inputs could not be stored; the earlier list is kept\n");
    }

    // Comes after the list of opened inputs was used; closing first would make each present input
    // look switched off and drop it from the stored names.
    midiIn_->closeAll();
    // Written even if the names could not be stored. Its mere presence tells
    // followAudioDeviceWithMidi that settings were saved before, so it no longer opens all JACK
    // ports by itself.
    prefsWriteInt("MidiChannel", int(midiChannel_));
}

// --- window --------------------------------------------------------------------------------

void HostFrame::saveWindowPosition()
{
    // Restored first, so that the position read below belongs to the normal window and not to its
    // minimised state.
    if (isMinimised())
        restoreWindow();
    int x = 0, y = 0;
    getWindowPosition(x, y);
    prefsWriteInt("HostPosX", x);
    prefsWriteInt("HostPosY", y);
    prefsWriteInt("MAXIMIZED", isMaximised() ? 1 : 0);
}
