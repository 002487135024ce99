/*
 * Lays out, draws and hit-tests single-line fields, multi-line text views and whole panels on a
 * y-up port. Text positions are byte offsets into UTF-8, turned into x positions by measuring the
 * prefix before them. Drawing and hit testing share the same layout helpers, so a click maps to
 * what was painted as long as text, insertion point and rect are unchanged. A field's scroll
 * belongs to the caller and is updated while drawing, whereas a text view's first line is worked
 * out afresh from the insertion point each time.
 */
#include "PlatformDrawnText.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace platform {

namespace {

constexpr double kFieldInset = 3;
constexpr double kBlack[4] = { 0, 0, 0, 1 };

cg::TextFontRef fontOfSize(double size)
{
    // One font per size: fields are laid out on every key.
    static std::map<double, cg::TextFontRef> fonts;
    // The reference is to the map's own slot, so the font created below is cached by the
    // assignment. A slot left null is tried again on the next call.
    cg::TextFontRef& font = fonts[size];
    if (!font)
        font = cg::TextFont::createWithName(kDrawnControlFont, size);
    return font;
}

double widthOf(const std::string& text, const cg::TextFontRef& font, double* ascent = nullptr, double* descent = nullptr)
{
    double a = 0, d = 0;
    double width = 0;
    // Empty text is measured as a space so that ascent and descent still describe the font; the
    // width returned for it is 0. If no line can be made, all three values are 0.
    if (cg::TextLineRef line = cg::TextLine::create(text.empty() ? std::string(" ") : text, font, kBlack))
        width = line->typographicBounds(&a, &d);
    if (ascent)
        *ascent = a;
    if (descent)
        *descent = d;
    return text.empty() ? 0 : width;
}

bool isContinuation(char c)
{
    // UTF-8 continuation bytes have the top bits 10. For é (C3 A9), A9 & C0 is 80, so it is one,
    // while C3 & C0 is C0 and starts the character.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

void drawString(cg::Port& port, const std::string& text, const cg::TextFontRef& font, const double rgba[4], double x,
    double baseline)
{
    if (text.empty())
        return;
    if (cg::TextLineRef line = cg::TextLine::create(text, font, rgba)) {
        port.setTextPosition(x, baseline);
        port.drawTextLine(*line);
    }
}

// Only builds the path, counterclockwise from the bottom left; the caller fills or strokes it, and
// needs to build it again to do both.
void roundedRect(cg::Port& port, const cg::Rect& r, double radius)
{
    // Keeps opposite corners from overlapping: a 10 by 6 rect asked for radius 5 gets 3.
    radius = std::min({ radius, r.w / 2, r.h / 2 });
    const double k = radius * 0.5523; // the Bézier handle of a quarter circle
    const double l = r.x, b = r.y, rt = r.x + r.w, t = r.y + r.h;
    port.beginPath();
    port.moveTo(l + radius, b);
    port.lineTo(rt - radius, b);
    port.curveTo(rt - radius + k, b, rt, b + radius - k, rt, b + radius);
    port.lineTo(rt, t - radius);
    port.curveTo(rt, t - radius + k, rt - radius + k, t, rt - radius, t);
    port.lineTo(l + radius, t);
    port.curveTo(l + radius - k, t, l, t - radius + k, l, t - radius);
    port.lineTo(l, b + radius);
    port.curveTo(l, b + radius - k, l + radius - k, b, l + radius, b);
    port.closePath();
}

// Four filled strips one unit thick, all inside the rect, so the frame never spills over its
// edges.
void frameRect(cg::Port& port, const cg::Rect& r, double grey)
{
    port.setFillRGBA(grey, grey, grey, 1);
    port.fillRect({ r.x, r.y, r.w, 1 });
    port.fillRect({ r.x, r.y + r.h - 1, r.w, 1 });
    port.fillRect({ r.x, r.y, 1, r.h });
    port.fillRect({ r.x + r.w - 1, r.y, 1, r.h });
}

void focusRing(cg::Port& port, const cg::Rect& r)
{
    port.setStrokeRGBA(0.23, 0.51, 0.96, 1);
    port.setLineWidth(2);
    // The path lies 1 outside the rect and the line is 2 wide, so the ring covers the band from
    // the rect's edge to 2 beyond it. It has to be drawn without a clip to that rect.
    roundedRect(port, { r.x - 1, r.y - 1, r.w + 2, r.h + 2 }, 4);
    port.strokePath();
}

struct TextViewLine {
    // Byte offset of the line in the whole text, which lets selection offsets be compared with it
    // directly.
    size_t start;
    std::string text;
};

// The result always has at least one line, which textViewOffsetAt() relies on. "a\nb\n" gives "a"
// at 0, "b" at 2 and an empty line at 4, where the caret can stand after the last break.
std::vector<TextViewLine> splitLines(const std::string& text)
{
    std::vector<TextViewLine> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        lines.push_back({ start, text.substr(start, end == std::string::npos ? std::string::npos : end - start) });
        if (end == std::string::npos)
            return lines;
        start = end + 1;
    }
}

struct TextViewMetrics {
    cg::TextFontRef font;
    double ascent = 0;
    double descent = 0;
    double lineHeight = 0;
    size_t firstLine = 0;
};

TextViewMetrics textViewMetrics(const TextEditing& text, const cg::Rect& rect, const std::vector<TextViewLine>& lines)
{
    TextViewMetrics m;
    m.font = fontOfSize(kPanelFontSize);
    widthOf(" ", m.font, &m.ascent, &m.descent);
    m.lineHeight = std::ceil(m.ascent + m.descent + 2);
    // The line with the insertion point stays in view.
    size_t caretLine = 0;
    // Line starts ascend, so the last match wins. An insertion point right before a break belongs
    // to the line that the break ends.
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].start <= text.insertionPoint())
            caretLine = i;
    const size_t visible = std::max<size_t>(1, size_t((rect.h - 2 * kFieldInset) / m.lineHeight));
    m.firstLine = caretLine + 1 > visible ? caretLine + 1 - visible : 0;
    return m;
}

} // namespace

