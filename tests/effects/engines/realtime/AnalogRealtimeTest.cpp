// Designs that run on the audio thread allocate nothing: every way into the
// heap is counted while the designs run and while the console strip glides
// its low band.
#include <gtest/gtest.h>

#include "effects/dsp/AnalogPolynomial.h"
#include "effects/dsp/Biquad.h"
#include "effects/dsp/FactoredAnalogDesign.h"
#include "effects/dsp/PolynomialRoots.h"
#include "effects/dsp/ResponseCorrection.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/engines/eq/ChannelEqEngine.h"
#include "effects/engines/amp/BlendBassAmpEngine.h"
#include "effects/engines/amp/GraphicBassAmpEngine.h"
#include "effects/engines/amp/GuitarAmpEngine.h"
#include "effects/engines/amp/LabSeriesAmpEngine.h"
#include "effects/engines/amp/TubeBassAmpEngine.h"
#include "effects/engines/eq/ConsoleEqEngine.h"

#include "tools/testhost/AllocationCounter.h"

namespace {

// Counts the allocations made while `work` runs.
template <class Work>
long allocationsDuring(Work&& work)
{
    // Counting starts when the scope is built and ends at stop(), so whatever a test wants left
    // out of the count has to be done before it calls this helper.
    testhost::AllocationScope scope;
    work();
    return static_cast<long>(scope.stop().allocations);
}

TEST(AnalogRealtimeTest, DesignsAllocateNothing)
{
    // A counter that is not active could report zero whatever happened, so its availability is a
    // precondition for trusting the final check.
    ASSERT_TRUE(testhost::AllocationCounter::available());
    // The response matching is prepared ahead of the counted section, so that its set-up does not
    // show in the result.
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
    // The degrees add up, 2 + 2 + 3 = 7, which is why the root arrays below have seven places.
    dsp::AnalogPolynomial seventh = quadratic.product(quadratic).product(cubic);
    double re[7], im[7];
    const long count = allocationsDuring([&] {
        for (int i = 0; i < 50; ++i) {
            // The frequency moves by 1 Hz in each pass, so all 50 passes get new design inputs
            // here and in the matched peak.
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
    ASSERT_TRUE(testhost::AllocationCounter::available());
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
    // Gives the repeating steps -0.6, -0.3, 0, 0.3, 0.6, so the engines work on a real signal and
    // not on silence.
    for (int n = 0; n < dsp::kBlockSize; ++n)
        in[0][n] = in[1][n] = 0.3f * float(n % 5) - 0.6f;
    // The low band's glides redesign it in every block while they move.
    strip.setParameter(12, 0.0f, 0);
    // The low band is given its new settings just before counting starts, so its glide runs inside
    // the counted blocks.
    strip.setParameter(13, 1.0f, 0);
    const long count = allocationsDuring([&] {
        for (int b = 0; b < 300; ++b) {
            strip.process(out, in, 0);
            stepped.process(out, in, 0);
        }
    });
    // Proves the test exercised what it claims: the glide is still moving after 300 blocks, so the
    // redesign ran during the count. With a finished glide, zero allocations would say less.
    EXPECT_TRUE(strip.lowGlideActive());
    EXPECT_EQ(count, 0);
}

// The amplifiers on the audio thread: every row set (voicing and model
// changes with their designs and resets among them), blocks processed, a
// reset: nothing allocates.
TEST(AnalogRealtimeTest, AmplifiersChangeAndProcessWithoutAllocating)
{
    ASSERT_TRUE(testhost::AllocationCounter::available());
    ASSERT_TRUE(dsp::prepareResponseMatching());
    AmpModelEngine multi;
    GuitarAmpEngine guitar;
    LabSeriesAmpEngine clean(LabSeriesAmpEngine::kClean);
    LabSeriesAmpEngine distortion(LabSeriesAmpEngine::kDistortion);
    TubeBassAmpEngine tube;
    BlendBassAmpEngine blend;
    GraphicBassAmpEngine graphic;
    // The engines are built and given their rate before the count, since only later changes and
    // processing have to stay off the heap. The same class appears twice, once as clean and once
    // as distortion.
    EffectEngine* engines[] = {&multi, &guitar, &clean, &distortion, &tube, &blend, &graphic};
    for (EffectEngine* e : engines)
        e->setSampleRate(48000.0f, 2, 2);
    dsp::SignalBuffer in[2], out[2];
    for (int n = 0; n < dsp::kBlockSize; ++n)
        in[0][n] = in[1][n] = 0.3f * float(n % 5) - 0.6f;
    const long count = allocationsDuring([&] {
        for (EffectEngine* e : engines) {
            EngineInfo info;
            e->getParamInfo(info);
            // Both ends and one uneven point between them are applied to every row the engine
            // reports, each sweep followed by 20 blocks, so that work deferred until processing is
            // counted too.
            for (float position : {0.0f, 0.37f, 1.0f}) {
                for (int32_t row = 0; row < info.paramCount; ++row)
                    e->setParameterNormalized(row, position, 0);
                for (int b = 0; b < 20; ++b)
                    e->process(out, in, 0);
            }
            e->reset();
        }
        // The sweep above gives the model row only three positions, so these models are selected
        // by number to count their changes as well.
        for (float model : {33.0f, 34.0f, 37.0f, 38.0f, 29.0f, 30.0f})
            multi.setParameter(AmpModelEngine::kModel, model, 0);
        // Steps through the nine values 0 to 8; whole numbers are exact in float, so the last one
        // is reached.
        for (float model = 0.0f; model <= 8.0f; model += 1.0f)
            guitar.setParameter(0, model, 0);
    });
    EXPECT_EQ(count, 0);
}

}  // namespace
