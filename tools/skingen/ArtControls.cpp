// The controls of the product's skin: buttons, tabs, icons, knobs, faders
// and slider handles, lamps, meters, keyboard keys and drum pads.
#include <algorithm>
#include <cmath>

#include "tools/skingen/ArtPainters.h"
#include "platform/vstgui/palette/SkinPalette.h"

namespace skingen {

using namespace palette;

Colour inkOf(Look look)
{
    switch (look) {
    case Look::Hover: return Colour::hex(kText);
    case Look::Pressed: return Colour::hex(kAccent);
    case Look::On:
    case Look::OnHover:
    case Look::OnPressed:
    case Look::Lit:
    case Look::Selected: return Colour::hex(kAccentText);
    case Look::Disabled: return Colour::hex(kTextDisabled);
    default: return Colour::hex(kTextDim);
    }
}

Colour faceOf(Look look)
{
    switch (look) {
    case Look::Hover: return Colour::hex(kPanelHover);
    case Look::Pressed: return Colour::hex(kPanelRaised).darker(0.22);
    case Look::On:
    case Look::Lit:
    case Look::Selected: return Colour::hex(kAccent);
    case Look::OnHover: return Colour::hex(kAccent).lighter(0.14);
    case Look::OnPressed: return Colour::hex(kAccent).darker(0.16);
    case Look::Disabled: return Colour::hex(kPanel);
    default: return Colour::hex(kPanelRaised);
    }
}

namespace {

// The box an option "box=x,y,w,h" names within the frame, or the frame
// inset by "margin" (default m).
bool faceBox(const ArtWords& art, const FrameArt& f, double m, Box& box, std::string& error)
{
    const std::string given = art.get("box");
    if (!given.empty()) {
        std::vector<double> n;
        if (!ArtWords::numbers(given, n) || n.size() != 4) {
            error = "box takes x,y,w,h";
            return false;
        }
        box = {n[0], n[1], n[2], n[3]};
        return true;
    }
    const double margin = art.number("margin", m);
    box = Box {0, 0, f.width, f.height}.inset(margin);
    return true;
}

// The look's ink, or the option "ink" (then dimmed or lit with the look).
bool inkFor(const ArtWords& art, Look look, Colour& ink, std::string& error)
{
    ink = inkOf(look);
    if (art.has("ink") && !isOn(look) && look != Look::Disabled) {
        Colour given;
        if (!art.colour("ink", given, error))
            return false;
        ink = look == Look::Hover && given.luminance() > 0.2 ? given.lighter(0.25) : given;
    }
    if (art.has("onink") && isOn(look)) {
        if (!art.colour("onink", ink, error))
            return false;
    }
    return true;
}

// Caption and icon laid out in the face: an icon alone is centred, a caption
// alone too, both side by side with the icon first.
bool drawContent(ArtCanvas& canvas, const ArtWords& art, const Box& face, Look look, const Colour& ink,
                 std::string& error)
{
    const std::string caption = art.text();
    const std::string icon = art.get("icon");
    const double pad = art.number("pad", face.h >= 24 ? 6 : 3);
    Box inner = face.inset(pad, std::min(pad, face.h / 6));
    if (isPressed(look))
        inner = inner.moved(0, 1);
    TextStyle style;
    style.size = art.number("size", std::clamp(std::round(face.h * 0.42), 9.0, 13.0));
    style.bold = !art.flag("regular");
    style.colour = ink;
    style.minSize = art.number("minsize", 8.5);
    style.align = art.get("align") == "left" ? Align::Left : art.get("align") == "right" ? Align::Right : Align::Centre;
    if (icon.empty()) {
        if (!canvas.text(caption, inner, style)) {
            error = "the caption \"" + caption + "\" does not fit " + std::to_string(int(inner.w)) + " x "
                + std::to_string(int(inner.h)) + " px";
            return false;
        }
        return true;
    }
    const double iconScale = art.number("iconsize", caption.empty() ? 0.62 : 0.55);
    double side = std::min(inner.h, caption.empty() ? inner.w : inner.h) * iconScale / 0.62;
    side = std::min(side, std::min(inner.w, face.h - 2));
    if (caption.empty()) {
        const Box square {face.cx() - side / 2, face.cy() - side / 2 + (isPressed(look) ? 1 : 0), side, side};
        if (!drawIcon(canvas, icon, square, ink)) {
            error = "unknown icon '" + icon + "'";
            return false;
        }
        return true;
    }
    const double gap = 5;
    const double textW = canvas.textWidth(caption, style.size, style.bold);
    const double total = std::min(inner.w, side + gap + textW);
    double x = style.align == Align::Left ? inner.x : inner.cx() - total / 2;
    const Box square {std::round(x), inner.cy() - side / 2, side, side};
    if (!drawIcon(canvas, icon, square, ink)) {
        error = "unknown icon '" + icon + "'";
        return false;
    }
    Box text = inner;
    text.x = square.right() + gap;
    text.w = inner.right() - text.x;
    style.align = Align::Left;
    if (!canvas.text(caption, text, style)) {
        error = "the caption \"" + caption + "\" does not fit beside its icon";
        return false;
    }
    return true;
}

}  // namespace

bool paintButton(ArtCanvas& canvas, const ArtWords& art, const FrameArt& f, std::string& error)
{
    Box face;
    if (!faceBox(art, f, 1, face, error))
        return false;
    const std::string shape = art.get("shape", "rounded");
    const double radius = shape == "round" || shape == "pill" ? face.shorter() / 2
                          : shape == "square"                  ? 0
                                                               : art.number("radius", kRadiusSmall);
    Colour face0 = faceOf(f.look);
    if (art.has("face") && !isOn(f.look)) {
        Colour given;
        if (!art.colour("face", given, error))
            return false;
        face0 = f.look == Look::Hover ? given.lighter(0.08) : f.look == Look::Pressed ? given.darker(0.2) : given;
    }
    if (art.has("onface") && isOn(f.look)) {
        Colour given;
        if (!art.colour("onface", given, error))
            return false;
        face0 = f.look == Look::OnHover ? given.lighter(0.12) : f.look == Look::OnPressed ? given.darker(0.16) : given;
    }
    const std::string style = art.get("style", "raised");
    // A ghost button shows its face only while hovered, pressed or on.
    const bool faceShown = style != "ghost" || f.look != Look::Normal;
    if (faceShown && style != "bare") {
        if (f.look == Look::Disabled || (style == "ghost" && !isOn(f.look))) {
            canvas.fillRounded(face, radius, face0.withAlpha(style == "ghost" ? 0.85 : 1.0));
            canvas.strokeRounded(face, radius, Colour::hex(kSeparator), kStroke);
        } else if (isPressed(f.look)) {
            canvas.sunkenWell(face, radius, face0);
        } else {
            canvas.raisedFace(face, radius, face0, art.flag("noshadow") ? false : true);
        }
        if (isOn(f.look) && !art.flag("noglow"))
            canvas.strokeRounded(face.inset(1), std::max(0.0, radius - 1), Colour::hex(kAccent).lighter(0.35).withAlpha(0.5));
    }
    Colour ink;
    if (!inkFor(art, f.look, ink, error))
        return false;
    if (style == "bare" || (style == "ghost" && !isOn(f.look)))
        ink = f.look == Look::Normal ? (art.has("ink") ? ink : Colour::hex(kTextDim))
                                     : (f.look == Look::Disabled ? ink : Colour::hex(f.look == Look::Pressed ? kAccent : kText));
    if (style == "bare" && isOn(f.look))
        ink = Colour::hex(kAccent);
    // A lamp at the left of a toggle: dark when off, lit when on.
    if (art.flag("lamp")) {
        const double r = std::clamp(face.h * 0.18, 2.5, 4.0);
        const double cx = face.x + 7 + r;
        canvas.fillCircle(cx, face.cy(), r + 1, Colour::hex(kBevelDark));
        const Colour lit = isOn(f.look) ? Colour::hex(kAccentText) : Colour::hex(kLedOff).mixed(Colour::hex(kRecess), 0.3);
        canvas.fillCircle(cx, face.cy(), r, lit);
        if (isOn(f.look))
            canvas.fillCircle(cx - r * 0.3, face.cy() - r * 0.3, r * 0.35, Colour::hex(kAccent).lighter(0.5));
        face.x += 2 * r + 10;
        face.w -= 2 * r + 10;
    }
    return drawContent(canvas, art, face, f.look, ink, error);
}

bool paintTab(ArtCanvas& canvas, const ArtWords& art, const FrameArt& f, std::string& error)
{
    Box face;
    if (!faceBox(art, f, 2, face, error))
        return false;
    const bool on = isOn(f.look);
    if (on) {
        canvas.fillRoundedGradient(face, kRadiusPanel, Colour::hex(kPanelHover), Colour::hex(kPanel));
        canvas.strokeRounded(face, kRadiusPanel, Colour::hex(kSeparator), kStroke);
        // The lit strip along the tab's foot.
        canvas.fillRounded({face.x + 8, face.bottom() - 4, face.w - 16, 3}, 1.5, Colour::hex(kAccent));
        canvas.glow({face.x + 8, face.bottom() - 4, face.w - 16, 3}, 1.5, Colour::hex(kAccent), 3);
    } else if (isHover(f.look)) {
        canvas.fillRounded(face, kRadiusPanel, Colour::hex(kPanelRaised, 0.8));
    } else {
        canvas.fillRounded(face, kRadiusPanel, Colour::hex(kPanel, 0.9));
        canvas.strokeRounded(face, kRadiusPanel, Colour::hex(kBevelDark, 0.7), kStroke);
    }
    const Colour ink = on ? Colour::hex(kText) : Colour::hex(kTextDim);
    const Colour iconInk = on ? Colour::hex(kAccent) : Colour::hex(kTextDim);
    const std::string icon = art.get("icon");
    Box content = face.inset(6, 4);
    content.h -= 3;
    const double side = std::min(content.h - 2, 18.0);
    TextStyle style;
    style.size = art.number("size", 12);
    style.bold = true;
    style.colour = ink;
    const double textW = canvas.textWidth(art.text(), style.size, true);
    const double total = (icon.empty() ? 0 : side + 6) + textW;
    double x = std::round(content.cx() - total / 2);
    if (!icon.empty()) {
        if (!drawIcon(canvas, icon, {x, content.cy() - side / 2, side, side}, iconInk)) {
            error = "unknown icon '" + icon + "'";
            return false;
        }
        x += side + 6;
    }
    if (!canvas.text(art.text(), {x, content.y, content.right() - x, content.h}, style)) {
        error = "the tab caption does not fit";
        return false;
    }
    return true;
}

bool paintIcon(ArtCanvas& canvas, const ArtWords& art, const FrameArt& f, std::string& error)
{
    Box box;
    if (!faceBox(art, f, 0, box, error))
        return false;
    // Off looks in the icon's own colour (dim unless given), on looks in the
    // accent; hovering lightens, pressing darkens and moves the icon down.
    Colour ink = Colour::hex(kTextDim);
    if (!art.colour("colour", ink, error))
        return false;
    if (isOn(f.look)) {
        ink = Colour::hex(kAccent);
        if (!art.colour("oncolour", ink, error))
            return false;
    }
    if (isHover(f.look))
        ink = ink.luminance() < 0.05 ? ink.lighter(0.35) : ink.lighter(0.3);
    else if (isPressed(f.look))
        ink = (f.look == Look::Pressed && !art.has("colour")) ? Colour::hex(kAccent) : ink.darker(0.2);
    else if (f.look == Look::Disabled)
        ink = Colour::hex(kTextDisabled);
    const std::string name = isOn(f.look) && art.has("onname") ? art.get("onname") : art.get("name", art.text());
    const double scale = art.number("scale", 0.8);
    Box square = box.square();
    square = square.inset(square.w * (1 - scale) / 2);
    if (isPressed(f.look))
        square = square.moved(0, 1);
    if (art.flag("plate") || (art.flag("hoverplate") && f.look != Look::Normal && f.look != Look::Disabled)) {
        const Box plate = box.square().inset(0.5);
        canvas.fillRounded(plate, art.flag("circle") ? plate.w / 2 : kRadiusSmall,
                           isOn(f.look) ? Colour::hex(kAccent, 0.18) : Colour::hex(kPanelHover, 0.9));
        canvas.strokeRounded(plate, art.flag("circle") ? plate.w / 2 : kRadiusSmall, Colour::hex(kBevelDark, 0.8));
    }
    if (!drawIcon(canvas, name, square, ink)) {
        error = "unknown icon '" + name + "'";
        return false;
    }
    return true;
}

bool paintKnob(ArtCanvas& canvas, const ArtWords& art, const FrameArt& f, std::string& error)
{
    Box box = Box {0, 0, f.width, f.height}.square();
    // A knob smaller than its frame: the frame leaves room around it.
    box = box.inset(box.w * (1 - art.number("scale", 1.0)) / 2);
    const double side = box.w;
    const double value = f.count > 1 ? double(f.index) / (f.count - 1) : 0.5;
    // The arc: 270 degrees from lower left through the top to lower right.
    const double sweep = art.number("sweep", 270) * M_PI / 180;
    const double start = M_PI / 2 + (2 * M_PI - sweep) / 2;
    // An endless knob turns a whole circle over its frames, the last one a
    // step short of the first.
    const double angle = art.flag("endless") ? start + 2 * M_PI * f.index / std::max(1, f.count) : start + value * sweep;
    const double cx = box.cx();
    const double cy = box.cy();
    const double ringR = side * 0.44;
    const double ringW = std::max(1.5, side * 0.07);
    const double bodyR = side * (art.flag("noring") ? 0.44 : 0.33);
    Colour accent = Colour::hex(kAccent);
    if (!art.colour("accent", accent, error))
        return false;
    Colour cap = Colour::hex(kPanelRaised).lighter(0.05);
    if (!art.colour("cap", cap, error))
        return false;
    cairo_t* cr = canvas.cr();
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (!art.flag("noring") && !art.flag("endless")) {
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, ringR, start, start + sweep);
        canvas.setColour(Colour::hex(kRecess));
        cairo_set_line_width(cr, ringW + 1);
        cairo_stroke(cr);
        // The value arc: from the start, or from the top for a centred knob.
        const double from = art.flag("bipolar") ? start + sweep / 2 : start;
        if (std::fabs(angle - from) > 1e-3) {
            cairo_new_path(cr);
            if (angle > from)
                cairo_arc(cr, cx, cy, ringR, from, angle);
            else
                cairo_arc(cr, cx, cy, ringR, angle, from);
            canvas.setColour(accent);
            cairo_set_line_width(cr, ringW);
            cairo_stroke(cr);
        }
    }
    // The body: a shadow, a graphite cap with a light top and a dark rim.
    canvas.fillCircle(cx, cy + side * 0.025, bodyR + 1, Colour::hex(kBevelDark, 0.6));
    cairo_pattern_t* body = cairo_pattern_create_linear(0, cy - bodyR, 0, cy + bodyR);
    const Colour top = cap.lighter(0.16);
    const Colour bottom = cap.darker(0.3);
    cairo_pattern_add_color_stop_rgb(body, 0, top.red, top.green, top.blue);
    cairo_pattern_add_color_stop_rgb(body, 1, bottom.red, bottom.green, bottom.blue);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, bodyR, 0, 2 * M_PI);
    cairo_set_source(cr, body);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(body);
    canvas.setColour(Colour::hex(kBevelDark));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    if (bodyR > 8) {
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, bodyR * 0.78, 0, 2 * M_PI);
        canvas.setColour(cap.darker(0.08).withAlpha(0.7));
        cairo_fill(cr);
    }
    // The pointer.
    const double p0 = art.flag("endless") ? bodyR * 0.55 : bodyR * 0.25;
    const double p1 = bodyR * 0.92;
    Colour pointer = Colour::hex(kText);
    if (!art.colour("pointer", pointer, error))
        return false;
    cairo_new_path(cr);
    cairo_move_to(cr, cx + p0 * std::cos(angle), cy + p0 * std::sin(angle));
    cairo_line_to(cr, cx + p1 * std::cos(angle), cy + p1 * std::sin(angle));
    canvas.setColour(pointer);
    cairo_set_line_width(cr, std::max(1.5, side * 0.055));
    cairo_stroke(cr);
    if (art.flag("endless") || art.flag("noring")) {
        // Without a ring the pointer's tip carries the accent.
        canvas.fillCircle(cx + p1 * 0.86 * std::cos(angle), cy + p1 * 0.86 * std::sin(angle), std::max(1.2, side * 0.04),
                          accent);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    return true;
}

