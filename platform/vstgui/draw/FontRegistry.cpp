#include "platform/vstgui/draw/FontRegistry.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>

#include "platform/vstgui/draw/CFontDesc.h"
#include "foundation/Log.h"
#include "foundation/Resources.h"
#include "foundation/StringUtil.h"

namespace VSTGUI {

namespace {

// The family names the program asks for and the installed families that
// stand in for them (same metrics).
struct FamilyAlias
{
    const char* asked;
    const char* installed;
};
constexpr FamilyAlias kAliases[] = {{"Arial", "Liberation Sans"}};
constexpr const char* kFallbackFamily = "Arial";

// Slant of a synthesised italic: x moves by this share of the height above
// the baseline.
constexpr double kObliqueSlant = 0.2;

// Largest font size drawn, in pixels; larger sizes are drawn at this size.
constexpr int kMaxFontSize = 512;

struct InstalledFace
{
    std::string path;                          // a system face's file (empty: installed from memory)
    long faceIndex = 0;                        // the face in that file
    std::string family;
    std::string style;
    bool bold = false;
    bool italic = false;
    size_t size = 0;                           // bytes of the font file
    FT_Face ft = nullptr;                      // our own reference
    FT_Face emboldenedFt = nullptr;            // a second face for synthesised bold, made on demand
    cairo_font_face_t* plain = nullptr;        // made on demand
    cairo_font_face_t* emboldened = nullptr;   // made on demand
};

struct Registry
{
    std::recursive_mutex lock;
    FT_Library library = nullptr;              // made once, never freed: cairo may use faces until exit
    std::vector<std::unique_ptr<InstalledFace>> faces;
    std::set<std::string> warnedFamilies;
    std::map<std::tuple<const InstalledFace*, int, int>, cairo_scaled_font_t*> scaledFonts;
    // Faces of the system for characters the installed faces lack, found by
    // fontconfig once per character (null: no face has it).
    std::vector<std::unique_ptr<InstalledFace>> systemFaces;
    std::map<uint32_t, InstalledFace*> fallbackFor;
    bool fontconfigFailed = false;
};

Registry& registry()
{
    static Registry* r = new Registry();   // never destroyed, for the same reason
    return *r;
}

const cairo_user_data_key_t kFtFaceKey {};

void releaseFtFace(void* face)
{
    FT_Done_Face(static_cast<FT_Face>(face));
}

// The font bytes are shared by every FreeType face made from them and freed
// with the last one; generic.data of each face points to the count.
struct SharedBytes
{
    uint8_t* bytes;
    int faces;
};

void releaseSharedBytes(void* object)
{
    auto* shared = static_cast<SharedBytes*>(static_cast<FT_Face>(object)->generic.data);
    if (--shared->faces == 0) {
        std::free(shared->bytes);
        delete shared;
    }
}

FT_Face openFace(FT_Library library, SharedBytes* shared, size_t size)
{
    FT_Face ft = nullptr;
    if (FT_New_Memory_Face(library, shared->bytes, static_cast<FT_Long>(size), 0, &ft) != 0)
        return nullptr;
    ++shared->faces;
    ft->generic.data = shared;
    ft->generic.finalizer = releaseSharedBytes;
    return ft;
}

// Fixed rendering options: the same pixels on every machine.
const cairo_font_options_t* fixedFontOptions()
{
    static cairo_font_options_t* options = [] {
        cairo_font_options_t* o = cairo_font_options_create();
        cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_subpixel_order(o, CAIRO_SUBPIXEL_ORDER_DEFAULT);
        cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_SLIGHT);
        // Whole-pixel advances and extents: string widths are integers.
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_ON);
        return o;
    }();
    return options;
}

void destroyFace(InstalledFace& face)
{
    for (cairo_font_face_t** c : {&face.plain, &face.emboldened}) {
        if (*c)
            cairo_font_face_destroy(*c);
        *c = nullptr;
    }
    for (FT_Face* ft : {&face.ft, &face.emboldenedFt}) {
        if (*ft)
            FT_Done_Face(*ft);
        *ft = nullptr;
    }
}

