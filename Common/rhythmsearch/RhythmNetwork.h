// The small two-layer network that rates every cell of a one-bar hit grid,
// with the weight sets of each meter read from built-in text items.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class MidiLoopBase;

// Rows of single-precision values; every row of one matrix has one length.
using FloatRows = std::vector<std::vector<float>>;

// 3/4, 4/4, 6/8 and 7/8 stay; every other meter (3/8, 6/4, 5/4, 2/2, 12/8 ...)
// becomes 4/4.
void normalizeMeter(int& numerator, int& denominator);

// Input and hidden size of the weight set of a normalised meter, or of the
// Latin set (false for a meter without a set).
struct NetworkShape
{
    int inputSize = 0;    // bar positions x 8 lanes
    int hiddenSize = 0;
};
bool networkShapeFor(int numerator, int denominator, bool latin, NetworkShape& shape);

class RhythmNetwork
{
public:
    // Longest line of a weight item (characters, line end excluded).
    static constexpr size_t kMaxLineLength = 50000;
    // Lanes of the grid: one per instrument family.
    static constexpr int kLanes = 8;

    RhythmNetwork() = default;
    RhythmNetwork(const RhythmNetwork&) = delete;
    RhythmNetwork& operator=(const RhythmNetwork&) = delete;

    // Makes sure the set of the loop's normalised meter (or the Latin set) is
    // loaded; a set already loaded for the same meter and choice is not read
    // again. False, with the failure line in the error log and the network
    // unloaded (meter 0/0), when an item is missing or malformed.
    bool load(const MidiLoopBase& loop, bool latinSet);
    // The item of that name (case ignored) as rows of rows x columns values.
    // Empty, with a log line, when it cannot be opened, holds no rows, or its
    // shape is not rows x columns, has a line over kMaxLineLength characters
    // or a row with more values than columns.
    FloatRows readMatrix(const std::string& name, int rows, int columns) const;
    bool isLoaded() const { return numerator != 0 && !W.empty() && !C.empty() && !B.empty(); }

    // One pass over a grid of positions x lanes cells (one row per position):
    // one row of inputSize outputs between 0 and 1, the grid's cells first (a
    // grid smaller than the input meets the first rows of W). Empty, with a
    // log line, when nothing is loaded or the grid exceeds the input size.
    FloatRows reconstruct(const FloatRows& rows, int positions, int lanes);
    // left (leftRows x inner) times right (inner x rightCols); records the
    // shape in resultRows and resultCols. Empty, with a log line, when a
    // matrix is smaller than the shape says.
    FloatRows multiply(const FloatRows& left, const FloatRows& right, int leftRows, int inner, int rightCols);
    // v becomes 1 / (1 + e^-v) in single precision, for the first rowCount
    // rows and columnCount columns.
    static void applyLogistic(FloatRows& rows, int rowCount, int columnCount);

    FloatRows inputRows;    // copy of W: one row per input cell
    FloatRows hiddenRows;   // transpose of W: one row per hidden unit
    FloatRows hidden;       // hidden layer of the pass under way
    int32_t resultRows = 0;
    int32_t resultCols = 0;
    int32_t inputSize = 0;
    int32_t hiddenSize = 0;
    uint32_t numerator = 0;     // meter of the loaded set; 0/0 when none
    uint32_t denominator = 0;
    bool latin = false;
    FloatRows W;   // inputSize x hiddenSize
    FloatRows C;   // 1 x inputSize: output bias
    FloatRows B;   // 1 x hiddenSize: hidden bias
};
