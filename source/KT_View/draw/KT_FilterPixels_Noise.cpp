// Fractal Perlin noise for the noise filter: the classic two-dimensional gradient noise with a lattice of
// 256 entries, summed over octaves and stretched over the range the picture's sums take.

#include "KT_FilterPixels.h"

#include "KT_DrawMath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace KT_FilterPixels {

namespace {

constexpr int kLattice = 256;
constexpr int kMask = 255;
constexpr double kOffset = 4096; // keeps negative coordinates on the lattice
// More octaves than this add nothing a byte can show; a setting beyond it would only burn time.
constexpr int kMaxOctaves = 64;

/** The process-wide lattice: a permutation and gradients in one, two and three dimensions, the first 258
    entries repeated after 256 so that lookups need no wrap. */
struct PerlinTables {
    int p[kLattice + kLattice + 2];
    double g1[kLattice + kLattice + 2];
    double g2[kLattice + kLattice + 2][2];
    double g3[kLattice + kLattice + 2][3];

    PerlinTables()
    {
        // The C library's generator, as it stands at the first noise call.
        auto component = [] { return double(random() % (kLattice + kLattice) - kLattice) / kLattice; };
        int i = 0;
        for (; i < kLattice; ++i) {
            p[i] = i;
            g1[i] = component();
            for (double& c : g2[i])
                c = component();
            normalise(g2[i], 2);
            for (double& c : g3[i])
                c = component();
            normalise(g3[i], 3);
        }
        while (--i) {
            const int k = p[i];
            const int j = int(random() % kLattice);
            p[i] = p[j];
            p[j] = k;
        }
        for (i = 0; i < kLattice + 2; ++i) {
            p[kLattice + i] = p[i];
            g1[kLattice + i] = g1[i];
            std::copy(g2[i], g2[i] + 2, g2[kLattice + i]);
            std::copy(g3[i], g3[i] + 3, g3[kLattice + i]);
        }
    }

    static void normalise(double* v, int n)
    {
        double sum = 0;
        for (int i = 0; i < n; ++i)
            sum += v[i] * v[i];
        const double length = std::sqrt(sum);
        if (length > 0) // a zero draw stays a zero gradient rather than becoming NaN
            for (int i = 0; i < n; ++i)
                v[i] /= length;
    }
};

const PerlinTables& tables()
{
    static const PerlinTables built;
    return built;
}

inline double sCurve(double t) { return t * t * (3.0 - 2.0 * t); }
inline double lerp(double t, double a, double b) { return a + t * (b - a); }

double fractalSum(double px, double py, const NoiseSettings& s, int octaves, NoiseFunction noise)
{
    double sum = 0, scale = 1;
    for (int o = 0; o < octaves; ++o) {
        sum += noise(px, py) / scale;
        scale *= s.alpha;
        px *= s.beta;
        py *= s.beta;
    }
    return sum;
}

} // namespace

double perlinNoise2(double x, double y)
{
    const PerlinTables& t = tables();
    auto setup = [](double v, int& b0, int& b1, double& r0, double& r1) {
        const double shifted = v + kOffset;
        const int whole = KT_Draw::truncClamp(shifted, INT32_MIN + 1, INT32_MAX);
        b0 = whole & kMask;
        b1 = (b0 + 1) & kMask;
        r0 = shifted - whole;
        r1 = r0 - 1.0;
    };
    int bx0, bx1, by0, by1;
    double rx0, rx1, ry0, ry1;
    setup(x, bx0, bx1, rx0, rx1);
    setup(y, by0, by1, ry0, ry1);
    const int i = t.p[bx0], j = t.p[bx1];
    const int b00 = t.p[i + by0], b10 = t.p[j + by0], b01 = t.p[i + by1], b11 = t.p[j + by1];
    const double sx = sCurve(rx0), sy = sCurve(ry0);
    auto at = [&t](int b, double rx, double ry) { return rx * t.g2[b][0] + ry * t.g2[b][1]; };
    const double a = lerp(sx, at(b00, rx0, ry0), at(b10, rx1, ry0));
    const double b = lerp(sx, at(b01, rx0, ry1), at(b11, rx1, ry1));
    return lerp(sy, a, b);
}

void fillNoise(const Bitmap& bitmap, const NoiseSettings& settings, const KT_Colour* gradient, NoiseFunction noise)
{
    if (bitmap.empty() || !noise)
        return;
    const double f = 1.0 / double(std::max(bitmap.width, bitmap.height));
    const int octaves = std::clamp(settings.octaves, 0, kMaxOctaves);
    auto sumAt = [&](int x, int y) {
        return fractalSum(x * f * settings.zoomX, y * f * settings.zoomY, settings, octaves, noise);
    };
    // The range of the sums, at least reaching down to 1 and up to 0; the sums are computed again below rather
    // than stored.
    double lo = 1, hi = 0;
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x) {
            const double s = sumAt(x, y);
            lo = std::min(lo, s);
            hi = std::max(hi, s);
        }
    KT_Colour colour;
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x) {
            const double s = sumAt(x, y);
            const float v = hi == lo ? 0.0f : KT_Draw::clamp01(float((s - lo) / (hi - lo)));
            uint8_t* px = bitmap.at(x, y);
            const int a = px[3];
            if (!gradient) {
                const uint8_t g = uint8_t(float(a) * v);
                px[0] = px[1] = px[2] = g;
                continue;
            }
            colour.setFromColourAt(*gradient, v, 1.0f);
            const int a8 = KT_Draw::truncClamp(colour.alpha * 255.0, 0, 255);
            const int bytes[4] = { KT_Draw::truncClamp(double(colour.red) * a8, 0, 255),
                KT_Draw::truncClamp(double(colour.green) * a8, 0, 255),
                KT_Draw::truncClamp(double(colour.blue) * a8, 0, 255), a8 };
            for (int c = 0; c < 4; ++c)
                px[c] = uint8_t((bytes[c] * a + 127) >> 8);
        }
}

} // namespace KT_FilterPixels
