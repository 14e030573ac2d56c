/*
 * Trains a restricted Boltzmann machine on binary bar patterns and writes its weights as text.
 * Patterns are turned into ascending lists of set cells, so a pass adds up only the weight rows
 * those cells select. Both the training step and the error measurement go through that path, but
 * only training samples from the result. One generator supplies the initial weights, the shuffles
 * and the samples in a fixed order, so an extra draw anywhere changes every later one. For saving,
 * the trained doubles are narrowed to float.
 */
#include "rhythmsearch/RhythmTraining.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "foundation/Log.h"

namespace {

// Maps any sum to 0..1, with 0 giving 0.5. For a very negative v the exponential becomes infinite
// and the quotient 0.
double logistic(double v)
{
    return 1.0 / (1.0 + std::exp(-v));
}

// Hidden probabilities of a binary visible vector given by its set cells.
void hiddenProbabilities(const RbmModel& m, const std::vector<int>& on, std::vector<double>& out)
{
    // Starting from the hidden biases also sizes out to one value per hidden unit.
    out.assign(m.b.begin(), m.b.end());
    for (int i : on)
    {
        // Row i holds the weights from cell i to all hidden units: with 50 hidden units, cell 3
        // starts at W[150].
        const double* row = &m.W[static_cast<size_t>(i) * static_cast<size_t>(m.hidden)];
        for (int j = 0; j < m.hidden; ++j)
            out[static_cast<size_t>(j)] += row[j];
    }
    for (double& v : out)
        v = logistic(v);
}

// The indices come out ascending, which the merge in trainRbm that counts matching cells relies
// on.
void setCells(const TrainingPattern& v, std::vector<int>& on)
{
    on.clear();
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] > 0.5)
            on.push_back(static_cast<int>(i));
}

}  // namespace

double reconstructionError(const RbmModel& m, const std::vector<TrainingPattern>& patterns)
{
    if (patterns.empty())
        return 0.0;
    std::vector<int> on;
    std::vector<double> h;
    double total = 0.0;
    for (const TrainingPattern& v : patterns)
    {
        setCells(v, on);
        hiddenProbabilities(m, on, h);
        for (int i = 0; i < m.inputs; ++i)
        {
            const double* row = &m.W[static_cast<size_t>(i) * static_cast<size_t>(m.hidden)];
            double sum = m.c[static_cast<size_t>(i)];
            for (int j = 0; j < m.hidden; ++j)
                sum += h[static_cast<size_t>(j)] * row[j];
            const double d = v[static_cast<size_t>(i)] - logistic(sum);
            total += d * d;
        }
    }
    return total / static_cast<double>(patterns.size());
}

// Overwrites all weights and biases, so a model that was used before starts afresh. Weights lie in
// 0..0.1: a draw of 16384 gives about 0.05.
void initializeRbm(RbmModel& model, int inputs, int hidden, TrainingRandom& random)
{
    model.inputs = inputs;
    model.hidden = hidden;
    model.W.resize(static_cast<size_t>(inputs) * static_cast<size_t>(hidden));
    for (double& w : model.W)
        w = random.nextInt15() / 32767.0 * 0.1;
    model.b.assign(static_cast<size_t>(hidden), 0.0);
    model.c.assign(static_cast<size_t>(inputs), 0.0);
}

