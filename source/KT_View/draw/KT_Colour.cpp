/*
 * Holds a colour as four float channels with straight alpha, and converts it to and from bytes,
 * hex text, HSV and setup text. A gradient is a colour with child colours: the object itself is
 * element 0 and the children follow, each with its location. Bytes from pixels come in
 * premultiplied and are divided by alpha; getRGBA8 and getRGBA8At multiply again on the way out.
 * The HSV fields are a working copy: updateHSV fills them from the channels, adjustHSV changes
 * them, and applyHSV writes them back, in that order.
 */
#include "KT_Colour.h"

#include "KT_DrawMath.h"
#include "KT_IViewServices.h"
#include "KT_Log.h"
#include "KT_NumberText.h"
#include "PlatformURL.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// Shared by all colours and raised by assignName, even when the caller supplied the name. It isn't
// atomic, so colours must not be named from several threads at once.
int sColourCounter = 0;

// Integer part, with out-of-range and NaN values pinned instead of undefined.
inline int truncToInt(float v)
{
    // NaN is the one value that doesn't equal itself.
    if (!(v == v))
        return 0;
    // The largest float below 2 to the power of 31; the next one up no longer fits an int.
    if (v >= 2147483520.0f)
        return INT_MAX;
    if (v <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(v);
}

// Keeps the low eight bits and doesn't clamp: 300 becomes 44 and -1 becomes 255.
inline uint8_t truncToByte(float v) { return static_cast<uint8_t>(truncToInt(v)); }

using KT_Draw::clamp01;

inline int hexDigit(char c) { return platform::hexDigitValue(c); }

} // namespace

KT_Colour::KT_Colour()
{
    setName("plain colour");
}

KT_Colour::KT_Colour(const uint8_t* pixel)
{
    setName("plain colour");
    setRGBA8(pixel);
}

// The name "GRADIENT" is a request here, not a name: the colour gets a generated "Gradient" name
// with a number. Without a view manager the colour is marked temporary.
KT_Colour::KT_Colour(KT_IViewServices* viewMan, const char* name)
    : KT_GuiObject(viewMan)
{
    flags |= kFlagColour;
    temporary = viewMan == nullptr;
    assignName(name, true);
}

// Unlike the constructor without a value, this one takes "GRADIENT" literally as the name.
KT_Colour::KT_Colour(KT_IViewServices* viewMan, const char* name, uint32_t rgba)
    : KT_GuiObject(viewMan)
{
    flags |= kFlagColour;
    temporary = viewMan == nullptr;
    assignName(name, false);
    setRGBA(rgba);
}

// Copies the channels, the location and the whole tree of elements, each child through this same
// constructor. The HSV fields aren't carried over, so call updateHSV before using them on the
// copy.
KT_Colour::KT_Colour(const KT_Colour& other, KT_IViewServices* viewMan)
    : KT_GuiObject(viewMan)
{
    flags |= kFlagColour;
    temporary = viewMan == nullptr;
    char copyName[64];
    // Longer names are cut to fit the 64 bytes, ending zero included.
    std::snprintf(copyName, sizeof(copyName), "Copy of %s", other.getName());
    setName(copyName);
    red = other.red;
    green = other.green;
    blue = other.blue;
    alpha = other.alpha;
    location = other.location;
    isElement = other.isElement;
    for (KT_Tree* child = other.firstChild; child; child = child->next)
        add(new KT_Colour(*static_cast<KT_Colour*>(child), viewMan));
}

KT_Colour::~KT_Colour() = default;

// Uses the given name, or makes one from the counter when there is none. If "Colour 7" is taken,
// the search restarts with "Colour 1", "Colour 2" and so on until the view manager knows no such
// colour.
void KT_Colour::assignName(const char* name, bool gradientRule)
{
    const bool gradient = gradientRule && name && std::strcmp(name, "GRADIENT") == 0;
    if (!name || gradient) {
        const char* word = gradient ? "Gradient" : "Colour";
        char candidate[48];
        std::snprintf(candidate, sizeof(candidate), "%s %d", word, sColourCounter);
        // Without a view manager there is nothing to collide with.
        for (int retry = 1; mViewMan && mViewMan->findColour(candidate); ++retry) {
            debugPrint("Colour '%s' already exists!", candidate);
            std::snprintf(candidate, sizeof(candidate), "%s %d", word, retry);
        }
        setName(candidate);
    } else {
        setName(name);
    }
    ++sColourCounter;
}

