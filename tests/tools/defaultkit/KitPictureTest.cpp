// The default kit's picture as a user meets it: the kit built from
// hydrogen-data, the instrument with its main editor in the test host
// (headless), the drums page shown. Every position has its pad where the
// kit's "KitLayout" puts it and no picture is bigger than its pad; a click at
// the middle of each region picture sounds the articulation the region is
// named for, on its own microphone, with one of its own recordings (scipy
// finds which); a click where no piece is sounds nothing; a note from the
// host sets its pad moving. And a library of other pieces gets a pad for
// every one of them, with a region per part it is played on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/vst2/AudioEffect.h"
#include "gui/widgets/BitmapCache.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "gui/editor/kit/CDrumPad.h"
#include "platform/vstgui/view/CFrame.h"
#include "tools/defaultkit/DefaultKit.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "platform/vstgui/headless/PixelProbes.h"
#include "tools/defaultkit/KitArt.h"
#include "gui/editor/kit/KitLayout.h"
#include "gui/editor/main/KitPieces.h"
#include "gui/editor/main/KitPieceViews.h"
#include "mixer/Mic.h"
#include "mixer/MicAdapter.h"
#include "sampledata/MicChannel.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "foundation/Registry.h"
#include "tools/testhost/TestHost.h"
#include "tests/support/TestSupport.h"
#include "platform/vst2/VstOpcodes.h"
#include "tools/testhost/WavWriter.h"
#include "plugin/InstrumentFactory.h"
#include "plugin/Zod2Idiz.h"

