/*
 * Splits and wraps text into rows, turns mouse events into pointer changes, opened links and drag
 * reports, and paints a few plain fills. The wrapping display works lazily: a new text, style or
 * width marks a layout as pending, and the next draw or row count runs it, first breaking the text
 * into strings and then placing one label per string. The link views share a small press record
 * that press, move and release read and update, so a link opens after a left press whose last hit
 * test was inside. The divider leaves its own move to a listener, while the draggable label moves
 * itself and then reports.
 */
#include "gui/widgets/TextViews.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CDrawContext.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/draw/COffscreenContext.h"
#include "foundation/Log.h"
#include "gui/widgets/ShellOpener.h"

using namespace VSTGUI;

// --- CMultiLineLabel ------------------------------------------------------------------------------

CMultiLineLabel::CMultiLineLabel(const CRect& size, const char* initial, CHoriTxtAlign alignment, CBitmap* background)
    : Label(size, nullptr, alignment, background)
{
    // The base constructor gets null because it cannot reach this class's override; the split has
    // to run here, once the lines member exists.
    CMultiLineLabel::setText(initial);
}

void CMultiLineLabel::setText(const char* newText)
{
    // Each break ends one piece and the remainder is added after the loop, so "a\nb" gives two
    // lines and "a\n" gives "a" and an empty one. The view only walks over the caller's buffer;
    // the stored lines are copies.
    lines.clear();
    if (newText) {
        std::string_view rest(newText);
        for (size_t cut = rest.find('\n'); cut != std::string_view::npos; cut = rest.find('\n')) {
            lines.emplace_back(rest.substr(0, cut));
            rest.remove_prefix(cut + 1);
        }
        lines.emplace_back(rest);
    }
    invalid();
}

void CMultiLineLabel::draw(CDrawContext* context)
{
    if (!context)
        return;
    const CRect area = stringRect();
    const bool insets = insetLeft || insetTop || insetRight || insetBottom;
    // The context is shared with other views, so its ellipsis mode is saved here and put back
    // after the last line is drawn.
    const bool savedEllipsis = context->getEllipsisMode();
    context->setEllipsisMode(ellipsis);
    auto drawLines = [&](const CColor& color, int dx, int dy, bool invertedLook) {
        context->setFontColor(color);
        int top = area.top;
        for (const std::string& line : lines) {
            // A line that would not fit in full is left out, as are those after it. In an area 50
            // px high with 20 px lines, two are drawn, as the third would end at 60.
            if (top + lineHeight > area.bottom)
                break;
            CRect row(area.left + dx, top + dy, area.right + dx, top + lineHeight + dy);
            // Inverted left-aligned text starts one pixel in, clear of the edge of the filled box.
            if (invertedLook && horiAlign == kLeftText)
                row.left += 1;
            context->drawString(line, row, horiAlign, false);
            top += lineHeight;
        }
    };
    context->setFont(font, 0, txtFace);
    if (inverted) {
        context->setFillColor(fontColor);
        context->fillRect(CRect(size.left + insetLeft, size.top + insetTop, size.right + insetRight,
                                size.bottom + insetBottom));
        drawLines(backColor, 0, 0, true);
    } else if (insets || (transparent && !backgroundBitmap)) {
        if (backgroundBitmap)
            backgroundBitmap->draw(context, size, backOffset);
        // The shadow goes first, one pixel right and down, so that the text proper lies on top of
        // it.
        if (style & kShadowText)
            drawLines(shadowColor, 1, 1, false);
        drawLines(fontColor, 0, 0, false);
    } else {
        // Reached without insets when the label is opaque or has a bitmap: the base drawing takes
        // a single string, the first line. The empty view covers a label without lines, where
        // front() would be undefined.
        drawText(context, lines.empty() ? std::string_view() : std::string_view(lines.front()));
    }
    context->setEllipsisMode(savedEllipsis);
    setDirty(false);
}

// --- CTextDisplay ----------------------------------------------------------------------------------