bool paintFader(ArtCanvas& canvas, const ArtWords& art, const FrameArt& f, std::string& error)
{
    Box box;
    if (!faceBox(art, f, 1, box, error))
        return false;
    const bool vertical = art.get("dir", f.height >= f.width ? "v" : "h") == "v";
    // A fader cap: a grooved block with a lit line across its middle.
    canvas.fillRounded(box.moved(0, 1), kRadiusSmall, Colour::hex(kBevelDark, 0.6));
    canvas.fillRoundedGradient(box, kRadiusSmall, Colour::hex(0x5a616c), Colour::hex(0x2b3038));
    canvas.strokeRounded(box, kRadiusSmall, Colour::hex(kBevelDark));
    const Colour groove = Colour::hex(kBevelDark, 0.7);
    const Colour shine = Colour::hex(0x8a929c, 0.6);
    if (vertical) {
        for (double y = box.y + 4; y < box.bottom() - 4; y += 4) {
            if (std::fabs(y - box.cy()) < 3)
                continue;
            canvas.line(box.x + 4, y + 0.5, box.right() - 4, y + 0.5, groove);
            canvas.line(box.x + 4, y + 1.5, box.right() - 4, y + 1.5, shine.withAlpha(0.25));
        }
        canvas.line(box.x + 2, box.cy(), box.right() - 2, box.cy(), Colour::hex(kAccent), 2);
    } else {
        for (double x = box.x + 4; x < box.right() - 4; x += 4) {
            if (std::fabs(x - box.cx()) < 3)
                continue;
            canvas.line(x + 0.5, box.y + 4, x + 0.5, box.bottom() - 4, groove);
        }
        canvas.line(box.cx(), box.y + 2, box.cx(), box.bottom() - 2, Colour::hex(kAccent), 2);
    }
    return true;
}