void drawSelectionAndCaret(cg::Port& port, const std::string& line, size_t lineStart, const TextEditing& text,
    const cg::TextFontRef& font, double textX, double bottom, double height, const double caret[4], bool focused)
{
    const TextRange selection = text.selectedRange();
    const size_t lineEnd = lineStart + line.size();
    if (selection.length > 0) {
        const size_t selectionEnd = selection.location + selection.length;
        // True when the selection includes the break after this line; the band then extends 4
        // units past the text, so a selected empty line is visible too. In "ab\ncd" with bytes 1
        // to 4 selected, the first line shows "b" plus those 4 units and the second shows "c".
        const bool coversBreak = selectionEnd > lineEnd && selection.location <= lineEnd;
        const size_t from = std::max(selection.location, lineStart);
        const size_t to = std::min(selectionEnd, lineEnd);
        // Past this test the selection touches the line, so from and to are not below lineStart
        // and the subtractions below cannot wrap.
        if (selectionEnd < lineStart || selection.location > lineEnd || (from >= to && !coversBreak))
            return;
        const double x0 = textX + widthOf(line.substr(0, from - lineStart), font);
        const double x1 = textX + widthOf(line.substr(0, to - lineStart), font) + (coversBreak ? 4 : 0);
        port.setFillRGBA(0.70, 0.84, 1.0, 1);
        port.fillRect({ x0, bottom, x1 - x0, height });
        return;
    }
    // The line's end counts as on the line. The next line starts one byte later, past the break,
    // so the caret is never drawn on two lines.
    if (!focused || selection.location < lineStart || selection.location > lineEnd)
        return;
    const double x = std::round(textX + widthOf(line.substr(0, selection.location - lineStart), font));
    port.setFillRGBA(caret[0], caret[1], caret[2], caret[3]);
    port.fillRect({ x, bottom, 1, height });
}

