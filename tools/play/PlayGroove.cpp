#include "tools/play/PlayGroove.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "midi/GrooveFileInfo.h"
#include "midi/MidiFile.h"
#include "midi/MidiLoop.h"
#include "foundation/Registry.h"

namespace play {

bool readGroove(const std::string& path, double rate, Groove& groove, std::string* error)
{
    MidiFile file;
    if (!file.Read(path.c_str())) {
        if (error)
            *error = "cannot read MIDI file " + path;
        return false;
    }
    GrooveFileInfo info;
    if (info.read(path.c_str()) && info.tempo > 0.0)
        groove.tempo = info.tempo;
    std::unique_ptr<MidiLoop> loop = file.toMidiLoop(false);
    if (!loop) {
        if (error)
            *error = "no events in " + path;
        return false;
    }
    auto wanted = [](const MidiMessage& m) { return m.isNoteEvent() || m.kind() == 0xA0; };
    bool drums = false;
    for (const MidiMessage& m : loop->events)
        if (wanted(m) && m.channel() == 9)
            drums = true;
    groove.channel = drums ? 9 : -1;
    groove.events.clear();
    const double framesPerBeat = rate * 60.0 / groove.tempo;
    for (const MidiMessage& m : loop->events) {
        if (!wanted(m) || (drums && m.channel() != 9))
            continue;
        testhost::ScheduledEvent event;
        event.frame = int64_t(m.time * framesPerBeat + 0.5);
        event.bytes = {uint8_t(m.kind() | 9), m.data1, m.data2};
        groove.events.push_back(std::move(event));
    }
    std::stable_sort(groove.events.begin(), groove.events.end(),
                     [](const auto& a, const auto& b) { return a.frame < b.frame; });
    groove.lastFrame = groove.events.empty() ? 0 : groove.events.back().frame;
    if (groove.events.empty()) {
        if (error)
            *error = "no notes in " + path;
        return false;
    }
    return true;
}

testhost::RenderPlan chunkPlan(const Groove& groove, size_t& next, int64_t start, int64_t frames, int32_t block)
{
    testhost::RenderPlan plan;
    plan.frames = frames;
    plan.blockSizes = {block};
    for (; next < groove.events.size() && groove.events[next].frame < start + frames; ++next) {
        testhost::ScheduledEvent event = groove.events[next];
        event.frame -= start;
        plan.midi.push_back(std::move(event));
    }
    return plan;
}

std::string dataFolder()
{
    std::string base;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/')
        base = data;
    else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        base = std::string(home) + "/.local/share";
    return base.empty() ? std::string() : base + "/Brantwick/Marovia";
}

bool writePlaySettings(const std::string& settingsFolder, const std::string& libraryFolder, std::string* error)
{
    std::error_code ec;
    std::filesystem::create_directories(settingsFolder, ec);
    if (ec) {
        if (error)
            *error = "cannot make " + settingsFolder + ": " + ec.message();
        return false;
    }
    // The keys the user trusts go along: a kit that marovia-install signed
    // with the user's own key plays here as in the user's host.
    const std::filesystem::path userKeys = std::filesystem::path(registryUserFolder()) / "TrustedKeys";
    const std::filesystem::path playKeys = std::filesystem::path(settingsFolder) / "user" / "TrustedKeys";
    if (std::filesystem::is_directory(userKeys, ec)) {
        std::filesystem::create_directories(playKeys, ec);
        for (const auto& entry : std::filesystem::directory_iterator(userKeys, ec))
            if (entry.is_regular_file(ec))
                std::filesystem::copy_file(entry.path(), playKeys / entry.path().filename(),
                                           std::filesystem::copy_options::overwrite_existing, ec);
    }
    ::setenv("MAROVIA_REGISTRY_DIR", settingsFolder.c_str(), 1);
    // The library folder under both keys the instrument reads it from.
    const bool ok = registryWrite(1, "HomePath", libraryFolder.c_str(), "SOFTWARE/Brantwick/Grandelle/Marovia")
                    && registryWrite(1, "HomePath", libraryFolder.c_str(), "SOFTWARE/Brantwick/Marovia2")
                    && registryWrite(1, "AllowUnsignedLibraries", "1", "SOFTWARE/Brantwick/Marovia2");
    if (!ok && error)
        *error = "cannot write the settings in " + settingsFolder;
    return ok;
}

}  // namespace play
