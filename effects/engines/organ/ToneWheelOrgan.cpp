/*
 * Loads the organ's tables from a data folder into the core and cuts the core's 16-sample blocks
 * to whatever length the caller asks for. Loading fills a separate set of tables and hands it over
 * only at the end, so a malformed file leaves the core with what it had. A missing file is logged
 * and passed over, and the rest still loads. Rendering keeps the unused tail of the last block for
 * the next call.
 */
#include "effects/engines/organ/ToneWheelOrgan.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string_view>
#include <vector>

#include "foundation/Log.h"
#include "effects/dsp/WavFile.h"

namespace {

// Missing and malformed are kept apart because loadData() goes on after the first and gives up at
// the second.
enum class Read { kMissing, kMalformed, kRead };

// The numbers of one line, split at blanks, ";" and ","; false when a field
// is not a number. Independent of the C locale.
bool splitNumbers(std::string_view line, std::vector<double>& values)
{
    values.clear();
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        // Separators are skipped one by one, so a run of them counts as one and an empty field
        // leaves no value: "1;;2" yields two numbers. Counting '\r' among them takes care of lines
        // ending in CR LF, which readLines() leaves in place.
        if (c == ' ' || c == '\t' || c == ';' || c == ',' || c == '\r') {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != ';' && line[end] != ','
               && line[end] != '\r')
            ++end;
        const char* first = line.data() + i;
        // from_chars takes a minus sign but no plus sign.
        if (*first == '+')
            ++first;
        double v = 0.0;
        const auto [ptr, ec] = std::from_chars(first, line.data() + end, v);
        // The whole field must be used up, so "12x" fails. from_chars also accepts "inf" and
        // "nan", hence the finite check.
        if (ec != std::errc() || ptr != line.data() + end || !std::isfinite(v))
            return false;
        values.push_back(v);
        i = end;
    }
    return true;
}

// A WAV of mono 32-bit float samples, all numbers, 1 .. maxLength of them.
Read readTable(const std::string& path, std::vector<float>& samples, int32_t maxLength)
{
    // Opened once just to tell an absent file from one that the WAV reader refuses.
    std::FILE* probe = std::fopen(path.c_str(), "rb");
    if (probe == nullptr)
        return Read::kMissing;
    std::fclose(probe);
    dsp::WavFile file;
    if (file.openRead(path.c_str()) != 0)
        return Read::kMalformed;
    if (file.channels != 1 || file.bytesPerSample != 4) {
        logError("ToneWheelOrgan: '%s' has %d channels of %d bytes, not mono 32-bit float\n", path.c_str(),
                 int(file.channels), int(file.bytesPerSample));
        return Read::kMalformed;
    }
    // Checked ahead of the resize, so a bad header cannot ask for a huge or negative size.
    if (file.frameCount < 1 || file.frameCount > maxLength) {
        logError("ToneWheelOrgan: '%s' holds %d samples (1 to %d taken)\n", path.c_str(), int(file.frameCount),
                 int(maxLength));
        return Read::kMalformed;
    }
    samples.resize(size_t(file.frameCount));
    if (file.readFrames(samples.data(), file.frameCount) != 1) {
        logError("ToneWheelOrgan: '%s' ends before its samples do\n", path.c_str());
        return Read::kMalformed;
    }
    for (float s : samples) {
        if (!std::isfinite(s)) {
            logError("ToneWheelOrgan: '%s' holds a sample that is not a number\n", path.c_str());
            return Read::kMalformed;
        }
    }
    return Read::kRead;
}

// Lines of a text file (without their line ends).
Read readLines(const std::string& path, std::vector<std::string>& lines)
{
    // Binary mode keeps any '\r' at the end of a line.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Read::kMissing;
    lines.clear();
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return Read::kRead;
}

Read malformed(const std::string& path, size_t line, const char* what)
{
    logError("ToneWheelOrgan: '%s' line %d: %s\n", path.c_str(), int(line), what);
    return Read::kMalformed;
}

// count lines of `columns` numbers at least (further numbers are ignored).
Read readTableFile(const std::string& path, int32_t count, int32_t columns, std::vector<std::vector<double>>& rows)
{
    std::vector<std::string> lines;
    if (readLines(path, lines) == Read::kMissing)
        return Read::kMissing;
    if (lines.size() < size_t(count))
        return malformed(path, lines.size() + 1, "too few lines");
    rows.assign(size_t(count), {});
    for (int32_t i = 0; i < count; ++i) {
        if (!splitNumbers(lines[size_t(i)], rows[size_t(i)]))
            return malformed(path, size_t(i) + 1, "a field is not a number");
        if (rows[size_t(i)].size() < size_t(columns))
            return malformed(path, size_t(i) + 1, "too few fields");
    }
    return Read::kRead;
}