namespace {

bool isBlank(char c)
{
    // Line breaks count as blanks too, so word steps run across them; layoutWidth looks for the
    // breaks afterwards.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

CFontRef fontOfStyle(const LabelStyle& style)
{
    // An explicit font wins over the size index, and kNormalFont catches an index that yields no
    // font, so measuring has a font to work with.
    if (style.font)
        return style.font;
    CFontRef sized = LabelStyle::fontOfSizeIndex(style.sizeIndex);
    return sized ? sized : kNormalFont;
}

}  // namespace

// A scrollbarWidth of 0 or less means no scroll bar: the base gets the bare style and a width of
// 1, while the member keeps the given value for later tests. rowHeight is raised to at least 1
// because rowCapacity divides by it. The parent argument is ignored.
CTextDisplay::CTextDisplay(const CRect& size, CView*, const LabelStyle& style, int32_t lineHeight, int32_t rowHeight,
                           int32_t scrollbarWidth, int32_t gap, CBitmap* background)
    : CScrollView(size, CRect(0, 0, size.width(), size.height()), nullptr, scrollbarWidth > 0 ? kStyle : kDontDrawFrame,
                  std::max(scrollbarWidth, 1), background),
      style(style), lineHeight(lineHeight), rowHeight(std::max(rowHeight, 1)), lineSpacing(lineHeight),
      scrollbarWidth(scrollbarWidth), gap(gap)
{
    if (!background)
        setTransparency(true);
    ensureRows(rowCapacity());
}

int32_t CTextDisplay::rowCapacity() const
{
    // Whole rows that fit, rounded down: a height of 50 with rows of 20 gives 2. The floor of 1
    // keeps a row even in a view lower than one row.
    return std::max(1, size.height() / rowHeight);
}

void CTextDisplay::ensureRows(int32_t count)
{
    // The pool grows and does not shrink; layout hides the rows it has no line for. New rows start
    // hidden and with an empty mouse area, so they show nothing before they are placed and take no
    // clicks.
    while (int32_t(rows.size()) < count) {
        auto* row = new Label(CRect(0, 0, size.width(), rowHeight), nullptr, kLeftText);
        LabelStyle::applyTo(style, row);
        row->setMouseableArea(CRect());
        row->setVisible(false);
        addView(row);
        rows.push_back(row);
    }
}

Label* CTextDisplay::getRow(int32_t index) const
{
    return index >= 0 && index < int32_t(rows.size()) ? rows[size_t(index)] : nullptr;
}

void CTextDisplay::setText(const char* newText)
{
    // Null is stored as an empty text. The rows keep their old lines until the pending layout
    // runs, so several changes before a draw cost one layout.
    text = newText ? newText : "";
    setLayoutNeeded();
    invalid();
}

void CTextDisplay::setStyle(const LabelStyle& newStyle)
{
    // Rows that exist are restyled here, and rows made later pick up the stored style in
    // ensureRows. The new font can change the line breaks, hence the pending layout.
    style = newStyle;
    for (Label* row : rows) {
        LabelStyle::applyTo(style, row);
        row->invalid();
    }
    setLayoutNeeded();
}

void CTextDisplay::setIndentation(int32_t count, int32_t pixels)
{
    indentRows = count;
    indentPixels = pixels;
    setLayoutNeeded();
    layout();
}

void CTextDisplay::fitHeight()
{
    // A one-time request: layout clears the flag once it has grown the view, so later layouts keep
    // the height they find.
    growToFit = true;
    layout();
}

int32_t CTextDisplay::usedRows()
{
    // Without this, the count would describe the text before the last change.
    if (layoutNeeded)
        layout();
    int32_t used = 0;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->isVisible())
            used = int32_t(i) + 1;
    return used;
}

int32_t CTextDisplay::rowTextWidth(int32_t index)
{
    Label* row = getRow(index);
    // Unlike usedRows, this does not run a pending layout, so the answer belongs to the last one
    // made.
    if (!row || !row->isVisible() || size_t(index) >= lines.size())
        return 0;
    // The small bitmap is never shown; it just supplies a context to measure in, with the same
    // font and face as layout uses.
    COffscreenContext context(10, 10);
    context.setFont(fontOfStyle(style), 0, style.textFace >= 0 ? style.textFace : 0);
    return context.getStringWidth(lines[size_t(index)]) + (index < indentRows ? indentPixels : 0);
}