bool paintHandle(ArtCanvas& canvas, const ArtWords& art, const FrameArt& f, std::string& error)
{
    Box box;
    if (!faceBox(art, f, 0, box, error))
        return false;
    const std::string shape = art.get("shape", "round");
    Colour body = Colour::hex(0xc9ced6);
    if (!art.colour("colour", body, error))
        return false;
    if (shape == "round") {
        const double r = box.shorter() / 2 - 1;
        canvas.fillCircle(box.cx(), box.cy() + 1, r, Colour::hex(kBevelDark, 0.6));
        cairo_pattern_t* g = cairo_pattern_create_linear(0, box.cy() - r, 0, box.cy() + r);
        const Colour top = body.lighter(0.3);
        const Colour bottom = body.darker(0.35);
        cairo_pattern_add_color_stop_rgb(g, 0, top.red, top.green, top.blue);
        cairo_pattern_add_color_stop_rgb(g, 1, bottom.red, bottom.green, bottom.blue);
        cairo_new_path(canvas.cr());
        cairo_arc(canvas.cr(), box.cx(), box.cy(), r, 0, 2 * M_PI);
        cairo_set_source(canvas.cr(), g);
        cairo_fill_preserve(canvas.cr());
        cairo_pattern_destroy(g);
        canvas.setColour(Colour::hex(kBevelDark));
        cairo_set_line_width(canvas.cr(), 1);
        cairo_stroke(canvas.cr());
        if (r >= 5)
            canvas.fillCircle(box.cx(), box.cy(), std::max(1.5, r * 0.3), Colour::hex(kAccent));
    } else if (shape == "cap") {
        // A small vertical cap (pan and fade sliders).
        canvas.fillRoundedGradient(box, 2, body.lighter(0.2), body.darker(0.3));
        canvas.strokeRounded(box, 2, Colour::hex(kBevelDark));
        canvas.line(box.cx(), box.y + 2, box.cx(), box.bottom() - 2, Colour::hex(kAccent).darker(0.1), 2);
    } else if (shape == "triangle") {
        // A pointer down onto a strip (velocity).
        cairo_t* cr = canvas.cr();
        cairo_new_path(cr);
        cairo_move_to(cr, box.x + 0.5, box.y + 0.5);
        cairo_line_to(cr, box.right() - 0.5, box.y + 0.5);
        cairo_line_to(cr, box.cx(), box.bottom() - 0.5);
        cairo_close_path(cr);
        canvas.setColour(Colour::hex(kAccent));
        cairo_fill_preserve(cr);
        canvas.setColour(Colour::hex(kBevelDark));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    } else if (shape == "bar") {
        canvas.fillRounded(box, 1, body);
    } else {
        error = "unknown handle shape '" + shape + "'";
        return false;
    }
    return true;
}