// All checks come before the first write to model and report, so both are unchanged when this
// returns false.
bool trainRbm(const std::vector<TrainingPattern>& patterns, const std::vector<TrainingPattern>& heldOut,
              const TrainingOptions& options, RbmModel& model, TrainingReport& report)
{
    constexpr int kBatch = TrainingOptions::kBatchSize;
    // Only whole batches are trained: 250 patterns make 2 batches, and the 50 at the end of the
    // shuffled order sit out that epoch.
    const size_t batches = patterns.size() / kBatch;
    if (batches == 0)
    {
        logError("Rhythm training needs at least %d patterns, got %zu\n", kBatch, patterns.size());
        return false;
    }
    const size_t n = patterns.front().size();
    // Held-out patterns are checked too, because reconstructionError indexes them by the model's
    // input count.
    auto wrongLength = [n](const TrainingPattern& p) { return p.size() != n; };
    if (n == 0 || std::any_of(patterns.begin(), patterns.end(), wrongLength)
        || std::any_of(heldOut.begin(), heldOut.end(), wrongLength))
    {
        logError("Rhythm training patterns differ in length\n");
        return false;
    }
    if (options.hiddenSize <= 0 || options.epochs <= 0)
    {
        logError("Rhythm training needs a hidden size and an epoch count above 0\n");
        return false;
    }
    const auto start = std::chrono::steady_clock::now();
    const int inputs = static_cast<int>(n);
    const int hidden = options.hiddenSize;
    const size_t weights = static_cast<size_t>(inputs) * static_cast<size_t>(hidden);

    TrainingRandom random(options.seed);
    initializeRbm(model, inputs, hidden, random);
    // The velocities live outside the epoch loop, so momentum carries over from batch to batch and
    // from epoch to epoch.
    std::vector<double> velocityW(weights, 0.0), velocityB(static_cast<size_t>(hidden), 0.0),
        velocityC(static_cast<size_t>(inputs), 0.0);
    std::vector<double> deltaW(weights), deltaB(static_cast<size_t>(hidden)), deltaC(static_cast<size_t>(inputs));

    report = TrainingReport{};
    report.batches = batches;
    report.untrainedHeldOutError = reconstructionError(model, heldOut);

    // Shuffling indices leaves the patterns in place. Each epoch shuffles the previous epoch's
    // order further.
    std::vector<size_t> order(patterns.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::vector<int> on, reconOn, hiddenOn;
    std::vector<double> p, q;
    for (int epoch = 0; epoch < options.epochs; ++epoch)
    {
        // A new order each epoch, so that a batch is not one stretch of one file.
        for (size_t i = order.size() - 1; i > 0; --i)
            std::swap(order[i], order[random.below(i + 1)]);
        double squaredError = 0.0;
        for (size_t batch = 0; batch < batches; ++batch)
        {
            std::fill(deltaW.begin(), deltaW.end(), 0.0);
            std::fill(deltaB.begin(), deltaB.end(), 0.0);
            std::fill(deltaC.begin(), deltaC.end(), 0.0);
            for (size_t k = 0; k < kBatch; ++k)
            {
                const TrainingPattern& v = patterns[order[batch * kBatch + k]];
                setCells(v, on);
                hiddenProbabilities(model, on, p);
                // Hidden units are sampled to on or off: nextUnit stays below 1, so a probability
                // of 1 always switches a unit on and 0 never does.
                hiddenOn.clear();
                for (int j = 0; j < hidden; ++j)
                    if (random.nextUnit() < p[static_cast<size_t>(j)])
                        hiddenOn.push_back(j);
                reconOn.clear();
                for (int i = 0; i < inputs; ++i)
                {
                    // The way back to the visible layer uses the same weights, summed over the
                    // sampled hidden units only.
                    const double* row = &model.W[static_cast<size_t>(i) * static_cast<size_t>(hidden)];
                    double sum = model.c[static_cast<size_t>(i)];
                    for (int j : hiddenOn)
                        sum += row[j];
                    if (random.nextUnit() < logistic(sum))
                        reconOn.push_back(i);
                }
                // The second hidden pass stays as probabilities; no sample is drawn from it.
                hiddenProbabilities(model, reconOn, q);
                // Adds the pattern's statistics, then subtracts those of its reconstruction. Cells
                // that are off would contribute 0 and are skipped; a cell set in both leaves p - q
                // in its row and nothing in deltaC.
                for (int i : on)
                {
                    double* row = &deltaW[static_cast<size_t>(i) * static_cast<size_t>(hidden)];
                    for (int j = 0; j < hidden; ++j)
                        row[j] += p[static_cast<size_t>(j)];
                    deltaC[static_cast<size_t>(i)] += 1.0;
                }
                for (int i : reconOn)
                {
                    double* row = &deltaW[static_cast<size_t>(i) * static_cast<size_t>(hidden)];
                    for (int j = 0; j < hidden; ++j)
                        row[j] -= q[static_cast<size_t>(j)];
                    deltaC[static_cast<size_t>(i)] -= 1.0;
                }
                for (int j = 0; j < hidden; ++j)
                    deltaB[static_cast<size_t>(j)] += p[static_cast<size_t>(j)] - q[static_cast<size_t>(j)];
                // Cells that differ between the pattern and its sample.
                size_t a = 0, r = 0, same = 0;
                // Both lists ascend, so one walk finds the common cells: {1, 4, 9} and {4, 7}
                // share one, giving 3 + 2 - 2 = 3 differing cells.
                while (a < on.size() && r < reconOn.size())
                {
                    if (on[a] == reconOn[r])
                        ++same, ++a, ++r;
                    else if (on[a] < reconOn[r])
                        ++a;
                    else
                        ++r;
                }
                squaredError += static_cast<double>(on.size() + reconOn.size() - 2 * same);
            }
            constexpr double rate = TrainingOptions::kLearningRate;
            constexpr double momentum = TrainingOptions::kMomentum;
            constexpr double decay = TrainingOptions::kWeightDecay;
            for (size_t w = 0; w < weights; ++w)
            {
                // Batch mean less decay, times the rate, plus half the previous velocity: a delta
                // of 20, weight 0.05 and velocity 0.01 give (0.2 - 0.00001) x 0.1 + 0.005 =
                // 0.024999.
                velocityW[w] = (deltaW[w] / kBatch - decay * model.W[w]) * rate + momentum * velocityW[w];
                model.W[w] += velocityW[w];
            }
            // The biases get the same step without weight decay.
            for (size_t j = 0; j < model.b.size(); ++j)
            {
                velocityB[j] = deltaB[j] / kBatch * rate + momentum * velocityB[j];
                model.b[j] += velocityB[j];
            }
            for (size_t i = 0; i < model.c.size(); ++i)
            {
                velocityC[i] = deltaC[i] / kBatch * rate + momentum * velocityC[i];
                model.c[i] += velocityC[i];
            }
        }
        TrainingEpoch e;
        // Gathered from samples while the weights were still moving, whereas the held-out error is
        // measured from probabilities after the epoch's last update.
        e.trainingError = squaredError / static_cast<double>(batches * kBatch);
        e.heldOutError = reconstructionError(model, heldOut);
        report.epochs.push_back(e);
    }
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return true;
}

// values must hold rows x columns entries, row by row. One row of 0.5 and -1 becomes "1", "2", "
// 0.5 -1" and two empty lines.
std::string weightItemText(const std::vector<float>& values, int rows, int columns)
{
    std::string text = std::to_string(rows) + "\r\n" + std::to_string(columns) + "\r\n";
    char buffer[32];
    for (int r = 0; r < rows; ++r)
    {
        for (int c = 0; c < columns; ++c)
        {
            text += ' ';
            const float v = values[static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(c)];
            // to_chars writes no terminating zero and ignores the locale, so the end comes from
            // result.ptr and the decimal sign is always a point.
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
            text.append(buffer, result.ptr);
        }
        text += "\r\n";
    }
    text += "\r\n\r\n";
    return text;
}

namespace {

bool writeItem(const std::string& path, const std::string& text)
{
    // Binary mode keeps the CR LF pairs as they are on every platform.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing before the test flushes the buffer, so a write that fails only then is still
    // reported.
    out.close();
    if (!out)
    {
        logError("Could not write the weight item %s\n", path.c_str());
        return false;
    }
    return true;
}

std::vector<float> asFloats(const std::vector<double>& values)
{
    return std::vector<float>(values.begin(), values.end());
}

}  // namespace

// Writes W, C and B in that order and stops at the first failure; items already written stay on
// disk.
bool writeWeightItems(const RbmModel& model, const std::string& folder, const std::string& wName,
                      const std::string& cName, const std::string& bName)
{
    std::error_code error;
    // With the error code this does not throw for a folder that cannot be made; opening the file
    // in writeItem then fails and is logged.
    std::filesystem::create_directories(folder, error);
    // An empty folder stays empty, so the names are then relative to the working directory.
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    return writeItem(base + wName, weightItemText(asFloats(model.W), model.inputs, model.hidden))
           && writeItem(base + cName, weightItemText(asFloats(model.c), 1, model.inputs))
           && writeItem(base + bName, weightItemText(asFloats(model.b), 1, model.hidden));
}