void CTextDisplay::setViewSize(const CRect& rect, bool invalidate)
{
    // True for any change of width, narrower included, as either one moves the line breaks.
    const bool wider = rect.width() != size.width();
    const bool taller = rect.height() != size.height();
    CScrollView::setViewSize(rect, invalidate);
    if (wider) {
        for (Label* row : rows) {
            CRect r = row->getViewSize();
            r.right = r.left + rect.width();
            row->setViewSize(r);
        }
        layoutNeeded = true;
    }
    // Without a scroll bar the number of rows limits the number of lines, so a taller view needs
    // more rows; with one, layoutWidth adds them on demand.
    if (taller && scrollbarWidth <= 0)
        ensureRows(rowCapacity());
}

void CTextDisplay::drawRect(CDrawContext* context, const CRect& updateRect)
{
    if (layoutNeeded)
        layout();
    CScrollView::drawRect(context, updateRect);
}

void CTextDisplay::layout()
{
    // Cleared before the work starts, so that the calls below do not find a layout still pending.
    layoutNeeded = false;
    COffscreenContext context(10, 10);
    context.setFont(fontOfStyle(style), 0, style.textFace >= 0 ? style.textFace : 0);
    const int width = size.width();
    // The first pass tries the full width. If a scroll bar turns out to be needed, the text is
    // wrapped again beside it: a width of 200 with a bar of 12 and a gap of 4 leaves 183.
    layoutWidth(context, width, growToFit);
    if (scrollbarWidth > 0 && !growToFit && int32_t(lines.size()) > rowCapacity())
        layoutWidth(context, width - scrollbarWidth - gap - 1, false);

    const int32_t used = int32_t(lines.size());
    if (growToFit) {
        growToFit = false;
        CRect grown = size;
        grown.bottom = grown.top + used * lineHeight;
        // The base version is named so that this class's own override does not run in the middle
        // of a layout. Three lines of 20 px make the view 60 px high; an empty text makes it 0.
        CScrollView::setViewSize(grown, true);
        lineSpacing = lineHeight;
        setContainerSize(CRect(0, 0, size.width(), size.height()));
    } else if (used <= rowCapacity()) {
        lineSpacing = lineHeight;
        setContainerSize(CRect(0, 0, size.width(), size.height()));
    } else {
        // One spare row of height is added below the text, and the spacing is tightened where
        // needed to stay within it. Ten lines with rows of 18 and a line height of 20 give an area
        // of 198 and a spacing of 19, so the last row ends at 189.
        const int area = (used + 1) * rowHeight;
        lineSpacing = std::min(lineHeight, area / std::max(used, 1));
        setContainerSize(CRect(0, 0, size.width(), area));
    }
    // A new layout may have fewer lines than the old one, so the view goes back to its start.
    resetScrollOffset();
    for (size_t i = 0; i < rows.size(); ++i) {
        Label* row = rows[i];
        if (int32_t(i) < used) {
            const int indent = int32_t(i) < indentRows ? indentPixels : 0;
            const int top = int(i) * lineSpacing;
            row->setViewSize(CRect(indent, top, size.width(), top + rowHeight));
            row->setText(lines[i].c_str());
            row->setVisible(true);
        } else {
            row->setVisible(false);
        }
    }
    invalid();
}