bool paintTrack(ArtCanvas& canvas, const ArtWords& art, const FrameArt& f, std::string& error)
{
    Box box;
    if (!faceBox(art, f, 0, box, error))
        return false;
    if (art.flag("panel"))
        canvas.fillRounded(box, kRadiusSmall, Colour::hex(kPanel));
    // The slot: "slot=x,y,w,h" or the middle of the box, 4 px thick.
    Box slot {box.x + 2, box.cy() - 2, box.w - 4, 4};
    const std::string given = art.get("slot");
    if (!given.empty()) {
        std::vector<double> n;
        if (!ArtWords::numbers(given, n) || n.size() != 4) {
            error = "slot takes x,y,w,h";
            return false;
        }
        slot = {n[0], n[1], n[2], n[3]};
    }
    canvas.sunkenWell(slot, slot.shorter() / 2, Colour::hex(kRecess));
    if (art.flag("lit"))
        canvas.fillRounded(slot.inset(1), slot.shorter() / 2, Colour::hex(kAccentDim));
    // Ticks under the slot, "ticks=n" of them.
    const int ticks = int(art.number("ticks", 0));
    for (int i = 0; i < ticks; ++i) {
        const double x = std::round(slot.x + 2 + (slot.w - 4) * i / std::max(1, ticks - 1)) + 0.5;
        const bool major = i == 0 || i == ticks - 1 || i * 2 == ticks - 1;
        canvas.line(x, slot.bottom() + 3, x, slot.bottom() + (major ? 8 : 6), Colour::hex(kTextDisabled));
    }
    // Words under the ticks: the texts, spread from left to right.
    const auto& texts = art.texts();
    for (size_t i = 0; i < texts.size(); ++i) {
        TextStyle style;
        style.size = art.number("size", 9);
        style.colour = Colour::hex(kTextDim);
        const double x = slot.x + (slot.w) * double(i) / std::max<size_t>(1, texts.size() - 1);
        const double w = 40;
        Box at {x - w / 2, slot.bottom() + 9, w, 11};
        style.align = Align::Centre;
        if (i == 0) {
            at.x = slot.x - 2;
            style.align = Align::Left;
        } else if (i + 1 == texts.size()) {
            at.x = slot.right() - w + 2;
            style.align = Align::Right;
        }
        if (!canvas.text(texts[i], at, style)) {
            error = "a track label does not fit";
            return false;
        }
    }
    return true;
}