namespace {

using namespace VSTGUI;
using testsupport::TempDir;

constexpr int kDrumsPageTop = 25;   // the drums page's top in the window (px)
constexpr int32_t kPictureBlock = 256;

AEffect* mainEditorEntry(audioMasterCallback host)
{
    setEditorFactory([](Zod2Idiz* instrument) -> Mrv2Editor* { return new Mrv2MainEditor(instrument); });
    AudioEffect* effect = createInstrument(host);
    setEditorFactory(nullptr);
    return effect ? effect->getAeffect() : nullptr;
}

// Width and height from a PNG file's header, read here byte by byte.
std::pair<int, int> pngSize(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    auto be = [&](int at) { return int(header[at]) << 24 | int(header[at + 1]) << 16 | int(header[at + 2]) << 8 | header[at + 3]; };
    return {be(16), be(20)};
}

// A position line of the layout text, read here from its words.
struct LayoutLine
{
    std::string name;
    int x = 0, y = 0, duration = 0;
    bool animOnTop = false;
};

std::vector<LayoutLine> readLayout(const std::string& path)
{
    std::vector<LayoutLine> lines;
    std::istringstream text(testsupport::readFile(path));
    std::string line;
    while (std::getline(text, line)) {
        if (line.empty() || line[0] != '"')
            continue;
        LayoutLine l;
        const size_t end = line.find('"', 1);
        l.name = line.substr(1, end - 1);
        std::istringstream words(line.substr(end + 1));
        int bx = 0, by = 0;
        words >> l.x >> l.y >> l.duration >> bx >> by;
        std::string flag;
        while (words >> flag)
            l.animOnTop = l.animOnTop || flag == "AnimOnTop";
        lines.push_back(l);
    }
    return lines;
}

// A picture's alpha, 0 … 255, with its place in the page.
struct AlphaMap
{
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> alpha;
    uint8_t at(int pageX, int pageY) const
    {
        const int x = pageX - left, y = pageY - top;
        return x < 0 || y < 0 || x >= width || y >= height ? 0 : alpha[size_t(y) * size_t(width) + size_t(x)];
    }
};

std::optional<AlphaMap> alphaOf(const std::string& folder, const std::string& file, int left, int top, int frameHeight = 0)
{
    if (!std::filesystem::exists(folder + "/" + file))
        return std::nullopt;
    SharedPointer<CBitmap> image = owned(new CBitmap(CResourceDescription(file), folder.c_str()));
    AlphaMap map;
    map.left = left;
    map.top = top;
    map.width = int(image->getWidth());
    map.height = frameHeight > 0 ? frameHeight : int(image->getHeight());
    for (int y = 0; y < map.height; ++y)
        for (int x = 0; x < map.width; ++x)
            map.alpha.push_back(image->getPixel(x, y).alpha);
    return map;
}

// The pictures of one pad as the hit test sees them.
struct PadShapes
{
    LayoutLine line;
    AlphaMap highlight, strip;   // the strip's top frame
    std::vector<std::pair<std::string, AlphaMap>> regions;   // by region name, in articulation order
    bool covers(int x, int y) const
    {
        if (highlight.at(x, y) >= 5 || strip.at(x, y) >= 35)
            return true;
        return std::any_of(regions.begin(), regions.end(), [&](const auto& r) { return r.second.at(x, y) >= 35; });
    }
};

// The point of a region farthest from its border (chessboard distance) that
// neither a later region of its pad nor a pad drawn above covers.
std::optional<std::pair<int, int>> middleOf(const std::vector<PadShapes>& pads, size_t pad, size_t region)
{
    const AlphaMap& map = pads[pad].regions[region].second;
    const int w = map.width, h = map.height;
    std::vector<int> distance(size_t(w) * size_t(h), 0);
    auto inside = [&](int x, int y) {
        const int px = map.left + x, py = map.top + y;
        if (x < 0 || y < 0 || x >= w || y >= h || map.alpha[size_t(y) * size_t(w) + size_t(x)] < 35)
            return false;
        for (size_t later = region + 1; later < pads[pad].regions.size(); ++later)
            if (pads[pad].regions[later].second.at(px, py) >= 35)
                return false;
        for (size_t above = pad + 1; above < pads.size(); ++above)
            if (pads[above].covers(px, py))
                return false;
        return true;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            distance[size_t(y) * size_t(w) + size_t(x)] = inside(x, y) ? 1 << 20 : 0;
    // Two passes of a chessboard distance transform.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int& d = distance[size_t(y) * size_t(w) + size_t(x)];
            for (auto [dx, dy] : {std::pair {-1, 0}, {-1, -1}, {0, -1}, {1, -1}})
                d = std::min(d, (x + dx < 0 || y + dy < 0 || x + dx >= w ? 0 : distance[size_t(y + dy) * size_t(w) + size_t(x + dx)]) + 1);
        }
    int best = 0, bx = 0, by = 0;
    for (int y = h - 1; y >= 0; --y)
        for (int x = w - 1; x >= 0; --x) {
            int& d = distance[size_t(y) * size_t(w) + size_t(x)];
            for (auto [dx, dy] : {std::pair {1, 0}, {1, 1}, {0, 1}, {-1, 1}})
                d = std::min(d, (x + dx >= w || y + dy >= h || x + dx < 0 ? 0 : distance[size_t(y + dy) * size_t(w) + size_t(x + dx)]) + 1);
            if (d > best) {
                best = d;
                bx = x;
                by = y;
            }
        }
    if (best < 3)
        return std::nullopt;
    return std::pair {map.left + bx, map.top + by};
}

class DefaultKitPicture : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!std::filesystem::exists(defaultkit::kHydrogenKitFolder))
            return;
        root = new TempDir;
        std::string error;
        ASSERT_TRUE(defaultkit::buildDefaultKit(defaultkit::kHydrogenKitFolder, root->path(), &error)) << error;
    }
    static void TearDownTestSuite()
    {
        delete root;
        root = nullptr;
    }

    void SetUp() override
    {
        if (!root)
            GTEST_SKIP() << "hydrogen-data is not installed";
        ASSERT_TRUE(registryWrite(1, "HomePath", root->path().c_str(), "SOFTWARE/Brantwick/Grandelle/Marovia"));
        ASSERT_TRUE(registryWrite(1, "AllowUnsignedLibraries", "1", "SOFTWARE/Brantwick/Marovia2"));
        ASSERT_TRUE(host.loadEntry(mainEditorEntry)) << host.error();
        ASSERT_TRUE(host.start()) << host.error();
        ASSERT_NE(host.dispatch(effEditOpen, 0, 0, nullptr), 0);
        window = Headless::Backend::of(editor()->getFrame());
        ASSERT_NE(window, nullptr);
        // Like a user: the drums tab.
        window->mouseMove(CPoint(250, 27));
        backend.advance(20);
        window->click(CPoint(250, 27));
        backend.advance(50);
        for (size_t m = 0; m < size_t(instrument()->micSet().getMicCount()); ++m)
            micIndex[instrument()->micSet().mic(int(m))->getName()] = int(m);
        for (const LayoutLine& line : readLayout(graphics() + "/KitLayout"))
            pads.push_back(shapesOf(line));
    }
    void TearDown() override
    {
        if (host.effect()) {
            host.dispatch(effEditClose);
            host.unload();
        }
        registryWrite(1, "HomePath", nullptr, "SOFTWARE/Brantwick/Grandelle/Marovia");
        registryWrite(1, "AllowUnsignedLibraries", nullptr, "SOFTWARE/Brantwick/Marovia2");
    }

    static std::string graphics() { return root->path() + "/" + defaultkit::kLibraryId + "/GraphicsV2"; }
    Zod2Idiz* instrument() const { return dynamic_cast<Zod2Idiz*>(static_cast<AudioEffect*>(host.effect()->object)); }
    Mrv2MainEditor* editor() const { return dynamic_cast<Mrv2MainEditor*>(instrument()->getEditor()); }

    PadShapes shapesOf(const LayoutLine& line) const
    {
        PadShapes shapes;
        shapes.line = line;
        const std::string& p = line.name;
        shapes.highlight = *alphaOf(graphics(), p + "-hilite.png", line.x, line.y);
        shapes.strip = *alphaOf(graphics(), p + ".png", line.x, line.y, shapes.highlight.height);
        for (const defaultkit::Articulation& a : defaultkit::mappingTable())
            if (a.position == p)
                if (auto region = alphaOf(graphics(), p + "-" + a.pad + ".png", line.x, line.y))
                    shapes.regions.push_back({a.pad, *region});
        return shapes;
    }

    // Renders frames after whatever the editor queued, block by block, and
    // keeps every microphone channel.
    std::vector<std::vector<float>> render(int64_t frames, std::vector<testhost::ScheduledEvent> midi = {})
    {
        std::vector<std::vector<float>> mics(micIndex.size());
        for (int64_t done = 0; done < frames; done += kPictureBlock) {
            testhost::RenderPlan plan;
            plan.frames = kPictureBlock;
            plan.blockSizes = {kPictureBlock};
            for (const auto& e : midi)
                if (e.frame >= done && e.frame < done + kPictureBlock)
                    plan.midi.push_back({e.frame - done, e.bytes});
            testhost::RenderResult result;
            EXPECT_TRUE(host.render(plan, result)) << host.error();
            for (size_t m = 0; m < mics.size(); ++m) {
                const Mic* mic = MicAdapter::micOf(instrument()->micSet().mic(int(m)));
                mics[m].insert(mics[m].end(), mic->data, mic->data + kPictureBlock);
            }
        }
        return mics;
    }
    void clickPage(int x, int y)
    {
        window->click(CPoint(x, y + kDrumsPageTop));
        backend.advance(10);
    }

    static inline TempDir* root = nullptr;
    Headless::Backend backend;
    testhost::HostOptions options = [] {
        testhost::HostOptions o;
        o.blockSize = kPictureBlock;
        o.offline = true;   // the kit loads before the first block
        return o;
    }();
    testhost::TestHost host {options};
    Headless::HeadlessFrame* window = nullptr;
    std::map<std::string, int> micIndex;
    std::vector<PadShapes> pads;
};