void CTextDisplay::layoutWidth(CDrawContext& context, int width, bool growing)
{
    // Fills lines with the text broken to width. For each row it guesses a length from the average
    // character width, completes the word, measures, then steps by words until the row is full.
    // Positions are byte offsets: pos starts the line, end closes it and next is where the
    // following one begins.
    lines.clear();
    const size_t total = text.size();
    auto measure = [&](size_t from, size_t to) { return context.getStringWidth(std::string_view(text).substr(from, to - from)); };
    auto forwardWord = [&](size_t at) {
        while (at < total && isBlank(text[at]))
            ++at;
        while (at < total && !isBlank(text[at]))
            ++at;
        return at;
    };
    auto backWord = [&](size_t at, size_t start) {
        // Steps over blanks, then the word, then the blanks before it, so the result is the end of
        // the previous word, or start if there is none.
        while (at > start && isBlank(text[at - 1]))
            --at;
        while (at > start && !isBlank(text[at - 1]))
            --at;
        while (at > start && isBlank(text[at - 1]))
            --at;
        return at;
    };
    size_t pos = 0;
    while (pos < total) {
        const int32_t row = int32_t(lines.size());
        // With a scroll bar or a growing view, rows are added as needed; otherwise the existing
        // rows are the limit and the last one gets the cut mark.
        const bool scrolls = scrollbarWidth > 0 || growing;
        if (row >= int32_t(rows.size())) {
            if (!scrolls)
                break;
            ensureRows(row + 1);
        }
        const int w = width - (row < indentRows ? indentPixels : 0);
        // The guess only decides where measuring starts. A row of 110 px at 5.5 px per character
        // starts at 20 bytes. The lower bound of 1 gives a very narrow row something to try, and
        // pos < total keeps the upper bound from falling below it.
        size_t e = size_t(std::lround(double(std::max(w, 0)) / averageCharWidth));
        e = std::clamp<size_t>(e, 1, std::min<size_t>(total - pos, kMaxLineBytes));
        size_t tried = forwardWord(pos + e);
        if (tried - pos > kMaxLineBytes)
            tried = pos + kMaxLineBytes;
        const size_t measuredChars = tried - pos;
        int width0 = measure(pos, tried);
        // Short samples are left out of the average. It is weighted by bytes measured, so the
        // initial 5.5 drops out with the first sample: 20 bytes of 120 px give 6.0, and 10 more of
        // 50 px then give about 5.67. The average carries over to later layouts.
        if (measuredChars > 5) {
            averageCharWidth = float((double(charsMeasured) * averageCharWidth + width0)
                                     / double(charsMeasured + int64_t(measuredChars)));
            charsMeasured += int64_t(measuredChars);
        }
        // Word steps until the line fits and fills the row to within 4 px.
        size_t previous = tried;
        bool first = true;
        bool movedForward = false;
        int widthTried = width0;
        size_t end = tried;
        for (int step = 0; step < 512; ++step) {
            size_t candidate;
            if (widthTried > w) {
                // The step before this one fitted and one more word did not, so the line ends at
                // the step before.
                if (movedForward) {
                    end = previous;
                    break;
                }
                candidate = backWord(tried, pos);
                movedForward = false;
            } else {
                // Within 4 px of the edge another word is not worth trying. The first guess is
                // exempt and tries at least one word more.
                if (!first && widthTried >= w - 4) {
                    end = tried;
                    break;
                }
                candidate = forwardWord(tried);
                // Going past the byte limit counts as no movement, which ends the search below.
                if (candidate - pos > kMaxLineBytes)
                    candidate = tried;
                movedForward = true;
            }
            if (candidate <= pos || candidate == tried) {
                end = (widthTried <= w || first) ? tried : previous;
                break;
            }
            previous = tried;
            tried = candidate;
            first = false;
            widthTried = measure(pos, tried);
            end = tried;
        }
        // Every round must use at least one byte, or the outer loop would not end.
        if (end <= pos)
            end = std::min(total, pos + 1);
        // A line break inside ends the line there.
        size_t next = end;
        size_t lineEnd = end;
        // The word steps ignore line breaks, so the first one inside the chosen stretch shortens
        // the line.
        for (size_t k = pos; k < end; ++k) {
            if (text[k] == '\n' || text[k] == '\r') {
                lineEnd = k;
                next = k + 1;
                // Two different break characters in a row, as in "\r\n", count as one break; two
                // equal ones are two breaks, so "a\n\nb" keeps its empty line.
                if (next < total && (text[next] == '\n' || text[next] == '\r') && text[next] != text[k])
                    ++next;
                break;
            }
        }
        std::string line = text.substr(pos, lineEnd - pos);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        // Blanks at a wrap point are dropped, so the next row starts with its word and not with a
        // space.
        if (next == end)
            while (next < total && (text[next] == ' ' || text[next] == '\t'))
                ++next;
        const bool lastRow = row + 1 >= int32_t(rows.size());
        if (next < total && lastRow && !scrolls) {
            // Cut back to the end of the previous word, then mark the cut.
            size_t cut = line.size();
            // Drops the last word and the blanks before it, again while the rest is too long for
            // the mark: "the quick brown" becomes "the quick...". A line of a single word leaves
            // just the dots.
            do {
                while (cut > 0 && !isBlank(line[cut - 1]))
                    --cut;
                while (cut > 0 && isBlank(line[cut - 1]))
                    --cut;
            } while (cut > kMaxCutLine);
            line = line.substr(0, cut) + "...";
            lines.push_back(std::move(line));
            break;
        }
        lines.push_back(std::move(line));
        pos = next;
    }
}