bool paintLed(ArtCanvas& canvas, const ArtWords& art, const FrameArt& f, std::string& error)
{
    Box box;
    if (!faceBox(art, f, 0, box, error))
        return false;
    Colour lit = Colour::hex(kLedOn);
    if (!art.colour("colour", lit, error))
        return false;
    const bool on = isOn(f.look);
    const double r = art.number("radius", std::max(2.0, box.shorter() * 0.28));
    double cx = box.cx();
    const double cy = box.cy();
    const std::string icon = art.get("icon");
    if (!icon.empty())
        cx = box.x + r + 3;
    if (on)
        canvas.fillCircle(cx, cy, r * 2.1, lit.withAlpha(0.18));
    canvas.fillCircle(cx, cy, r + 1, Colour::hex(kBevelDark));
    cairo_pattern_t* g = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.3, 0, cx, cy, r);
    const Colour core = on ? lit.lighter(0.55) : lit.darker(0.62).mixed(Colour::hex(kLedOff), 0.4);
    const Colour rim = on ? lit : lit.darker(0.8);
    cairo_pattern_add_color_stop_rgb(g, 0, core.red, core.green, core.blue);
    cairo_pattern_add_color_stop_rgb(g, 1, rim.red, rim.green, rim.blue);
    cairo_new_path(canvas.cr());
    cairo_arc(canvas.cr(), cx, cy, r, 0, 2 * M_PI);
    cairo_set_source(canvas.cr(), g);
    cairo_fill(canvas.cr());
    cairo_pattern_destroy(g);
    if (!icon.empty()) {
        const double side = std::min(box.h - 2, box.right() - cx - r - 4);
        if (!drawIcon(canvas, icon, {cx + r + 3, cy - side / 2, side, side}, on ? Colour::hex(kText) : Colour::hex(kTextDim))) {
            error = "unknown icon '" + icon + "'";
            return false;
        }
    }
    return true;
}