int KT_Colour::colourCounter()
{
    return sColourCounter;
}

// For the setup message, data is the open file to write to, and colours that aren't mutable stay
// out of it. The base class gets every message afterwards, this one included.
void KT_Colour::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    if (message == kMessageWriteSetup && data && isMutable())
        writeSetup(static_cast<std::FILE*>(data));
    KT_GuiObject::receiveMessage(sender, message, value, data);
}

// Starts at 1 because the colour itself is the first element, so a plain colour never reports 0.
int KT_Colour::getNumElements() const
{
    int n = 1;
    for (KT_Tree* child = firstChild; child; child = child->next)
        ++n;
    return n;
}

// Index 0 is this colour and 1 its first child; a negative index or one past the end gives null.
// Each call walks the child list from the start.
KT_Colour* KT_Colour::getElement(int index) const
{
    if (index == 0)
        return const_cast<KT_Colour*>(this);
    if (index < 0)
        return nullptr;
    KT_Tree* child = firstChild;
    for (int i = 1; child && i < index; ++i)
        child = child->next;
    return static_cast<KT_Colour*>(child);
}

// Takes on the colour found at a position along the source. It looks for the nearest stop on
// either side and mixes the two linearly: with stops at 0 and 0.5, position 0.25 is an even mix. A
// source that isn't a gradient gives its own colour whatever the position. alphaScale affects
// alpha only.
void KT_Colour::setFromColourAt(const KT_Colour& source, float position, float alphaScale)
{
    if (!source.isGradient()) {
        red = source.red;
        green = source.green;
        blue = source.blue;
        alpha = source.alpha * alphaScale;
        return;
    }
    const float p = position < 0.0f ? 0.0f : position;
    const KT_Colour* lower = &source;
    const KT_Colour* upper = &source;
    float lowerLocation = 0.0f;
    float upperLocation = 1.0f;
    // The source is a stop too, so the walk visits it first and then goes on to its children.
    for (const KT_Tree* node = &source; node; node = node == &source ? source.firstChild : node->next) {
        const KT_Colour* e = static_cast<const KT_Colour*>(node);
        const float l = e->location;
        if (p >= l && l > lowerLocation) {
            lower = e;
            lowerLocation = l;
        }
        if (l >= p && l <= upperLocation) {
            upper = e;
            upperLocation = l;
        }
    }
    // The start values 0 and 1 are only assumed ends. If the stop held doesn't really lie there,
    // none was found on that side and the other stop serves for both, so the colour runs on flat:
    // with stops at 0 and 0.5, position 0.8 gives the one at 0.5.
    if (upper->location != upperLocation)
        upper = lower;
    if (lower->location != lowerLocation)
        lower = upper;
    const float d = upperLocation - lowerLocation;
    // Both stops share a location when the position falls exactly on one; taking the upper colour
    // avoids dividing by zero.
    const float f = d == 0.0f ? 1.0f : (p - lowerLocation) / d;
    red = lower->red + (upper->red - lower->red) * f;
    green = lower->green + (upper->green - lower->green) * f;
    blue = lower->blue + (upper->blue - lower->blue) * f;
    alpha = (lower->alpha + (upper->alpha - lower->alpha) * f) * alphaScale;
}

// Expects four premultiplied bytes in the order red, green, blue, alpha. Red 64 with alpha 128
// becomes a straight red of 0.5.
void KT_Colour::setRGBA8(const uint8_t* premultiplied)
{
    setRGBA8(premultiplied[0], premultiplied[1], premultiplied[2], premultiplied[3]);
    unpremultiply();
}