// --- pointer views and links -----------------------------------------------------------------------

CCursorText::CCursorText(const CRect& size, const char* text) : Label(size, text) {}

CMouseEventResult CCursorText::onMouseEntered(CPoint&, const CButtonState&)
{
    // A view that is not in a window has no frame, hence the test.
    if (CFrame* frame = getFrame())
        frame->setCursor(cursorType);
    return kMouseEventHandled;
}

CMouseEventResult CCursorText::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    // Sets the pointer again on each move, so it comes back if something else changed it while the
    // mouse was over the view.
    return onMouseEntered(where, buttons);
}

CMouseEventResult CCursorText::onMouseExited(CPoint&, const CButtonState&)
{
    if (CFrame* frame = getFrame())
        frame->setCursor(kCursorDefault);
    return kMouseEventHandled;
}

CCursorImage::CCursorImage(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background)
    : CControl(size, listener, tag, background)
{
}

void CCursorImage::draw(CDrawContext* context)
{
    if (backgroundBitmap)
        backgroundBitmap->draw(context, size);
    setDirty(false);
}

CMouseEventResult CCursorImage::onMouseEntered(CPoint&, const CButtonState&)
{
    if (CFrame* frame = getFrame())
        frame->setCursor(cursorType);
    return kMouseEventHandled;
}

CMouseEventResult CCursorImage::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    return onMouseEntered(where, buttons);
}

CMouseEventResult CCursorImage::onMouseExited(CPoint&, const CButtonState&)
{
    if (CFrame* frame = getFrame())
        frame->setCursor(kCursorDefault);
    return kMouseEventHandled;
}

CMouseEventResult CCursorImage::onMouseUp(CPoint&, const CButtonState&)
{
    // A release is reported to the listener whatever the button or position; CWebImage replaces
    // this with the link handling.
    valueChanged();
    return kMouseEventHandled;
}

std::string linkWithScheme(const std::string& link)
{
    auto startsWith = [&](const char* prefix) {
        const size_t n = std::strlen(prefix);
        if (link.size() < n)
            return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(link[i])) != prefix[i])
                return false;
        return true;
    };
    if (startsWith("http://") || startsWith("https://") || startsWith("mailto:"))
        return link;
    // Another scheme (letters, digits, "+", "-", "." before a colon) is
    // refused; "host:port" is no scheme.
    const size_t colon = link.find(':');
    if (colon != std::string::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(link[0]))) {
        bool schemeChars = true;
        for (size_t i = 0; i < colon && schemeChars; ++i) {
            const char c = link[i];
            schemeChars = std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
        }
        const bool port = colon + 1 < link.size() && std::isdigit(static_cast<unsigned char>(link[colon + 1]));
        if (schemeChars && !port)
            return {};
    }
    return "http://" + link;
}