bool paintMeter(ArtCanvas& canvas, const ArtWords& art, const FrameArt& f, std::string& error)
{
    Box box;
    if (!faceBox(art, f, 0, box, error))
        return false;
    const bool vertical = art.get("dir", f.height >= f.width ? "v" : "h") == "v";
    const double pitch = art.number("pitch", 2);   // one segment: lit line and gap
    const double lit = art.number("segment", pitch / 2);
    const bool on = isOn(f.look);
    const double length = vertical ? box.h : box.w;
    const double inset = art.number("inset", 2);
    if (art.flag("bed"))
        canvas.fillRounded(box, 1, Colour::hex(kRecess));
    for (double at = 0; at + lit <= length + 1e-9; at += pitch) {
        // Position from the bottom (vertical) or the left: 0 at rest, 1 full.
        const double level = (at + lit / 2) / length;
        Colour c = level < 0.72 ? Colour::hex(kMeterLow) : level < 0.9 ? Colour::hex(kMeterMid) : Colour::hex(kMeterHigh);
        if (!on)
            c = c.darker(0.78);
        if (vertical)
            cairo_rectangle(canvas.cr(), box.x + inset, box.bottom() - at - lit, box.w - 2 * inset, lit);
        else
            cairo_rectangle(canvas.cr(), box.x + at, box.y + inset, lit, box.h - 2 * inset);
        canvas.setColour(c);
        cairo_fill(canvas.cr());
    }
    return true;
}