double energy(const std::vector<float>& x, size_t from = 0)
{
    double sum = 0;
    for (size_t i = from; i < x.size(); ++i)
        sum += double(x[i]) * x[i];
    return sum;
}

TEST_F(DefaultKitPicture, EveryPositionHasItsPadWhereTheLayoutPutsItAndNoPictureIsBiggerThanItsPad)
{
    ASSERT_EQ(pads.size(), size_t(instrument()->positionCount()));
    for (const PadShapes& shapes : pads) {
        SCOPED_TRACE(shapes.line.name);
        int index = -1;
        for (int32_t i = 0; i < instrument()->positionCount(); ++i)
            if (instrument()->positionAt(i)->name == shapes.line.name)
                index = i;
        ASSERT_GE(index, 0);
        CDrumPad* view = editor()->kitPieces().pieceViews().getPieceView(index);
        ASSERT_NE(view, nullptr);
        const CRect rect = editor()->frameRectOf(view);
        EXPECT_EQ(rect.getTopLeft(), CPoint(shapes.line.x, shapes.line.y + kDrumsPageTop));
        const int w = shapes.highlight.width, h = shapes.highlight.height;
        EXPECT_EQ(rect.getWidth(), w);
        EXPECT_EQ(rect.getHeight(), h);
        // The pad stays above the song area and inside the window.
        EXPECT_LE(rect.bottom, 468);
        EXPECT_GE(rect.left, 0);
        EXPECT_LE(rect.right, 900);
        for (const auto& entry : std::filesystem::directory_iterator(graphics())) {
            const std::string file = entry.path().filename().string();
            if (file.rfind(shapes.line.name, 0) != 0 || entry.path().extension() != ".png")
                continue;
            const std::string rest = file.substr(shapes.line.name.size());
            if (rest != ".png" && rest[0] != '-')
                continue;   // another position whose name begins with this one's
            const auto [fw, fh] = pngSize(entry.path().string());
            EXPECT_EQ(fw, w) << file;
            // Strips hold whole frames of the pad's height; a hit animation has a few.
            EXPECT_EQ(fh % h, 0) << file;
            EXPECT_LE(fh / h, 9) << file;
            EXPECT_GE(fh / h, rest == ".png" ? 2 : 1) << file;
        }
    }
    const auto [bw, bh] = pngSize(graphics() + "/background.png");
    EXPECT_EQ(bw, 900);
    EXPECT_EQ(bh, 660);
}

