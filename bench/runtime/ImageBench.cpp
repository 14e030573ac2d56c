// GUI resources as the editor opens: loading an archive of 200 images in both
// scale variants (the display's variant decoded, the other skipped), tinting a
// 512 x 512 image, and rendering a 256-pixel knob frame for 1x and 2x
// displays through the pixel-snapping transform.
#include <benchmark/benchmark.h>

#include "effects/runtime/GraphicsHelpers.h"
#include "effects/runtime/PixelSnapTransform.h"
#include "effects/runtime/ScaledImage.h"
#include "effects/runtime/StuffRepository.h"

#include <juce_graphics/juce_graphics.h>

namespace {

// A picture with some structure, so that PNG coding does real work.
juce::Image picture(int size, int seed)
{
    juce::Image image(juce::Image::ARGB, size, size, true);
    juce::Graphics g(image);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff000000u | static_cast<juce::uint32>(seed * 7919)),
                                           0.0f, 0.0f, juce::Colours::white, static_cast<float>(size),
                                           static_cast<float>(size), false));
    g.fillEllipse(2.0f, 2.0f, static_cast<float>(size - 4), static_cast<float>(size - 4));
    g.setColour(juce::Colours::black);
    g.drawLine(0.0f, static_cast<float>(size / 2), static_cast<float>(size), static_cast<float>(size / 3), 2.0f);
    return image;
}

juce::MemoryBlock pngOf(const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream(image, out);
    return out.getMemoryBlock();
}

// 200 images of 32 x 32 logical pixels, each as "@1x" and "@2x".
const juce::MemoryBlock& archive()
{
    static const juce::MemoryBlock zip = [] {
        juce::ZipFile::Builder builder;
        for (int i = 0; i < 200; ++i)
            for (const int scale : {1, 2})
            {
                const auto name = juce::String::formatted("images/knob%03d@%dx.png", i, scale);
                builder.addEntry(new juce::MemoryInputStream(pngOf(picture(32 * scale, i)), true), 6, name,
                                 juce::Time());
            }
        juce::MemoryOutputStream out;
        builder.writeToStream(out, nullptr);
        return out.getMemoryBlock();
    }();
    return zip;
}

void BM_LoadZip200Images(benchmark::State& state)
{
    qz::setCachedDesktopScale(static_cast<double>(state.range(0)));
    const juce::MemoryBlock& zip = archive();
    for (auto _ : state)
    {
        qz::StuffRepository repository;
        benchmark::DoNotOptimize(repository.loadZipData(zip.getData(), zip.getSize()));
    }
    state.counters["archive_kB"] = static_cast<double>(zip.getSize()) / 1024.0;
}
BENCHMARK(BM_LoadZip200Images)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_TintImage512(benchmark::State& state)
{
    const juce::Image source = picture(512, 3);
    for (auto _ : state)
    {
        state.PauseTiming();
        juce::Image image = source.createCopy();
        state.ResumeTiming();
        qz::tintImage(image, juce::Colour(0xff3080c0));
        benchmark::DoNotOptimize(image.getPixelAt(256, 256));
    }
    state.SetItemsProcessed(state.iterations() * 512 * 512);
}
BENCHMARK(BM_TintImage512)->Unit(benchmark::kMillisecond);

// A 256-pixel frame shown at 128 logical pixels: scale 0.5 at 1x, 1 at 2x.
void BM_RenderFrame256(benchmark::State& state)
{
    const int pixelFactor = static_cast<int>(state.range(0));
    qz::PixelSnapTransform transform;
    transform.setScaleFactor(0.5f * static_cast<float>(pixelFactor));
    transform.setPixelFactor(pixelFactor);
    transform.setOffset({128, 128});
    const juce::Image frame = picture(256, 5);
    for (auto _ : state)
        benchmark::DoNotOptimize(transform.render(frame));
}
BENCHMARK(BM_RenderFrame256)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
