// marovia-rhythm-train: trains one weight set of the rhythm networks from
// drum MIDI files and writes its W, C and B items.
//
//   marovia-rhythm-train --set 44|34|68|78|Latin --out FOLDER [--layout FILE]
//                        [--epochs N] [--seed N] [--hidden N] MIDI-FILE-OR-FOLDER...
//
// The windows are one bar of the set's meter; the hidden size is the set's
// unless given. Files are taken in name order (a folder: its .mid files);
// every fifth file is held out and measures the network after each epoch.
// The same material, seed and options write the same bytes.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/KitPieceProvider.h"
#include "rhythmsearch/MidiNow.h"
#include "kit/PieceMapping.h"
#include "rhythmsearch/RhythmNetwork.h"

namespace {

int usage(const char* message)
{
    std::fprintf(stderr, "marovia-rhythm-train: %s\n", message);
    std::fprintf(stderr,
                 "usage: marovia-rhythm-train --set 44|34|68|78|Latin --out FOLDER [--layout FILE]\n"
                 "                            [--epochs N] [--seed N] [--hidden N] MIDI-FILE-OR-FOLDER...\n");
    return 2;
}

bool parseCount(const char* text, unsigned long long& value)
{
    char* end = nullptr;
    value = std::strtoull(text, &end, 10);
    return end != text && *end == '\0' && text[0] != '-';
}

bool setMeter(const std::string& set, int& numerator, int& denominator, bool& latin)
{
    latin = set == "Latin";
    if (latin || set == "44")
        numerator = 4, denominator = 4;
    else if (set == "34")
        numerator = 3, denominator = 4;
    else if (set == "68")
        numerator = 6, denominator = 8;
    else if (set == "78")
        numerator = 7, denominator = 8;
    else
        return false;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string set, out, layout;
    TrainingOptions options;
    bool hiddenGiven = false;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        unsigned long long n = 0;
        if (arg == "--set" && hasValue)
            set = argv[++i];
        else if (arg == "--out" && hasValue)
            out = argv[++i];
        else if (arg == "--layout" && hasValue)
            layout = argv[++i];
        else if (arg == "--epochs" && hasValue)
        {
            if (!parseCount(argv[++i], n) || n == 0 || n > 100000)
                return usage("--epochs takes a count from 1 to 100000");
            options.epochs = static_cast<int>(n);
        }
        else if (arg == "--seed" && hasValue)
        {
            if (!parseCount(argv[++i], n))
                return usage("--seed takes a whole number");
            options.seed = n;
        }
        else if (arg == "--hidden" && hasValue)
        {
            if (!parseCount(argv[++i], n) || n == 0 || n > 4096)
                return usage("--hidden takes a count from 1 to 4096");
            options.hiddenSize = static_cast<int>(n);
            hiddenGiven = true;
        }
        else if (!arg.empty() && arg[0] == '-')
            return usage(("unknown option " + arg).c_str());
        else
            inputs.push_back(arg);
    }
    int numerator = 0, denominator = 0;
    bool latin = false;
    if (!setMeter(set, numerator, denominator, latin))
        return usage("--set takes 44, 34, 68, 78 or Latin");
    if (out.empty())
        return usage("--out names the folder for the weight items");
    if (inputs.empty())
        return usage("no MIDI material given");
    NetworkShape shape;
    networkShapeFor(numerator, denominator, latin, shape);
    if (!hiddenGiven)
        options.hiddenSize = shape.hiddenSize;
    const int positions = shape.inputSize / MidiNow::kLanes;

    // The layout that names the pieces of the material's notes: the one given,
    // else the first built-in one.
    KitPieceProvider layouts;
    if (!layout.empty())
    {
        if (!layouts.addVendorFromConfig(std::filesystem::absolute(layout).string()))
            return usage(("cannot read the layout " + layout).c_str());
    }
    else if (!layouts.readVendorList() || layouts.vendorCount() == 0)
        return usage("the built-in kit-piece layouts cannot be read");
    const PieceMapping* vendor = layouts.getMapping(0);
    if (latin && !isLatinLayout(*vendor))
        std::fprintf(stderr, "marovia-rhythm-train: warning: the Latin set is trained on a layout named \"%s\"\n",
                     vendor->productName().c_str());

    std::vector<std::string> files;
    for (const std::string& input : inputs)
    {
        std::error_code error;
        if (std::filesystem::is_directory(input, error))
        {
            for (const auto& entry : std::filesystem::directory_iterator(input, error))
                if (entry.is_regular_file() && entry.path().extension() == ".mid")
                    files.push_back(entry.path().string());
        }
        else
            files.push_back(input);
    }
    std::sort(files.begin(), files.end());

    std::vector<TrainingPattern> training, heldOut;
    for (size_t i = 0; i < files.size(); ++i)
    {
        std::vector<TrainingPattern>& target = i % 5 == 4 ? heldOut : training;
        const size_t before = target.size();
        if (!MidiNow::makeTrainingPatterns(*vendor, files[i], positions, target))
        {
            std::fprintf(stderr, "marovia-rhythm-train: cannot read %s\n", files[i].c_str());
            return 1;
        }
        std::printf("%-60s %6zu patterns%s\n", files[i].c_str(), target.size() - before,
                    i % 5 == 4 ? " (held out)" : "");
    }
    std::printf("set %s: %d positions x %d lanes, hidden %d, %zu training and %zu held-out patterns\n", set.c_str(),
                positions, MidiNow::kLanes, options.hiddenSize, training.size(), heldOut.size());

    TrainingReport report;
    if (!MidiNow::trainNetwork(training, heldOut, options, out, set, report))
    {
        if (training.size() < static_cast<size_t>(TrainingOptions::kBatchSize))
            std::fprintf(stderr, "marovia-rhythm-train: %zu training patterns, at least %d needed: nothing written\n",
                         training.size(), TrainingOptions::kBatchSize);
        else
            std::fprintf(stderr, "marovia-rhythm-train: training failed: nothing written\n");
        return 1;
    }
    std::printf("untrained: held-out error %.4f\n", report.untrainedHeldOutError);
    for (size_t e = 0; e < report.epochs.size(); ++e)
        std::printf("epoch %zu: training error %.4f, held-out error %.4f\n", e + 1, report.epochs[e].trainingError,
                    report.epochs[e].heldOutError);
    std::printf("%zu batches per epoch, %d epochs, trained in %.2f s; items written to %s\n", report.batches,
                options.epochs, report.seconds, out.c_str());
    return 0;
}