namespace {

CMouseEventResult linkMoved(CView* view, LinkPress& press, CCursorType type, const CPoint& where)
{
    // The hit test is remembered because linkReleased does not look at the position of the release
    // but relies on the last move.
    press.inside = view->hitTest(where);
    if (CFrame* frame = view->getFrame())
        frame->setCursor(press.inside ? type : kCursorDefault);
    return kMouseEventHandled;
}

// Opens the link (given its scheme) when the press ends inside; the stored
// link keeps the scheme it was given. The opener refuses anything but web
// and mail addresses.
CMouseEventResult linkReleased(CView* view, LinkPress& press, std::string& link, ShellOpener* editor)
{
    // Both parts are needed: a release without a left press here, or after dragging off the view,
    // opens nothing.
    if (press.pressed && press.inside) {
        const std::string opened = linkWithScheme(link);
        if (CFrame* frame = view->getFrame())
            frame->setCursor(kCursorDefault);
        if (opened.empty())
            logError("Link '%s' refused: only web and mail addresses are opened\n", link.c_str());
        else {
            // From now on the stored link has its scheme, so getLink may answer a longer string
            // after the first click. A refused link stays as it was.
            link = opened;
            if (editor)
                editor->shellOpen(link.c_str(), nullptr);
        }
    }
    // Cleared on every release, inside or not, so an abandoned press cannot open the link later.
    press.pressed = false;
    return kMouseEventHandled;
}

}  // namespace

CWebLink::CWebLink(const CRect& size, const char* text, const char* target, ShellOpener* editor)
    : CCursorText(size, text), link(target ? target : (text ? text : "")), editor(editor)
{
}

CMouseEventResult CWebLink::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // Another button clears the press. The move handler is then run at once to record the hit
    // test, so a click without any mouse movement still counts as inside.
    press.pressed = (buttons & kLButton) != 0;
    return onMouseMoved(where, buttons);
}

CMouseEventResult CWebLink::onMouseMoved(CPoint& where, const CButtonState&)
{
    return linkMoved(this, press, cursorType, where);
}

CMouseEventResult CWebLink::onMouseUp(CPoint&, const CButtonState&)
{
    return linkReleased(this, press, link, editor);
}

CWebImage::CWebImage(const CRect& size, CBitmap* background, const char* target, ShellOpener* editor)
    : CCursorImage(size, nullptr, 0, background), link(target ? target : ""), editor(editor)
{
}

CMouseEventResult CWebImage::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // Same order as in CWebLink: record the button, then let the move handler fill in whether the
    // pointer is inside.
    press.pressed = (buttons & kLButton) != 0;
    return onMouseMoved(where, buttons);
}

CMouseEventResult CWebImage::onMouseMoved(CPoint& where, const CButtonState&)
{
    return linkMoved(this, press, cursorType, where);
}

CMouseEventResult CWebImage::onMouseUp(CPoint&, const CButtonState&)
{
    return linkReleased(this, press, link, editor);
}

// --- divider --------------------------------------------------------------------------------------------

CDivider::CDivider(const CRect& size, DividerListener* editor, int32_t id, CBitmap* background)
    : CView(size), editor(editor), id(id)
{
    if (background)
        setBackground(background);
}

void CDivider::showPointer()
{
    if (CFrame* frame = getFrame())
        frame->setCursor(orientation ? kCursorVSize : kCursorHSize);
}

CMouseEventResult CDivider::onMouseDown(CPoint& where, const CButtonState&)
{
    showPointer();
    // The distance from the divider's corner to the pointer is kept for the whole drag, so the
    // divider does not jump to the pointer. Pressed at (105, 52) with the corner at (100, 50) it
    // is (5, 2); a move to (125, 52) then proposes (120, 50).
    grab = where - size.getTopLeft();
    return kMouseEventHandled;
}

CMouseEventResult CDivider::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    showPointer();
    // The divider does not change its own position; it passes the proposed corner on and leaves
    // the layout to the listener.
    if ((buttons & kLButton) && editor)
        editor->dividerMoved(this, id, where - grab);
    return kMouseEventHandled;
}

CMouseEventResult CDivider::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    if ((buttons & kLButton) && editor)
        editor->dividerMoved(this, id, where - grab);
    // The release also restores the default pointer, even if the mouse is still over the divider;
    // the next move shows the resize pointer again.
    return onMouseExited(where, buttons);
}

CMouseEventResult CDivider::onMouseExited(CPoint&, const CButtonState&)
{
    if (CFrame* frame = getFrame())
        frame->setCursor(kCursorDefault);
    return kMouseEventHandled;
}

// --- grey sheet, arrange label, colour rectangle ------------------------------------------------------------------