FieldLine layoutFieldLine(const TextEditing& text, const FieldStyle& style, const cg::Rect& rect, double& scroll)
{
    FieldLine line;
    line.font = fontOfSize(style.fontSize > 0 ? style.fontSize : 12);
    double ascent = 0, descent = 0;
    const double full = widthOf(text.text(), line.font, &ascent, &descent);
    // Centres the ascent plus descent box in the rect, then goes up by the descent to reach the
    // baseline.
    line.baseline = std::round(rect.y + (rect.h - (ascent + descent)) / 2 + descent);
    const double room = rect.w - 2 * kFieldInset;
    if (full <= room) {
        scroll = 0;
        const double left = rect.x + kFieldInset;
        // Alignment 1 centres, 2 aligns right, and other values align left.
        line.textX = style.alignment == 1 ? left + (room - full) / 2 : style.alignment == 2 ? left + room - full : left;
        return line;
    }
    // Too long to align: the text scrolls so that the insertion point stays in view.
    const double caret = widthOf(text.text().substr(0, text.insertionPoint()), line.font);
    // With room for 100 and the caret at 130, a scroll of 0 becomes 30, which puts the caret at
    // the right edge. If the caret then moves to 20, the scroll drops to 20 and puts it at the
    // left edge.
    if (caret - scroll > room)
        scroll = caret - room;
    if (caret - scroll < 0)
        scroll = caret;
    // Removes empty space on the right after text was deleted: a width of 110 in a room of 100
    // allows a scroll of at most 10. The early return above ensures full exceeds room, so the
    // bounds are in order.
    scroll = std::clamp(scroll, 0.0, full - room);
    line.textX = rect.x + kFieldInset - scroll;
    return line;
}

