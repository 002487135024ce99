// Draws a text sample and a PNG graphic through the platform drawing back end
// into an off-screen image and writes it as a PNG file, so that a person can
// look at text placement, the fallback face and image orientation.
//
//   kt_draw_platform_sample [output.png] [font.ttf] [graphic.png]
//   (defaults: kt_draw_platform_sample.png, the fallback face, a generated graphic)

#include "KT_CG_Context.h"
#include "KT_CG_Graphic.h"
#include "KT_Font.h"
#include "KtPngWriter.h"

#include <cstdio>
#include <string>

namespace {

// A small graphic with a transparent corner, written with the same writer: top half orange, bottom half
// a blue ramp, the top left quarter transparent.
std::string makeGraphic()
{
    const std::string path = "/tmp/kt_draw_platform_sample_graphic.png";
    KT_CG_Context c(64, 64);
    c.setColourRGBA(1, 0.5f, 0, 1);
    c.fillRect({ 32, 0, 32, 32 });
    for (int x = 0; x < 64; ++x) {
        c.setColourRGBA(0, x / 64.0f, 1, 1);
        c.fillRect({ float(x), 32, 1, 32 });
    }
    return writePng(path.c_str(), c) ? path : std::string();
}

} // namespace

int main(int argc, char** argv)
{
    const char* out = argc > 1 ? argv[1] : "kt_draw_platform_sample.png";
    KT_Font font("sample font", argc > 2 ? argv[2] : "");
    const std::string graphicPath = argc > 3 ? argv[3] : makeGraphic();

    KT_CG_Context c(480, 240);
    c.setColourRGBA(1, 1, 1, 1);
    c.fillRect({ 0, 0, 480, 240 });
    c.setColourRGBA(0.85f, 0.85f, 0.9f, 1);
    const KT_Rect boxes[3] = { { 10, 10, 300, 30 }, { 10, 50, 300, 30 }, { 10, 90, 300, 30 } };
    for (const KT_Rect& box : boxes)
        c.fillRect(box);

    if (argc > 2)
        c.setFont(&font);
    c.setFontSize(18);
    c.setColourRGBA(0.1f, 0.1f, 0.1f, 1);
    c.drawText("Left, top", &boxes[0], 0, 0);
    c.drawText("Centred, centre", &boxes[1], 1, 1);
    c.drawText("Right, bottom", &boxes[2], 2, 2);
    c.setFontSize(12);
    c.setColourRGBA(0.6f, 0.1f, 0.1f, 1);
    const KT_Rect note { 10, 130, 300, 20 };
    c.drawText("Kinetone platform text: AVWAy fi ffl 0123", &note, 0, 1);

    // The graphic as a skin's PNG graphic: decoded once into the image cache, drawn plain and turned.
    KT_CG_Graphic graphic(nullptr, platform::URL::fileURLWithPath(graphicPath, false), 0);
    if (!graphic.getImage()) {
        std::fprintf(stderr, "cannot decode %s\n", graphicPath.c_str());
        return 1;
    }
    graphic.draw(&c, { 330, 10, 64, 64 }, 0);
    graphic.drawFrame(&c, { 330, 100, 128, 128 }, 0, 0, 0, 30, 0.6f);
    if (!writePng(out, c))
        return 1;
    std::printf("wrote %s\n", out);
    return 0;
}
