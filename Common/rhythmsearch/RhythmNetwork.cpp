/*
 * Rates each cell of a one-bar hit grid by passing the grid up to a small hidden layer and back
 * down through the same weights. A set consists of a weight matrix and two bias rows, read from
 * text items chosen by the loop's meter; load() has to succeed before reconstruct() gives a
 * result. The set stays in the object and is reused until another meter or the Latin choice is
 * asked for. Failures are logged and reported as false or as an empty matrix. Passes write to
 * shared members, so one object cannot run two of them at the same time.
 */
#include "rhythmsearch/RhythmNetwork.h"

#include <charconv>
#include <cmath>

#include "foundation/ConfigFile.h"
#include "foundation/Log.h"
#include "midi/MidiLoopBase.h"
#include "foundation/Parse.h"

namespace {

bool isBlank(char c)
{
    // The carriage return counts as blank, so items with Windows line ends read the same.
    return c == ' ' || c == '\t' || c == '\r';
}

// A line holding one decimal integer between blanks, nothing else.
bool parseCount(const std::string& line, int& value)
{
    size_t begin = 0;
    size_t end = line.size();
    while (begin < end && isBlank(line[begin]))
        ++begin;
    while (end > begin && isBlank(line[end - 1]))
        --end;
    // The number must reach the end of the trimmed text: " 256 " is accepted, while "256x" and an
    // empty line are refused.
    const auto result = std::from_chars(line.data() + begin, line.data() + end, value);
    return begin < end && result.ec == std::errc() && result.ptr == line.data() + end;
}

// Joins the two numbers without a separator, as the item names need: 6/8 becomes "68", hence W68.
std::string meterDigits(int numerator, int denominator)
{
    return std::to_string(numerator) + std::to_string(denominator);
}

}  // namespace

void normalizeMeter(int& numerator, int& denominator)
{
    const bool kept = (numerator == 3 && denominator == 4) || (numerator == 4 && denominator == 4)
                      || (numerator == 6 && denominator == 8) || (numerator == 7 && denominator == 8);
    if (!kept)
    {
        numerator = 4;
        denominator = 4;
    }
}

// The Latin choice is tested first and ignores the meter. 7/8 has 7 * 32 / 8 = 28 positions and so
// 224 inputs. For a meter without a set, shape is left as it was.
bool networkShapeFor(int numerator, int denominator, bool latin, NetworkShape& shape)
{
    // Input size = positions of one bar (numerator x 32 / denominator) x 8
    // lanes; the hidden sizes are those the sets were trained with.
    if (latin)
        shape = {256, 50};
    else if (numerator == 3 && denominator == 4)
        shape = {192, 200};
    else if (numerator == 4 && denominator == 4)
        shape = {256, 50};
    else if (numerator == 6 && denominator == 8)
        shape = {192, 100};
    else if (numerator == 7 && denominator == 8)
        shape = {224, 50};
    else
        return false;
    return true;
}

bool RhythmNetwork::load(const MidiLoopBase& loop, bool latinSet)
{
    int num = loop.numerator;
    int den = loop.denominator;
    normalizeMeter(num, den);
    // The normalised meter is compared, so going from a 4/4 loop to a 5/4 loop reads nothing.
    if (static_cast<uint32_t>(num) == numerator && static_cast<uint32_t>(den) == denominator && latin == latinSet)
        return !W.empty() && !C.empty() && !B.empty();

    numerator = static_cast<uint32_t>(num);
    denominator = static_cast<uint32_t>(den);
    NetworkShape shape;
    // The result needs no check, since each meter that normalizeMeter can leave has a shape.
    networkShapeFor(num, den, latinSet, shape);
    if (latinSet)
    {
        W = readMatrix("WLatin", shape.inputSize, shape.hiddenSize);
        C = readMatrix("CLatin", 1, shape.inputSize);
        B = readMatrix("BLatin", 1, shape.hiddenSize);
    }
    else
    {
        const std::string digits = meterDigits(num, den);
        W = readMatrix("W" + digits, shape.inputSize, shape.hiddenSize);
        C = readMatrix("c" + digits, 1, shape.inputSize);
        B = readMatrix("b" + digits, 1, shape.hiddenSize);
    }
    latin = latinSet;
    if (W.empty() || C.empty() || B.empty())
    {
        logError("Failed Reading midinow matrices W,C or B at timesig %d / %d\n", num, den);
        // One of the three matrices may have been read before another failed. The meter 0/0 makes
        // isLoaded() false in spite of that, and since it equals no normalised meter, the next
        // load() reads the items again.
        numerator = 0;
        denominator = 0;
        inputRows.clear();
        hiddenRows.clear();
        inputSize = 0;
        hiddenSize = 0;
        return false;
    }

    inputRows = W;
    inputSize = shape.inputSize;
    hiddenSize = shape.hiddenSize;
    // The transpose lets the way back from hidden to input use the same multiply() as the way up.
    hiddenRows.assign(static_cast<size_t>(hiddenSize), std::vector<float>(static_cast<size_t>(inputSize)));
    for (int i = 0; i < inputSize; ++i)
    {
        for (int j = 0; j < hiddenSize; ++j)
            hiddenRows[static_cast<size_t>(j)][static_cast<size_t>(i)] = W[static_cast<size_t>(i)][static_cast<size_t>(j)];
    }
    return true;
}