TEST_F(DefaultKitPicture, AClickInTheMiddleOfEachRegionSoundsItsArticulationOnItsMicrophone)
{
    const int32_t latency = host.effect()->initialDelay;
    render(kPictureBlock * 4);
    TempDir work;
    std::vector<std::vector<float>> all(micIndex.size());
    std::string hits;
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> expected;
    int bells = 0;
    for (size_t p = 0; p < pads.size(); ++p) {
        for (size_t r = 0; r < pads[p].regions.size(); ++r) {
            const std::string& pad = pads[p].regions[r].first;
            const auto point = middleOf(pads, p, r);
            ASSERT_TRUE(point) << pads[p].line.name << " " << pad << " has no free middle";
            const defaultkit::Articulation* a = nullptr;
            for (const defaultkit::Articulation& row : defaultkit::mappingTable())
                if (row.position == pads[p].line.name && std::string(row.pad) == pad)
                    a = &row;
            ASSERT_NE(a, nullptr);
            bells += pad == "RideBell";
            // Whatever still rings stops (all sound off on the drum channel), then silence.
            render(kPictureBlock * 2, {{0, {0xB9, 120, 0}}});
            render(kPictureBlock * 4);
            const int64_t clickFrame = int64_t(all[0].size());
            clickPage(point->first, point->second);
            const auto mics = render(22050);
            for (size_t m = 0; m < mics.size(); ++m)
                all[m].insert(all[m].end(), mics[m].begin(), mics[m].end());
            // Where its microphone starts to sound: the hit's frame for the
            // recordings' match.
            const int mic = micIndex.at(a->mic);
            size_t onset = 0;
            while (onset < mics[size_t(mic)].size() && mics[size_t(mic)][onset] == 0.f)
                ++onset;
            const std::string what = pads[p].line.name + " " + pad + " at " + std::to_string(point->first) + "," +
                                     std::to_string(point->second);
            ASSERT_LT(onset, size_t(kPictureBlock * 2 + latency)) << what << ": its microphone stays silent";
            for (size_t m = 0; m < mics.size(); ++m)
                if (int(m) != mic) {
                    EXPECT_EQ(energy(mics[m]), 0.0) << what << ": microphone " << m << " sounds too";
                }
            // Every recording of the microphone: the best match must be one of
            // the articulation's own.
            std::string files;
            for (const defaultkit::Articulation& row : defaultkit::mappingTable())
                if (std::string(row.mic) == a->mic)
                    for (const char* file : row.files)
                        if (file)
                            files += (files.empty() ? "" : ",") + std::string(defaultkit::kHydrogenKitFolder) + "/" + file;
            hits += std::to_string(clickFrame + int64_t(onset)) + " " + std::to_string(mic) + " " + files + "\n";
            std::vector<std::string> own;
            for (const char* file : a->files)
                if (file)
                    own.push_back(std::string(defaultkit::kHydrogenKitFolder) + "/" + file);
            expected.push_back(own);
            names.push_back(what);
        }
    }
    EXPECT_EQ(bells, 1);   // the ride's bell has a region of its own
    std::string error;
    ASSERT_TRUE(testhost::writeWavFile(work.file("mics.wav"), all, 44100.0, error)) << error;
    testsupport::writeFile(work.file("hits.txt"), hits);
    const auto run = testsupport::runCommand(std::string(testsupport::kPython) + " " + MAROVIA_TEST_DATA_DIR +
                                             "/match_hits.py " + work.file("mics.wav") + " " + work.file("hits.txt"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::istringstream lines(run.output);
    for (size_t i = 0; i < names.size(); ++i) {
        size_t index;
        std::string file;
        int lag;
        double residual, own, other;
        ASSERT_TRUE(lines >> index >> file >> lag >> residual >> own >> other) << run.output;
        EXPECT_NE(std::find(expected[i].begin(), expected[i].end(), file), expected[i].end())
            << names[i] << " plays " << file;
        EXPECT_LT(residual, 1e-3) << names[i] << " plays " << file;
    }
}

// The browser, search and mixer pages lie 12 px in from the window's sides
// over the kit's picture: beside them the window's backdrop shows, never a
// strip of the stage.
TEST_F(DefaultKitPicture, BesideTheOtherPagesNoStripOfTheStageShows)
{
    const CColor backdrop = MakeCColor(0x12, 0x14, 0x17);
    constexpr int kSongAreaTop = 469;   // px: the song area covers the window from here down
    for (const int32_t page : {Mrv2MainEditor::kBrowserPage, Mrv2MainEditor::kSearchPage, Mrv2MainEditor::kMixerPage}) {
        SCOPED_TRACE(page);
        editor()->showPage(page);
        backend.advance(10);
        const auto picture = window->render();
        const CRect shown = editor()->frameRectOf(editor()->getPageView(page));
        int stage = 0;
        for (int y = int(shown.top) + 10; y < std::min(int(shown.bottom), kSongAreaTop) - 2; y += 4)
            for (const int x : {2, int(shown.left) - 2, int(shown.right) + 1, Mrv2MainEditor::kWindowWidth - 3})
                stage += Headless::near(picture->getPixel(x, y), backdrop, 3) ? 0 : 1;
        EXPECT_EQ(stage, 0) << "pixels beside the page that are not the backdrop";
    }
}

TEST_F(DefaultKitPicture, AClickWhereNoPieceIsSoundsNothing)
{
    render(kPictureBlock * 4);
    // Points of the stage that no pad's pictures cover, 3 px around included.
    std::vector<std::pair<int, int>> points;
    for (int y = 24; y < 440; y += 37)
        for (int x = 8; x < 892; x += 41) {
            bool clear = true;
            for (const PadShapes& s : pads)
                for (int dy = -3; dy <= 3 && clear; ++dy)
                    for (int dx = -3; dx <= 3 && clear; ++dx)
                        clear = !s.covers(x + dx, y + dy);
            if (clear)
                points.push_back({x, y});
        }
    ASSERT_GT(points.size(), 40u);
    for (auto [x, y] : points)
        clickPage(x, y);
    const auto mics = render(kPictureBlock * 16);
    for (size_t m = 0; m < mics.size(); ++m)
        EXPECT_EQ(energy(mics[m]), 0.0) << "microphone " << m;
}

// Pixels of the window's picture inside a rectangle that differ by more than
// a few steps in a channel.
int changedPixels(const CBitmap& a, const CBitmap& b, const CRect& r)
{
    int changed = 0;
    for (int y = int(r.top); y < int(r.bottom); ++y)
        for (int x = int(r.left); x < int(r.right); ++x) {
            const CColor p = a.getPixel(x, y), q = b.getPixel(x, y);
            changed += std::abs(p.red - q.red) > 6 || std::abs(p.green - q.green) > 6 || std::abs(p.blue - q.blue) > 6;
        }
    return changed;
}

TEST_F(DefaultKitPicture, ANoteFromTheHostSetsItsPadMovingAndLightsItThenItRestsAgain)
{
    render(kPictureBlock * 4);
    backend.advance(200);
    auto rectOf = [&](const std::string& name) {
        for (const PadShapes& s : pads)
            if (s.line.name == name)
                return CRect(s.line.x, s.line.y + kDrumsPageTop, s.line.x + s.highlight.width,
                             s.line.y + kDrumsPageTop + s.highlight.height);
        return CRect();
    };
    const CRect crash = rectOf("Crash"), kick = rectOf("Kick"), snare = rectOf("Snare");
    ASSERT_FALSE(crash.isEmpty());
    const auto before = window->render();
    render(kPictureBlock * 2, {{0, {0x99, 49, 127}}, {64, {0x89, 49, 0}}});
    backend.advance(40);
    const auto struck = window->render();
    const int area = int(crash.getWidth() * crash.getHeight());
    // Lit and swung: a good part of the crash's pad looks different, and
    // it is warmer (the accent) than at rest.
    EXPECT_GT(changedPixels(*before, *struck, crash), area / 5);
    EXPECT_EQ(changedPixels(*before, *struck, kick), 0);
    int warmer = 0;
    for (int y = int(crash.top); y < int(crash.bottom); ++y)
        for (int x = int(crash.left); x < int(crash.right); ++x)
            warmer += struck->getPixel(x, y).red > before->getPixel(x, y).red + 6;
    EXPECT_GT(warmer, area / 10);
    // Still swinging half a second later; at rest after five.
    int swung = 0;
    for (int step = 0; step < 8; ++step) {
        backend.advance(50);
        swung = std::max(swung, changedPixels(*before, *window->render(), crash));
    }
    EXPECT_GT(swung, area / 20);
    backend.advance(4000);
    const auto rested = window->render();
    EXPECT_EQ(changedPixels(*before, *rested, crash), 0);
    // A snare note: the snare's head flashes, the crash stays still.
    render(kPictureBlock * 2, {{0, {0x99, 38, 127}}});
    backend.advance(30);
    const auto snared = window->render();
    EXPECT_GT(changedPixels(*rested, *snared, snare), int(snare.getWidth() * snare.getHeight()) / 5);
    EXPECT_EQ(changedPixels(*rested, *snared, crash), 0);
}

}  // namespace

// --- a kit of other pieces ---------------------------------------------------------------------

namespace {

// What a library made from another Hydrogen kit may hold: two kicks, five
// toms, two floor toms, four cymbals and a china, percussion the stage has
// no special place for, articulations named in other words, an alias.
constexpr const char* kOtherSetup = R"(name "Other Kit"
padconfig "pads"
position "Kick" { drum "Kick 20" { pad "Hit" "K1" } }
position "Kick 2" { drum "Kick 22" { pad "Hit" "K2" } }
position "Snare" { drum "Snare 13" { pad "Center" "S" alias "SnareHead"
  pad "Rim Shot" "SR"
  pad "Cross Stick" "SX" } }
position "Hi-Hat" { drum "Hats 15" { pad "Tip" "HT"
  pad "Open" "HO"
  pad "Half Open" "HH"
  pad "Foot" "HP" } }
position "Tom 1" { drum "Tom 10" { pad "Hit" "T1"
  pad "Rim" "T1R" } }
position "Tom 2" { drum "Tom 12" { pad "Hit" "T2" } }
position "Tom 3" { drum "Tom 13" { pad "Hit" "T3" } }
position "Tom 4" { drum "Tom 14" { pad "Hit" "T4" } }
position "Tom 5" { drum "Tom 15" { pad "Hit" "T5" } }
position "Floor Tom 1" { drum "Floor 16" { pad "Hit" "F1" } }
position "Floor Tom 2" { drum "Floor 18" { pad "Hit" "F2" } }
position "Crash Left" { drum "Crash 18" { pad "Hit" "C1" } }
position "Crash Right" { drum "Crash 19" { pad "Bow" "C2"
  pad "Edge" "C2E" } }
position "China" { drum "China 18" { pad "Hit" "CH" } }
position "Splash" { drum "Splash 8" { pad "Hit" "SP" } }
position "Ride" { drum "Ride 21" { pad "Tip" "R"
  pad "Bell" "RB"
  pad "Crash" "RC" } }
position "Tambourine" { drum "Tambourine" { pad "Hit" "TB" } }
position "Shaker" { drum "Shaker" { pad "Shake" "SH" } }
position "Woodblock" { drum "Block" { pad "Hit" "WB" } }
position "Cowbell" { drum "Cowbell" { pad "Hit" "CB" } }
)";

}  // namespace

