// The real FFT: its packed layout against numpy for every size in use and
// every instruction set the processor has, the staged form against the whole
// transform bit for bit, the spectral products, and the minimum-phase design
// against a float64 cepstrum model.
#include "effects/dsp/RealFft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "effects/dsp/MinimumPhase.h"
#include "tests/effects/dsp/NumpyExchange.h"
#include "effects/dsp/BinProducts.h"

namespace {

using dsp::FftWorkArea;

// Largest magnitude in v, or 0 for an empty vector. Callers use it to turn an absolute error into
// one relative to the reference's peak.
double maxAbs(const std::vector<double>& v)
{
    double m = 0.0;
    for (double x : v)
        m = std::max(m, std::fabs(x));
    return m;
}

// Powers of two from 4 to 65536, 15 sizes in all.
std::vector<int32_t> allSizes()
{
    std::vector<int32_t> sizes;
    for (int32_t n = 4; n <= 65536; n *= 2)
        sizes.push_back(n);
    return sizes;
}

// Runs check once with each instruction set this processor has (SSE2 always),
// then restores the one chosen before.
template <class Check>
void forEachInstructionSet(Check check)
{
    // The chosen instruction set is shared state that outlives a test. An ASSERT that fails inside
    // check returns from the lambda alone, so the loop goes on and the restore at the end still
    // runs.
    const dsp::FftInstructionSet before = dsp::fftInstructionSet();
    for (dsp::FftInstructionSet set : {dsp::FftInstructionSet::Sse2, dsp::FftInstructionSet::Avx2}) {
        if (!dsp::useFftInstructionSet(set))
            continue;
        SCOPED_TRACE(set == dsp::FftInstructionSet::Sse2 ? "SSE2" : "AVX2");
        check();
    }
    dsp::useFftInstructionSet(before);
}

TEST(RealFftTest, ForwardAndInverseMatchNumpyForEverySize)
{
    if (!numpyref::haveNumpy())
        GTEST_SKIP() << "numpy is not available to /usr/bin/python3";
    // Commands for all sizes are gathered first and numpy is run once; the results are then read
    // back by tag for each instruction set.
    numpyref::Exchange exchange;
    std::string commands;
    std::map<int32_t, std::vector<float>> sent;  // the spectra numpy inverts
    for (int32_t n : allSizes()) {
        const std::vector<float> x = numpyref::noise(static_cast<size_t>(n), static_cast<uint32_t>(n));
        const std::string tag = std::to_string(n);
        exchange.put("x" + tag, x);
        std::vector<float> spectrum = x;
        FftWorkArea fft(n);
        fft.forward(spectrum.data());
        exchange.put("s" + tag, spectrum);
        // Kept so that each instruction set later inverts exactly the floats numpy was given. An
        // error in our forward transform then cannot show up as an error of the inverse.
        sent[n] = spectrum;
        commands += "rfft x" + tag + ' ' + tag + " X" + tag + '\n';
        commands += "irfft s" + tag + ' ' + tag + " y" + tag + '\n';
    }
    const std::string failure = exchange.run(commands);
    ASSERT_TRUE(failure.empty()) << failure;

    forEachInstructionSet([&] {
        for (int32_t n : allSizes()) {
            SCOPED_TRACE(n);
            const std::string tag = std::to_string(n);
            // The same length and seed as above, so this is the very signal that was sent as x.
            std::vector<float> ours = numpyref::noise(static_cast<size_t>(n), static_cast<uint32_t>(n));
            FftWorkArea fft(n);
            fft.forward(ours.data());
            const std::vector<double> reference = exchange.get("X" + tag);
            // n values, not the n + 2 that n/2 + 1 complex bins would take: the first and last
            // bins of a real signal have no imaginary part, so the packed layout stores their two
            // real parts in slots 0 and 1.
            ASSERT_EQ(reference.size(), static_cast<size_t>(n));
            const double scale = maxAbs(reference);
            double worst = 0.0;
            for (size_t i = 0; i < reference.size(); ++i)
                worst = std::max(worst, std::fabs(ours[i] - reference[i]));
            // Spectrum values grow with n, so the forward error is measured against the
            // reference's peak. The inverse returns to the scale of the input and is held to an
            // absolute limit.
            EXPECT_LT(worst / scale, 2e-6) << "forward";

            // Our inverse of the spectrum numpy inverted, the same floats.
            ours = sent[n];
            fft.inverse(ours.data());
            const std::vector<double> back = exchange.get("y" + tag);
            ASSERT_EQ(back.size(), static_cast<size_t>(n));
            worst = 0.0;
            for (size_t i = 0; i < back.size(); ++i)
                worst = std::max(worst, std::fabs(ours[i] - back[i]));
            EXPECT_LT(worst, 2e-6) << "inverse";
        }
    });
}

// Tables built for a larger size serve a smaller one: the twiddles are the
// larger table's prefix and the cosines are read at a stride.
TEST(RealFftTest, TablesOfALargerSizeServeSmallerOnes)
{
    forEachInstructionSet([] {
        // One pair of tables for 4096 is used for three smaller sizes, and compared with tables
        // built for exactly that size.
        FftWorkArea large(4096);
        for (int32_t n : {16, 64, 1024}) {
            SCOPED_TRACE(n);
            FftWorkArea own(n);
            const std::vector<float> x = numpyref::noise(static_cast<size_t>(n), 11);
            // 1 runs the forward transform, -1 the inverse.
            for (int32_t direction : {1, -1}) {
                std::vector<float> shared = x;
                std::vector<float> exact = x;
                // realFft takes its work array and table as mutable pointers while the accessors
                // return const ones, hence the casts.
                dsp::realFft(n, direction, shared.data(), const_cast<int32_t*>(large.workArray()),
                             const_cast<float*>(large.table()));
                dsp::realFft(n, direction, exact.data(), const_cast<int32_t*>(own.workArray()),
                             const_cast<float*>(own.table()));
                // The tolerance grows with the length: 1.6e-4 for n = 16, about 0.01 for n = 1024.
                // Bit equality is not asked for here, unlike in the staged test.
                for (int32_t i = 0; i < n; ++i)
                    ASSERT_NEAR(shared[i], exact[i], 1e-5f * static_cast<float>(n)) << direction << ' ' << i;
            }
        }
    });
}

TEST(RealFftTest, ImpulseAndConstantGiveTheirTextbookSpectra)
{
    for (int32_t n : allSizes()) {
        SCOPED_TRACE(n);
        FftWorkArea fft(n);
        std::vector<float> impulse(static_cast<size_t>(n), 0.0f);
        impulse[0] = 1.0f;
        fft.forward(impulse.data());
        for (int32_t k = 0; k < n / 2; ++k) {
            ASSERT_EQ(impulse[2 * k], 1.0f) << k;
            // Slot 1 is not the imaginary part of bin 0 but the real part of bin n/2, which is 1
            // for an impulse like all the others.
            ASSERT_EQ(impulse[2 * k + 1], k == 0 ? 1.0f : 0.0f) << k;
        }
        std::vector<float> constant(static_cast<size_t>(n), 0.25f);
        fft.forward(constant.data());
        // Bin 0 is the plain sum of the input, without scaling: 0.25 * 1024 = 256 for n = 1024.
        // The rest, slot 1 included, must vanish up to rounding.
        EXPECT_FLOAT_EQ(constant[0], 0.25f * static_cast<float>(n));
        for (int32_t i = 1; i < n; ++i)
            ASSERT_NEAR(constant[i], 0.0f, 1e-6f * static_cast<float>(n)) << i;
    }
}

// The sign of the sine part is the package's: a sine at bin k reads +n/2 there.
TEST(RealFftTest, SinePartCarriesThePackagesSign)
{
    const int32_t n = 64;
    FftWorkArea fft(n);
    std::vector<float> x(n);
    for (int32_t j = 0; j < n; ++j)
        x[j] = static_cast<float>(std::sin(2.0 * M_PI * 3.0 * j / n));
    fft.forward(x.data());
    // Bin 3 lies in slots 6 and 7. With the common negative-exponent convention the sine part
    // would read -32 instead; code that mixes these spectra with numpy's has to flip that sign.
    EXPECT_NEAR(x[2 * 3 + 1], 32.0f, 1e-4f);
    EXPECT_NEAR(x[2 * 3], 0.0f, 1e-4f);
}

TEST(RealFftTest, InverseUndoesForward)
{
    for (int32_t n : allSizes()) {
        FftWorkArea fft(n);
        const std::vector<float> x = numpyref::noise(static_cast<size_t>(n), 77);
        std::vector<float> y = x;
        fft.forward(y.data());
        // inverse already contains the scaling, so the round trip returns the input without a
        // further factor.
        fft.inverse(y.data());
        for (int32_t i = 0; i < n; ++i)
            ASSERT_NEAR(y[i], x[i], 2e-6f) << n << ' ' << i;
    }
}

TEST(RealFftTest, WorkArraysHaveTheirSizes)
{
    // The three sizes fit 2 + (1 << (log2(n/2) / 2)) with integer division: 1024 gives 9 / 2 = 4
    // and so 2 + 16, 2048 gives 10 / 2 = 5 and so 2 + 32, and 4 gives 1 / 2 = 0 and so 2 + 1. The
    // leading two entries are the table sizes read below.
    EXPECT_EQ(dsp::fftWorkArraySize(1024), 18);
    EXPECT_EQ(dsp::fftWorkArraySize(2048), 34);
    EXPECT_EQ(dsp::fftWorkArraySize(4), 3);
    FftWorkArea fft(1024);
    EXPECT_TRUE(fft.valid());
    EXPECT_EQ(fft.workArray()[0], 256);  // twiddle table size n/4
    EXPECT_EQ(fft.workArray()[1], 256);  // cosine table size n/4
    EXPECT_FLOAT_EQ(fft.inverseScale(), 2.0f / 1024.0f);
}

TEST(RealFftTest, SizesThatAreNoPowerOfTwoAreRefused)
{
    FftWorkArea odd(1000);
    EXPECT_FALSE(odd.valid());
    std::vector<float> x(1000, 1.0f);
    // Had the transform run, x[0] would hold the sum of the ones, 1000.
    odd.forward(x.data());  // leaves the data as it was
    EXPECT_EQ(x[0], 1.0f);
}

TEST(RealFftTest, StagedTransformIsBitIdenticalToTheWholeOne)
{
    // Transform size and the number of step calls that complete it; the count grows slowly, from 5
    // at 2048 to 8 at 65536.
    const struct { int32_t n, steps; } table[] = {
        {2048, 5}, {4096, 6}, {8192, 6}, {16384, 7}, {32768, 7}, {65536, 8},
    };
    forEachInstructionSet([&] {
        for (const auto& row : table) {
            SCOPED_TRACE(row.n);
            EXPECT_EQ(dsp::realFftStepCount(row.n), row.steps);
            FftWorkArea fft(row.n);
            const std::vector<float> x = numpyref::noise(static_cast<size_t>(row.n), 5);
            for (int32_t direction : {1, -1}) {
                std::vector<float> whole = x;
                std::vector<float> staged = x;
                dsp::realFft(row.n, direction, whole.data(), const_cast<int32_t*>(fft.workArray()),
                             const_cast<float*>(fft.table()));
                // The steps work in place on the same buffer, each on what the one before left
                // there, so they run in ascending order from 0 with nothing else touching the data
                // in between.
                for (int32_t s = 0; s < row.steps; ++s) {
                    const bool finished = fft.step(direction, staged.data(), s);
                    // Only the last forward step returns true. The inverse returns false even when
                    // it is complete, so a caller has to count its steps with realFftStepCount
                    // rather than wait for the result.
                    EXPECT_EQ(finished, direction >= 0 && s == row.steps - 1) << "step " << s;
                }
                // Compares bytes rather than values, so even 0.0 against -0.0 would count as a
                // difference.
                EXPECT_EQ(std::memcmp(whole.data(), staged.data(), whole.size() * sizeof(float)), 0)
                    << "direction " << direction;
            }
        }
    });
}

// The work area's listed exchanges permute exactly as the computed bit
// reversal does.
TEST(RealFftTest, WorkAreaTransformIsBitIdenticalToTheFreeFunction)
{
    for (int32_t n : allSizes()) {
        SCOPED_TRACE(n);
        FftWorkArea fft(n);
        const std::vector<float> x = numpyref::noise(static_cast<size_t>(n), 9);
        std::vector<float> ours = x;
        std::vector<float> free = x;
        fft.forward(ours.data());
        // Both calls use the same tables, so a mismatch points to the order of the operations and
        // not to differing twiddles.
        dsp::realFft(n, 1, free.data(), const_cast<int32_t*>(fft.workArray()), const_cast<float*>(fft.table()));
        ASSERT_EQ(std::memcmp(ours.data(), free.data(), ours.size() * sizeof(float)), 0);
    }
}

TEST(RealFftTest, ProductWithAnImpulseSpectrumAddsTheSpectrumUnchanged)
{
    const int32_t n = 256;
    FftWorkArea fft(n);
    std::vector<float> h(n, 0.0f);
    h[0] = 1.0f;
    fft.forward(h.data());
    std::vector<float> x = numpyref::noise(n, 9);
    fft.forward(x.data());
    std::vector<float> accumulator = numpyref::noise(n, 10);
    const std::vector<float> before = accumulator;
    // The count is in pairs, n / 2 for n floats. Pair 0 must be handled as two separate real
    // products: the impulse has 1 in both slots there, and a complex product would add x[0] - x[1]
    // and x[0] + x[1] instead of x[0] and x[1].
    dsp::spectrumMultiplyAdd(accumulator.data(), x.data(), h.data(), n / 2);
    for (int32_t i = 0; i < n; ++i)
        ASSERT_EQ(accumulator[i], before[i] + x[i]) << i;
}

// Products of two spectra are circular convolutions; the vector steps round
// exactly as the scalar formula does.
TEST(RealFftTest, SpectralProductsAreCircularConvolutions)
{
    const int32_t n = 128;
    FftWorkArea fft(n);
    const std::vector<float> a = numpyref::noise(n, 21);
    const std::vector<float> b = numpyref::noise(n, 22);
    std::vector<float> A = a, B = b;
    fft.forward(A.data());
    fft.forward(B.data());

    std::vector<float> product(n);
    // Here the length is given in floats, whereas the accumulating forms below count pairs.
    dsp::spectrumMultiply(product.data(), A.data(), B.data(), n);
    std::vector<float> accumulated(n, 0.0f);
    // A count of 1 covers just the packed pair 0. The run form then treats what it gets as
    // ordinary complex bins, so it has to start at float 2 and takes the remaining 63 pairs.
    dsp::spectrumMultiplyAdd(accumulated.data(), A.data(), B.data(), 1);
    dsp::spectrumMultiplyAddRun(accumulated.data() + 2, A.data() + 2, B.data() + 2, n / 2 - 1);
    // Starts at 1 because the complex formula does not hold for pair 0; an error there would still
    // show in the convolution below. The exact comparison relies on these expressions being
    // rounded after each operation, so building them with fused multiply-add could break it.
    for (int32_t k = 1; k < n / 2; ++k) {
        const float re = A[2 * k] * B[2 * k] - A[2 * k + 1] * B[2 * k + 1];
        const float im = A[2 * k + 1] * B[2 * k] + A[2 * k] * B[2 * k + 1];
        ASSERT_EQ(product[2 * k], re) << k;
        ASSERT_EQ(product[2 * k + 1], im) << k;
        ASSERT_EQ(accumulated[2 * k], re) << k;
        ASSERT_EQ(accumulated[2 * k + 1], im) << k;
    }
    fft.inverse(product.data());
    for (int32_t i = 0; i < n; ++i) {
        double direct = 0.0;
        // Adding n before the modulo keeps the index from going negative: i = 0, j = 127 reads
        // b[1].
        for (int32_t j = 0; j < n; ++j)
            direct += static_cast<double>(a[j]) * b[(i - j + n) % n];
        ASSERT_NEAR(product[i], direct, 2e-5) << i;
    }
}

TEST(RealFftTest, MinimumPhaseMatchesTheCepstrumMethod)
{
    if (!numpyref::haveNumpy())
        GTEST_SKIP() << "numpy is not available to /usr/bin/python3";
    const int32_t n = 512;
    // A smooth response: a bump, a dip and a roll-off, plus one zero bin.
    std::vector<float> m(n);
    for (int32_t k = 0; k < n; ++k) {
        const double f = static_cast<double>(k) / n;
        m[k] = static_cast<float>((1.0 + 3.0 * std::exp(-std::pow((f - 0.1) / 0.03, 2)))
                                  * (1.0 - 0.8 * std::exp(-std::pow((f - 0.5) / 0.05, 2)))
                                  / (1.0 + std::pow(f / 0.7, 4)));
    }
    // The cepstrum is built from the logarithm of the magnitude, which is minus infinity at zero.
    // This bin makes sure the result stays finite, since a NaN would fail the comparison below.
    m[200] = 0.0f;
    std::vector<float> ours(n);
    ASSERT_TRUE(dsp::minimumPhaseFromMagnitude(ours.data(), n, m.data()));

    numpyref::Exchange exchange;
    exchange.put("m", m);
    const std::string failure = exchange.run("minphase m " + std::to_string(n) + " h\n");
    ASSERT_TRUE(failure.empty()) << failure;
    const std::vector<double> reference = exchange.get("h");
    ASSERT_EQ(reference.size(), static_cast<size_t>(n));
    const double scale = maxAbs(reference);
    for (int32_t i = 0; i < n; ++i)
        ASSERT_NEAR(ours[i], reference[i], 2e-4 * scale) << i;
    // Minimum phase: the energy sits at the front.
    double front = 0.0, total = 0.0;
    // The first 32 of 512 samples, a sixteenth of the length, must carry more than nine tenths of
    // the energy. A linear-phase response with the same magnitudes would have its peak in the
    // middle.
    for (int32_t i = 0; i < n; ++i) {
        total += double(ours[i]) * ours[i];
        if (i < 32)
            front += double(ours[i]) * ours[i];
    }
    EXPECT_GT(front / total, 0.9);
}

TEST(RealFftTest, MinimumPhaseRefusesSizesItCannotTransform)
{
    // 24 is no power of two. The 7.0 fill shows that a refused call leaves the output alone.
    std::vector<float> m(24, 1.0f), out(24, 7.0f);
    EXPECT_FALSE(dsp::minimumPhaseFromMagnitude(out.data(), 24, m.data()));
    EXPECT_EQ(out[0], 7.0f);
}

TEST(RealFftTest, HalfCosineFadeRisesFromZeroToOne)
{
    // 257 entries, so that both ends and the exact middle are table points. Entry i is 0.5 * (1 -
    // cos(pi * i / 256)): about 0.146 at 64 and 0.5 at 128.
    float table[257];
    dsp::fillHalfCosineFade(table);
    EXPECT_EQ(table[0], 0.0f);
    EXPECT_FLOAT_EQ(table[128], 0.5f);
    EXPECT_EQ(table[256], 1.0f);
    EXPECT_FLOAT_EQ(table[64], static_cast<float>(0.5 * (1.0 - std::cos(3.1415927 / 4.0))));
    for (int i = 1; i < 257; ++i)
        ASSERT_GT(table[i], table[i - 1]) << i;
}

}  // namespace