// Expects the row count and the column count on a line each, then one line per matrix row with
// values separated by blanks. A row with fewer values than columns keeps 0 in the rest.
FloatRows RhythmNetwork::readMatrix(const std::string& name, int rows, int columns) const
{
    ConfigFile item;
    if (!item.open(name))
    {
        item.close();
        return {};
    }
    std::string line;
    int announcedRows = 0;
    int announcedColumns = 0;
    if (!item.readLine(line) || !parseCount(line, announcedRows) || !item.readLine(line)
        || !parseCount(line, announcedColumns))
    {
        logError("Weight item '%s': the first two lines are not its row and column counts\n", name.c_str());
        return {};
    }
    if (announcedRows == 0)
    {
        logError("Weight item '%s' holds no rows\n", name.c_str());
        return {};
    }
    // The counts come from the text: nothing is sized by them unless they are
    // exactly the shape this meter's network needs.
    if (announcedRows != rows || announcedColumns != columns)
    {
        logError("Weight item '%s' is %d x %d, the network needs %d x %d\n", name.c_str(), announcedRows,
                 announcedColumns, rows, columns);
        return {};
    }

    FloatRows matrix(static_cast<size_t>(rows), std::vector<float>(static_cast<size_t>(columns), 0.0f));
    for (int r = 0; r < rows; ++r)
    {
        // Running out of lines is logged but not treated as a failure: the rows read so far are
        // returned with zeros below them, and load() accepts such a matrix.
        if (!item.readLine(line))
        {
            logError("Weight item '%s' ends after %d of its %d rows: the rest stay 0\n", name.c_str(), r, rows);
            break;
        }
        if (line.size() > kMaxLineLength)
        {
            logError("Weight item '%s': row %d is longer than %zu characters\n", name.c_str(), r, kMaxLineLength);
            return {};
        }
        std::vector<float>& row = matrix[static_cast<size_t>(r)];
        size_t pos = 0;
        int column = 0;
        while (true)
        {
            while (pos < line.size() && isBlank(line[pos]))
                ++pos;
            if (pos >= line.size())
                break;
            size_t end = pos;
            while (end < line.size() && !isBlank(line[end]))
                ++end;
            // Tested before the value is stored, so a surplus value is never written past the end
            // of the row.
            if (column == columns)
            {
                logError("Weight item '%s': row %d holds more than %d values\n", name.c_str(), r, columns);
                return {};
            }
            row[static_cast<size_t>(column++)] =
                static_cast<float>(parseDouble(std::string_view(line).substr(pos, end - pos)));
            pos = end;
        }
    }
    return matrix;
}