size_t offsetAtX(const std::string& text, const cg::TextFontRef& font, double x)
{
    // Starts with offset 0 as the best, so an x left of the text yields 0; an x beyond the end
    // yields text.size(). On a tie the earlier boundary stays.
    size_t best = 0;
    double bestDistance = std::fabs(x);
    for (size_t i = 1; i <= text.size(); ++i) {
        if (i < text.size() && isContinuation(text[i]))
            continue;
        // Measures the whole prefix, as the drawing code does, so the boundaries match the painted
        // carets. The cost is one text layout per character.
        const double distance = std::fabs(widthOf(text.substr(0, i), font) - x);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

void drawField(cg::Port& port, const cg::Rect& rect, const TextEditing& text, const FieldStyle& style, bool focused,
    double& scroll)
{
    port.saveGState();
    port.clipToRect(rect);
    port.setFillRGBA(style.background[0], style.background[1], style.background[2], style.background[3]);
    port.fillRect(rect);
    const FieldLine line = layoutFieldLine(text, style, rect, scroll);
    double ascent = 0, descent = 0;
    widthOf(" ", line.font, &ascent, &descent);
    // The selection band goes down before the string so that the glyphs stay on top of it. The
    // band starts one descent below the baseline.
    drawSelectionAndCaret(port, text.text(), 0, text, line.font, line.textX, line.baseline - descent,
        std::ceil(ascent + descent), style.cursor, focused);
    drawString(port, text.text(), line.font, style.text, line.textX, line.baseline);
    port.restoreGState();
}

void drawTextView(cg::Port& port, const cg::Rect& rect, const TextEditing& text, bool focused)
{
    port.saveGState();
    port.clipToRect(rect);
    port.setFillRGBA(1, 1, 1, 1);
    port.fillRect(rect);
    const std::vector<TextViewLine> lines = splitLines(text.text());
    const TextViewMetrics m = textViewMetrics(text, rect, lines);
    const double black[4] = { 0, 0, 0, 1 };
    double top = rect.y + rect.h - kFieldInset;
    // Works down from the top edge. The last line may stick out below the rect, where the clip
    // cuts it off.
    for (size_t i = m.firstLine; i < lines.size() && top > rect.y; ++i, top -= m.lineHeight) {
        const double x = rect.x + kFieldInset;
        drawSelectionAndCaret(port, lines[i].text, lines[i].start, text, m.font, x, top - m.lineHeight, m.lineHeight,
            black, focused);
        // The line height includes 2 extra units; the 1 added here puts half of them below the
        // descent.
        drawString(port, lines[i].text, m.font, black, x, std::round(top - m.lineHeight + m.descent + 1));
    }
    port.restoreGState();
    // Drawn last, so neither the white fill nor the text covers the frame.
    frameRect(port, rect, 0.62);
}

size_t textViewOffsetAt(const TextEditing& text, const cg::Rect& rect, double x, double y)
{
    const std::vector<TextViewLine> lines = splitLines(text.text());
    // The first visible line depends on the insertion point, so the click has to be mapped before
    // the insertion point is moved.
    const TextViewMetrics m = textViewMetrics(text, rect, lines);
    const double fromTop = rect.y + rect.h - kFieldInset - y;
    const size_t index = std::min(lines.size() - 1, m.firstLine + size_t(std::max(0.0, fromTop / m.lineHeight)));
    return lines[index].start + offsetAtX(lines[index].text, m.font, x - rect.x - kFieldInset);
}

cg::Rect panelControlRect(const PanelControl& control)
{
    return { kPanelContentX + control.frame.x, kPanelContentY + control.frame.y, control.frame.w, control.frame.h };
}

// Returns an index in the same numbering as PanelState's focus and pressed. The right and top
// edges are excluded, so controls that merely touch never both match; if controls overlap, the
// first in the layout wins.
int panelControlAt(const PanelLayout& layout, cg::Point point)
{
    for (size_t i = 0; i < layout.controls.size(); ++i) {
        if (layout.controls[i].kind == PanelControl::Kind::Label)
            continue;
        const cg::Rect r = panelControlRect(layout.controls[i]);
        if (point.x >= r.x && point.x < r.x + r.w && point.y >= r.y && point.y < r.y + r.h)
            return int(i);
    }
    return -1;
}

// The state is not const because drawing a field updates its scroll. The one text serves whichever
// field or text view the layout holds.
void drawPanel(cg::Port& port, const PanelLayout& layout, const TextEditing* text, PanelState& state)
{
    const cg::Rect box { 0, 0, layout.box.w, layout.box.h };
    const cg::TextFontRef font = fontOfSize(kPanelFontSize);
    const double black[4] = { 0, 0, 0, 1 };
    // The box: a window-coloured fill with a rounded bezel border and its title above the bottom edge.
    port.setFillRGBA(0.93, 0.93, 0.93, 1);
    roundedRect(port, box, 12);
    port.fillPath();
    port.setStrokeRGBA(0.55, 0.55, 0.55, 1);
    port.setLineWidth(4);
    // The inset of 2 is half the line width, so the 4 wide border runs from the box's edge inwards
    // and is not cut off by a port of the box's size. The radius shrinks by the same 2 to stay
    // concentric with the fill.
    roundedRect(port, { 2, 2, box.w - 4, box.h - 4 }, 10);
    port.strokePath();
    if (!layout.title.empty()) {
        const cg::TextFontRef small = fontOfSize(9);
        const double grey[4] = { 0.35, 0.35, 0.35, 1 };
        drawString(port, layout.title, small, grey, std::round((box.w - widthOf(layout.title, small)) / 2), 5);
    }
    double ascent = 0, descent = 0;
    // Measured on a space, so all labels and buttons share the same baseline offsets whatever
    // their titles contain.
    widthOf(" ", font, &ascent, &descent);
    for (size_t i = 0; i < layout.controls.size(); ++i) {
        const PanelControl& control = layout.controls[i];
        const cg::Rect r = panelControlRect(control);
        const bool focused = state.focus == int(i);
        switch (control.kind) {
        case PanelControl::Kind::Label:
            drawString(port, control.title, font, black, r.x, std::round(r.y + descent + 2));
            break;
        case PanelControl::Kind::Button: {
            const double fill = state.pressed == int(i) ? 0.78 : 1.0;
            port.setFillRGBA(fill, fill, fill, 1);
            roundedRect(port, r, 5);
            port.fillPath();
            port.setStrokeRGBA(0.62, 0.62, 0.62, 1);
            port.setLineWidth(1);
            // The half unit inset keeps the 1 wide stroke inside the button and on whole units.
            roundedRect(port, { r.x + 0.5, r.y + 0.5, r.w - 1, r.h - 1 }, 5);
            port.strokePath();
            drawString(port, control.title, font, black, std::round(r.x + (r.w - widthOf(control.title, font)) / 2),
                std::round(r.y + (r.h - (ascent + descent)) / 2 + descent));
            if (focused)
                focusRing(port, r);
            break;
        }
        case PanelControl::Kind::Field: {
            FieldStyle style;
            style.fontSize = kPanelFontSize;
            style.cursor[0] = style.cursor[1] = style.cursor[2] = 0;
            if (text != nullptr)
                drawField(port, r, *text, style, focused, state.scroll);
            frameRect(port, r, 0.62);
            // Comes after drawField() has restored the graphics state, since its clip to r would
            // hide a ring that lies outside r. The frame and ring are drawn even without a text.
            if (focused)
                focusRing(port, r);
            break;
        }
        case PanelControl::Kind::TextView:
            if (text != nullptr)
                drawTextView(port, r, *text, focused);
            if (focused)
                focusRing(port, r);
            break;
        }
    }
}

} // namespace platform
