// solohost-run: the standalone program without its window. Its main window
// (HeadlessFrame, the product's window without a toolkit) locates the plug-in
// through the settings hives ("PlugPath64", the user's "Path0", the common
// "VstPluginsPath"), or loads the one named on the command line, opens it as
// the program does (effOpen, the rate, block size 2048, processing on, 'vers',
// 'bldn'), starts the MIDI inputs and the audio device from the program's
// preferences, and plays until SIGINT or SIGTERM (or --seconds, or the
// plug-in's 'exit'). At the end the audio and MIDI settings are saved and the
// plug-in is closed. Status lines on standard output tell a test what is
// running; the last one before the run is "ready".
//
// Options that choose devices are stored as the program's preferences first,
// as the settings dialog would store them.
//
//   solohost-run build/ci/VST/Marovia.so --type JACK --device system
//                --jack-midi 1 --metronome --tempo 120
#include "host/DeviceTypeNames.h"
#include "tools/solohost-run/HeadlessFrame.h"
#include "host/HostPrefs.h"
#include "foundation/Log.h"
#include "host/MidiHost.h"
#include "host/jAudioHost.h"
#include "host/solohost.h"

#include <juce_events/juce_events.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Options
{
    std::string plugin;                 // empty: located as the program locates it
    double seconds = 0.0;               // 0: until signalled
    std::string type;                   // device type; empty: what initialisation chose
    std::string device;
    int buffer = 0;                     // frames; 0: as stored
    int jackMidi = 1;                   // JACK MIDI input ports
    bool midiAll = true;                // open every MIDI input
    std::vector<std::string> midiNames; // else these
    bool metronome = false;
    bool clickOnPlay = false;
    double tempo = 120.0;
    bool multiOut = false;
    std::string name = "Marovia";       // the application name the plug-in sees
    std::string resources;              // standard resources folder (the "Clicks" folder's parent)
};

void usage()
{
    std::fprintf(stderr,
                 "usage: solohost-run [PLUGIN] [--seconds S] [--type TYPE] [--device NAME] [--buffer FRAMES]\n"
                 "                    [--jack-midi PORTS] [--midi-in NAME]... [--no-midi] [--metronome]\n"
                 "                    [--click-on-play] [--tempo BPM] [--multi-out] [--name APP]\n"
                 "                    [--resources FOLDER]\n");
}

bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (arg == "--seconds" && (v = value()))
            options.seconds = std::atof(v);
        else if (arg == "--type" && (v = value()))
            options.type = v;
        else if (arg == "--device" && (v = value()))
            options.device = v;
        else if (arg == "--buffer" && (v = value()))
            options.buffer = std::atoi(v);
        else if (arg == "--jack-midi" && (v = value()))
            options.jackMidi = std::atoi(v);
        else if (arg == "--midi-in" && (v = value())) {
            options.midiAll = false;
            options.midiNames.push_back(v);
        } else if (arg == "--no-midi") {
            options.midiAll = false;
            options.midiNames.clear();
        } else if (arg == "--metronome")
            options.metronome = true;
        else if (arg == "--click-on-play")
            options.clickOnPlay = true;
        else if (arg == "--tempo" && (v = value()))
            options.tempo = std::atof(v);
        else if (arg == "--multi-out")
            options.multiOut = true;
        else if (arg == "--name" && (v = value()))
            options.name = v;
        else if (arg == "--resources" && (v = value()))
            options.resources = v;
        else if (!arg.empty() && arg[0] != '-' && options.plugin.empty())
            options.plugin = arg;
        else
            return false;
    }
    return true;
}

// Ends the message loop on SIGINT, SIGTERM, an exit request or the time limit.
void watch(const Options& options, HeadlessFrame& frame, const sigset_t& signals)
{
    const auto start = std::chrono::steady_clock::now();
    const timespec tick{0, 10'000'000};
    for (;;) {
        if (sigtimedwait(&signals, nullptr, &tick) > 0)
            break;
        if (frame.takeExitRequest())
            break;
        if (options.seconds > 0.0
            && std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= options.seconds)
            break;
    }
    juce::MessageManager::getInstance()->stopDispatchLoop();
}