std::string wheelPath(const std::string& folder, int32_t wheel, const char* kind)
{
    // Wheels are numbered from 1 in the file names: wheel 1 with "fund" gives "/TW01_fund.wav".
    char name[32];
    std::snprintf(name, sizeof name, "/TW%02d_%s.wav", int(wheel), kind);
    return folder + name;
}

}  // namespace

ToneWheelOrgan::ToneWheelOrgan() : core_(std::make_unique<ToneWheelOrganCore>()) {}

ToneWheelOrgan::~ToneWheelOrgan() = default;

void ToneWheelOrgan::setSampleRate(float rate)
{
    if (!core_)
        return;
    // Written as a negated range so that NaN is refused too; the core then keeps its earlier rate.
    if (!(rate >= 8000.0f && rate <= 384000.0f)) {
        logError("ToneWheelOrgan: sample rate %g Hz refused\n", double(rate));
        return;
    }
    core_->setSampleRate(rate);
}

// Returns 0 when every file was read. A result of −1 has two meanings: a malformed file, where
// nothing is taken over, or one or more missing files, where all the others are.
int32_t ToneWheelOrgan::loadData(const std::string& folder)
{
    if (!core_)
        return -1;
    using Core = ToneWheelOrganCore;
    auto tables = std::make_unique<Core::Tables>();
    Core::Tables& t = *tables;
    bool missing = false;
    // False only for a malformed file; a missing one sets the flag and lets the load continue.
    auto note = [&](Read r, const std::string& path) {
        if (r == Read::kMissing) {
            logError("ToneWheelOrgan: cannot open '%s'\n", path.c_str());
            missing = true;
        }
        return r != Read::kMalformed;
    };
    auto reject = [&]() {
        logError("ToneWheelOrgan: data folder '%s' rejected, the previous tables stay\n", folder.c_str());
        return -1;
    };

    std::vector<std::vector<double>> rows;
    const std::string factors = folder + "/resamp_fact.csv";
    Read r = readTableFile(factors, Core::kWheels, 2, rows);
    if (!note(r, factors))
        return reject();
    if (r == Read::kRead) {
        t.haveFactors = true;
        for (int32_t w = 0; w < Core::kWheels; ++w) {
            const double factor = rows[size_t(w)][0];
            const double depth = rows[size_t(w)][1];
            // The negated comparisons also turn away NaN. The range is tested in double, before
            // the values are narrowed to float.
            if (!(factor > 0.0 && factor <= kMaxFactor) || !(depth >= 0.0 && depth <= kMaxDepth)) {
                malformed(factors, size_t(w) + 1, "factor or depth out of range");
                return reject();
            }
            t.factor[size_t(w)] = float(factor);
            t.depth[size_t(w)] = float(depth);
        }
    }
    for (int32_t w = 0; w < Core::kWheels; ++w) {
        const std::string fund = wheelPath(folder, w + 1, "fund");
        const std::string harm = wheelPath(folder, w + 1, "harm");
        std::vector<float> f;
        std::vector<float> h;
        const Read rf = readTable(fund, f, kMaxTableLength);
        const Read rh = readTable(harm, h, kMaxTableLength);
        if (!note(rf, fund) || !note(rh, harm))
            return reject();
        // A wheel needs both tables; with either one missing, both of its entries stay empty and
        // the next wheel is tried.
        if (rf != Read::kRead || rh != Read::kRead)
            continue;
        if (h.size() < f.size()) {
            logError("ToneWheelOrgan: '%s' holds %d samples, fewer than the fundamental's %d\n", harm.c_str(),
                     int(h.size()), int(f.size()));
            return reject();
        }
        // One read position runs through both tables and wraps at the fundamental's length, so a
        // longer harmonic is cut: 1010 samples beside 1000 become 1000. A shorter one would be
        // read past its end, hence the rejection above.
        h.resize(f.size());
        t.fundamental[size_t(w)] = std::move(f);
        t.harmonic[size_t(w)] = std::move(h);
    }

    const std::string levels = folder + "/PA_levels.csv";
    r = readTableFile(levels, Core::kWheels, 2, rows);
    if (!note(r, levels))
        return reject();
    if (r == Read::kRead) {
        t.haveResistances = true;
        for (int32_t w = 0; w < Core::kWheels; ++w) {
            // Only the first column is used, though the reader insists on two.
            const double a = rows[size_t(w)][0];
            if (!(a >= 0.0)) {
                malformed(levels, size_t(w) + 1, "negative source resistance");
                return reject();
            }
            t.sourceResistance[size_t(w)] = float(a);
        }
    }

    const std::string matrix = folder + "/connection_matrix.csv";
    std::vector<std::string> lines;
    if (readLines(matrix, lines) == Read::kMissing) {
        // The result can be ignored, since a missing file never rejects the load.
        note(Read::kMissing, matrix);
    } else {
        t.haveMatrix = true;
        std::vector<double> values;
        // The first line is passed over as a heading. The table ends without an error at the first
        // line that does not start with a digit, or once kKeys rows are in, so t.rows may be
        // smaller than kKeys.
        for (size_t i = 1; i < lines.size() && t.rows < Core::kKeys; ++i) {
            const std::string& line = lines[i];
            if (line.empty() || line[0] < '0' || line[0] > '9')
                break;
            // The number of values must match exactly here, while the other tables ignore further
            // columns.
            if (!splitNumbers(line, values) || values.size() != size_t(2 * Core::kDrawbars)) {
                malformed(matrix, i + 1, "not nine pairs of a wheel and a resistance");
                return reject();
            }
            for (int32_t j = 0; j < Core::kDrawbars; ++j) {
                const double wheel = values[size_t(2 * j)];
                const double ohms = values[size_t(2 * j + 1)];
                // Comparing with the floor refuses fractions such as 3.5, which the integer
                // conversion below would silently cut to 3.
                if (wheel != std::floor(wheel) || wheel < 1.0 || wheel > double(Core::kWheels)) {
                    malformed(matrix, i + 1, "wheel number outside 1..91");
                    return reject();
                }
                if (!(ohms > 0.0)) {
                    malformed(matrix, i + 1, "contact resistance not positive");
                    return reject();
                }
                // Wheels count from 1 in the file and from 0 in the tables.
                t.wheelOf[size_t(t.rows)][size_t(j)] = int32_t(wheel) - 1;
                t.contact[size_t(t.rows)][size_t(j)] = float(ohms);
            }
            ++t.rows;
        }
    }

    const std::string leakage = folder + "/inharmonic_leackage.csv";
    r = readTableFile(leakage, Core::kWheels, Core::kWheels, rows);
    if (!note(r, leakage))
        return reject();
    if (r == Read::kRead) {
        t.haveLeakage = true;
        t.leakage.resize(size_t(Core::kWheels * Core::kWheels));
        for (int32_t j = 0; j < Core::kWheels; ++j) {
            for (int32_t k = 0; k < Core::kWheels; ++k) {
                // The file holds decibels, the table linear gains: −40 dB becomes 0.01.
                const double gain = std::pow(10.0, rows[size_t(j)][size_t(k)] / 20.0);
                // Tested as a float because 800 dB gives 1e40, finite as a double but beyond the
                // float range.
                if (!std::isfinite(float(gain))) {
                    malformed(leakage, size_t(j) + 1, "leakage too large");
                    return reject();
                }
                // Stored flat, row by row: file line j, column k.
                t.leakage[size_t(j * Core::kWheels + k)] = float(gain);
            }
        }
    }

    t.haveClicks = true;
    for (int32_t i = 0; i < Core::kClicks; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/onclick%02d.wav", int(i));
        const std::string path = folder + name;
        const Read rc = readTable(path, t.clicks[size_t(i)], kMaxTableLength);
        if (!note(rc, path))
            return reject();
        // One missing click clears the flag for the whole set; the clicks that were read stay in
        // the tables.
        if (rc != Read::kRead)
            t.haveClicks = false;
    }

    // Reached only when no file was malformed, so the core never gets a half-checked set.
    core_->takeTables(t);
    return missing ? -1 : 0;
}

