// The kit picture from the kit's layout text, the grid without one, the dump.
#include "gui/editor/kit/KitLayout.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "gui/widgets/CHoverOnOffButton.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "gui/editor/kit/CDrumPad.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "foundation/ConfigFileReader.h"
#include "gui/editor/EditorViewSupport.h"
#include "gui/editor/popups/EditorReaders.h"
#include "gui/widgets/SkinImageSource.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/RawConfigFile.h"
#include "foundation/ReaderContext.h"
#include "foundation/TextStream.h"

using namespace VSTGUI;

namespace {

// Turns a kit's layout text and picture files into drum pads on the kit page. load() or readText()
// feeds the text through a reader; readKitLayoutEntry handles the lines that set properties and
// passes other keywords to readPosition, which loads a position's pictures and builds its pad.
// Without a text, load() may lay the pads out in a grid instead. A position's index in
// setup.positions ties everything together: it is the slot in padList and durations and is encoded
// in the pad's tag. A pad must exist before a line can adjust it, so position lines come first.
bool hasHeight(const CBitmap* image)
{
    return image && image->getHeight() > 0;
}

// Releases our reference on a picture when the scope ends.
struct Held
{
    // May be swapped for another picture, as readPosition does for its fallbacks; the code that
    // swaps must forget the old one first, since the destructor releases only the last.
    CBitmap* image;
    ~Held()
    {
        if (image)
            image->forget();
    }
    CBitmap* get() const { return image; }
};

int nextCoordinate(ReaderContext& ctx)
{
    // Clamping bounds the numbers taken from the text, so adding a picture's size to them later
    // stays within a known range.
    return std::clamp(ctx.nextInt(), -KitLayout::kMaxCoordinate, KitLayout::kMaxCoordinate);
}

}  // namespace

KitLayout::KitLayout(Setup s) : setup(std::move(s)) {}

KitLayout::~KitLayout() = default;

std::string KitLayout::imageFolder() const
{
    // An empty kitFolder selects the default folder as it is, without the image subfolder
    // appended.
    if (setup.kitFolder.empty())
        return setup.defaultImageFolder;
    return setup.kitFolder + "/" + kImageFolder;
}

// Width and height from a PNG's header, read before anything is decoded;
// false when the file does not start like a PNG.
bool pngSize(const std::string& path, uint32_t& width, uint32_t& height)
{
    std::ifstream in(path, std::ios::binary);
    // 24 bytes reach just past the height: 8 of signature, 4 of chunk length, 4 of chunk type at
    // offset 12, then width at 16 and height at 20. A shorter file fails the read and is reported
    // as no PNG.
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header))
        return false;
    static constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!std::equal(std::begin(kSignature), std::end(kSignature), header) || std::memcmp(header + 12, "IHDR", 4) != 0)
        return false;
    auto bigEndian = [&](int at) {
        // Each byte is widened to unsigned before the shift, because a byte of 0x80 or more
        // shifted by 24 would not fit a signed int. The bytes 00 00 01 2C give 256 + 44 = 300.
        return uint32_t(header[at]) << 24 | uint32_t(header[at + 1]) << 16 | uint32_t(header[at + 2]) << 8
               | uint32_t(header[at + 3]);
    };
    width = bigEndian(16);
    height = bigEndian(20);
    return true;
}

CPoint KitLayout::pageSize() const
{
    // Without a page there is no real limit to apply, so the largest coordinate stands in for both
    // sides.
    if (!setup.kitPage)
        return CPoint(kMaxCoordinate, kMaxCoordinate);
    const CRect page = setup.kitPage->getViewSize();
    return CPoint(page.getWidth(), page.getHeight());
}