bool paintKey(ArtCanvas& canvas, const ArtWords& art, const FrameArt& f, std::string& error)
{
    (void)error;
    const bool black = art.flag("black");
    const bool pressed = f.look != Look::Normal;
    Box key {0.5, -3, f.width - 1, f.height + 2.5};
    if (black) {
        const Colour top = pressed ? Colour::hex(kAccent).darker(0.3) : Colour::hex(0x3a3f47);
        const Colour bottom = pressed ? Colour::hex(kAccent).darker(0.55) : Colour::hex(0x101215);
        canvas.fillRoundedGradient(key, 2, top, bottom);
        canvas.strokeRounded(key, 2, Colour::hex(kBevelDark));
        if (!pressed)
            canvas.line(2.5, f.height - 6, f.width - 2.5, f.height - 6, Colour::hex(0x5a616c, 0.7), 1);
    } else {
        const Colour top = pressed ? Colour::hex(kAccent).lighter(0.35) : Colour::hex(0xe9e6df);
        const Colour bottom = pressed ? Colour::hex(kAccent) : Colour::hex(0xbfbcb4);
        canvas.fillRoundedGradient(key, 2.5, top, bottom);
        canvas.strokeRounded(key, 2.5, Colour::hex(0x55585e));
    }
    return true;
}