void ToneWheelOrgan::render(float* out, int32_t count, int32_t eventCount, const ToneWheelEvent* events)
{
    if (!core_ || out == nullptr || count <= 0)
        return;
    if (events == nullptr)
        eventCount = 0;
    // The waiting samples are the last ones of block_. After a call for 20 samples the second
    // block has given 4 and 12 wait, so the next call starts copying at index 4.
    int32_t done = std::min(waiting_, count);
    std::copy_n(block_.data() + (16 - waiting_), done, out);
    waiting_ -= done;
    int32_t next = 0;  // the first event not passed yet
    while (done < count) {
        const int32_t blockEnd = done + 16;
        // Event times count from the start of this call's output and must ascend, as the scan
        // stops at the first later one. An event takes effect at the start of the block holding
        // it: with nothing waiting, time 18 acts from sample 16.
        while (next < eventCount && events[next].time < blockEnd)
            core_->applyEvent(events[next++]);
        core_->renderBlock(block_.data());
        const int32_t take = std::min(16, count - done);
        std::copy_n(block_.data(), take, out + done);
        done += take;
        // Nonzero only after the last block of a call, when less than 16 samples were needed.
        waiting_ = 16 - take;
    }
    // Events left over, for instance when the waiting samples covered the whole request, are
    // applied now and are heard from the next rendered block.
    while (next < eventCount)
        core_->applyEvent(events[next++]);
}

void ToneWheelOrgan::setParameter(int32_t index, float value)
{
    if (core_)
        core_->setParameter(index, value);
}

float ToneWheelOrgan::getParameter(int32_t index) const
{
    return core_ ? core_->getParameter(index) : 0.0f;
}