// The command line's device choices, stored as the settings dialog stores them.
void storeChoices(const Options& options)
{
    if (!options.type.empty()) {
        prefsWriteString("AudioAPI", apiNameFromDeviceType(options.type));
        prefsWriteString("AudioOutDevice", options.device);
    }
    if (options.buffer > 0)
        prefsWriteInt("BufferSize", options.buffer);
    if (options.multiOut)
        prefsWriteInt("MultiOut", 1);
    if (!options.midiNames.empty()) {
        for (size_t i = 0; i < options.midiNames.size(); ++i)
            prefsWriteString(i == 0 ? "MidiDevice" : "MidiDevice" + std::to_string(i), options.midiNames[i]);
        prefsDelete("MidiDevice" + std::to_string(options.midiNames.size()));
    } else if (!options.midiAll) {
        prefsDelete("MidiDevice");
    }
}

// Every MIDI input, PortMidi's and the JACK ports.
void openEveryMidiInput(CMidiInDevice& midi)
{
    std::vector<int> inputs;
    const int count = midi.getDeviceCount();
    for (int device = 0, number = 0; device < count; ++device) {
        std::string name;
        bool isInput = false;
        midi.getDeviceName(device, name, isInput);
        if (isInput)
            inputs.push_back(number++);
    }
    if (!inputs.empty())
        midi.openNewDevice(inputs);
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options)) {
        usage();
        return 2;
    }
    setConsoleMode(true);

    // Signals are taken by the watcher thread only.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    juce::ScopedJuceInitialiser_GUI juce;
    setPreferencesKey(Marovia2Frame::kPreferencesKey);
    storeChoices(options);
    solohost engine(HostIdentity{options.name, Marovia2Frame::kRegistryKey, options.resources});
    engine.setTempo(options.tempo);

    HostAppInfo info = Marovia2Frame::productInfo();
    info.appName = options.name;
    ConsoleDialogs dialogs;
    MidiInputOptions midiOptions;
    midiOptions.jackPorts = options.jackMidi;
    midiOptions.jackClientName = options.name + " MIDI";
    HeadlessFrame frame(&engine, info, dialogs, midiOptions);

    // The start-up of the program's main window, without the window.
    const bool loaded = options.plugin.empty() ? frame.loadPlugIn() : frame.loadPlugInFrom(options.plugin);
    if (!loaded) {
        std::fprintf(stderr, "solohost-run: no plug-in\n");
        return 1;
    }
    AEffect* effect = frame.getEffect();
    engine.setFrame(&frame);
    frame.createDataFolder();
    engine.setClickOnPlay(options.clickOnPlay);
    frame.initMidiInput();
    if (options.midiAll)
        openEveryMidiInput(frame.getMidiInput());
    frame.openPlug(effect);
    frame.openPlugEditor();
    std::printf("solohost-run: plug-in %s, %d outputs\n", frame.getPlugInPath().c_str(), int(effect->numOutputs));
    frame.loadAudioSettings();

    AudioHost& audio = *frame.getAudioHost();
    if (juce::AudioIODevice* device = audio.getDeviceManager().getCurrentAudioDevice())
        std::printf("solohost-run: audio %s \"%s\", %g Hz, %d frames, %d channels\n",
                    device->getTypeName().toRawUTF8(), device->getName().toRawUTF8(),
                    device->getCurrentSampleRate(), device->getCurrentBufferSizeSamples(),
                    audio.getNumOutputChannels());
    else
        std::printf("solohost-run: no audio device (%s)\n", audio.getLastDeviceError().c_str());
    if (JackMidiInputs* jack = frame.getMidiInput().jackInputs())
        for (int port = 0; port < jack->count(); ++port)
            std::printf("solohost-run: MIDI input %s (%s)\n", JackMidiInputs::inputName(port).c_str(),
                        jack->portName(port).c_str());
    if (frame.getMidiInput().openedInputs().empty())
        std::printf("solohost-run: no MIDI input open\n");

    engine.setMetronomeOn(options.metronome);
    std::printf("solohost-run: %d click sounds, metronome %s, tempo %g\n", int(engine.getClickCount()),
                options.metronome ? "on" : "off", engine.getTempo());
    std::printf("solohost-run: ready\n");
    std::fflush(stdout);

    std::thread watcher(watch, std::cref(options), std::ref(frame), std::cref(signals));
    juce::MessageManager::getInstance()->runDispatchLoop();
    watcher.join();

    // The program's shutdown: the devices stop and the settings are saved,
    // then the plug-in leaves the engine and is closed.
    const int64_t blocks = engine.blockCount();
    frame.saveAudioSettings();
    frame.saveMidiSettings();
    frame.closePlug(true);
    engine.setFrame(nullptr);
    std::printf("solohost-run: %lld blocks\n", static_cast<long long>(blocks));
    std::fflush(stdout);
    return 0;
}