CViewContainerGrey::CViewContainerGrey(const CRect& size, uint8_t grey, uint8_t opacity)
    : CViewContainer(size), grey(grey), opacity(opacity)
{
}

void CViewContainerGrey::drawBackgroundRect(CDrawContext* context, const CRect& updateRect)
{
    const int width = size.width();
    const int height = size.height();
    if (width <= 0 || height <= 0)
        return;
    // The sheet itself is opaque grey; the translucency comes from the alpha given when the bitmap
    // is drawn, so an opacity of 128 is about 0.5.
    const CColor sheet = MakeCColor(grey, grey, grey, 255);
    COffscreenContext offscreen(width, height, sheet);
    offscreen.setFrameColor(sheet);
    offscreen.drawRect(CRect(0, 0, width, height));
    CRect area = updateRect;
    area.bound(size);
    // The source point shifts with the clipped area so that both stay aligned: with the view at
    // (10, 20) and an area starting at (30, 25), copying starts at (20, 5) in the bitmap.
    context->drawBitmap(offscreen.getBitmap(), area, CPoint(area.left - size.left, area.top - size.top),
                        float(opacity) / 255.f);
}

CArrangeLabel::CArrangeLabel(const CRect& size, const char* text, CControlListener* listener, int32_t tag)
    : Label(size, text)
{
    setListener(listener);
    setTag(tag);
}

CMouseEventResult CArrangeLabel::onMouseDown(CPoint& where, const CButtonState&)
{
    dragging = true;
    last = where;
    return kMouseEventHandled;
}

CMouseEventResult CArrangeLabel::onMouseMoved(CPoint& where, const CButtonState&)
{
    if (!dragging)
        return kMouseEventNotHandled;
    const CPoint step = where - last;
    CRect moved = size;
    moved.offset(step);
    // Called before and after the move, so both the place left behind and the new one are
    // repainted. The mouse area has to follow as well, or the label could no longer be grabbed
    // where it is shown.
    invalid();
    setViewSize(moved);
    setMouseableArea(moved);
    // Each step is measured from the previous event, so the position must advance here or the same
    // distance would be added again.
    last = where;
    valueChanged();
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult CArrangeLabel::onMouseUp(CPoint&, const CButtonState&)
{
    dragging = false;
    // Reported even when the label was pressed and released without moving.
    valueChanged();
    return kMouseEventHandled;
}

CColorRect::CColorRect(const CRect& size, const CColor& color, CDrawStyle style)
    : CView(size), color(color), drawStyle(style)
{
}

void CColorRect::draw(CDrawContext* context)
{
    context->setLineWidth(1);
    context->setLineStyle(kLineSolid);
    // Both colours are set because drawStyle decides whether the outline, the inside or both are
    // drawn.
    context->setFrameColor(color);
    context->setFillColor(color);
    context->drawRect(size, drawStyle);
    setDirty(false);
}

std::vector<Label*> addLabelColumn(CViewContainer* container, const CRect& first, int count, const LabelStyle& style)
{
    std::vector<Label*> labels;
    CRect area = first;
    // A null container ends the loop at once and gives an empty list. Each label starts where the
    // one above ends: a first area at 10 with a height of 15 gives tops of 10, 25 and 40.
    for (int i = 0; i < count && container; ++i) {
        Label* label = addLabel(container, area, nullptr, style);
        label->setMouseableArea(CRect());
        labels.push_back(label);
        area.offset(0, first.height());
    }
    return labels;
}

void showRightAligned(const std::vector<Label*>& row, const char* text)
{
    const std::string_view shown = text ? text : "";
    // The number of empty labels in front. "42" in a row of five gives 3, so the digits land in
    // the last two; a null text empties the whole row. When the text is longer than the row, lead
    // is 0 and the row shows its first characters. The comparison avoids an unsigned subtraction
    // below zero.
    const size_t lead = row.size() > shown.size() ? row.size() - shown.size() : 0;
    for (size_t i = 0; i < row.size(); ++i) {
        if (i < lead) {
            row[i]->setText("");
        } else {
            const char one[2] = {shown[i - lead], 0};
            row[i]->setText(one);
        }
    }
}
