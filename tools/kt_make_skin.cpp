// Builds the product's skin folder from its setup script: draws the skin's
// images with cairo (knob body and pointer, switch states, arrows, icons, the value
// field and the menus' fields, the meter's trough and the background with its group panels), copies
// the setup script into Scripts and the named TrueType fonts into Fonts.
//
//   kt_make_skin --script Brindlesky.txt --fonts folder --out skinfolder [--data file]...
//
// Each --data file (the preset browser's tag vocabulary and NKS mapping) goes into Scripts beside the
// setup script. The skin's own files are listed, one relative path a line, in "skin-files.txt" at the top
// of the skin folder: an install copies those and nothing else a tool may have left in the folder.
//
// Images are drawn at twice their size in points so that they stay sharp at
// GUI scale 2; the editor scales every image to its control's bounds.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double kPixelsPerPoint = 2.0;
constexpr double kPi = 3.14159265358979323846;

struct Rgb {
    double r, g, b;
};

// The palette: a dark slate ground, lighter panels, one warm accent and a cool one for modulation.
constexpr Rgb kGround { 0.114, 0.129, 0.153 };
constexpr Rgb kPanel { 0.176, 0.196, 0.227 };
constexpr Rgb kPanelEdge { 0.275, 0.302, 0.345 };
constexpr Rgb kAccent { 0.949, 0.627, 0.235 };
constexpr Rgb kModAccent { 0.400, 0.745, 0.839 };
constexpr Rgb kKnobFace { 0.290, 0.318, 0.361 };
constexpr Rgb kKnobRim { 0.082, 0.094, 0.110 };
constexpr Rgb kField { 0.078, 0.090, 0.106 };

// The background's group panels in points: x, y, w, h and whether it is a modulation group.
struct Panel {
    double x, y, w, h;
    bool modulation;
};

constexpr Panel kPanels[] = {
    { 10, 50, 440, 170, false },   // Delay: time, taps, regen, width, mix
    { 460, 50, 320, 170, false },  // Colour: colour, saturation, brightness, floor, HQ
    { 790, 50, 240, 170, false },  // Ducking and freeze
    { 10, 230, 440, 170, true },   // Modulation: LFO and ENV
    { 460, 230, 320, 170, false }, // Routing and keys
    { 790, 230, 240, 170, false }, // Levels and meters
};

void setColour(cairo_t* cr, const Rgb& c, double alpha = 1.0)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

/** Draws an image of w × h points into a PNG file; false (with a message) when it cannot be written. */
bool drawImage(const fs::path& file, double w, double h, const std::function<void(cairo_t*, double, double)>& draw)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32,
        static_cast<int>(std::lround(w * kPixelsPerPoint)), static_cast<int>(std::lround(h * kPixelsPerPoint)));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, kPixelsPerPoint, kPixelsPerPoint);
    draw(cr, w, h);
    cairo_destroy(cr);
    const cairo_status_t status = cairo_surface_write_to_png(surface, file.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "kt_make_skin: cannot write %s: %s\n", file.c_str(), cairo_status_to_string(status));
        return false;
    }
    return true;
}

void drawBackground(cairo_t* cr, double w, double)
{
    setColour(cr, kGround);
    cairo_paint(cr);
    // The title band.
    cairo_pattern_t* band = cairo_pattern_create_linear(0, 0, 0, 44);
    cairo_pattern_add_color_stop_rgb(band, 0, 0.149, 0.165, 0.192);
    cairo_pattern_add_color_stop_rgb(band, 1, kGround.r, kGround.g, kGround.b);
    cairo_set_source(cr, band);
    cairo_rectangle(cr, 0, 0, w, 44);
    cairo_fill(cr);
    cairo_pattern_destroy(band);
    setColour(cr, kAccent);
    cairo_rectangle(cr, 0, 43, w, 1);
    cairo_fill(cr);
    for (const Panel& p : kPanels) {
        roundedRect(cr, p.x, p.y, p.w, p.h, 6);
        setColour(cr, kPanel);
        cairo_fill_preserve(cr);
        setColour(cr, kPanelEdge);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        // The group's title strip.
        setColour(cr, p.modulation ? kModAccent : kAccent, 0.85);
        cairo_rectangle(cr, p.x + 10, p.y + 19, 24, 2);
        cairo_fill(cr);
    }
}