CBitmap* KitLayout::load(const std::string& folder, const std::string& name, int64_t maxWidth, int64_t maxHeight)
{
    // Kit pictures come from the kit's folder only, never from the built-in skin.
    std::error_code error;
    const std::string path = folder + "/" + name;
    // Failure yields an empty 0 by 0 bitmap, never null, so callers can ask for its size or forget
    // it without a null check. They own the returned reference in every case. The error_code
    // overload keeps a file system error from throwing.
    if (folder.empty() || !std::filesystem::is_regular_file(path, error))
        return new CBitmap(0, 0);
    uint32_t width = 0, height = 0;
    if (pngSize(path, width, height)) {
        // Compared before the bitmap is created, so an oversized picture is turned down on its
        // header alone.
        if (width > maxWidth || height > maxHeight) {
            logError("Kit picture %s is %ux%u, larger than its place of %lldx%lld; not shown\n", path.c_str(), width,
                     height, static_cast<long long>(maxWidth), static_cast<long long>(maxHeight));
            return new CBitmap(0, 0);
        }
        // Widened before multiplying: 65536 by 65536 would wrap to 0 in 32 bits and pass the
        // budget check.
        const uint64_t pixels = uint64_t(width) * height;
        // The total runs over all pictures loaded by this object. A refused picture adds nothing
        // to it, so a smaller one may still fit later; the message is logged only once.
        if (pixelsTaken + pixels > kMaxKitPixels) {
            if (!overBudgetReported)
                logError("Kit pictures of %s: more than %llu pixels in all; %s and the rest not shown\n",
                         folder.c_str(), static_cast<unsigned long long>(kMaxKitPixels), name.c_str());
            overBudgetReported = true;
            return new CBitmap(0, 0);
        }
        pixelsTaken += pixels;
    }
    // A file that is no PNG is for the decoder to refuse.
    return new CBitmap(CResourceDescription(name), folder.c_str());
}

int KitLayout::positionIndex(const std::string& name) const
{
    for (size_t i = 0; i < setup.positions.size(); ++i)
        if (setup.positions[i].name == name)
            return static_cast<int>(i);
    return -1;
}

CDrumPad* KitLayout::pad(const std::string& position) const
{
    const int i = positionIndex(position);
    // padList grows only as far as the highest position placed, so a known position can lie beyond
    // its end or in a null gap; both give null.
    return i >= 0 && static_cast<size_t>(i) < padList.size() ? padList[static_cast<size_t>(i)] : nullptr;
}

int KitLayout::padCount() const
{
    return static_cast<int>(std::count_if(padList.begin(), padList.end(), [](CDrumPad* p) { return p != nullptr; }));
}

int KitLayout::load()
{
    RawConfigFile text;
    // With no kit folder nothing is attached, so hasText() is false and the grid branch runs.
    if (!setup.kitFolder.empty())
        text.attachFile(imageFolder() + "/" + kFileName);
    int placed = 0;
    if (text.hasText()) {
        // Reset first, so a text without a HihatSliderCoords line does not inherit the point of an
        // earlier one.
        hihatSlider = CPoint(0, 0);
        MVKitLayoutReader reader(*this);
        reader.readText(text);
        placed = padCount();
    } else {
        if (setup.conveniences)
            placed = layoutDefaultKitGrid();
        // Reached in two cases: the grid is not allowed, or it was tried and found no position
        // with the pictures it needs.
        if (!setup.conveniences || placed == 0)
            logError("No KitLayout available\n");
    }
    return placed;
}

int KitLayout::readText(std::string_view text, std::string name)
{
    RawConfigFile file;
    file.attachStream(text, std::move(name));
    hihatSlider = CPoint(0, 0);
    MVKitLayoutReader reader(*this);
    reader.readText(file);
    // Counts every pad now in the list, including those from an earlier read that this text did
    // not mention. Unlike load(), there is no fallback to the grid.
    return padCount();
}

CDrumPad* KitLayout::padFor(ReaderContext& ctx, int& index)
{
    const std::string& word = ctx.nextText();
    // index goes back to the caller and is a valid index into setup.positions whenever the
    // returned pad is not null. An unknown name and a known position without a pad give the same
    // message.
    index = positionIndex(word);
    CDrumPad* found = index >= 0 && static_cast<size_t>(index) < padList.size() ? padList[static_cast<size_t>(index)]
                                                                                 : nullptr;
    if (!found)
        ConfigFileReader::reportError(ctx, " No such position: '%s'\n", word.c_str());
    return found;
}

