// Skin and kit pictures and the kit layout text as a kit folder brings them
// (no signature covers them): the first byte chooses what the rest is.
//   0  a PNG picture, decoded as the skin lookup decodes one;
//   1  the kit's layout text, read over the test kit's pictures into a kit
//      page, which is drawn once;
//   2  the picture of a pad's first hit animation (and its still picture),
//      read with a layout line and drawn.
// Beyond crashes: no input takes more than 3 s of CPU time, and the
// pictures a kit layout takes stay within the kit's pixel budget.
//
// With MAROVIA_FUZZ_SEEDS set to a folder, the program writes the test kit's
// pictures and layout text there (the seed corpus, each behind its mode
// byte) and ends.
#include "tests/fuzz/FuzzSupport.h"

#include "gui/widgets/BitmapCache.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "gui/editor/kit/CDrumPad.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "tools/testkit/KitGraphics.h"
#include "gui/editor/kit/KitLayout.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

using namespace VSTGUI;

namespace {

constexpr double kInputLimitMs = 3000.0;
const std::vector<std::string> kPositions {"Kick", "Snare", "HiHat", "Tom"};

Headless::Backend* backend = nullptr;
BitmapCache* skin = nullptr;
std::string kitFolder;

std::string pictureFolder()
{
    return kitFolder + "/GraphicsV2";
}

// The kit page of an editor, the layout read into it and drawn.
void readLayout(std::string_view text)
{
    CFrame* frame = new CFrame(CRect(0, 0, 900, 665), nullptr, nullptr);
    Headless::HeadlessFrame* window = Headless::Backend::of(frame);
    CViewContainer* page = new CViewContainer(CRect(0, 0, 900, 665));
    frame->addView(page);
    KitLayout::Setup setup;
    setup.kitFolder = kitFolder;
    for (const std::string& name : kPositions)
        setup.positions.push_back({name, {"Hit", "Rim"}});
    setup.kitPage = page;
    setup.frame = frame;
    setup.images = skin;
    setup.frameWidth = 900;
    {
        KitLayout layout(setup);
        layout.readText(text, "KitLayout");
        uint64_t pixels = 0;
        for (CDrumPad* pad : layout.pads())
            if (pad != nullptr)
                pixels += uint64_t(pad->getViewSize().getWidth()) * uint64_t(pad->getViewSize().getHeight());
        fuzzsupport::require(pixels <= KitLayout::kMaxKitPixels, "pads beyond the kit's pixel budget");
        if (window != nullptr)
            window->render();
    }
    frame->forget();
}

void writeSeeds(const std::string& folder)
{
    std::filesystem::create_directories(folder);
    auto save = [&](const std::string& name, char mode, const std::string& file) {
        std::ifstream in(pictureFolder() + "/" + file, std::ios::binary);
        std::ofstream(folder + "/" + name, std::ios::binary) << mode << in.rdbuf();
    };
    save("png-still-strip", '\0', "Kick.png");
    save("png-hilite", '\0', "Kick-hilite.png");
    save("layout-text", '\1', "KitLayout");
    save("animation-strip", '\2', "HiHat-animation1.png");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::enterScratchHome();
    backend = new Headless::Backend;
    skin = new BitmapCache;
    kitFolder = fuzzsupport::scratchFolder() + "/kit";
    fuzzsupport::require(testkit::writeKitGraphics(kitFolder, kPositions), "the kit's pictures could not be made");
    if (const char* seeds = std::getenv("MAROVIA_FUZZ_SEEDS")) {
        writeSeeds(seeds);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const double start = fuzzsupport::threadCpuMilliseconds();
    switch (data[0] % 3) {
    case 0: {
        fuzzsupport::writeScratchFile("picture.png", rest);
        CBitmap* picture = new CBitmap(CResourceDescription("picture.png"), fuzzsupport::scratchFolder().c_str());
        fuzzsupport::require(uint64_t(picture->getWidth()) * uint64_t(picture->getHeight()) <= CBitmap::kMaxPixels,
                             "a picture beyond the decoder's bound");
        picture->forget();
        break;
    }
    case 1:
        readLayout(rest);
        break;
    default: {
        // The pad's first animation picture, then back to the kit's own.
        const std::string animation = pictureFolder() + "/Kick-animation1.png";
        const std::string kept = fuzzsupport::scratchFolder() + "/Kick-animation1.png";
        std::error_code error;
        if (!std::filesystem::exists(kept, error))
            std::filesystem::copy_file(animation, kept, error);
        fuzzsupport::writeScratchFile("animation.png", rest);
        std::filesystem::copy_file(fuzzsupport::scratchFolder() + "/animation.png", animation,
                                   std::filesystem::copy_options::overwrite_existing, error);
        readLayout("Kick 10 20 40 5 6 AnimOnTop ShowAllAnimations\nSnare 110 20 40 -1 -1\n");
        std::filesystem::copy_file(kept, animation, std::filesystem::copy_options::overwrite_existing, error);
        break;
    }
    }
    fuzzsupport::requireWithin(start, kInputLimitMs, "reading kit pictures", size);
    return 0;
}
