/*
 * Draws lines, shapes, pictures and text through cairo into one ARGB32 image surface. Colours,
 * origin, clip and line settings live in members and are handed to cairo anew between begin() and
 * end(), so what one drawing step sets does not leak into the next. When begin() returns false
 * nothing was saved, and end() must not be called. The pairs are not nested: a method that reuses
 * fillRect() or drawBitmap() calls it outside its own pair, because a second begin() would shift
 * by the origin twice.
 */
#include "platform/vstgui/draw/CDrawContext.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/FontRegistry.h"

namespace VSTGUI {

namespace {

constexpr const char* kEllipsis = "...";

double unit(uint8_t byte)
{
    return byte / 255.0;
}

// Width of a UTF-8 text (valid, NUL-free) in a font, in pixels, with the
// faces that draw characters the font lacks.
double textAdvance(const CFontDesc& font, const std::string& text)
{
    return TextRuns(font, text).advance();
}

}  // namespace

CDrawContext::CDrawContext(cairo_surface_t* target)
{
    init(target);
}

CDrawContext::CDrawContext(CBitmap* bitmap) : targetBitmap(bitmap)
{
    // This reference is separate from the one init() takes on the surface; the destructor gives
    // both back.
    if (targetBitmap)
        targetBitmap->remember();
    init(bitmap ? bitmap->getSurface() : nullptr);
}

CDrawContext::~CDrawContext()
{
    if (cr)
        cairo_destroy(cr);
    if (surface)
        cairo_surface_destroy(surface);
    if (targetBitmap)
        targetBitmap->forget();
}

// For an unsuitable surface this returns with cr and surface still null and the size 0 by 0. The
// constructors cannot report failure, so begin() tests cr and turns later drawing into a no-op.
void CDrawContext::init(cairo_surface_t* target)
{
    if (!target || cairo_surface_status(target) != CAIRO_STATUS_SUCCESS
        || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE
        || cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32)
        return;
    surface = cairo_surface_reference(target);
    surfaceWidth = cairo_image_surface_get_width(surface);
    surfaceHeight = cairo_image_surface_get_height(surface);
    cr = cairo_create(surface);
    clipRect = CRect(0, 0, surfaceWidth, surfaceHeight);
}

void CDrawContext::flush()
{
    if (surface)
        cairo_surface_flush(surface);
}

void CDrawContext::setLineStyle(const CLineStyle& style)
{
    lineStyle = style;
    // At least 1 each, since cairo treats a dash pattern whose lengths are all zero as an error
    // and a context in an error state stops drawing.
    lineStyle.on = std::max(1, style.on);
    lineStyle.off = std::max(1, style.off);
}

void CDrawContext::setClipRect(const CRect& clip)
{
    clipRect = clip;
    // Stored in surface coordinates with the origin of this moment: with origin x = 10, a clip of
    // 0..20 is kept as 10..30. A later setOffset() does not move the clip; getClipRect() then
    // reports it relative to the new origin.
    clipRect.offset(origin);
    clipRect.intersect(CRect(0, 0, surfaceWidth, surfaceHeight));
}

CRect CDrawContext::getClipRect() const
{
    CRect clip = clipRect;
    clip.offset(-origin.x, -origin.y);
    return clip;
}

void CDrawContext::resetClipRect()
{
    clipRect = CRect(0, 0, surfaceWidth, surfaceHeight);
}

void CDrawContext::setGlobalAlpha(float alpha)
{
    // The finite test comes first because std::clamp would hand a NaN through. NaN and both
    // infinities give full opacity.
    globalAlpha = std::isfinite(alpha) ? std::clamp(alpha, 0.f, 1.f) : 1.f;
}

bool CDrawContext::begin() const
{
    // Both tests come before cairo_save(), so a false result leaves nothing to restore.
    if (!cr || clipRect.isEmpty())
        return false;
    cairo_save(cr);
    // The clip is set before the translation because clipRect is already in surface coordinates;
    // the other way round it would be shifted by the origin a second time.
    cairo_rectangle(cr, clipRect.left, clipRect.top, clipRect.width(), clipRect.height());
    cairo_clip(cr);
    cairo_translate(cr, origin.x, origin.y);
    cairo_set_antialias(cr, drawMode == kAntialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    return true;
}

void CDrawContext::end() const
{
    // Drops the clip, translation, source, dash and antialias setting made since begin(). The
    // current path is not part of cairo's saved state, so it is the fill, stroke and clip calls
    // that clear it.
    cairo_restore(cr);
}

void CDrawContext::setSourceColor(const CColor& color) const
{
    cairo_set_source_rgba(cr, unit(color.red), unit(color.green), unit(color.blue), unit(color.alpha) * globalAlpha);
}

// Expects the path and its dash pattern to be set already, inside begin() and end(). Butt caps
// matter: appendLinePath() has lengthened open lines itself, and a square cap would add half the
// line width on top.
void CDrawContext::strokeCurrentPath() const
{
    setSourceColor(frameColor);
    cairo_set_line_width(cr, lineWidth);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_stroke(cr);
}

// Lines run through pixel centres (odd widths) or pixel edges (even widths).
// An open line reaches half a pixel past both end points, so that it covers
// the end pixels and a dash starts at the edge of the first one; a closed one
// starts at a corner's centre, so its dash pattern is shifted back by half a
// pixel.
void CDrawContext::appendLinePath(const CPoint* points, int count, bool closed) const
{
    const double shift = lineWidth % 2 ? 0.5 : 0.0;
    std::vector<std::pair<double, double>> p;
    p.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        p.emplace_back(points[i].x + shift, points[i].y + shift);
    if (!closed && count >= 2) {
        auto extend = [](std::pair<double, double>& end, const std::pair<double, double>& towards) {
            const double dx = end.first - towards.first;
            const double dy = end.second - towards.second;
            const double length = std::hypot(dx, dy);
            // Neighbouring points that coincide give no direction, so the end stays where it is
            // instead of being divided by zero.
            if (length > 0) {
                end.first += 0.5 * dx / length;
                end.second += 0.5 * dy / length;
            }
        };
        extend(p.front(), p[1]);
        extend(p.back(), p[p.size() - 2]);
    }
    cairo_new_path(cr);
    cairo_move_to(cr, p[0].first, p[0].second);
    for (size_t i = 1; i < p.size(); ++i)
        cairo_line_to(cr, p[i].first, p[i].second);
    if (closed)
        cairo_close_path(cr);
    if (lineStyle.kind == CLineStyle::kOnOffDash) {
        const double dashes[2] = {double(lineStyle.on), double(lineStyle.off)};
        cairo_set_dash(cr, dashes, 2, closed ? lineStyle.on + lineStyle.off - 0.5 : 0.0);
    } else {
        cairo_set_dash(cr, nullptr, 0, 0);
    }
}

void CDrawContext::lineTo(const CPoint& point)
{
    drawLine(penPosition, point);
    // The pen moves even when the clip is empty and nothing was drawn, so a chain of lineTo()
    // calls keeps its shape.
    penPosition = point;
}

void CDrawContext::drawLine(const CPoint& from, const CPoint& to)
{
    const CPoint points[2] = {from, to};
    drawLines(points, 2);
}

void CDrawContext::drawLines(const CPoint* points, int count)
{
    if (!points || count < 1)
        return;
    // Also true for a count of 1 and for repeated equal points. Such a path has no length, and
    // with butt caps cairo would stroke nothing, so it is filled as a square instead.
    const bool onePoint = std::all_of(points, points + count, [&](const CPoint& p) { return p == points[0]; });
    if (onePoint) {
        // A line without length is its end pixel, as wide as the line.
        const int before = (lineWidth - 1) / 2;
        // fillRect() paints in the fill colour only, so the frame colour is lent to it and the
        // caller's colour put back. With width 3, before is 1 and the square covers columns x-1 to
        // x+1.
        const CColor keep = fillColor;
        fillColor = frameColor;
        fillRect(CRect(points[0].x - before, points[0].y - before, points[0].x - before + lineWidth,
                       points[0].y - before + lineWidth));
        fillColor = keep;
        return;
    }
    if (!begin())
        return;
    appendLinePath(points, count, false);
    strokeCurrentPath();
    end();
}

void CDrawContext::drawPolygon(const CPoint* points, int count, CDrawStyle style)
{
    if (!points || count < 2)
        return;
    if (!begin())
        return;
    // The fill comes first so that the frame lies on top of it. Both share one begin() and end()
    // pair, and cairo_fill() clears the path before the frame's path is built.
    if (style != kDrawStroked) {
        // Through the pixel centres, so that fill and frame meet.
        cairo_new_path(cr);
        cairo_move_to(cr, points[0].x + 0.5, points[0].y + 0.5);
        for (int i = 1; i < count; ++i)
            cairo_line_to(cr, points[i].x + 0.5, points[i].y + 0.5);
        cairo_close_path(cr);
        setSourceColor(fillColor);
        cairo_fill(cr);
    }
    if (style != kDrawFilled) {
        appendLinePath(points, count, true);
        strokeCurrentPath();
    }
    end();
}

void CDrawContext::fillRect(const CRect& rect)
{
    // The emptiness test stands before begin(), so an early return never leaves a saved state
    // open.
    if (rect.isEmpty() || !begin())
        return;
    cairo_rectangle(cr, rect.left, rect.top, rect.width(), rect.height());
    setSourceColor(fillColor);
    cairo_fill(cr);
    end();
}

void CDrawContext::drawRect(const CRect& rect, CDrawStyle style)
{
    if (rect.isEmpty())
        return;
    if (style != kDrawStroked)
        fillRect(rect);
    if (style == kDrawFilled)
        return;
    // With line width 3, a rectangle 6 pixels wide has two bands that meet in the middle, so no
    // inside is left and a plain fill gives the same pixels.
    if (rect.width() <= 2 * lineWidth || rect.height() <= 2 * lineWidth) {
        // The frame covers the whole rectangle.
        const CColor keep = fillColor;
        fillColor = frameColor;
        fillRect(rect);
        fillColor = keep;
        return;
    }
    // These are the top-left pixels of the corner squares, hence only right and bottom are reduced
    // by the line width.
    const CPoint corners[4] = {
        {rect.left, rect.top}, {rect.right - lineWidth, rect.top},
        {rect.right - lineWidth, rect.bottom - lineWidth}, {rect.left, rect.bottom - lineWidth}};
    if (!begin())
        return;
    // For even widths the path runs on pixel edges: move it to the band's middle.
    const int inner = lineWidth / 2;
    CPoint shifted[4];
    for (int i = 0; i < 4; ++i)
        shifted[i] = CPoint(corners[i].x + inner, corners[i].y + inner);
    appendLinePath(shifted, 4, true);
    strokeCurrentPath();
    end();
}

void CDrawContext::drawEllipse(const CRect& rect, CDrawStyle style)
{
    if (rect.isEmpty() || !begin())
        return;
    auto ellipsePath = [this](double left, double top, double width, double height) {
        // A zero scale would make cairo's matrix singular and put the context in an error state,
        // so an ellipse without area is refused and its fill or stroke skipped.
        if (width <= 0 || height <= 0)
            return false;
        cairo_new_path(cr);
        // The scale applies only while the unit circle is added. The path survives the restore,
        // and the later stroke then has an even width instead of one stretched with the ellipse.
        cairo_save(cr);
        cairo_translate(cr, left + width / 2, top + height / 2);
        cairo_scale(cr, width / 2, height / 2);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        return true;
    };
    if (style != kDrawStroked && ellipsePath(rect.left, rect.top, rect.width(), rect.height())) {
        setSourceColor(fillColor);
        cairo_fill(cr);
    }
    // The path is inset by half the line width so that the stroke's outer edge touches the
    // rectangle: 10 pixels wide with line width 2 gives a path 8 wide, starting at left + 1. A
    // rectangle no wider or higher than the line gets no frame.
    const double half = lineWidth / 2.0;
    if (style != kDrawFilled
        && ellipsePath(rect.left + half, rect.top + half, rect.width() - lineWidth, rect.height() - lineWidth)) {
        if (lineStyle.kind == CLineStyle::kOnOffDash) {
            const double dashes[2] = {double(lineStyle.on), double(lineStyle.off)};
            cairo_set_dash(cr, dashes, 2, 0);
        }
        strokeCurrentPath();
    }
    end();
}

void CDrawContext::drawBitmap(CBitmap* bitmap, const CRect& rect, const CPoint& offset, float alpha)
{
    // Written as !(alpha > 0.f) so that NaN is refused too. begin() stands last, so the other
    // refusals have no saved state to undo.
    if (!bitmap || !bitmap->getSurface() || rect.isEmpty() || !(alpha > 0.f) || !begin())
        return;
    cairo_rectangle(cr, rect.left, rect.top, rect.width(), rect.height());
    cairo_clip(cr);
    // Places the whole picture so that its pixel at offset falls on the rectangle's corner: with
    // rect.left 20 and offset.x 5 the picture starts at 15 and its column 5 lands on 20. The
    // filter belongs to this new source pattern and so must be set after it.
    cairo_set_source_surface(cr, bitmap->getSurface(), rect.left - offset.x, rect.top - offset.y);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint_with_alpha(cr, std::min(alpha, 1.f) * globalAlpha);
    end();
}

void CDrawContext::drawBitmapTiled(CBitmap* bitmap, const CRect& source, const CRect& dest, float alpha)
{
    if (!bitmap || !bitmap->getSurface() || dest.isEmpty() || !(alpha > 0.f))
        return;
    CRect part = source;
    // Source pixels outside the bitmap are cut away first, so they do not become transparent gaps
    // in each tile.
    if (!part.intersect(CRect(0, 0, bitmap->getWidth(), bitmap->getHeight())))
        return;
    // A part of 30 by 30 for a destination of 20 by 10 needs no repeat, so no temporary surface is
    // made. This runs before begin() because drawBitmap() opens its own step.
    if (part.width() >= dest.width() && part.height() >= dest.height()) {
        drawBitmap(bitmap, dest, part.getTopLeft(), alpha);   // one tile, cut
        return;
    }
    if (!begin())
        return;
    // The part as a picture of its own, repeated in both directions.
    cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, part.width(), part.height());
    cairo_t* copy = cairo_create(tile);
    cairo_set_operator(copy, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(copy, bitmap->getSurface(), -part.left, -part.top);
    cairo_paint(copy);
    cairo_destroy(copy);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    cairo_matrix_t placement;
    // A pattern matrix maps from drawing coordinates to pattern coordinates, hence the minus
    // signs: dest.left maps to tile column 0.
    cairo_matrix_init_translate(&placement, -dest.left, -dest.top);
    cairo_pattern_set_matrix(pattern, &placement);
    cairo_rectangle(cr, dest.left, dest.top, dest.width(), dest.height());
    cairo_clip(cr);
    cairo_set_source(cr, pattern);
    cairo_paint_with_alpha(cr, std::min(alpha, 1.f) * globalAlpha);
    // cr still holds the pattern as its source, and the pattern holds the tile, so both can be
    // given up here; end() drops the last use.
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(tile);
    end();
}

// Copies the values and keeps no pointer to font, so later changes to that object do not reach
// this context. size and style are applied last and therefore win over the font's own.
void CDrawContext::setFont(const CFontDesc* font, int size, int style)
{
    if (font) {
        currentFont.setName(font->getName());
        currentFont.setSize(font->getSize());
        currentFont.setStyle(font->getStyle());
    }
    if (size > 0)
        currentFont.setSize(size);
    if (style >= 0)
        currentFont.setStyle(style);
}

int CDrawContext::getStringWidth(std::string_view text) const
{
    return measureStringWidth(currentFont, text);
}

std::string CDrawContext::fitString(std::string_view text, int width) const
{
    const std::string valid = sanitizedUtf8(text);
    // Only tells whether the font can be made at all; without one the text comes back uncut. The
    // measuring is done by textAdvance().
    cairo_scaled_font_t* font = createScaledFont(currentFont);
    if (!font)
        return valid;
    std::string result = valid;
    if (textAdvance(currentFont, valid) > width) {
        // Ends of whole characters, then the longest start that fits with the ellipsis.
        std::vector<size_t> ends;
        for (size_t i = 1; i <= valid.size(); ++i) {
            // A UTF-8 continuation byte has the bits 10xxxxxx, so a character ends where the next
            // byte is not one. "aé" is the bytes 61 C3 A9 and gives the ends 1 and 3.
            if (i == valid.size() || (static_cast<unsigned char>(valid[i]) & 0xC0) != 0x80)
                ends.push_back(i);
        }
        auto withEllipsis = [&](size_t end) {
            std::string cut = valid.substr(0, end);
            // Spaces before the cut are dropped, so "ab  " becomes "ab..." and not "ab  ...".
            while (!cut.empty() && cut.back() == ' ')
                cut.pop_back();
            return cut + kEllipsis;
        };
        // Stays the result when not even one character fits, even if the dots alone are wider than
        // width.
        result = kEllipsis;
        size_t low = 0;
        size_t high = ends.size();   // candidates ends[0 .. high-1]
        // Candidates below low fit and those from high on do not, which assumes that a longer
        // start is not narrower. With ten characters of which six fit, low and high meet at 6, and
        // ends[low - 1] is the end of the sixth.
        while (low < high) {
            const size_t mid = (low + high) / 2;
            if (textAdvance(currentFont, withEllipsis(ends[mid])) <= width)
                low = mid + 1;
            else
                high = mid;
        }
        if (low > 0)
            result = withEllipsis(ends[low - 1]);
    }
    cairo_scaled_font_destroy(font);
    return result;
}

void CDrawContext::drawString(std::string_view text, const CRect& rect, CHoriTxtAlign align, bool opaque)
{
    // Done before the font is made, so the background is painted even when there is no usable
    // font, and before this method's own begin().
    if (opaque)
        fillRect(rect);
    if (rect.isEmpty() || !cr)
        return;
    cairo_scaled_font_t* font = createScaledFont(currentFont);
    if (!font)
        return;
    const std::string shown = ellipsisMode ? fitString(text, rect.width()) : sanitizedUtf8(text);
    const TextRuns runs(currentFont, shown);
    // Rounded to whole pixels so that the start position and the underline fall on the pixel grid.
    const int textWidth = static_cast<int>(std::lround(runs.advance()));
    cairo_font_extents_t metrics {};
    cairo_scaled_font_extents(font, &metrics);
    const int ascent = static_cast<int>(std::lround(metrics.ascent));
    const int descent = static_cast<int>(std::lround(metrics.descent));

    int x = rect.left;
    // A text wider than the rectangle makes the difference negative, so it hangs over both sides
    // and the clip below cuts it.
    if (align == kCenterText)
        x = rect.left + (rect.width() - textWidth) / 2;
    else if (align == kRightText)
        x = rect.right - textWidth;
    // Centres the line's ascent plus descent, not the glyphs actually shown, so the baseline does
    // not depend on the text. Height 20, ascent 11 and descent 3 give (20 - 14) / 2 + 11 = 14
    // pixels below the top.
    const int baseline = rect.top + (rect.height() - (ascent + descent)) / 2 + ascent;

    if (begin()) {
        cairo_rectangle(cr, rect.left, rect.top, rect.width(), rect.height());
        cairo_clip(cr);
        setSourceColor(fontColor);
        cairo_move_to(cr, x, baseline);
        // Each run moves the current point on by its advance.
        for (const TextRuns::Run& run : runs.runs()) {
            cairo_set_scaled_font(cr, run.font);
            cairo_show_text(cr, run.utf8.c_str());
        }
        if (currentFont.getStyle() & kUnderlineFace) {
            // Integer division with a minimum of 1: size 12 gives 1 pixel, size 30 gives 2. The
            // bar starts the same distance below the baseline.
            const int thickness = std::max(1, currentFont.getSize() / 12);
            cairo_rectangle(cr, x, baseline + thickness, textWidth, thickness);
            cairo_fill(cr);
        }
        end();
    }
    // Outside the if, because the font must be released even when begin() refuses to draw.
    cairo_scaled_font_destroy(font);
}

}  // namespace VSTGUI
