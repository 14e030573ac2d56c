// solohost-run: the standalone program's engine without its window. Loads a
// VST2 plug-in, opens it as the program does (effOpen, the rate, block size
// 2048, processing on), hands it to the engine, opens an audio device and the
// MIDI inputs and plays until SIGINT or SIGTERM (or --seconds). Status lines
// on standard output tell a test what is running; the last one is "ready".
//
//   solohost-run build/ci/VST/Marovia.so --type JACK --device system
//                --jack-midi 1 --metronome --tempo 120
#include "HeadlessFrame.h"
#include "Log.h"
#include "MidiHost.h"
#include "PlugSlot.h"
#include "SoloWorkThread.h"
#include "VstOpcodes.h"
#include "jAudioHost.h"
#include "solohost.h"

#include <juce_events/juce_events.h>

#include <dlfcn.h>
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
    std::string plugin;
    double seconds = 0.0;               // 0: until signalled
    std::string type;                   // device type; empty: what initialisation chose
    std::string device;
    int buffer = 256;                   // frames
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
                 "usage: solohost-run PLUGIN [--seconds S] [--type TYPE] [--device NAME] [--buffer FRAMES]\n"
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
    return !options.plugin.empty();
}

// The plug-in library and its entry: VSTPluginMain, else main.
struct PluginLibrary
{
    void* handle = nullptr;
    VstPluginMainProc entry = nullptr;

    bool load(const std::string& path)
    {
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            std::fprintf(stderr, "solohost-run: %s\n", dlerror());
            return false;
        }
        entry = reinterpret_cast<VstPluginMainProc>(dlsym(handle, "VSTPluginMain"));
        if (entry == nullptr)
            entry = reinterpret_cast<VstPluginMainProc>(dlsym(handle, "main"));
        if (entry == nullptr)
            std::fprintf(stderr, "solohost-run: no VST2 entry point in %s\n", path.c_str());
        return entry != nullptr;
    }
    ~PluginLibrary()
    {
        if (handle != nullptr)
            dlclose(handle);
    }
};

intptr_t dispatch(AEffect* effect, int32_t opcode, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f)
{
    return effect->dispatcher(effect, opcode, 0, value, ptr, opt);
}

// Ends the message loop on SIGINT, SIGTERM, an exit request or the time limit.
void watch(const Options& options, const HeadlessFrame& frame, const sigset_t& signals)
{
    const auto start = std::chrono::steady_clock::now();
    const timespec tick{0, 10'000'000};
    for (;;) {
        if (sigtimedwait(&signals, nullptr, &tick) > 0)
            break;
        if (frame.exitRequested())
            break;
        if (options.seconds > 0.0
            && std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= options.seconds)
            break;
    }
    juce::MessageManager::getInstance()->stopDispatchLoop();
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
    solohost engine(HostIdentity{options.name, "SOFTWARE/Brantwick/Marovia2", options.resources});
    HeadlessFrame frame(engine);
    engine.setFrame(&frame);
    engine.setTempo(options.tempo);

    PluginLibrary library;
    if (!library.load(options.plugin))
        return 1;
    AEffect* effect = library.entry(&solohost::HostCallback);
    if (effect == nullptr) {
        std::fprintf(stderr, "solohost-run: Failed to create plug-in instance.\n");
        return 1;
    }
    dispatch(effect, effOpen);
    dispatch(effect, effSetSampleRate, 0, nullptr, float(frame.getSampleRate()));
    dispatch(effect, effSetBlockSize, PlugSlot::kMaxFrames);
    dispatch(effect, effMainsChanged, 1);
    frame.setEffect(effect);
    if (!engine.addPlug(effect, 0)) {
        std::fprintf(stderr, "solohost-run: the plug-in could not be added\n");
        dispatch(effect, effMainsChanged, 0);
        dispatch(effect, effClose);
        return 1;
    }
    engine.setMultiOut(options.multiOut);
    std::printf("solohost-run: plug-in %s, %d outputs\n", options.plugin.c_str(), int(effect->numOutputs));

    SoloWorkThread worker(&engine);
    auto audio = std::make_unique<AudioHost>(&frame);
    audio->setProcessor(&worker);
    engine.setAudioHost(audio.get());
    audio->initialise();
    if (!options.type.empty() && !audio->openNewDev(options.type, options.device, "", options.buffer)) {
        std::fprintf(stderr, "solohost-run: the %s device \"%s\" did not open: %s\n", options.type.c_str(),
                     options.device.c_str(), audio->getLastDeviceError().c_str());
        return 1;
    }
    if (juce::AudioIODevice* device = audio->getDeviceManager().getCurrentAudioDevice())
        std::printf("solohost-run: audio %s \"%s\", %g Hz, %d frames, %d channels\n",
                    device->getTypeName().toRawUTF8(), device->getName().toRawUTF8(),
                    device->getCurrentSampleRate(), device->getCurrentBufferSizeSamples(),
                    audio->getNumOutputChannels());
    else
        std::printf("solohost-run: no audio device (%s)\n", audio->getLastDeviceError().c_str());

    MidiInputOptions midiOptions;
    midiOptions.jackPorts = options.jackMidi;
    midiOptions.jackClientName = options.name + " MIDI";
    CMidiInDevice midi(midiOptions);
    if (midi.init()) {
        bool opened = false;
        if (options.midiAll) {
            std::vector<int> inputs;
            const int count = midi.getDeviceCount();
            for (int device = 0, number = 0; device < count; ++device) {
                std::string name;
                bool isInput = false;
                midi.getDeviceName(device, name, isInput);
                if (isInput)
                    inputs.push_back(number++);
            }
            opened = !inputs.empty() && midi.openNewDevice(inputs);
        } else if (!options.midiNames.empty()) {
            opened = midi.openDevicesByName(options.midiNames);
        }
        midi.setHost(&engine);
        engine.setMidiInDevice(&midi);
        if (JackMidiInputs* jack = midi.jackInputs())
            for (int port = 0; port < jack->count(); ++port)
                std::printf("solohost-run: MIDI input %s (%s)\n", JackMidiInputs::inputName(port).c_str(),
                            jack->portName(port).c_str());
        if (!opened)
            std::printf("solohost-run: no MIDI input open\n");
    }

    engine.setClickOnPlay(options.clickOnPlay);
    engine.setMetronomeOn(options.metronome);
    std::printf("solohost-run: %d click sounds, metronome %s, tempo %g\n", int(engine.getClickCount()),
                options.metronome ? "on" : "off", engine.getTempo());
    std::printf("solohost-run: ready\n");
    std::fflush(stdout);

    std::thread watcher(watch, std::cref(options), std::cref(frame), std::cref(signals));
    juce::MessageManager::getInstance()->runDispatchLoop();
    watcher.join();

    // The plug-in leaves the engine before it is closed; the devices stop first.
    midi.closeAll();
    engine.setMidiInDevice(nullptr);
    audio->setProcessor(nullptr);
    engine.setAudioHost(nullptr);
    const int64_t blocks = engine.blockCount();
    engine.removePlug(0);
    frame.setEffect(nullptr);
    dispatch(effect, effMainsChanged, 0);
    dispatch(effect, effClose);
    audio.reset();
    std::printf("solohost-run: %lld blocks\n", static_cast<long long>(blocks));
    std::fflush(stdout);
    return 0;
}
