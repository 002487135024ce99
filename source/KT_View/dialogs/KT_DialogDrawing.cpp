/*
 * Paints a dialog as a rounded panel with its controls on top, in coordinates where y grows
 * upwards. The panel is drawn in the view's coordinates, after which the origin is shifted so that
 * controls can be drawn from their own frames. Small helpers set colours, build paths and place
 * text, and the drawing of a control picks among them by its kind. The lookup from a click to a
 * text offset shares the font and inset used for drawing, so the two have to change together.
 */
#include "KT_DialogDrawing.h"

#include "KT_DialogBuilder.h"
#include "PlatformCG.h"
#include "PlatformDrawnText.h"
#include "PlatformTextInput.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace KT_Dialog {

namespace {

constexpr double kBlack[4] = { 0, 0, 0, 1 };
constexpr double kWhite[4] = { 1, 1, 1, 1 };
constexpr double kWindow[4] = { 0.93, 0.93, 0.93, 1 };
constexpr double kBorder[4] = { 0.55, 0.55, 0.55, 1 };
constexpr double kAccent[4] = { 0.16, 0.45, 0.9, 1 };
/** Where a field's text starts inside its frame. */
constexpr double kFieldTextInset = 4;

void fill(cg::Port& port, const double c[4]) { port.setFillRGBA(c[0], c[1], c[2], c[3]); }
void stroke(cg::Port& port, const double c[4]) { port.setStrokeRGBA(c[0], c[1], c[2], c[3]); }

// Only builds the path; the caller sets the colour and then fills or strokes.
void roundRect(cg::Port& port, double x, double y, double w, double h, double r)
{
    // Limits the radius to half the shorter side so opposite corners cannot overlap: a 10 by 20
    // box asked for 8 gets 5. A negative size ends at 0.
    r = std::max(0.0, std::min({ r, w / 2, h / 2 }));
    constexpr double kPi = std::numbers::pi;
    port.beginPath();
    // The corners run counter-clockwise from the bottom right, and closing the path adds the last
    // side.
    port.addArc(x + w - r, y + r, r, -kPi / 2, 0, false);
    port.addArc(x + w - r, y + h - r, r, 0, kPi / 2, false);
    port.addArc(x + r, y + h - r, r, kPi / 2, kPi, false);
    port.addArc(x + r, y + r, r, kPi, kPi * 1.5, false);
    port.closePath();
}

// One line of text with its baseline placed so the line sits centred in a box of height h at y.
void text(cg::Port& port, const std::string& s, double x, double y, double h, const double colour[4])
{
    if (s.empty() || !dialogFont())
        return;
    const auto line = cg::TextLine::create(s, dialogFont(), colour);
    if (!line)
        return;
    double ascent = 0, descent = 0;
    line->typographicBounds(&ascent, &descent);
    port.setTextMatrixIdentity();
    // The baseline lies one descent above the bottom of the centred line. With y 10, h 20, ascent
    // 12 and descent 3, the spare 5 is halved and the baseline lands at 10 + 2.5 + 3 = 15.5.
    port.setTextPosition(x, y + (h - ascent - descent) / 2 + descent);
    port.drawTextLine(*line);
}

// Returns 0 for an empty text or without a font, the same cases in which text() draws nothing.
double textWidth(const std::string& s)
{
    const auto line = s.empty() || !dialogFont() ? nullptr : cg::TextLine::create(s, dialogFont(), kBlack);
    return line ? line->typographicBounds(nullptr, nullptr) : 0;
}

// Lines of a text drawn from the top of a frame down, clipped to it.
void textLines(cg::Port& port, const std::string& s, const KT_Rect& f, double lineHeight)
{
    port.saveGState();
    port.clipToRect({ f.x + 2, f.y + 2, f.w - 4, f.h - 4 });
    double top = f.y + f.h - 3;
    size_t start = 0;
    // The test is <= so that a text ending in a line break still gets its empty last row; substr
    // accepts a start equal to the size. Rows are cut by the clip and not wrapped. In a frame at y
    // 0 that is 40 high, with rows of 15, the tops are 37, 22 and 7, and the third row is cut at
    // the lower edge.
    while (start <= s.size() && top > f.y) {
        const size_t end = s.find('\n', start);
        const std::string row = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
        text(port, row, f.x + 4, top - lineHeight, lineHeight, kBlack);
        top -= lineHeight;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    port.restoreGState();
}

void frameRect(cg::Port& port, const KT_Rect& f)
{
    port.beginPath();
    // The half-unit inset puts the middle of the one-unit line between whole coordinates, so the
    // line covers exactly the outermost unit inside the frame.
    port.moveTo(f.x + 0.5, f.y + 0.5);
    port.lineTo(f.x + f.w - 0.5, f.y + 0.5);
    port.lineTo(f.x + f.w - 0.5, f.y + f.h - 0.5);
    port.lineTo(f.x + 0.5, f.y + f.h - 0.5);
    port.closePath();
    stroke(port, kBorder);
    port.setLineWidth(1);
    port.strokePath();
}

// The rows shown (only their texts are asked for), the selection and the scroll bar.
void drawList(cg::Port& port, const DrawnControl& c)
{
    const KT_Rect& f = c.frame;
    fill(port, kWhite);
    port.fillRect({ f.x, f.y, f.w, f.h });
    const KT_Rect track = c.scrollTrack();
    // A track without width means no scroll bar, and the rows then use the full width.
    const double rowsWidth = f.w - (track.w > 0 ? track.w : 0);
    port.saveGState();
    port.clipToRect({ f.x + 1, f.y + 1, rowsWidth - 2, f.h - 2 });
    const double h = DrawnControl::kRowHeight;
    // Bounded both by the rows that fit and by the rows left, so a short list or one scrolled to
    // its end asks for no text past rowCount.
    for (size_t i = 0; i < c.visibleRows() && c.firstRow + i < c.rowCount; ++i) {
        const size_t row = c.firstRow + i;
        // Row positions count down from the top edge: the first shown row fills the top h units.
        const double y = f.y + f.h - double(i + 1) * h;
        // Compared as signed numbers, so a negative selectedRow highlights nothing.
        const bool selected = long(row) == c.selectedRow;
        if (selected) {
            fill(port, kAccent);
            port.fillRect({ f.x + 1, y, rowsWidth - 2, h });
        }
        if (c.rowText)
            text(port, c.rowText(row), f.x + 6, y, h, selected ? kWhite : kBlack);
    }
    // The clip ends where the rows do and has to be lifted before the scroll bar is drawn beside
    // them.
    port.restoreGState();
    if (track.w > 0) {
        fill(port, kWindow);
        port.fillRect({ track.x, track.y, track.w, track.h });
        const KT_Rect thumb = c.scrollThumb();
        roundRect(port, thumb.x + 2, thumb.y + 1, thumb.w - 4, thumb.h - 2, 4);
        fill(port, kBorder);
        port.fillPath();
    }
    // Drawn last so that the row and track fills do not cover the border.
    frameRect(port, f);
}

// Draws the control inside its frame and then, for the focused one, a ring around it.
void drawControl(cg::Port& port, const DrawnControl& c, bool focused)
{
    const KT_Rect& f = c.frame;
    const double lineHeight = 15;
    switch (c.kind) {
    case DrawnControl::Kind::Label:
        text(port, c.title, f.x + 2, f.y, f.h, kBlack);
        break;
    case DrawnControl::Kind::PushButton: {
        // The default button is recognised by having Return as its key.
        const bool isDefault = c.keyEquivalent == "\r";
        roundRect(port, f.x + 1, f.y + 1, f.w - 2, f.h - 2, 5);
        fill(port, isDefault ? kAccent : kWhite);
        port.fillPath();
        // Filling uses up the current path, so the outline has to be built again before it can be
        // stroked.
        roundRect(port, f.x + 1, f.y + 1, f.w - 2, f.h - 2, 5);
        stroke(port, kBorder);
        port.setLineWidth(1);
        port.strokePath();
        text(port, c.title, f.x + (f.w - textWidth(c.title)) / 2, f.y, f.h, isDefault ? kWhite : kBlack);
        break;
    }
    case DrawnControl::Kind::CheckBox: {
        const double side = 14;
        const double y = f.y + (f.h - side) / 2;
        roundRect(port, f.x + 2, y, side, side, 3);
        fill(port, c.state ? kAccent : kWhite);
        port.fillPath();
        roundRect(port, f.x + 2, y, side, side, 3);
        stroke(port, kBorder);
        port.setLineWidth(1);
        port.strokePath();
        if (c.state) {
            port.beginPath();
            // The tick goes down to its lowest point at y + 4 and up to y + 11, staying inside the
            // 14-unit square that starts at f.x + 2.
            port.moveTo(f.x + 5, y + 7);
            port.lineTo(f.x + 8, y + 4);
            port.lineTo(f.x + 13, y + 11);
            stroke(port, kWhite);
            port.setLineWidth(2);
            port.strokePath();
        }
        text(port, c.title, f.x + 20, f.y, f.h, kBlack);
        break;
    }
    case DrawnControl::Kind::TextField:
    case DrawnControl::Kind::TextView:
    case DrawnControl::Kind::ScrollText: {
        fill(port, kWhite);
        port.fillRect({ f.x, f.y, f.w, f.h });
        frameRect(port, f);
        // The editing state, where there is one, holds the current text; otherwise the title is
        // shown.
        const std::string shown = c.text ? c.text->text() : c.title;
        if (c.kind == DrawnControl::Kind::TextField) {
            port.saveGState();
            port.clipToRect({ f.x + 2, f.y + 1, f.w - 4, f.h - 2 });
            // The focused field shows its selection or insertion point, with the line's height centred as the
            // text is.
            if (focused && c.text && dialogFont()) {
                double ascent = 0, descent = 0;
                // An empty field is measured with "X", since the insertion point needs a line
                // height even without text.
                if (const auto line = cg::TextLine::create(shown.empty() ? std::string("X") : shown, dialogFont(), kBlack))
                    line->typographicBounds(&ascent, &descent);
                // Drawn before the text so that the selection lies behind the letters.
                platform::drawSelectionAndCaret(port, shown, 0, *c.text, dialogFont(), f.x + kFieldTextInset,
                    f.y + (f.h - ascent - descent) / 2, ascent + descent, kBlack, true);
            }
            text(port, shown, f.x + kFieldTextInset, f.y, f.h, kBlack);
            port.restoreGState();
        } else {
            textLines(port, shown, f, lineHeight);
        }
        break;
    }
    case DrawnControl::Kind::List:
        drawList(port, c);
        break;
    }
    if (focused) {
        // The ring runs one unit outside the frame, with a wider radius for buttons to follow
        // their rounded corners.
        roundRect(port, f.x - 1, f.y - 1, f.w + 2, f.h + 2, c.kind == DrawnControl::Kind::PushButton ? 6 : 2);
        stroke(port, kAccent);
        port.setLineWidth(2);
        port.strokePath();
    }
}

} // namespace

const std::shared_ptr<cg::TextFont>& dialogFont()
{
    // Created on the first call and kept from then on. A null result is kept too, which is why the
    // users of the font here test it before drawing or measuring.
    static const std::shared_ptr<cg::TextFont> font = cg::TextFont::createWithName("LucidaGrande", 12);
    return font;
}

size_t fieldOffsetAt(const DrawnControl& field, float x)
{
    if (!field.text || !dialogFont())
        return 0;
    // Takes off the same inset the text is drawn with: in a field at x 50, a click at 64 lies 10
    // units into the text. Without text state or font the answer is offset 0.
    return platform::offsetAtX(field.text->text(), dialogFont(), x - (field.frame.x + kFieldTextInset));
}

void drawDialogBox(const DrawnBox& box, cg::Port& port)
{
    const KT_Rect& f = box.frame;
    port.saveGState();
    // A stroke spreads to both sides of its path, so the path moves in by half the border: a
    // border of 2 puts it 1 unit inside, and the outer edge meets the frame.
    const double inset = box.borderWidth / 2;
    roundRect(port, f.x + inset, f.y + inset, f.w - box.borderWidth, f.h - box.borderWidth, box.cornerRadius);
    fill(port, kWindow);
    port.fillPath();
    roundRect(port, f.x + inset, f.y + inset, f.w - box.borderWidth, f.h - box.borderWidth, box.cornerRadius);
    stroke(port, kBorder);
    port.setLineWidth(box.borderWidth);
    port.strokePath();
    // The content's bounds origin is (-8, -12): controls sit that far in from the box's corner.
    port.translateCTM(f.x - box.boundsOriginX, f.y - box.boundsOriginY);
    // Controls are drawn in list order, later ones on top. With the shift above, a control at x 0
    // in a box at x 100 appears at 108. Focus is decided by comparing pointers, so a null
    // firstResponder rings nothing.
    for (const auto& control : box.subviews)
        drawControl(port, *control, control.get() == box.firstResponder);
    port.restoreGState();
}

} // namespace KT_Dialog
