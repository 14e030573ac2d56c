// Designs that run on the audio thread allocate nothing: every allocation of
// this program (all forms of operator new are replaced here) is counted while
// the designs run and while the console strip glides its low band.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "AnalogPolynomial.h"
#include "Biquad.h"
#include "FactoredAnalogDesign.h"
#include "PolynomialRoots.h"
#include "ResponseCorrection.h"
#include "SignalBuffer.h"
#include "eq/ChannelEqEngine.h"
#include "eq/ConsoleEqEngine.h"

namespace {

std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};

void* countedAllocation(std::size_t size)
{
    if (gCounting.load(std::memory_order_relaxed))
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* countedAlignedAllocation(std::size_t size, std::align_val_t alignment)
{
    if (gCounting.load(std::memory_order_relaxed))
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t a = static_cast<std::size_t>(alignment);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}

// Counts the allocations made while `work` runs.
template <class Work>
long allocationsDuring(Work&& work)
{
    gAllocations.store(0);
    gCounting.store(true);
    work();
    gCounting.store(false);
    return gAllocations.load();
}

}  // namespace

void* operator new(std::size_t size)
{
    return countedAllocation(size);
}
void* operator new[](std::size_t size)
{
    return countedAllocation(size);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return countedAlignedAllocation(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return countedAlignedAllocation(size, alignment);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return countedAllocation(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return countedAllocation(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try {
        return countedAlignedAllocation(size, alignment);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try {
        return countedAlignedAllocation(size, alignment);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(p);
}

namespace {

TEST(AnalogRealtimeTest, DesignsAllocateNothing)
{
    ASSERT_TRUE(dsp::prepareResponseMatching());
    dsp::Biquad b, c;
    dsp::OnePoleFilter f;
    b.sampleRate = c.sampleRate = f.sampleRate = 48000.0f;
    dsp::AnalogPolynomial cubic;
    cubic.count = 4;
    cubic.coefficients[0] = 1e12f;
    cubic.coefficients[1] = 3e8f;
    cubic.coefficients[2] = 2e4f;
    cubic.coefficients[3] = 1.0f;
    dsp::AnalogPolynomial numerator;
    numerator.count = 4;
    numerator.coefficients[3] = 1.0f;
    dsp::AnalogPolynomial quadratic;
    quadratic.count = 3;
    quadratic.coefficients[0] = 4e7f;
    quadratic.coefficients[1] = 3e3f;
    quadratic.coefficients[2] = 1.0f;
    dsp::AnalogPolynomial one;
    one.coefficients[0] = 1.0f;
    dsp::AnalogPolynomial seventh = quadratic.product(quadratic).product(cubic);
    double re[7], im[7];
    const long count = allocationsDuring([&] {
        for (int i = 0; i < 50; ++i) {
            b.designFromAnalog(48000.0f, 1.0f, 2000.0f + float(i), 4e7f, 1.0f, 5000.0f, 4e7f);
            b.designMatchedPeak(48000.0f, 6.0f, 1000.0f + float(i), 2.0f);
            dsp::splitAnalogDesign(b, f, numerator, cubic, 1);
            dsp::designBiquadPairFromFactors(b, c, one, one, quadratic, quadratic);
            dsp::findPolynomialRoots(seventh, re, im);
        }
    });
    EXPECT_EQ(count, 0);
}

TEST(AnalogRealtimeTest, ComponentEqualisersProcessWithoutAllocating)
{
    ConsoleEqEngine strip;
    strip.setSampleRate(44100.0f, 2, 2);
    strip.setParameter(21, 1.0f, 0);  // EQ on
    strip.setParameter(14, 1.0f, 0);  // low band on
    strip.setParameter(23, 1.0f, 0);  // oversampling
    strip.setParameter(0, 0.8f, 0);   // preamp colour
    ChannelEqEngine stepped;
    stepped.setSampleRate(44100.0f, 2, 2);
    stepped.setParameter(11, 1.0f, 0);
    dsp::SignalBuffer in[2], out[2];
    for (int n = 0; n < dsp::kBlockSize; ++n)
        in[0][n] = in[1][n] = 0.3f * float(n % 5) - 0.6f;
    // The low band's glides redesign it in every block while they move.
    strip.setParameter(12, 0.0f, 0);
    strip.setParameter(13, 1.0f, 0);
    const long count = allocationsDuring([&] {
        for (int b = 0; b < 300; ++b) {
            strip.process(out, in, 0);
            stepped.process(out, in, 0);
        }
    });
    EXPECT_TRUE(strip.lowGlideActive());
    EXPECT_EQ(count, 0);
}

}  // namespace