FloatRows RhythmNetwork::multiply(const FloatRows& left, const FloatRows& right, int leftRows, int inner,
                                  int rightCols)
{
    // Matrices larger than the stated shape are accepted and only their first rows and columns are
    // used. reconstruct() relies on this when its grid has fewer cells than the set has inputs.
    bool fits = leftRows >= 0 && inner >= 0 && rightCols >= 0 && left.size() >= static_cast<size_t>(leftRows)
                && right.size() >= static_cast<size_t>(inner);
    for (int r = 0; fits && r < leftRows; ++r)
        fits = left[static_cast<size_t>(r)].size() >= static_cast<size_t>(inner);
    for (int k = 0; fits && k < inner; ++k)
        fits = right[static_cast<size_t>(k)].size() >= static_cast<size_t>(rightCols);
    if (!fits)
    {
        logError("Matrix product of %d x %d by %d x %d: a matrix is smaller than that\n", leftRows, inner, inner,
                 rightCols);
        // The recorded shape is cleared too, so that it does not describe the product of an
        // earlier call.
        resultRows = 0;
        resultCols = 0;
        return {};
    }
    FloatRows product(static_cast<size_t>(leftRows), std::vector<float>(static_cast<size_t>(rightCols), 0.0f));
    // Row by row of right, so every cell still sums over k in index order
    // while the inner loop runs along contiguous rows.
    for (int r = 0; r < leftRows; ++r)
    {
        const std::vector<float>& a = left[static_cast<size_t>(r)];
        float* out = product[static_cast<size_t>(r)].data();
        // With a = (1, 2) and right rows (3, 4) and (5, 6), out is first (3, 4) and then (13, 16).
        for (int k = 0; k < inner; ++k)
        {
            const float factor = a[static_cast<size_t>(k)];
            const float* row = right[static_cast<size_t>(k)].data();
            for (int c = 0; c < rightCols; ++c)
                out[c] += factor * row[c];
        }
    }
    resultRows = leftRows;
    resultCols = rightCols;
    return product;
}

// Maps 0 to 0.5, large positive values toward 1 and large negative ones toward 0. Counts beyond
// the actual size are cut to it.
void RhythmNetwork::applyLogistic(FloatRows& rows, int rowCount, int columnCount)
{
    for (int r = 0; r < rowCount && static_cast<size_t>(r) < rows.size(); ++r)
    {
        std::vector<float>& row = rows[static_cast<size_t>(r)];
        for (int c = 0; c < columnCount && static_cast<size_t>(c) < row.size(); ++c)
            row[static_cast<size_t>(c)] = 1.0f / (1.0f + std::exp(-row[static_cast<size_t>(c)]));
    }
}

// The grid goes in as one row, is multiplied by W, shifted by B and squashed into the hidden
// values; these go back through the transpose, are shifted by C and squashed again. An output thus
// tells how well its cell fits the whole grid, including cells without a hit.
FloatRows RhythmNetwork::reconstruct(const FloatRows& rows, int positions, int lanes)
{
    if (!isLoaded())
    {
        logError("Rhythm network pass without a loaded weight set\n");
        return {};
    }
    // A grid smaller than the set's input (a 6/8 bar under the 32-position
    // Latin set) meets the first rows of W; the output still covers them all.
    const long cells = static_cast<long>(positions) * lanes;
    if (positions <= 0 || lanes <= 0 || cells > inputSize || rows.size() < static_cast<size_t>(positions))
    {
        logError("Rhythm network pass over %d x %d cells: the loaded set takes %d\n", positions, lanes, inputSize);
        return {};
    }
    // Position p, lane l becomes cell p * lanes + l, the order callers use to find a cell in the
    // output. Rows shorter than lanes leave zeros.
    FloatRows input(1, std::vector<float>(static_cast<size_t>(cells), 0.0f));
    for (int p = 0; p < positions; ++p)
    {
        const std::vector<float>& row = rows[static_cast<size_t>(p)];
        for (int l = 0; l < lanes && static_cast<size_t>(l) < row.size(); ++l)
            input[0][static_cast<size_t>(p * lanes + l)] = row[static_cast<size_t>(l)];
    }

    hidden = multiply(input, inputRows, 1, static_cast<int>(cells), hiddenSize);
    if (hidden.empty())
        return {};
    // The bias has to be added before the logistic step, since it shifts the point at which a unit
    // turns on.
    for (int j = 0; j < hiddenSize; ++j)
        hidden[0][static_cast<size_t>(j)] += B[0][static_cast<size_t>(j)];
    applyLogistic(hidden, 1, hiddenSize);

    FloatRows output = multiply(hidden, hiddenRows, 1, hiddenSize, inputSize);
    // hidden is only working space for the pass, so nothing can be read from it afterwards.
    hidden.clear();
    if (output.empty())
        return {};
    for (int i = 0; i < inputSize; ++i)
        output[0][static_cast<size_t>(i)] += C[0][static_cast<size_t>(i)];
    applyLogistic(output, 1, inputSize);
    return output;
}