bool installLocked(Registry& r, const uint8_t* data, size_t size)
{
    if (!data || size == 0 || size > (1u << 28)) {
        logError("Font not installed: %zu bytes\n", size);
        return false;
    }
    if (!r.library && FT_Init_FreeType(&r.library) != 0) {
        r.library = nullptr;
        logError("Font not installed: FreeType could not start\n");
        return false;
    }
    auto* shared = new SharedBytes {static_cast<uint8_t*>(std::malloc(size)), 0};
    if (!shared->bytes) {
        delete shared;
        return false;
    }
    std::memcpy(shared->bytes, data, size);
    FT_Face ft = openFace(r.library, shared, size);
    if (!ft || !ft->family_name) {
        if (ft) {
            FT_Done_Face(ft);   // frees the bytes with it
        } else {
            std::free(shared->bytes);
            delete shared;
        }
        logError("Font not installed: FreeType cannot read these %zu bytes\n", size);
        return false;
    }

    auto face = std::make_unique<InstalledFace>();
    face->size = size;
    face->family = ft->family_name;
    face->style = ft->style_name ? ft->style_name : "";
    face->bold = (ft->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    face->italic = (ft->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    face->ft = ft;
    for (const auto& existing : r.faces) {
        if (equalsIgnoreCase(existing->family, face->family) && existing->bold == face->bold
            && existing->italic == face->italic) {
            FT_Done_Face(ft);
            return true;   // already there: the first one stays
        }
    }
    logDebug("Installed font %s %s\n", face->family.c_str(), face->style.c_str());
    r.faces.push_back(std::move(face));
    return true;
}

size_t ensureLocked(Registry& r)
{
    if (!r.faces.empty())
        return r.faces.size();
    // The same fonts the instrument hands over.
    forEachFontResource([&r](int, std::span<const uint8_t> font) { installLocked(r, font.data(), font.size()); });
    logDebug("Kit fonts installed from the built-in resources: %zu faces\n", r.faces.size());
    return r.faces.size();
}

const InstalledFace* findFace(Registry& r, std::string_view family, bool bold, bool italic)
{
    std::string_view wanted = family;
    for (const FamilyAlias& alias : kAliases) {
        if (equalsIgnoreCase(family, alias.asked))
            wanted = alias.installed;
    }
    const InstalledFace* best = nullptr;
    int bestScore = -1;
    for (const auto& face : r.faces) {
        if (!equalsIgnoreCase(face->family, wanted) && !equalsIgnoreCase(face->family, family))
            continue;
        const int score = (face->bold == bold ? 2 : 0) + (face->italic == italic ? 1 : 0);
        if (score > bestScore) {
            best = face.get();
            bestScore = score;
        }
    }
    return best;
}

// The cairo face of an installed face, or of its emboldened twin. cairo keeps
// one font face per FreeType face and load options, so the emboldened one
// needs a FreeType face of its own.
cairo_font_face_t* cairoFace(Registry& r, InstalledFace& face, bool embolden)
{
    cairo_font_face_t*& c = embolden ? face.emboldened : face.plain;
    if (c)
        return c;
    FT_Face ft = face.ft;
    if (embolden) {
        if (!face.emboldenedFt && !face.path.empty()) {
            if (FT_New_Face(r.library, face.path.c_str(), face.faceIndex, &face.emboldenedFt) != 0)
                face.emboldenedFt = nullptr;
        } else if (!face.emboldenedFt) {
            face.emboldenedFt = openFace(r.library, static_cast<SharedBytes*>(face.ft->generic.data), face.size);
        }
        ft = face.emboldenedFt;
        if (!ft)
            return nullptr;
    }
    // Bitmap strikes are used where a face has them: Tahoma carries hand-made
    // pictures of its small sizes (regular 8-13, 15, 16; bold 9-13, 15, 16),
    // crisper than its outlines; other sizes draw the outlines.
    c = cairo_ft_font_face_create_for_ft_face(ft, 0);
    // Each cairo face holds a reference on its FreeType face until cairo lets go of it.
    FT_Reference_Face(ft);
    if (cairo_font_face_set_user_data(c, &kFtFaceKey, ft, releaseFtFace) != CAIRO_STATUS_SUCCESS) {
        FT_Done_Face(ft);
        cairo_font_face_destroy(c);
        c = nullptr;
        return nullptr;
    }
    if (embolden)
        cairo_ft_font_face_set_synthesize(c, CAIRO_FT_SYNTHESIZE_BOLD);
    return c;
}

}  // namespace

bool installFontFromMemory(const uint8_t* data, size_t size)
{
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    return installLocked(r, data, size);
}

std::vector<std::string> installedFontFaces()
{
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    std::vector<std::string> names;
    for (const auto& face : r.faces)
        names.push_back(face->family + " " + face->style);
    return names;
}

size_t ensureFonts()
{
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    return ensureLocked(r);
}

void resetInstalledFontsForTesting()
{
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    for (auto& [key, font] : r.scaledFonts)
        cairo_scaled_font_destroy(font);
    r.scaledFonts.clear();
    for (auto& face : r.faces)
        destroyFace(*face);
    r.faces.clear();
    for (auto& face : r.systemFaces)
        destroyFace(*face);
    r.systemFaces.clear();
    r.fallbackFor.clear();
    r.warnedFamilies.clear();
}

namespace {

// The scaled font of a face in a size, bold and italic synthesised where the
// face is neither; a reference the caller destroys.
cairo_scaled_font_t* scaledFontLocked(Registry& r, InstalledFace& face, bool bold, bool italic, int pixels)
{
    const bool embolden = bold && !face.bold;
    const bool oblique = italic && !face.italic;
    const int size = pixels < 1 ? 1 : pixels > kMaxFontSize ? kMaxFontSize : pixels;
    cairo_scaled_font_t*& cached = r.scaledFonts[{&face, (embolden ? 1 : 0) | (oblique ? 2 : 0), size}];
    if (!cached) {
        cairo_font_face_t* cface = cairoFace(r, face, embolden);
        if (!cface)
            return nullptr;
        // An oblique leans its glyphs right by shearing: y points down, so
        // points above the baseline (negative y) move right.
        cairo_matrix_t fontMatrix;
        cairo_matrix_init(&fontMatrix, size, 0, oblique ? -kObliqueSlant * size : 0, size, 0, 0);
        cairo_matrix_t identity;
        cairo_matrix_init_identity(&identity);
        cached = cairo_scaled_font_create(cface, &fontMatrix, &identity, fixedFontOptions());
        if (cairo_scaled_font_status(cached) != CAIRO_STATUS_SUCCESS) {
            logError("Font %s %d could not be scaled\n", face.family.c_str(), size);
            cairo_scaled_font_destroy(cached);
            cached = nullptr;
            return nullptr;
        }
    }
    return cairo_scaled_font_reference(cached);
}

InstalledFace* chosenFaceLocked(Registry& r, const CFontDesc& font)
{
    if (ensureLocked(r) == 0)
        return nullptr;
    const bool bold = (font.getStyle() & kBoldFace) != 0;
    const bool italic = (font.getStyle() & kItalicFace) != 0;
    const InstalledFace* found = findFace(r, font.getName(), bold, italic);
    if (!found) {
        if (r.warnedFamilies.insert(font.getName()).second)
            logDebug("Font '%s' is not installed: %s is drawn instead\n", font.getName(), kFallbackFamily);
        found = findFace(r, kFallbackFamily, bold, italic);
        if (!found)
            found = r.faces.front().get();
    }
    return const_cast<InstalledFace*>(found);
}

// The system's face for a character the installed faces lack: the best
// match fontconfig sorts first among the faces whose character set has it.
InstalledFace* fallbackFaceLocked(Registry& r, uint32_t code)
{
    const auto known = r.fallbackFor.find(code);
    if (known != r.fallbackFor.end())
        return known->second;
    InstalledFace* chosen = nullptr;
    if (!r.fontconfigFailed && !FcInit()) {
        r.fontconfigFailed = true;
        logError("fontconfig could not start: characters the kit's fonts lack are drawn as boxes\n");
    }
    if (!r.fontconfigFailed) {
        FcPattern* pattern = FcPatternCreate();
        FcCharSet* wanted = FcCharSetCreate();
        FcCharSetAddChar(wanted, code);
        FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
        for (int i = 0; sorted && i < sorted->nfont && !chosen; ++i) {
            FcCharSet* has = nullptr;
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetHasChar(has, code)
                || FcPatternGetString(sorted->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
                continue;
            FcPatternGetInteger(sorted->fonts[i], FC_INDEX, 0, &index);
            const std::string path = reinterpret_cast<const char*>(file);
            for (const auto& face : r.systemFaces)
                if (face->path == path && face->faceIndex == index)
                    chosen = face.get();
            if (chosen)
                break;
            FT_Face ft = nullptr;
            if (FT_New_Face(r.library, path.c_str(), index, &ft) != 0 || !ft->family_name) {
                if (ft)
                    FT_Done_Face(ft);
                continue;
            }
            auto face = std::make_unique<InstalledFace>();
            face->path = path;
            face->faceIndex = index;
            face->family = ft->family_name;
            face->style = ft->style_name ? ft->style_name : "";
            face->bold = (ft->style_flags & FT_STYLE_FLAG_BOLD) != 0;
            face->italic = (ft->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
            face->ft = ft;
            logDebug("Characters the kit's fonts lack are drawn with %s (%s)\n", face->family.c_str(), path.c_str());
            chosen = face.get();
            r.systemFaces.push_back(std::move(face));
        }
        if (sorted)
            FcFontSetDestroy(sorted);
        FcCharSetDestroy(wanted);
        FcPatternDestroy(pattern);
    }
    r.fallbackFor[code] = chosen;
    return chosen;
}

// The first code point of valid UTF-8.
uint32_t firstCodePoint(std::string_view utf8)
{
    const auto lead = static_cast<unsigned char>(utf8.empty() ? 0 : utf8[0]);
    const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 4;
    uint32_t code = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (size_t k = 1; k < length && k < utf8.size(); ++k)
        code = (code << 6) | (static_cast<unsigned char>(utf8[k]) & 0x3F);
    return code;
}

}  // namespace

cairo_scaled_font_t* createScaledFont(const CFontDesc& font)
{
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    InstalledFace* face = chosenFaceLocked(r, font);
    if (!face)
        return nullptr;
    return scaledFontLocked(r, *face, (font.getStyle() & kBoldFace) != 0, (font.getStyle() & kItalicFace) != 0,
                            font.getSize());
}

TextRuns::TextRuns(const CFontDesc& font, std::string_view utf8)
{
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    InstalledFace* face = chosenFaceLocked(r, font);
    if (!face)
        return;
    const bool bold = (font.getStyle() & kBoldFace) != 0;
    const bool italic = (font.getStyle() & kItalicFace) != 0;
    cairo_scaled_font_t* own = scaledFontLocked(r, *face, bold, italic, font.getSize());
    if (!own)
        return;
    const std::string text = sanitizedUtf8(utf8);
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii || text.empty()) {
        list.push_back({own, text, face->family});   // the kit's faces have every ASCII character
        return;
    }
    // Which characters the face lacks: the glyphs cairo maps them to are 0.
    cairo_glyph_t* glyphs = nullptr;
    int glyphCount = 0;
    cairo_text_cluster_t* clusters = nullptr;
    int clusterCount = 0;
    cairo_text_cluster_flags_t flags {};
    if (cairo_scaled_font_text_to_glyphs(own, 0, 0, text.data(), static_cast<int>(text.size()), &glyphs, &glyphCount,
                                         &clusters, &clusterCount, &flags)
        != CAIRO_STATUS_SUCCESS) {
        list.push_back({own, text, face->family});
        return;
    }
    size_t byte = 0;
    int glyph = 0;
    InstalledFace* runFace = nullptr;
    for (int c = 0; c < clusterCount; ++c) {
        bool missing = false;
        for (int g = 0; g < clusters[c].num_glyphs; ++g)
            missing = missing || glyphs[glyph + g].index == 0;
        glyph += clusters[c].num_glyphs;
        const std::string_view piece(text.data() + byte, static_cast<size_t>(clusters[c].num_bytes));
        byte += static_cast<size_t>(clusters[c].num_bytes);
        InstalledFace* wanted = face;
        if (missing) {
            if (InstalledFace* fallback = fallbackFaceLocked(r, firstCodePoint(piece)))
                wanted = fallback;
        }
        if (list.empty() || wanted != runFace) {
            cairo_scaled_font_t* scaled = wanted == face ? cairo_scaled_font_reference(own)
                                                          : scaledFontLocked(r, *wanted, bold, italic, font.getSize());
            if (!scaled) {
                wanted = face;
                scaled = cairo_scaled_font_reference(own);
            }
            if (!list.empty() && wanted == runFace) {
                cairo_scaled_font_destroy(scaled);
            } else {
                list.push_back({scaled, {}, wanted->family});
                runFace = wanted;
            }
        }
        list.back().utf8.append(piece);
    }
    cairo_glyph_free(glyphs);
    cairo_text_cluster_free(clusters);
    cairo_scaled_font_destroy(own);
}

TextRuns::~TextRuns()
{
    for (Run& run : list)
        cairo_scaled_font_destroy(run.font);
}

double TextRuns::advance() const
{
    double total = 0;
    for (const Run& run : list) {
        cairo_text_extents_t extents {};
        cairo_scaled_font_text_extents(run.font, run.utf8.c_str(), &extents);
        total += extents.x_advance;
    }
    return total;
}

int measureStringWidth(const CFontDesc& font, std::string_view utf8)
{
    const TextRuns runs(font, utf8);
    return static_cast<int>(std::lround(runs.advance()));
}

std::string sanitizedUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == 0)
            break;   // a C string ends here
        size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool valid = length > 0 && i + length <= text.size();
        uint32_t code = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
        for (size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if (valid && length > 1) {
            static constexpr uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
            valid = code >= kMinimum[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        }
        if (valid) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
            ++i;
        }
    }
    return out;
}

}  // namespace VSTGUI