bool paintPad(ArtCanvas& canvas, const ArtWords& art, const FrameArt& f, std::string& error)
{
    const std::string shape = art.get("shape", "round");
    const std::string part = art.get("part", "pad");   // pad, selection, chip
    Colour colour = Colour::hex(kPanelRaised);
    if (!art.colour("colour", colour, error))
        return false;
    const Box box = Box {0, 0, f.width, f.height}.inset(art.number("margin", 2));
    const bool round = shape == "round";
    const double radius = round ? box.shorter() / 2 : art.number("radius", 8);
    const Box square = round ? box.square() : box;
    if (part == "chip") {
        canvas.fillRounded(box, 3, colour.withAlpha(0.85));
        canvas.strokeRounded(box, 3, colour.lighter(0.35).withAlpha(0.9));
        return true;
    }
    if (part == "selection") {
        // A ring of light around the pad: the selection.
        canvas.glow(square.inset(3), radius, Colour::hex(kAccent), 3);
        canvas.strokeRounded(square.inset(1), radius, Colour::hex(kAccent), 2);
        return true;
    }
    if (part == "hit") {
        // The lower half of a shape image: only the area it is hit in.
        canvas.fillRounded(square, radius, Colour::hex(kText, 0.02));
        return true;
    }
    const bool pressed = f.look != Look::Normal;
    canvas.fillRounded(square.moved(0, 2), radius, Colour::hex(kBevelDark, 0.55));
    const Colour rim = Colour::hex(0x3a3f47);
    canvas.fillRoundedGradient(square, radius, rim.lighter(0.1), rim.darker(0.35));
    const Box head = square.inset(std::max(2.0, square.w * 0.07));
    const Colour skin = pressed ? colour.mixed(Colour::hex(kAccent), 0.5) : colour;
    canvas.fillRoundedGradient(head, std::max(0.0, radius - (square.w - head.w) / 2), skin.lighter(0.12), skin.darker(0.2));
    canvas.strokeRounded(square, radius, Colour::hex(kBevelDark));
    if (pressed)
        canvas.strokeRounded(head, std::max(0.0, radius - (square.w - head.w) / 2), Colour::hex(kAccent), 1.5);
    return true;
}

bool paintSpinner(ArtCanvas& canvas, const ArtWords& art, const FrameArt& f, std::string& error)
{
    Colour ink = Colour::hex(kAccent);
    if (!art.colour("colour", ink, error))
        return false;
    canvas.clear();
    const Box box = Box {0, 0, f.width, f.height}.square().inset(art.number("margin", 1));
    // A comet that goes round once over the frames: its head at this
    // frame's angle, its tail fading behind it.
    const double head = -M_PI / 2 + 2 * M_PI * f.index / std::max(1, f.count);
    const double r = box.w * 0.36;
    const double width = std::max(1.5, box.w * 0.14);
    cairo_t* cr = canvas.cr();
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    const int steps = 24;
    for (int i = 0; i < steps; ++i) {
        const double a0 = head - 1.5 * M_PI * (i + 1) / steps;
        const double a1 = head - 1.5 * M_PI * i / steps;
        cairo_new_path(cr);
        cairo_arc(cr, box.cx(), box.cy(), r, a0, a1);
        canvas.setColour(ink.withAlpha(ink.alpha * (1.0 - double(i) / steps)));
        cairo_set_line_width(cr, width * (1.0 - 0.5 * i / steps));
        cairo_stroke(cr);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    return true;
}

}  // namespace skingen