// Reads hex digits up to the first other character and lets their number choose the format: 3 or 6
// without alpha, 4 or 8 with it. Any other count, such as 0 for a text that starts with another
// character, changes nothing. The text must not be null.
void KT_Colour::setFromHexString(const char* text)
{
    uint32_t number = 0;
    int digits = 0;
    for (const char* c = text; *c && hexDigit(*c) >= 0; ++c, ++digits)
        number = (number << 4) | static_cast<uint32_t>(hexDigit(*c));
    debugPrint("len of %s = %d", text, digits);
    auto nibble = [number](int shift) { return static_cast<int>((number >> shift) & 0xF) * 16 + 15; };
    switch (digits) {
    case 3:
        setRGBA8(nibble(8), nibble(4), nibble(0), 255);
        break;
    case 4:
        setRGBA8(nibble(12), nibble(8), nibble(4), nibble(0));
        break;
    case 6:
        // The shifted numbers still carry higher digits; setRGBA8 masks each one to its low byte.
        setRGBA8(static_cast<int>(number >> 16), static_cast<int>(number >> 8), static_cast<int>(number), 255);
        break;
    case 8:
        setRGBA((number));
        break;
    default:
        break; // no colour text: unchanged
    }
}

std::string KT_Colour::getHexString() const
{
    // Straight bytes, as setFromHexString reads them and as setup texts write colours: copy and paste keep
    // a transparent colour as it is.
    static const char kDigits[] = "0123456789ABCDEF";
    // Rounds instead of truncating, so a byte that setRGBA8 turned into a float comes back as the
    // same byte. A channel of 0.5 gives 128, written as 80.
    const auto straight = [](float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f)); };
    const Bytes b = { straight(red), straight(green), straight(blue), straight(alpha) };
    std::string s(8, '0');
    for (int i = 0; i < 4; ++i) {
        s[static_cast<size_t>(2 * i)] = kDigits[b[static_cast<size_t>(i)] >> 4];
        s[static_cast<size_t>(2 * i + 1)] = kDigits[b[static_cast<size_t>(i)] & 0xF];
    }
    return s;
}

// Samples into a temporary colour and returns premultiplied bytes, so this colour stays as it is.
KT_Colour::Bytes KT_Colour::getRGBA8At(float position) const
{
    KT_Colour at;
    at.setFromColourAt(*this, position, 1.0f);
    const float a = at.alpha * 255.0f;
    return { truncToByte(at.red * a), truncToByte(at.green * a), truncToByte(at.blue * a), truncToByte(a) };
}

KT_Colour::Bytes KT_Colour::getRGBA8() const
{
    // Alpha is cut to its byte first and the channels are scaled by that byte, so a channel up to
    // 1 can't come out above alpha, as premultiplied pixels require. Red 1 at alpha 0.5 gives 127
    // for both.
    const uint8_t a = truncToByte(alpha * 255.0f);
    const float fa = static_cast<float>(a);
    return { truncToByte(red * fa), truncToByte(green * fa), truncToByte(blue * fa), a };
}

void KT_Colour::updateHSV()
{
    value = std::max({ red, green, blue });
    const float delta = value - std::min({ red, green, blue });
    // Black has neither saturation nor hue; both are set to 0 here, which also avoids a division
    // by zero.
    if (value > 0.0f) {
        saturation = delta / value;
    } else {
        saturation = 0.0f;
        hue = 0.0f;
        return;
    }
    hue = KT_Draw::hueDegrees(red, green, blue, value, delta);
}

