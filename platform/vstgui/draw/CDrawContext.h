// Drawing into a cairo ARGB32 image surface with the widget kit's pixel model.
//
// Coordinates are whole pixels. A rectangle (left, top, right, bottom) covers
// columns left..right-1 and rows top..bottom-1; fillRect fills exactly those
// pixels, and a stroked drawRect lays its frame of the line width on their
// outermost pixels, so frame and fill coincide. A line from a to b covers
// the pixels of both end points: a one-pixel line at x = 10 lands in column
// 10. Dashes start at a line's first pixel. Text is drawn with greyscale
// antialiasing in every draw mode; the draw mode decides shapes only.
//
// Every coordinate is shifted by the origin offset; the clip rectangle is
// given in the same (shifted) coordinates, and drawing never passes it or the
// surface.
#pragma once

#include <string>
#include <string_view>

#include "platform/vstgui/draw/CColor.h"
#include "platform/vstgui/draw/CFontDesc.h"
#include "platform/vstgui/draw/CPoint.h"
#include "platform/vstgui/draw/CRect.h"
#include "platform/vstgui/draw/CReferenceCounter.h"
#include "platform/vstgui/draw/DrawTypes.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace VSTGUI {

class CBitmap;

class CDrawContext : public CReferenceCounter
{
public:
    // Draws into an ARGB32 image surface (the context keeps a reference); a
    // null or other surface gives a context that draws nothing.
    explicit CDrawContext(cairo_surface_t* surface);
    // Draws into the bitmap's picture (the context keeps a reference on it).
    explicit CDrawContext(CBitmap* bitmap);
    ~CDrawContext() override;

    int getWidth() const { return surfaceWidth; }
    int getHeight() const { return surfaceHeight; }
    cairo_surface_t* getSurface() const { return surface; }
    // Makes everything drawn so far visible in the surface's pixel memory.
    void flush();

    // --- state -----------------------------------------------------------------
    void setFrameColor(const CColor& color) { frameColor = color; }
    CColor getFrameColor() const { return frameColor; }
    void setFillColor(const CColor& color) { fillColor = color; }
    CColor getFillColor() const { return fillColor; }
    void setFontColor(const CColor& color) { fontColor = color; }
    CColor getFontColor() const { return fontColor; }

    void setLineWidth(int width) { lineWidth = width < 1 ? 1 : width; }   // pixels
    int getLineWidth() const { return lineWidth; }
    void setLineStyle(const CLineStyle& style);
    CLineStyle getLineStyle() const { return lineStyle; }
    void setDrawMode(CDrawMode mode) { drawMode = mode; }
    CDrawMode getDrawMode() const { return drawMode; }

    // Replaces the clip rectangle (in the current, offset coordinates).
    void setClipRect(const CRect& clip);
    CRect getClipRect() const;
    // The whole surface again.
    void resetClipRect();

    // Origin offset: the surface point where the coordinate (0, 0) lies.
    void setOffset(const CPoint& offset) { origin = offset; }
    CPoint getOffset() const { return origin; }

    // Multiplies the alpha of everything drawn (0 to 1).
    void setGlobalAlpha(float alpha);
    float getGlobalAlpha() const { return globalAlpha; }

    // --- shapes ----------------------------------------------------------------
    void moveTo(const CPoint& point) { penPosition = point; }
    // A line from the pen to point in the frame colour; the pen moves there.
    void lineTo(const CPoint& point);
    CPoint getPenPosition() const { return penPosition; }
    void drawLine(const CPoint& from, const CPoint& to);
    // An open line through the points.
    void drawLines(const CPoint* points, int count);
    // A closed shape through the points.
    void drawPolygon(const CPoint* points, int count, CDrawStyle style = kDrawStroked);
    void drawRect(const CRect& rect, CDrawStyle style = kDrawStroked);
    void fillRect(const CRect& rect);
    // The ellipse inside the rectangle.
    void drawEllipse(const CRect& rect, CDrawStyle style = kDrawStroked);

    // --- pictures --------------------------------------------------------------
    // The bitmap's pixels from offset on, unscaled, into rect (CBitmap::draw).
    void drawBitmap(CBitmap* bitmap, const CRect& rect, const CPoint& offset = CPoint(), float alpha = 1.f);
    // Fills dest with unscaled tiles of the source part of the bitmap: rows and
    // columns start at dest's top-left corner and step by the source part's
    // size; the last row and column are cut at dest's edges.
    void drawBitmapTiled(CBitmap* bitmap, const CRect& source, const CRect& dest, float alpha = 1.f);

    // --- text ------------------------------------------------------------------
    // The font, its size and style replaced by size and style when given (size
    // above 0, style 0 or more); null keeps the current font.
    void setFont(const CFontDesc* font, int size = 0, int style = -1);
    const CFontDesc& getFont() const { return currentFont; }

    // One line of UTF-8 text in the font colour, clipped to rect, vertically
    // centred; left-aligned text starts at rect.left. Opaque text first fills
    // the rectangle with the fill colour. In ellipsis mode a text wider than the
    // rectangle is cut at its end and closed with "...".
    void drawString(std::string_view text, const CRect& rect, CHoriTxtAlign align = kCenterText, bool opaque = false);
    // Width of the text in the current font (pixels).
    int getStringWidth(std::string_view text) const;

    void setEllipsisMode(bool on) { ellipsisMode = on; }
    bool getEllipsisMode() const { return ellipsisMode; }
    // The text as ellipsis mode shows it in width pixels: whole when it fits,
    // else its longest start that fits with "..." after it.
    std::string fitString(std::string_view text, int width) const;

private:
    void init(cairo_surface_t* target);
    // Opens a drawing step: saves cairo's state, clips and shifts to the origin.
    bool begin() const;
    void end() const;
    void setSourceColor(const CColor& color) const;
    void strokeCurrentPath() const;
    void appendLinePath(const CPoint* points, int count, bool closed) const;

    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    CBitmap* targetBitmap = nullptr;
    int surfaceWidth = 0;
    int surfaceHeight = 0;

    CColor frameColor = kBlackCColor;
    CColor fillColor = kWhiteCColor;
    CColor fontColor = kBlackCColor;
    int lineWidth = 1;
    CLineStyle lineStyle = kLineSolid;
    CDrawMode drawMode = kAliasing;
    CRect clipRect;          // in surface coordinates
    CPoint origin;
    float globalAlpha = 1.f;
    CPoint penPosition;
    CFontDesc currentFont {"Arial", 12, kNormalFace};
    bool ellipsisMode = false;
};

}  // namespace VSTGUI