void drawKnobBody(cairo_t* cr, double w, double h)
{
    const double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2;
    // The value scale: ticks from seven to five o'clock.
    setColour(cr, { 0.55, 0.58, 0.62 });
    cairo_set_line_width(cr, 1.0);
    for (int i = 0; i <= 10; ++i) {
        const double a = (-135.0 + 27.0 * i) * kPi / 180.0;
        cairo_move_to(cr, cx + std::sin(a) * (r - 4.5), cy - std::cos(a) * (r - 4.5));
        cairo_line_to(cr, cx + std::sin(a) * (r - 1), cy - std::cos(a) * (r - 1));
    }
    cairo_stroke(cr);
    // The body with its rim and a soft light from above.
    cairo_arc(cr, cx, cy, r - 7, 0, 2 * kPi);
    setColour(cr, kKnobRim);
    cairo_fill(cr);
    cairo_pattern_t* face = cairo_pattern_create_linear(0, cy - r, 0, cy + r);
    cairo_pattern_add_color_stop_rgb(face, 0, kKnobFace.r + 0.12, kKnobFace.g + 0.12, kKnobFace.b + 0.12);
    cairo_pattern_add_color_stop_rgb(face, 1, kKnobFace.r - 0.08, kKnobFace.g - 0.08, kKnobFace.b - 0.08);
    cairo_arc(cr, cx, cy, r - 9, 0, 2 * kPi);
    cairo_set_source(cr, face);
    cairo_fill(cr);
    cairo_pattern_destroy(face);
}

void drawDot(cairo_t* cr, double w, double h, const Rgb& colour)
{
    cairo_arc(cr, w / 2, h / 2, std::min(w, h) / 2 - 0.5, 0, 2 * kPi);
    setColour(cr, colour);
    cairo_fill_preserve(cr);
    setColour(cr, { 1, 1, 1 }, 0.35);
    cairo_set_line_width(cr, 0.5);
    cairo_stroke(cr);
}

/** A switch: a dark field with a lamp at its left end, lit in the accent colour when on, so it reads as
    a toggle and never as one of the pop-up menus. */
void drawSwitch(cairo_t* cr, double w, double h, bool on)
{
    roundedRect(cr, 0.5, 0.5, w - 1, h - 1, h / 2 - 0.5);
    setColour(cr, on ? Rgb { 0.227, 0.188, 0.125 } : kField);
    cairo_fill_preserve(cr);
    setColour(cr, on ? kAccent : kPanelEdge);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    const double cx = h / 2 + 1, cy = h / 2, r = h * 0.22;
    if (on) {
        cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r * 2.4);
        cairo_pattern_add_color_stop_rgba(glow, 0, kAccent.r, kAccent.g, kAccent.b, 0.55);
        cairo_pattern_add_color_stop_rgba(glow, 1, kAccent.r, kAccent.g, kAccent.b, 0);
        cairo_arc(cr, cx, cy, r * 2.4, 0, 2 * kPi);
        cairo_set_source(cr, glow);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
    }
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    setColour(cr, on ? Rgb { 1.0, 0.78, 0.45 } : Rgb { 0.2, 0.22, 0.25 });
    cairo_fill_preserve(cr);
    setColour(cr, on ? kAccent : kPanelEdge);
    cairo_set_line_width(cr, 0.75);
    cairo_stroke(cr);
}