// Writes red, green and blue from the HSV fields and leaves alpha alone. The colour circle is cut
// into six sectors of 60 degrees: hue 90 with saturation and value 1 is sector 1 with f 0.5,
// giving red 0.5, green 1, blue 0.
void KT_Colour::applyHSV()
{
    if (saturation < 0.0f)
        saturation = 0.0f;
    const float h = hue >= 360.0f ? 0.0f : hue / 60.0f;
    const int sector = truncToInt(h);
    const float f = h - static_cast<float>(sector);
    const float p = value * (1.0f - saturation);
    const float q = value * (1.0f - saturation * f);
    const float t = value * (1.0f - saturation * (1.0f - f));
    switch (sector) {
    case 0: red = value; green = t; blue = p; break;
    case 1: red = q; green = value; blue = p; break;
    case 2: red = p; green = value; blue = t; break;
    case 3: red = p; green = q; blue = value; break;
    case 4: red = t; green = p; blue = value; break;
    default: red = value; green = p; blue = q; break;
    }
}

// Changes only the HSV fields; the channels follow with applyHSV. Hue wraps around once, so 350
// plus 20 gives 10, and a shift should stay within 360 degrees either way.
void KT_Colour::adjustHSV(float hueShift, float saturationShift, float valueShift)
{
    hue += hueShift;
    if (hue < 0.0f)
        hue += 360.0f;
    // Not an else branch: a tiny negative hue plus 360 can round to exactly 360 and must still
    // become 0.
    if (hue >= 360.0f)
        hue -= 360.0f;
    saturation = std::clamp(saturation + saturationShift, 0.0f, 1.0f);
    value = std::clamp(value + valueShift, 0.0f, 1.0f);
}

// Scales by exposure, adds the offset, applies gamma and only then shifts HSV; alpha is untouched.
// Three steps of exposure double a channel and the offset counts in hundredths: 0.12 with exposure
// 3, offset 1 and gamma 1 becomes 0.25, then its square root 0.5.
void KT_Colour::applyAdjustments(float exposure, float offset, float gamma, float hueShift,
    float saturationShift, float valueShift)
{
    const float k = std::pow(2.0f, exposure / 3.0f);
    const float w = 0.01f * offset;
    const double onePlusGamma = 1.0 + static_cast<double>(gamma);
    // Caps the exponent near 1000, since it would grow without bound as gamma nears -1.
    const double exponent = onePlusGamma < 0.001 ? 999.999952502551 : 1.0 / onePlusGamma;
    auto adjust = [&](float channel) {
        return clamp01(static_cast<float>(std::pow(static_cast<double>(k * channel + w), exponent)));
    };
    red = adjust(red);
    green = adjust(green);
    blue = adjust(blue);
    // Saturation and value shifts arrive in percent, hue in degrees. With no shift the trip
    // through HSV is skipped, and the HSV fields keep their old contents.
    if (hueShift != 0.0f || saturationShift != 0.0f || valueShift != 0.0f) {
        updateHSV();
        adjustHSV(hueShift, saturationShift * 0.01f, valueShift * 0.01f);
        applyHSV();
        red = clamp01(red);
        green = clamp01(green);
        blue = clamp01(blue);
    }
    for (KT_Tree* child = firstChild; child; child = child->next)
        static_cast<KT_Colour*>(child)->applyAdjustments(exposure, offset, gamma, hueShift, saturationShift,
            valueShift);
}

// Copies the channels and, if asked, makes the number of elements match before copying theirs one
// by one.
void KT_Colour::copyFrom(const KT_Colour& other, bool withElements)
{
    red = other.red;
    green = other.green;
    blue = other.blue;
    alpha = other.alpha;
    if (!withElements)
        return;
    const int wanted = other.getNumElements();
    for (int have = getNumElements(); have > wanted; --have) {
        KT_Tree* first = firstChild;
        first->remove();
        // Surplus children go into mRetired, which takes ownership, instead of being deleted on
        // the spot.
        mRetired.emplace_back(static_cast<KT_Colour*>(first));
    }
    for (int have = getNumElements(); have < wanted; ++have)
        add(new KT_Colour());
    for (int i = 1; i < wanted; ++i)
        getElement(i)->copyFrom(*other.getElement(i), false);
}

