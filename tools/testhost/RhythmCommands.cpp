// The developer commands of marovia-testhost for the rhythm engine's
// analysis of played rhythms, which nothing else in the program calls:
//   --correct-timing IN.mid OUT.mid [--strength S] [--note N] [--instrument I]
//     moves the hits of a drum MIDI file towards the grid positions the
//     rhythm network of its meter prefers (the General MIDI kit layout);
//   --track-beats ENVELOPE --fps R --tempos BPM[,BPM...]
//     prints the beat frames of an onset envelope (one strength a line).
#include "tools/testhost/RhythmCommands.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kit/KitPieceProvider.h"
#include "midi/MidiFile.h"
#include "midi/MidiLoop.h"
#include "rhythmsearch/MidiNow.h"
#include "rhythmsearch/MidiNowListener.h"
#include "midi/MidiTrack.h"
#include "kit/PieceMapping.h"
#include "database/HitPatternMaker.h"

namespace {

// Each piece of the layout is an instrument of its own.
class LayoutInstruments : public MidiNowListener
{
public:
    // Holds a reference, so the mapping must outlive this object; in correctTimingCommand the
    // provider is declared earlier and is destroyed later.
    explicit LayoutInstruments(const PieceMapping& vendor) : vendor(vendor) {}
    bool stopRequested() override { return false; }
    void markBusy(bool) override {}
    int instrumentOfNote(int note) override { return vendor.indexOfPieceByNote(note); }
    int mainNoteOfInstrument(int instrument) override
    {
        // An instrument number without a piece gives a null pointer here, which is passed on as
        // note -1.
        const PieceParser* piece = vendor.getPiece(instrument);
        return piece ? piece->mainKey() : -1;
    }

private:
    const PieceMapping& vendor;
};

// Accepts the text only if strtod consumes it to the end, so "0.5x" and an empty string fail. The
// output is written even on failure, which is why callers give up on false.
bool parseNumber(const std::string& text, double& out)
{
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0';
}

// Prints the message and hands back the exit code 2, so a command can report and leave in one
// return statement.
int fail(const std::string& message)
{
    std::fprintf(stderr, "marovia-testhost: %s\n", message.c_str());
    return 2;
}

// Reads the input into one loop, has the engine correct that loop, and writes it to a new file.
// Each stage returns early on failure, so the output file is not touched until the correction has
// been made.
int correctTimingCommand(const std::vector<std::string>& args)
{
    if (args.size() < 2)
        return fail("--correct-timing needs IN.mid OUT.mid");
    // The -1 stands for a note or instrument that was not given on the command line.
    double strength = 1.0, note = -1.0, instrument = -1.0;
    // Options come in pairs after the two file names, and the condition on i + 1 keeps a last name
    // without a value from being read past the end.
    for (size_t i = 2; i + 1 < args.size(); i += 2) {
        double* target = args[i] == "--strength" ? &strength : args[i] == "--note" ? &note
                         : args[i] == "--instrument" ? &instrument : nullptr;
        if (!target || !parseNumber(args[i + 1], *target))
            return fail("--correct-timing: '" + args[i] + " " + args[i + 1] + "' is not an option");
    }
    // Two file names plus whole pairs make an even count. With three arguments the loop above does
    // not run at all, and this test catches the lone option.
    if (args.size() % 2 != 0)
        return fail("--correct-timing: an option without its value");
    MidiFile in;
    if (in.Read(args[0].c_str()) != 1)
        return fail("--correct-timing: " + args[0] + " is not a MIDI file");
    std::unique_ptr<MidiLoop> loop = in.toMidiLoop(false);
    if (!loop)
        return fail("--correct-timing: " + args[0] + " has no track");
    KitPieceProvider layouts;
    if (!layouts.readVendorList() || !layouts.getMapping(0))
        return fail("--correct-timing: no kit-piece layout");
    // The mapping is reached through the provider, so layouts has to stay alive as long as vendor
    // is used.
    const PieceMapping& vendor = *layouts.getMapping(0);
    LayoutInstruments instruments(vendor);
    const HitPatternMaker patterns(nullptr);
    MidiNow engine;
    if (!engine.loadWeightsForLoop(*loop, false))
        return fail("--correct-timing: no rhythm network for the file's meter");
    engine.correctTiming(patterns, *loop, vendor, instruments, float(strength), int(instrument), int(note));
    // The new file takes the input's division, and its track takes the loop's meter, so the
    // corrected hits are written on the same time base.
    MidiFile out(in.division);
    MidiTrack& track = *out[0];
    track.numerator = loop->numerator;
    track.denominator = loop->denominator;
    track.setFromMidiLoop(*loop, out.division);
    if (out.Write(args[1].c_str()) == 0)
        return fail("--correct-timing: " + args[1] + " could not be written");
    std::printf("corrected %s into %s\n", args[0].c_str(), args[1].c_str());
    return 0;
}

int trackBeatsCommand(const std::vector<std::string>& args)
{
    if (args.empty())
        return fail("--track-beats needs ENVELOPE");
    double fps = 0.0;
    TempoCandidates tempos;
    for (size_t i = 1; i + 1 < args.size(); i += 2) {
        // An --fps value that does not parse falls through both tests and ends in the error below.
        if (args[i] == "--fps" && parseNumber(args[i + 1], fps))
            continue;
        if (args[i] == "--tempos") {
            std::stringstream list(args[i + 1]);
            std::string item;
            // "120,90" adds two candidates with the same first value, 1.0. An empty item, as in
            // "120,,90", is refused because parseNumber rejects empty text.
            while (std::getline(list, item, ',')) {
                double bpm = 0.0;
                if (!parseNumber(item, bpm))
                    return fail("--tempos: '" + item + "' is not a tempo");
                tempos.push_back({1.0f, float(bpm)});
            }
            continue;
        }
        return fail("--track-beats: '" + args[i] + " " + args[i + 1] + "' is not an option");
    }
    std::ifstream file(args[0]);
    if (!file)
        return fail("--track-beats: " + args[0] + " cannot be read");
    std::vector<float> envelope;
    for (double value = 0.0; file >> value;)
        envelope.push_back(float(value));
    for (int32_t beat : trackBeats(envelope, tempos, float(fps)))
        std::printf("%d\n", int(beat));
    return 0;
}

}  // namespace

int runRhythmCommand(int argc, char** argv)
{
    // -1 tells the caller that no command was named here, which differs from the exit codes 0 and
    // 2.
    if (argc < 2)
        return -1;
    const std::string command = argv[1];
    if (command != "--correct-timing" && command != "--track-beats")
        return -1;
    // The command's own name is left out, so args[0] is the first file name in both commands.
    std::vector<std::string> args(argv + 2, argv + argc);
    return command == "--correct-timing" ? correctTimingCommand(args) : trackBeatsCommand(args);
}