void drawField(cairo_t* cr, double w, double h)
{
    roundedRect(cr, 0.5, 0.5, w - 1, h - 1, 3);
    setColour(cr, kField);
    cairo_fill_preserve(cr);
    setColour(cr, kPanelEdge);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

/** A pop-up menu's field: the plain field with a small downward mark at its right end. Drawn once for
    each width the skin uses, so the mark keeps its shape. */
void drawMenuField(cairo_t* cr, double w, double h)
{
    drawField(cr, w, h);
    const double cx = w - 8, cy = h / 2 + 1, s = 2.5;
    cairo_move_to(cr, cx - s, cy - s * 0.6);
    cairo_line_to(cr, cx + s, cy - s * 0.6);
    cairo_line_to(cr, cx, cy + s * 0.7);
    cairo_close_path(cr);
    setColour(cr, { 0.55, 0.58, 0.62 });
    cairo_fill(cr);
}

/** A field with a triangle pointing along the angle (0 right, pi left, -pi/2 up). */
void drawArrow(cairo_t* cr, double w, double h, double angle)
{
    drawField(cr, w, h);
    const double s = std::min(w, h) * 0.22;
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_rotate(cr, angle);
    cairo_move_to(cr, s, 0);
    cairo_line_to(cr, -s, -s * 1.2);
    cairo_line_to(cr, -s, s * 1.2);
    cairo_close_path(cr);
    cairo_restore(cr);
    setColour(cr, kAccent);
    cairo_fill(cr);
}

void drawClearIcon(cairo_t* cr, double w, double h)
{
    drawField(cr, w, h);
    const double cx = w / 2, cy = h / 2, s = std::min(w, h) * 0.2;
    cairo_move_to(cr, cx - s, cy - s);
    cairo_line_to(cr, cx + s, cy + s);
    cairo_move_to(cr, cx + s, cy - s);
    cairo_line_to(cr, cx - s, cy + s);
    setColour(cr, kAccent);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

/** The preset browser's opener: a folder with a list beside it. */
void drawBrowseIcon(cairo_t* cr, double w, double h)
{
    drawField(cr, w, h);
    setColour(cr, kAccent);
    const double x = w * 0.22, y = h * 0.3, fw = w * 0.56, fh = h * 0.42;
    cairo_move_to(cr, x, y + fh);
    cairo_line_to(cr, x, y);
    cairo_line_to(cr, x + fw * 0.38, y);
    cairo_line_to(cr, x + fw * 0.48, y + fh * 0.18);
    cairo_line_to(cr, x + fw, y + fh * 0.18);
    cairo_line_to(cr, x + fw, y + fh);
    cairo_close_path(cr);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_rectangle(cr, x + fw * 0.2, y + fh * 0.5, fw * 0.6, 1);
    cairo_rectangle(cr, x + fw * 0.2, y + fh * 0.72, fw * 0.6, 1);
    cairo_fill(cr);
}

/** The preset saver: a disk with its shutter at the top and its label below, in the browse icon's strokes. */
void drawSaveIcon(cairo_t* cr, double w, double h)
{
    drawField(cr, w, h);
    setColour(cr, kAccent);
    const double x = w * 0.25, y = h * 0.25, s = w * 0.5, cut = s * 0.22;
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + s - cut, y);
    cairo_line_to(cr, x + s, y + cut);
    cairo_line_to(cr, x + s, y + s);
    cairo_line_to(cr, x, y + s);
    cairo_close_path(cr);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // The shutter, and the label a name is written on.
    cairo_rectangle(cr, x + s * 0.25, y, s * 0.42, s * 0.3);
    cairo_fill(cr);
    cairo_rectangle(cr, x + s * 0.2, y + s * 0.56, s * 0.6, s * 0.3);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void drawMenuIcon(cairo_t* cr, double w, double h)
{
    drawField(cr, w, h);
    setColour(cr, kAccent);
    for (int i = -1; i <= 1; ++i) {
        cairo_rectangle(cr, w * 0.28, h / 2 + i * h * 0.2 - 0.75, w * 0.44, 1.5);
        cairo_fill(cr);
    }
}

/** The meter's trough with a mark every 12 dB of its -48..+12 dB scale; the 0 dB mark and the marks
    above it are red. */
void drawMeterTrough(cairo_t* cr, double w, double h)
{
    cairo_rectangle(cr, 0, 0, w, h);
    setColour(cr, kField);
    cairo_fill(cr);
    for (int i = 1; i < 5; ++i) {
        const double y = h - h * i / 5.0;
        setColour(cr, i >= 4 ? Rgb { 0.8, 0.3, 0.25 } : kPanelEdge);
        cairo_rectangle(cr, 0, y - 0.25, w, 0.75);
        cairo_fill(cr);
    }
}

bool copyInto(const fs::path& from, const fs::path& folder)
{
    std::error_code error;
    fs::copy_file(from, folder / from.filename(), fs::copy_options::overwrite_existing, error);
    if (error)
        std::fprintf(stderr, "kt_make_skin: cannot copy %s: %s\n", from.c_str(), error.message().c_str());
    return !error;
}

// Lists every file below the skin's parts, which a build has just emptied and filled.
bool writeFileList(const fs::path& out)
{
    std::vector<std::string> files;
    std::error_code error;
    for (const char* part : { "Scripts", "Images", "Fonts" })
        for (fs::recursive_directory_iterator it(out / part, error), end; !error && it != end; it.increment(error))
            if (it->is_regular_file(error))
                files.push_back(fs::relative(it->path(), out, error).generic_string());
    std::sort(files.begin(), files.end());
    const fs::path list = out / "skin-files.txt";
    FILE* file = std::fopen(list.c_str(), "w");
    bool ok = file != nullptr && !error;
    for (size_t i = 0; ok && i < files.size(); ++i)
        ok = std::fprintf(file, "%s\n", files[i].c_str()) > 0;
    if (file)
        ok = std::fclose(file) == 0 && ok;
    if (!ok)
        std::fprintf(stderr, "kt_make_skin: cannot write %s\n", list.c_str());
    return ok;
}

int usage()
{
    std::fprintf(stderr, "usage: kt_make_skin --script Brindlesky.txt --fonts folder --out skinfolder [--data file]...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    fs::path script, fonts, out;
    std::vector<fs::path> data;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--script")
            script = argv[i + 1];
        else if (arg == "--fonts")
            fonts = argv[i + 1];
        else if (arg == "--out")
            out = argv[i + 1];
        else if (arg == "--data")
            data.emplace_back(argv[i + 1]);
        else
            return usage();
    }
    if (argc % 2 == 0 || script.empty() || fonts.empty() || out.empty())
        return usage();

    const fs::path scripts = out / "Scripts", controls = out / "Images" / "Controls",
                   panes = out / "Images" / "Panes", fontFolder = out / "Fonts";
    std::error_code error;
    // A rebuilt skin holds nothing of an earlier one.
    for (const char* part : { "Scripts", "Images", "Fonts" })
        fs::remove_all(out / part, error);
    fs::remove(out / "skin-files.txt", error);
    for (const fs::path& folder : { scripts, controls, panes, fontFolder }) {
        fs::create_directories(folder, error);
        if (error) {
            std::fprintf(stderr, "kt_make_skin: cannot make %s: %s\n", folder.c_str(), error.message().c_str());
            return 1;
        }
    }

    bool ok = copyInto(script, scripts);
    for (const fs::path& file : data)
        ok = copyInto(file, scripts) && ok;
    for (const char* font : { "DejaVuSans.ttf", "DejaVuSans-Bold.ttf" })
        ok = copyInto(fonts / font, fontFolder) && ok;

    ok = drawImage(panes / "Main.png", 1040, 410, drawBackground) && ok;
    ok = drawImage(controls / "KnobBody.png", 56, 56, drawKnobBody) && ok;
    ok = drawImage(controls / "KnobDot.png", 8, 8, [](cairo_t* cr, double w, double h) { drawDot(cr, w, h, kAccent); })
        && ok;
    ok = drawImage(controls / "KnobDotMod.png", 8, 8,
             [](cairo_t* cr, double w, double h) { drawDot(cr, w, h, kModAccent); })
        && ok;
    ok = drawImage(controls / "SwitchOn.png", 78, 18, [](cairo_t* cr, double w, double h) { drawSwitch(cr, w, h, true); })
        && ok;
    ok = drawImage(controls / "SwitchOff.png", 78, 18,
             [](cairo_t* cr, double w, double h) { drawSwitch(cr, w, h, false); })
        && ok;
    ok = drawImage(controls / "Field.png", 96, 18, drawField) && ok;
    for (int width : { 78, 96, 130, 134 })
        ok = drawImage(controls / ("Menu" + std::to_string(width) + ".png"), width, 18, drawMenuField) && ok;
    ok = drawImage(controls / "ArrowLeft.png", 22, 22,
             [](cairo_t* cr, double w, double h) { drawArrow(cr, w, h, kPi); })
        && ok;
    ok = drawImage(controls / "ArrowRight.png", 22, 22,
             [](cairo_t* cr, double w, double h) { drawArrow(cr, w, h, 0); })
        && ok;
    ok = drawImage(controls / "MenuIcon.png", 22, 22, drawMenuIcon) && ok;
    ok = drawImage(controls / "ArrowUp.png", 20, 20,
             [](cairo_t* cr, double w, double h) { drawArrow(cr, w, h, -kPi / 2); })
        && ok;
    ok = drawImage(controls / "ClearIcon.png", 20, 20, drawClearIcon) && ok;
    ok = drawImage(controls / "BrowseIcon.png", 22, 22, drawBrowseIcon) && ok;
    ok = drawImage(controls / "SaveIcon.png", 22, 22, drawSaveIcon) && ok;
    ok = drawImage(controls / "MeterTrough.png", 14, 120, drawMeterTrough) && ok;
    ok = ok && writeFileList(out);
    if (ok)
        std::printf("kt_make_skin: wrote %s\n", out.c_str());
    return ok ? 0 : 1;
}
