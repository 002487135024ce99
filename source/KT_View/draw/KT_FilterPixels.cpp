/*
 * Relights a context's pixel bytes in place, taking the alpha channel as a height map. bitmapOf
 * gives a plain view of the context's memory, and reliefLight walks that view; it owns no pixels,
 * so the bitmap behind it must outlive it. For each pixel small vector helpers build a surface
 * normal, which is weighed against a fixed light direction. The result becomes one strength that
 * blends the bytes towards black or white.
 */
#include "KT_FilterPixels.h"

#include "KT_Context.h"
#include "KT_DrawMath.h"

#include <algorithm>
#include <cmath>

namespace KT_FilterPixels {

namespace {

struct Vec3 {
    float x, y, z;
};

Vec3 sub(const Vec3& a, const Vec3& b) { return { a.x - b.x, a.y - b.y, a.z - b.z }; }

Vec3 cross(const Vec3& a, const Vec3& b)
{
    return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}

Vec3 unit(const Vec3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector is returned as it is, avoiding a division by zero.
    return length > 0.0f ? Vec3 { v.x / length, v.y / length, v.z / length } : v;
}

/** (x * f + 127) / 256, the renderer's 8-bit product. */
inline int scale8(int x, int f) { return (x * f + 127) >> 8; }

// The eight triangles around the centre point 4 of the 3 x 3 neighbourhood (points numbered row by row).
constexpr int kTriangles[8][3] = { { 0, 3, 4 }, { 0, 4, 1 }, { 1, 4, 5 }, { 1, 5, 2 }, { 3, 6, 7 }, { 3, 7, 4 },
    { 4, 7, 8 }, { 4, 8, 5 } };

} // namespace

Bitmap bitmapOf(KT_Context* context)
{
    Bitmap b;
    if (!context || !context->getBitmap())
        return b;
    b.pixels = reinterpret_cast<uint8_t*>(context->getBitmap());
    b.width = context->getWidth();
    b.height = context->getHeight();
    b.rowLength = context->getRowLength();
    return b;
}

void reliefLight(const Bitmap& bitmap, float highLight, float shade)
{
    if (bitmap.empty())
        return;
    const int w = bitmap.width, h = bitmap.height;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Vec3 p[9];
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    const bool inside = nx >= 0 && nx < w && ny >= 0 && ny < h;
                    const float z = inside ? float(bitmap.at(nx, ny)[3]) / 255.0f : 0.0f;
                    p[(dy + 1) * 3 + dx + 1] = { float(dx), float(dy), z };
                }
            Vec3 sum { 0, 0, 0 };
            for (const auto& t : kTriangles) {
                // All eight triangles are wound alike, so a flat surface gives (0, 0, 1) each time
                // and the normals add up.
                const Vec3 n = unit(cross(sub(p[t[1]], p[t[2]]), sub(p[t[0]], p[t[1]])));
                sum = { sum.x + n.x, sum.y + n.y, sum.z + n.z };
            }
            const Vec3 normal = unit(sum);
            const float d = normal.x * -0.70710677f + normal.y * -0.70710677f;
            const float s = d < 0.0f ? std::min(1.0f, -d * shade) : std::min(1.0f, d * highLight);
            // Where height rises by 0.5 per pixel to the right, d is 0.316; with highLight 1, e is
            // 80 and f 175, so a byte of 200 becomes 80 + 137 = 217.
            const int e = KT_Draw::truncClamp(double(s) * 255.0, 0, 255);
            const int f = 255 - e;
            uint8_t* px = bitmap.at(x, y);
            if (d < 0.0f) {
                for (int c = 0; c < 3; ++c)
                    px[c] = uint8_t(scale8(px[c], f));
                // Only alpha gains e, as when black is laid over a premultiplied pixel; the other
                // branch adds e to all four bytes, as for white. The sum stays within 255 because
                // the scaled part is at most f.
                px[3] = uint8_t(e + scale8(px[3], f));
            } else {
                for (int c = 0; c < 4; ++c)
                    px[c] = uint8_t(e + scale8(px[c], f));
            }
        }
    }
}

} // namespace KT_FilterPixels