int KitLayout::readKitLayoutEntry(ReaderContext& ctx)
{
    const std::string key = ctx.keyword();
    int index = -1;
    if (key == "Velocity") {
        CDrumPad* target = padFor(ctx, index);
        if (!target)
            return 0;
        const std::string& padName = ctx.nextText();
        const auto& names = setup.positions[static_cast<size_t>(index)].articulations;
        const auto it = std::find(names.begin(), names.end(), padName);
        if (it == names.end()) {
            ConfigFileReader::reportError(ctx, " No such pad: '%s'\n", padName.c_str());
            return 0;
        }
        // The articulation is passed as its place in the position's list: the third name gives 2.
        // readPosition numbers the hit areas the same way, so reordering the list changes both.
        target->setArticulationScale(static_cast<int32_t>(it - names.begin()), static_cast<float>(ctx.nextFloat()));
        return 1;
    }
    if (key == "PropCoords") {
        CDrumPad* target = padFor(ctx, index);
        if (!target)
            return 0;
        // x and y are read in separate statements because C++ does not fix the order in which call
        // arguments are evaluated; nested in the call, they could come out swapped.
        const int x = nextCoordinate(ctx);
        const int y = nextCoordinate(ctx);
        target->setPropCoords(x, y);
        return 1;
    }
    if (key == "SignCoords") {
        CDrumPad* target = padFor(ctx, index);
        if (!target)
            return 0;
        const int x = nextCoordinate(ctx);
        const int y = nextCoordinate(ctx);
        target->setSignCoords(x, y);
        // The second sign position is optional, so the line's length decides whether there is
        // another pair to read.
        if (ctx.tokenCount() > 4) {
            const int x2 = nextCoordinate(ctx);
            const int y2 = nextCoordinate(ctx);
            target->setSignCoords2(x2, y2);
        }
        return 1;
    }
    if (key == "versioncolor") {
        // Each value keeps its low eight bits (300 gives 44).
        const int r = ctx.nextInt();
        const int g = ctx.nextInt();
        const int b = ctx.nextInt();
        versionColor = MakeCColor(static_cast<uint8_t>(r & 0xFF), static_cast<uint8_t>(g & 0xFF),
                                  static_cast<uint8_t>(b & 0xFF), 255);
        return 1;
    }
    if (key == "HihatSliderCoords") {
        const int x = nextCoordinate(ctx);
        const int y = nextCoordinate(ctx);
        hihatSlider = CPoint(x, y);
        return 1;
    }
    // Any other keyword is taken for a position name, so a position named like one of the keywords
    // above could not be placed.
    return readPosition(ctx);
}