TEST(OtherKitPicture, EveryPieceGetsItsPadOnTheStageWithARegionPerPartItIsPlayedOn)
{
    TempDir library;
    // The setup text's blocks one a line, as the reader wants them.
    std::string setup;
    for (const char c : std::string(kOtherSetup))
        setup += c == '{' ? std::string("{\n") : c == '}' ? std::string("\n}\n") : std::string(1, c);
    testsupport::writeFile(library.file("uberconfig"), setup);
    // A picture of the library's own is kept aside, not lost.
    std::filesystem::create_directories(library.path() + "/GraphicsV2");
    testsupport::writeFile(library.path() + "/GraphicsV2/KitLayout", "\"Kick\" 0 0 500 0 0\n");
    std::string error;
    const std::vector<kitart::KitPiece> pieces = kitart::piecesOfLibrary(library.path(), &error);
    ASSERT_EQ(pieces.size(), 20u) << error;
    kitart::KitPictureReport report;
    ASSERT_TRUE(kitart::writeKitPicture(library.path(), pieces, &error, &report)) << error;
    EXPECT_EQ(report.pieces, 20);
    EXPECT_TRUE(report.leftOut.empty());
    EXPECT_EQ(testsupport::readFile(library.path() + "/GraphicsV2.previous/KitLayout"), "\"Kick\" 0 0 500 0 0\n");

    // The kit layout reader builds a pad for every position from it.
    Headless::Backend backend;
    CFrame* frame = new CFrame(CRect(0, 0, 900, 660), nullptr, nullptr);
    auto* page = new CViewContainer(CRect(0, kDrumsPageTop, 900, 660));
    frame->addView(page);
    BitmapCache images;
    KitLayout::Setup s;
    s.kitFolder = library.path();
    for (const kitart::KitPiece& piece : pieces) {
        KitLayoutPosition row;
        row.name = piece.position;
        for (const kitart::PieceArticulation& a : piece.articulations)
            row.articulations.push_back(a.regionName);
        s.positions.push_back(row);
    }
    s.kitPage = page;
    s.frame = frame;
    s.images = &images;
    s.frameWidth = 900;
    KitLayout layout(s);
    EXPECT_EQ(layout.load(), 20);
    for (size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(pieces[i].position);
        const CDrumPad* pad = layout.pads().at(i);
        ASSERT_NE(pad, nullptr);
        const CRect r = pad->getViewSize();
        EXPECT_GE(r.left, 0);
        EXPECT_LE(r.right, 900);
        EXPECT_GE(r.top, 20);
        EXPECT_LE(r.bottom, 468 - kDrumsPageTop);
        EXPECT_GE(pad->hitViews().size(), 1u);
    }
    // One region per part the articulations are played on: the snare's head,
    // rim and stick (the head under its alias), the hi-hat's four, the
    // ride's bow, bell and edge; one articulation, one region.
    struct Regions
    {
        const char* position;
        std::vector<int> articulations;
    };
    for (const Regions& c : {Regions {"Snare", {0, 1, 2}}, Regions {"Hi-Hat", {0, 1, 2, 3}},
                             Regions {"Ride", {0, 1, 2}}, Regions {"Crash Right", {0, 1}}, Regions {"Tom 1", {0, 1}},
                             Regions {"Shaker", {0}}}) {
        const CDrumPad* pad = layout.pad(c.position);
        ASSERT_NE(pad, nullptr) << c.position;
        const auto& areas = pad->articulationHitAreas();
        for (int a : c.articulations)
            EXPECT_TRUE(size_t(a) < areas.size() && areas[size_t(a)] != nullptr) << c.position << " " << a;
    }
    EXPECT_TRUE(std::filesystem::exists(library.path() + "/GraphicsV2/Snare-SnareHead.png"));
    frame->forget();
}