// Takes the tint's colour at this colour's own strength, measured as the length of the RGB vector,
// and mixes it in by the tint's alpha. Green 0.5 tinted with opaque pure red becomes red 0.5. A
// black tint has length 0, so the ratio is set to 1. This colour's alpha stays.
void KT_Colour::tint(const KT_Colour& t)
{
    const float s = std::sqrt(red * red + green * green + blue * blue);
    const float l = std::sqrt(t.red * t.red + t.green * t.green + t.blue * t.blue);
    const float ratio = l == 0.0f ? 1.0f : s / l;
    const float a = t.alpha;
    red = std::min(t.red * ratio * a + red * (1.0f - a), 1.0f);
    green = std::min(t.green * ratio * a + green * (1.0f - a), 1.0f);
    blue = std::min(t.blue * ratio * a + blue * (1.0f - a), 1.0f);
}

// Red sits in the top byte and alpha in the lowest, so 0xFF0000FF is opaque red.
void KT_Colour::setRGBA(uint32_t rgba)
{
    setRGBA8(static_cast<int>(rgba >> 24), static_cast<int>(rgba >> 16), static_cast<int>(rgba >> 8),
        static_cast<int>(rgba));
}

// Only the low byte of each argument counts: 256 is taken as 0, not as full strength.
void KT_Colour::setRGBA8(int r, int g, int b, int a)
{
    red = static_cast<float>(r & 0xFF) / 255.0f;
    green = static_cast<float>(g & 0xFF) / 255.0f;
    blue = static_cast<float>(b & 0xFF) / 255.0f;
    alpha = static_cast<float>(a & 0xFF) / 255.0f;
}

void KT_Colour::setRGBAf(float r, float g, float b, float a)
{
    red = r;
    green = g;
    blue = b;
    alpha = a;
}

void KT_Colour::unpremultiply()
{
    // With zero alpha the straight colour can't be recovered, so it becomes black instead of
    // dividing by zero.
    if (alpha == 0.0f) {
        red = green = blue = 0.0f;
        return;
    }
    red /= alpha;
    green /= alpha;
    blue /= alpha;
}

// Scales this colour and its direct children, but doesn't go deeper into the tree.
void KT_Colour::multiplyAlpha(float factor)
{
    alpha *= factor;
    for (KT_Tree* child = firstChild; child; child = child->next)
        static_cast<KT_Colour*>(child)->alpha *= factor;
}

// Writes a single record, without the children. An element names its parent and always states its
// location; any other colour states it only when it isn't 0.
void KT_Colour::writeSetup(std::FILE* file) const
{
    if (!file)
        return;
    // Channels outside 0..1 carry into the neighbouring byte, as they always have.
    const uint32_t number = (static_cast<uint32_t>(truncToInt(red * 255.0f)) << 24)
        + (static_cast<uint32_t>(truncToInt(green * 255.0f)) << 16)
        + (static_cast<uint32_t>(truncToInt(blue * 255.0f)) << 8) + static_cast<uint32_t>(truncToInt(alpha * 255.0f));
    if (isElement)
        std::fprintf(file, "\n\nCOL_ELEMENT name='%s' parent='%s' rgba='%x' location='%s'", getName(),
            parent ? parent->getName() : "", number, KT_STD::DecimalText(location, 6).c_str());
    else if (location != 0.0f)
        std::fprintf(file, "\n\nCOLOUR name='%s' rgba='%x' location='%s'", getName(), number,
            KT_STD::DecimalText(location, 6).c_str());
    else
        std::fprintf(file, "\n\nCOLOUR name='%s' rgba='%x'", getName(), number);
}

bool KT_Colour::hasTransparency(bool checkNext) const
{
    if (getAlpha() < 1.0f)
        return true;
    if (checkNext && next && static_cast<const KT_Colour*>(next)->hasTransparency(false))
        return true;
    return firstChild && static_cast<const KT_Colour*>(firstChild)->hasTransparency(false);
}

// Compares the floats exactly and looks at the four channels only; names, locations and child
// elements play no part.
bool KT_Colour::isSameRGBA(const KT_Colour& a, const KT_Colour& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}