int KitLayout::readPosition(ReaderContext& ctx)
{
    const std::string name = ctx.keyword();
    const int index = positionIndex(name);
    if (index < 0) {
        ConfigFileReader::reportError(ctx, " No such position: '%s'\n", name.c_str());
        return 0;
    }
    if (!setup.kitPage)
        return 0;
    const std::string folder = imageFolder();
    // The pad takes its size from its highlight, within the page; every other
    // picture of it is at most that wide and a strip of that many frames.
    const CPoint page = pageSize();
    Held highlight {load(folder, name + "-hilite.png", page.x, page.y)};
    // Without a usable highlight the page's size becomes the limit for the other pictures. With a
    // highlight of 120 by 80, each may be 120 wide and 80 times kMaxFramesPerPosition high.
    const int64_t padWidth = hasHeight(highlight.get()) ? highlight.get()->getWidth() : page.x;
    const int64_t padHeight = hasHeight(highlight.get()) ? highlight.get()->getHeight() : page.y;
    const int64_t stripHeight = padHeight * kMaxFramesPerPosition;
    auto picture = [&](const std::string& file) { return load(folder, file, padWidth, stripHeight); };
    Held normal {picture(name + ".png")};
    Held selection {picture(name + "-select.png")};
    Held unloaded {picture(name + "-unloaded.png")};
    Held inactive {picture(name + "-inactive.png")};
    // The "-grey" and "-black" names are second choices, tried only when the first file gave no
    // picture. The empty bitmap is released by hand before its slot in Held is reused.
    if (!editorviews::hasWidth(unloaded.get())) {
        unloaded.get()->forget();
        unloaded.image = picture(name + "-grey.png");
    }
    if (!editorviews::hasWidth(inactive.get())) {
        inactive.get()->forget();
        inactive.image = picture(name + "-black.png");
    }

    // The numbers are positional: x, y, duration, then the button's x and y. writeKitLayoutDump
    // writes them in this same order, so the two must change together.
    const int x = nextCoordinate(ctx);
    const int y = nextCoordinate(ctx);
    const int duration = std::clamp(ctx.nextInt(), 0, kMaxDuration);
    const int buttonX = nextCoordinate(ctx);
    const int buttonY = nextCoordinate(ctx);
    bool animOnTop = false;
    bool selectionOnTop = false;
    bool showAll = false;
    // The flags may follow in any order, and unknown words are skipped without a message.
    while (!ctx.atLineEnd()) {
        const std::string& word = ctx.nextText();
        if (word == "AnimOnTop")
            animOnTop = true;
        else if (word == "SelectionOnTop")
            selectionOnTop = true;
        else if (word == "ShowAllAnimations")
            showAll = true;
    }

    // The highlight sets the pad's size, whatever the size of the still picture; a missing
    // highlight gives a rectangle of 0 by 0.
    CRect rect(0, 0, highlight.get()->getWidth(), highlight.get()->getHeight());
    rect.offset(x, y);
    auto* drumPad = new CDrumPad(rect, setup.listener, setup.images, setup.frame, CPad::tagFor(index), nullptr);
    // A missing unloaded picture is passed as null, not as the empty bitmap that load() returned.
    drumPad->setImages(highlight.get(), selection.get(),
                       editorviews::hasWidth(unloaded.get()) ? unloaded.get() : nullptr);
    drumPad->setStillImage(normal.get(), duration);
    // Slot 0 belongs to the still picture; the dark animation frames below go into the slots from
    // 1 up.
    drumPad->setInactiveImage(inactive.get(), 0);
    if (setup.images)
        drumPad->setPropertiesButton(setup.images->get(kPropertiesButtonImage), CPoint(buttonX, buttonY));

    std::error_code error;
    for (int i = 1;; ++i) {
        const std::string stem = name + "-animation" + std::to_string(i);
        // One step past the limit only checks whether a further file exists, so that the cut is
        // logged; nothing more is loaded.
        if (i > kMaxFramesPerPosition) {
            if (std::filesystem::exists(folder + "/" + stem + ".png", error))
                logError("Kit position %s: animation pictures beyond %d not shown\n", name.c_str(),
                         kMaxFramesPerPosition);
            break;
        }
        Held frame {picture(stem + ".png")};
        // Numbering must have no gaps: with pictures 1, 2 and 4, the search stops at 3 and the pad
        // gets two frames.
        if (!hasHeight(frame.get()))
            break;
        drumPad->addHitImage(frame.get());
        if (showAll) {
            Held dark {picture(stem + "-inactive.png")};
            if (hasHeight(dark.get()))
                drumPad->setInactiveImage(dark.get(), i);
        }
    }
    for (int i = 1; i <= kMaxFramesPerPosition; ++i) {
        Held frame {picture(name + "-selectanimation" + std::to_string(i) + ".png")};
        if (!hasHeight(frame.get()))
            break;
        drumPad->addSelectionAnimationImage(frame.get());
    }

    drumPad->setAnimOnTop(animOnTop);
    drumPad->setFullAmplitude(animOnTop);
    drumPad->setSelectionOnTop(selectionOnTop);
    drumPad->setShowAllAnimations(showAll);
    // Comes after the images and flags are set, and before the properties button and the hit views
    // are used below.
    drumPad->createViews();
    if (drumPad->propertiesButton())
        drumPad->propertiesButton()->setTooltipText(kPropertiesTooltip);
    setup.kitPage->addView(drumPad);
    drumPad->setLayoutEditMode(setup.conveniences);

    const auto& articulations = setup.positions[static_cast<size_t>(index)].articulations;
    for (size_t j = 0; j < articulations.size(); ++j) {
        Held region {picture(name + "-" + articulations[j] + ".png")};
        if (hasHeight(region.get()))
            drumPad->addArticulationHitArea(static_cast<int32_t>(j), region.get());
    }
    // k is both the index of the hit view and the number in the file name, so it starts at 1 like
    // the animation pictures.
    for (size_t k = 1; k < drumPad->hitViews().size(); ++k) {
        const std::string stem = name + "-animation" + std::to_string(k) + "-";
        Held area {picture(stem + "hilite.png")};
        // The frame's "-hilite" picture counts as a hit area of articulation 0, next to any
        // picture named after that articulation.
        if (hasHeight(area.get()))
            drumPad->addFrameHitArea(static_cast<int32_t>(k), 0, area.get());
        for (size_t j = 0; j < articulations.size(); ++j) {
            Held region {picture(stem + articulations[j] + ".png")};
            if (hasHeight(region.get()))
                drumPad->addFrameHitArea(static_cast<int32_t>(k), static_cast<int32_t>(j), region.get());
        }
    }

    // Both lists grow together, so an index that is valid in padList is valid in durations too.
    if (padList.size() <= static_cast<size_t>(index)) {
        padList.resize(static_cast<size_t>(index) + 1, nullptr);
        durations.resize(static_cast<size_t>(index) + 1, 0);
    }
    // A second line for the same position replaces the first pad. The old one is taken off the
    // page before its slot is overwritten, as the slot is how it is found.
    if (CDrumPad* old = padList[static_cast<size_t>(index)])
        setup.kitPage->removeView(old, true);
    padList[static_cast<size_t>(index)] = drumPad;
    durations[static_cast<size_t>(index)] = duration;
    return 1;
}

