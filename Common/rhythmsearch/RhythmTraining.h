// Offline training of the rhythm networks: a restricted Boltzmann machine
// whose visible layer is one bar of the grid, trained by one-step contrastive
// divergence, and the weight items it writes.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

// One bar window of the grid: positions x 8 lanes, 1.0 for a hit, cell
// (p, l) at p x 8 + l.
using TrainingPattern = std::vector<double>;

struct TrainingOptions
{
    static constexpr double kLearningRate = 0.1;
    static constexpr double kMomentum = 0.5;
    static constexpr double kWeightDecay = 0.0002;
    static constexpr int kBatchSize = 100;   // patterns per batch

    int hiddenSize = 50;
    int epochs = 1;          // passes over the batches
    uint64_t seed = 1;       // the one generator of a run starts here
};

// Weights of the machine: W is inputs x hidden, row-major.
struct RbmModel
{
    int inputs = 0;
    int hidden = 0;
    std::vector<double> W;
    std::vector<double> b;   // hidden bias
    std::vector<double> c;   // visible bias
};

struct TrainingEpoch
{
    double trainingError = 0.0;   // squared error of the sampled reconstructions, per pattern
    double heldOutError = 0.0;    // squared error of the network pass on the held-out patterns, per pattern
};

struct TrainingReport
{
    double untrainedHeldOutError = 0.0;
    std::vector<TrainingEpoch> epochs;
    size_t batches = 0;        // per epoch
    double seconds = 0.0;      // training time
};

// The run's generator: reproducible on every platform (no library
// distribution, whose results the standard leaves open).
class TrainingRandom
{
public:
    explicit TrainingRandom(uint64_t seed) : engine_(seed) {}
    // 0..32767
    int nextInt15() { return static_cast<int>(engine_() >> 49); }
    // [0, 1)
    double nextUnit() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
    uint64_t below(uint64_t n) { return n == 0 ? 0 : engine_() % n; }

private:
    std::mt19937_64 engine_;
};

// The untrained model: every weight random(0..32767) / 32767 x 0.1, the
// biases 0.
void initializeRbm(RbmModel& model, int inputs, int hidden, TrainingRandom& random);

// Trains a model on the patterns (all of one length) and measures it on the
// held-out ones after every epoch. False, with a log line, when there are
// fewer patterns than one batch or they differ in length.
bool trainRbm(const std::vector<TrainingPattern>& patterns, const std::vector<TrainingPattern>& heldOut,
              const TrainingOptions& options, RbmModel& model, TrainingReport& report);

// Mean squared error per pattern of the network pass (the engine's
// reconstruction, in double precision) over the patterns; 0 without any.
double reconstructionError(const RbmModel& model, const std::vector<TrainingPattern>& patterns);

// The text of one weight item: row count, column count, then one line per
// row, each value after a blank, lines ending CR LF, two empty lines after
// the last row. Values are written as the shortest text that reads back to
// the same float.
std::string weightItemText(const std::vector<float>& values, int rows, int columns);

// W (inputs x hidden), C (1 x inputs) and B (1 x hidden) as the items
// folder/<wName>, folder/<cName>, folder/<bName>. False, with a log line,
// when a file cannot be written.
bool writeWeightItems(const RbmModel& model, const std::string& folder, const std::string& wName,
                      const std::string& cName, const std::string& bName);