int KitLayout::layoutDefaultKitGrid()
{
    if (!setup.kitPage)
        return 0;
    const std::string folder = imageFolder();
    CPoint cursor(kGridLeft, kGridTop);
    int placed = 0;
    for (size_t i = 0; i < setup.positions.size(); ++i) {
        const KitLayoutPosition& position = setup.positions[i];
        // Skipped before the cursor moves, so these positions leave no hole in the grid.
        if (position.extraPercussion)
            continue;
        const CPoint page = pageSize();
        Held highlight {load(folder, position.name + "-hilite.png", page.x, page.y)};
        Held selection {load(folder, position.name + "-select.png", page.x, page.y)};
        Held normal {load(folder, position.name + ".png", page.x, int64_t(page.y) * kMaxFramesPerPosition)};
        // The still and the selection picture are both required, and the selection gives the pad
        // its size. The highlight may be empty here.
        if (hasHeight(normal.get()) && hasHeight(selection.get())) {
            CRect rect(0, 0, selection.get()->getWidth(), selection.get()->getHeight());
            rect.offset(cursor.x, cursor.y);
            auto* drumPad = new CDrumPad(rect, setup.listener, setup.images, setup.frame,
                                         CPad::tagFor(static_cast<int32_t>(i)), nullptr);
            drumPad->setImages(highlight.get(), selection.get(), nullptr);
            drumPad->setStillImage(normal.get(), kGridDuration);
            drumPad->createViews();
            setup.kitPage->addView(drumPad);
            drumPad->setLayoutEditMode(true);
            if (padList.size() <= i) {
                padList.resize(i + 1, nullptr);
                durations.resize(i + 1, 0);
            }
            padList[i] = drumPad;
            durations[i] = kGridDuration;
            ++placed;
        }
        // The cursor also moves on when pictures were missing, so that cell stays blank and the
        // later positions keep their places.
        cursor.x += kGridStep;
        // Wraps when the next cell would cross the right edge. With a left edge of 0, a step of
        // 100 and a frame 350 wide, cells start at 0, 100 and 200; at 300 the cell would end at
        // 400, so a new row begins.
        if (setup.frameWidth < cursor.x + kGridStep) {
            cursor.x = kGridLeft;
            cursor.y += kGridStep;
        }
    }
    return placed;
}

bool KitLayout::writeKitLayoutDump(const std::string& folder) const
{
    TextStream out;
    for (size_t i = 0; i < padList.size(); ++i) {
        const CDrumPad* drumPad = padList[i];
        if (!drumPad)
            continue;
        // The name is looked up through the tag that the pad was built with; a tag outside the
        // position list is skipped.
        const auto position = static_cast<size_t>(CPad::positionOf(drumPad->getTag()));
        if (position >= setup.positions.size())
            continue;
        const CRect& r = drumPad->getViewSize();
        const CPoint button = drumPad->propertiesButtonRect().getTopLeft();
        out << '"' << setup.positions[position].name << '"' << ' ' << r.left << ' ' << r.top << ' '
            << durations[i] << ' ' << button.x << ' ' << button.y;
        out.newline();
    }
    // Beside the old text and renamed over it: a failed write keeps the kit's
    // layout as it was.
    return out.good() && replaceFile(folder + "/" + kFileName, out.text());
}
