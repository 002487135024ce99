/*
 * Turns the bytes of an SVG document into a flat list of shapes, with paths, paints and line
 * widths in the unit the caller asks for. A Reader feeds the bytes to expat, whose callbacks keep
 * a stack of inherited attributes and collect shapes and gradients as the elements open and close.
 * Paints that name a gradient, and the mapping of the viewBox to the document's size, wait until
 * the whole input is read, because a gradient may follow the shape that uses it. The first error
 * stops the parser, and the result then holds a message instead of a document. A Reader serves one
 * run, as its state is not reset.
 */
#include "KT_Svg.h"

#include "KT_SvgGeometry.h"
#include "KT_SvgText.h"

#include <expat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace KT_Svg {

namespace {

constexpr double kFontSize = 16; // em and ex have no font to refer to: the usual default
// Bounds the walk along href links in findGradient, so that two gradients referring to each other
// cannot loop for ever.
constexpr int kMaxHrefHops = 32;

enum class PaintKind { None, Colour, CurrentColour, Url };

// A paint as written, before gradients are known. The url is the bare id without '#', and a
// default-constructed value means no paint.
struct PaintSpec {
    PaintKind kind = PaintKind::None;
    // The low byte stays zero so that resolvePaint can OR the opacity into it.
    uint32_t rgb = 0; // 0xRRGGBB00
    std::string url;
    bool hasFallback = false;
    uint32_t fallback = 0;
};

// What an element hands its children (inherited properties) and what its own shapes use.
struct Attributes {
    Transform transform;
    // SVG's initial values: fill is black, stroke is none.
    PaintSpec fill { PaintKind::Colour, 0, {}, false, 0 };
    PaintSpec stroke;
    double fillOpacity = 1;
    double strokeOpacity = 1;
    // Unlike fillOpacity, which a child replaces, this is multiplied: a shape of 0.5 in a group of
    // 0.5 ends at 0.25.
    double opacity = 1; // product along the ancestors
    double strokeWidth = 1;
    FillRule fillRule = FillRule::NonZero;
    uint32_t currentColour = 0;
    std::string id;
    // Cleared by display "none" and never set again further down. Such shapes are still recorded
    // with their flag, while those under hidden are not recorded at all.
    bool visible = true;
    bool hidden = false; // inside defs or another container whose content is not drawn
};

// The type and stops of a gradient element. Stops may stay empty when the gradient borrows them
// through href, which findGradient follows.
struct GradientDef {
    std::string id;
    std::string href;
    PaintType type = PaintType::LinearGradient;
    std::vector<GradientStop> stops;
};

// Decides what start reads among an element's children: a Container takes elements in general, a
// Gradient just its stops, Other nothing.
enum class FrameKind { Container, Gradient, Other };

// One entry for each open element that is not being skipped; end pops it. The gradient is an index
// into mGradients, used for the Gradient kind, and not a pointer, because the vector may
// reallocate as it grows.
struct Frame {
    Attributes attributes;
    FrameKind kind = FrameKind::Container;
    size_t gradient = 0;
};

// A shape whose url paints are resolved once every gradient is known.
struct PendingShape {
    // Its points and stroke width are in the root's user space until finishDocument scales them.
    Shape shape;
    PaintSpec fill;
    PaintSpec stroke;
    double fillOpacity = 1;
    double strokeOpacity = 1;
    uint32_t currentColour = 0;
};

// Drops a namespace prefix, so "xlink:href" and "href" both read as "href". The view points into
// the given string and must not outlive it.
std::string_view localName(const char* name)
{
    const char* colon = std::strrchr(name, ':');
    return colon ? std::string_view(colon + 1) : std::string_view(name);
}

bool isOneOf(std::string_view name, std::initializer_list<std::string_view> names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && Text::isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && Text::isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// Calls apply(name, value) for each "name: value" declaration of a style attribute.
template <typename Apply>
void forEachDeclaration(std::string_view style, Apply&& apply)
{
    while (!style.empty()) {
        // Without a semicolon, find gives npos: substr then takes the whole rest, and the next
        // line empties style to end the loop.
        const size_t semicolon = style.find(';');
        const std::string_view declaration = style.substr(0, semicolon);
        style = semicolon == std::string_view::npos ? std::string_view() : style.substr(semicolon + 1);
        const size_t colon = declaration.find(':');
        // A piece without a colon, such as the empty one after a trailing semicolon, is passed
        // over. The value goes out untrimmed, so the callbacks trim it themselves.
        if (colon != std::string_view::npos)
            apply(trim(declaration.substr(0, colon)), declaration.substr(colon + 1));
    }
}

// Cuts at most max bytes, not inside a UTF-8 sequence.
std::string cutId(std::string_view id)
{
    if (id.size() <= kMaxIdLength)
        return std::string(id);
    // id[n] is the first byte left out, and it exists because the id is longer than n. If it is a
    // continuation byte, the cut would split a character, so n steps back to that character's lead
    // byte and drops it whole.
    size_t n = kMaxIdLength;
    while (n > 0 && (static_cast<unsigned char>(id[n]) & 0xC0) == 0x80)
        --n;
    return std::string(id.substr(0, n));
}

// Pixels in one output unit: "mm" at 96 dpi gives 96 / 25.4, about 3.78. A null or unknown unit
// counts as pixels.
double unitInPixels(const char* units, double dpi)
{
    if (!units || std::strcmp(units, "px") == 0)
        return 1;
    if (std::strcmp(units, "pt") == 0)
        return dpi / 72.0;
    if (std::strcmp(units, "pc") == 0)
        return dpi / 6.0;
    if (std::strcmp(units, "mm") == 0)
        return dpi / 25.4;
    if (std::strcmp(units, "cm") == 0)
        return dpi / 2.54;
    if (std::strcmp(units, "in") == 0)
        return dpi;
    return 1;
}

class Reader {
public:
    Reader(double dpi) : mDpi(dpi) {}

    ParseResult run(const char* bytes, size_t length, const char* units);

private:
    static void XMLCALL onStart(void* self, const XML_Char* name, const XML_Char** attributes)
    {
        static_cast<Reader*>(self)->start(name, attributes);
    }
    static void XMLCALL onEnd(void* self, const XML_Char* name) { static_cast<Reader*>(self)->end(name); }

    void start(const char* name, const char** attributes);
    void end(const char* name);
    void fail(const std::string& reason);

    void applyAttributes(Attributes& a, const char** attributes);
    void applyProperty(Attributes& a, std::string_view name, std::string_view value);
    bool parseLength(std::string_view text, double reference, double& out) const;
    bool parsePaint(std::string_view text, PaintSpec& out) const;
    static bool parseOpacity(std::string_view text, double& out);
    const char* attribute(const char** attributes, const char* name) const;

    void readRoot(const char** attributes);
    void addShape(std::string_view element, const Attributes& a, const char** attributes);
    void addStop(GradientDef& gradient, const Attributes& parent, const char** attributes);
    void finishDocument(Document& doc, double outputUnit);
    Paint resolvePaint(const PaintSpec& spec, double opacity, uint32_t currentColour);
    const GradientDef* findGradient(const std::string& id) const;

    // Valid only while run is parsing; fail needs it for the line number and to stop the parser.
    XML_Parser mParser = nullptr;
    double mDpi;
    std::string mError;
    bool mSeenRoot = false;
    // Counts all open elements, skipped ones included, so the nesting limit holds inside skipped
    // content too.
    int mDepth = 0;
    // Number of open elements within the skipped subtree, its top included; 0 when elements are
    // being read. Skipped elements have no frame on mStack.
    int mSkipDepth = 0;
    std::vector<Frame> mStack;
    std::vector<GradientDef> mGradients;
    std::unordered_map<std::string, size_t> mGradientIds;
    std::vector<PendingShape> mShapes;
    // Shared by all shapes: addShape lends it to a new PathBuilder for each one, so the limit is
    // for the document and not for a single path.
    size_t mPointBudget = kMaxPoints;

    // The root's size and viewBox, in pixels.
    bool mHasWidth = false, mHasHeight = false;
    double mWidth = 0, mHeight = 0;
    bool mHasViewBox = false;
    // x, y, width, height. Without a viewBox, readRoot still fills the last two as the reference
    // for percentages, so test mHasViewBox before using it as a mapping.
    double mViewBox[4] = {};
    double mAlignX = 0.5, mAlignY = 0.5;
    int mAspect = 0; // 0 meet, 1 slice, 2 none
};

// Keeps the first reason and ignores later ones. Call it only during parsing, as it asks the
// parser for its line. Expat may still deliver a callback after being stopped, which is why start
// and end test mError first.
void Reader::fail(const std::string& reason)
{
    if (!mError.empty())
        return;
    mError = reason + " at line " + std::to_string(XML_GetCurrentLineNumber(mParser));
    XML_StopParser(mParser, XML_FALSE);
}

// Expat passes names and values in turn, ended by a null. The first match in document order wins,
// whatever its prefix.
const char* Reader::attribute(const char** attributes, const char* name) const
{
    for (const char** a = attributes; *a; a += 2)
        if (localName(a[0]) == name)
            return a[1];
    return nullptr;
}

// Converts a length to pixels; reference is what 100% stands for. At 96 dpi "1in" gives 96 and
// "2em" gives 32. On failure out is untouched, which callers use to keep their defaults.
bool Reader::parseLength(std::string_view text, double reference, double& out) const
{
    Text t(text.data(), text.data() + text.size());
    t.skipSpace();
    double v = 0;
    if (!t.number(v))
        return false;
    double factor = 1;
    if (t.consume('%'))
        factor = reference / 100.0;
    else if (t.consumeWord("px"))
        factor = 1;
    else if (t.consumeWord("pt"))
        factor = mDpi / 72.0;
    else if (t.consumeWord("pc"))
        factor = mDpi / 6.0;
    else if (t.consumeWord("mm"))
        factor = mDpi / 25.4;
    else if (t.consumeWord("cm"))
        factor = mDpi / 2.54;
    else if (t.consumeWord("in"))
        factor = mDpi;
    else if (t.consumeWord("em"))
        factor = kFontSize;
    else if (t.consumeWord("ex"))
        factor = kFontSize / 2;
    t.skipSpace();
    // Text left over, such as an unknown unit, rejects the whole value, as does a product too
    // large for a double.
    if (!t.atEnd() || !std::isfinite(v * factor))
        return false;
    out = v * factor;
    return true;
}

// Reads none, currentColor, url(#id) with an optional fallback, or a colour. False leaves out
// untouched, so an unreadable value keeps the inherited paint.
bool Reader::parsePaint(std::string_view text, PaintSpec& out) const
{
    text = trim(text);
    if (text == "none") {
        out = PaintSpec {};
        return true;
    }
    if (text == "currentColor") {
        out = PaintSpec { PaintKind::CurrentColour, 0, {}, false, 0 };
        return true;
    }
    if (text.substr(0, 4) == "url(") {
        const size_t close = text.find(')');
        if (close == std::string_view::npos)
            return false;
        std::string_view ref = trim(text.substr(4, close - 4));
        // The id may be quoted inside the parentheses; the size test keeps a lone quote from
        // counting as a pair.
        if (ref.size() >= 2 && (ref.front() == '\'' || ref.front() == '"') && ref.back() == ref.front())
            ref = ref.substr(1, ref.size() - 2);
        // Only references within the same document are taken.
        if (ref.empty() || ref.front() != '#')
            return false;
        PaintSpec spec { PaintKind::Url, 0, std::string(ref.substr(1)), false, 0 };
        const std::string_view rest = trim(text.substr(close + 1));
        // What follows the parenthesis is the fallback: "url(#g) red" keeps red for when g gives
        // no stops. With nothing there, or "none", a failed reference paints nothing.
        if (!rest.empty() && rest != "none") {
            const auto c = parseColour(rest.data(), rest.size());
            if (!c)
                return false;
            spec.hasFallback = true;
            spec.fallback = *c & 0xffffff00u;
        }
        out = std::move(spec);
        return true;
    }
    const auto c = parseColour(text.data(), text.size());
    if (!c)
        return false;
    out = PaintSpec { PaintKind::Colour, *c & 0xffffff00u, {}, false, 0 };
    return true;
}

// Takes a number or a percentage and clamps it: "50%" gives 0.5 and "1.7" gives 1. On failure out
// is untouched.
bool Reader::parseOpacity(std::string_view text, double& out)
{
    Text t(text.data(), text.data() + text.size());
    t.skipSpace();
    double v = 0;
    if (!t.number(v))
        return false;
    if (t.consume('%'))
        v /= 100.0;
    t.skipSpace();
    if (!t.atEnd())
        return false;
    out = std::clamp(v, 0.0, 1.0);
    return true;
}

// Sets one property, from an attribute or a style declaration. Names it does not know are ignored,
// and a value that cannot be read leaves the inherited one in place.
void Reader::applyProperty(Attributes& a, std::string_view name, std::string_view value)
{
    value = trim(value);
    if (value == "inherit")
        return; // inherited properties already hold the parent's value
    // Lengths that are neither horizontal nor vertical take their percentages from this: for a 300
    // by 400 viewBox it is about 353.6, so a stroke-width of 1% is about 3.54.
    const double diagonal = std::sqrt((mViewBox[2] * mViewBox[2] + mViewBox[3] * mViewBox[3]) / 2.0);
    double number = 0;
    if (name == "fill") {
        parsePaint(value, a.fill);
    } else if (name == "stroke") {
        parsePaint(value, a.stroke);
    } else if (name == "fill-opacity") {
        if (parseOpacity(value, number))
            a.fillOpacity = number;
    } else if (name == "stroke-opacity") {
        if (parseOpacity(value, number))
            a.strokeOpacity = number;
    } else if (name == "opacity") {
        if (parseOpacity(value, number))
            a.opacity *= number;
    } else if (name == "stroke-width") {
        if (parseLength(value, diagonal, number) && number >= 0)
            a.strokeWidth = number;
    } else if (name == "fill-rule") {
        if (value == "evenodd")
            a.fillRule = FillRule::EvenOdd;
        else if (value == "nonzero")
            a.fillRule = FillRule::NonZero;
    } else if (name == "display") {
        if (value == "none")
            a.visible = false;
    } else if (name == "color") {
        if (const auto c = parseColour(value.data(), value.size()))
            a.currentColour = *c & 0xffffff00u;
    }
}

// Applies an element's attributes on top of the values copied from its parent. The style attribute
// is put aside until the end, because it may come before the attributes it overrides.
void Reader::applyAttributes(Attributes& a, const char** attributes)
{
    const char* style = nullptr;
    for (const char** at = attributes; *at; at += 2) {
        const std::string_view name = localName(at[0]);
        if (name == "style")
            style = at[1];
        else if (name == "id")
            a.id = cutId(at[1]);
        else if (name == "transform") {
            Transform local;
            // The element's own transform acts first, then those of its ancestors. A list that
            // does not parse leaves the inherited transform alone.
            if (parseTransform(at[1], std::strlen(at[1]), local))
                a.transform = a.transform.then(local);
        } else
            applyProperty(a, name, at[1]);
    }
    // Declarations of the style attribute win over the attributes.
    if (style)
        forEachDeclaration(style, [&](std::string_view name, std::string_view value) { applyProperty(a, name, value); });
}

// Reads the root's viewBox, size and alignment. It must run before any applyAttributes or
// addShape, since their percentages refer to mViewBox.
void Reader::readRoot(const char** attributes)
{
    if (const char* vb = attribute(attributes, "viewBox")) {
        Text t(vb);
        double v[4];
        bool ok = true;
        for (double& x : v) {
            t.skipSeparator();
            ok = ok && t.number(x);
        }
        t.skipSeparator();
        // A positive width and height are required here, because finishDocument divides by them.
        // Otherwise the viewBox is treated as absent.
        if (ok && t.atEnd() && v[2] > 0 && v[3] > 0) {
            mHasViewBox = true;
            std::copy(v, v + 4, mViewBox);
        }
    }
    // Percentages of the root refer to a viewport we do not have: such a size counts as missing.
    auto readSize = [&](const char* name, bool& has, double& out) {
        const char* text = attribute(attributes, name);
        if (!text || std::strchr(text, '%'))
            return;
        double v = 0;
        if (parseLength(text, 0, v) && v > 0) {
            has = true;
            out = v;
        }
    };
    readSize("width", mHasWidth, mWidth);
    readSize("height", mHasHeight, mHeight);
    if (!mHasViewBox) {
        // Percentages inside refer to the document's size, when it has one.
        mViewBox[2] = mHasWidth ? mWidth : 100;
        mViewBox[3] = mHasHeight ? mHeight : 100;
    }
    if (const char* par = attribute(attributes, "preserveAspectRatio")) {
        std::string_view p = trim(par);
        if (p.substr(0, 5) == "defer")
            p = trim(p.substr(5));
        if (p.substr(0, 4) == "none") {
            mAspect = 2;
        } else if (p.size() >= 8) {
            // In "xMidYMax" the characters at 1 to 3 and 5 to 7 name the alignment, giving 0.5 and
            // 1.0: the share of the free space put before the drawing. Words other than Min and
            // Max count as Mid.
            auto align = [](std::string_view s) { return s == "Min" ? 0.0 : s == "Max" ? 1.0 : 0.5; };
            mAlignX = align(p.substr(1, 3));
            mAlignY = align(p.substr(5, 3));
            if (trim(p.substr(8)) == "slice")
                mAspect = 1;
        }
    }
}

// Opens an element: either pushes a frame or begins or deepens a skip, so that end can undo
// exactly one of the two. A path that does neither must call fail.
void Reader::start(const char* rawName, const char** attributes)
{
    if (!mError.empty())
        return;
    if (++mDepth > kMaxDepth) {
        fail("elements nested deeper than " + std::to_string(kMaxDepth));
        return;
    }
    // In a text element holding a tspan, the count goes 1, 2, then 1, 0 as they close, and mStack
    // is not touched.
    if (mSkipDepth > 0) {
        ++mSkipDepth;
        return;
    }
    const std::string_view name = localName(rawName);
    if (!mSeenRoot) {
        if (name != "svg") {
            fail("not an SVG document (the root element is <" + std::string(name.substr(0, 64)) + ">)");
            return;
        }
        mSeenRoot = true;
        readRoot(attributes);
        Frame root;
        applyAttributes(root.attributes, attributes);
        mStack.push_back(std::move(root));
        return;
    }
    // This reference into mStack is valid until the push_back at the end of the function.
    const Frame& parent = mStack.back();
    if (parent.kind != FrameKind::Container) {
        // Stops live in gradients; nothing else inside a gradient or a leaf is read.
        if (parent.kind == FrameKind::Gradient && name == "stop")
            addStop(mGradients[parent.gradient], parent.attributes, attributes);
        // The stop itself is skipped as well once read, so its own children are ignored and end
        // finds no frame to pop for it.
        mSkipDepth = 1;
        return;
    }
    // Starting from a copy of the parent's attributes is what makes properties inherit. The id
    // comes along too, so a shape without one carries that of the nearest ancestor that has one.
    Frame frame { parent.attributes, FrameKind::Container, 0 };
    frame.attributes.visible = parent.attributes.visible;
    if (isOneOf(name, { "g", "a", "switch", "svg" })) {
        applyAttributes(frame.attributes, attributes);
    } else if (isOneOf(name, { "defs", "symbol", "clipPath", "mask", "pattern", "marker" })) {
        applyAttributes(frame.attributes, attributes);
        // Stops shapes from being recorded in here, but gradients are still read, as defs is their
        // usual place.
        frame.attributes.hidden = true;
    } else if (name == "linearGradient" || name == "radialGradient") {
        if (mGradients.size() >= kMaxGradients) {
            fail("more than " + std::to_string(kMaxGradients) + " gradients");
            return;
        }
        GradientDef g;
        g.type = name == "linearGradient" ? PaintType::LinearGradient : PaintType::RadialGradient;
        // Kept in full and not cut like a shape's id, so that it matches the full id stored for a
        // url paint.
        if (const char* id = attribute(attributes, "id"))
            g.id = id;
        if (const char* href = attribute(attributes, "href")) {
            std::string_view h = trim(href);
            if (!h.empty() && h.front() == '#')
                g.href = std::string(h.substr(1));
        }
        applyAttributes(frame.attributes, attributes); // for currentColor of the stops
        frame.kind = FrameKind::Gradient;
        // Must be taken before the gradient is appended below, when the size equals its coming
        // index.
        frame.gradient = mGradients.size();
        if (!g.id.empty())
            mGradientIds.emplace(g.id, mGradients.size()); // the first of an id counts
        mGradients.push_back(std::move(g));
    } else if (isOneOf(name, { "path", "rect", "circle", "ellipse", "line", "polyline", "polygon" })) {
        applyAttributes(frame.attributes, attributes);
        frame.kind = FrameKind::Other;
        if (!frame.attributes.hidden)
            addShape(name, frame.attributes, attributes);
    } else {
        mSkipDepth = 1; // text, images, use, style sheets and unknown elements
        return;
    }
    mStack.push_back(std::move(frame));
}

// Undoes what start did for the element: one level of skipping, or one frame.
void Reader::end(const char*)
{
    if (!mError.empty())
        return;
    --mDepth;
    if (mSkipDepth > 0) {
        --mSkipDepth;
        return;
    }
    if (!mStack.empty())
        mStack.pop_back();
}

// Appends a stop to the gradient. The parent attributes supply the colour that currentColor stands
// for.
void Reader::addStop(GradientDef& gradient, const Attributes& parent, const char** attributes)
{
    if (gradient.stops.size() >= kMaxStops) {
        fail("a gradient with more than " + std::to_string(kMaxStops) + " stops");
        return;
    }
    double offset = 0;
    uint32_t colour = 0;
    double opacity = 1;
    auto apply = [&](std::string_view name, std::string_view value) {
        value = trim(value);
        if (name == "offset") {
            double v = 0;
            if (parseOpacity(value, v)) // a number or a percentage, clamped to 0..1
                offset = v;
        } else if (name == "stop-color") {
            if (value == "currentColor")
                colour = parent.currentColour;
            else if (const auto c = parseColour(value.data(), value.size()))
                colour = *c & 0xffffff00u;
        } else if (name == "stop-opacity") {
            parseOpacity(value, opacity);
        }
    };
    const char* style = nullptr;
    for (const char** at = attributes; *at; at += 2) {
        if (localName(at[0]) == "style")
            style = at[1];
        else
            apply(localName(at[0]), at[1]);
    }
    // Applied last so that style declarations win over the plain attributes.
    if (style)
        forEachDeclaration(style, apply);
    // Offsets never decrease: a stop at 0.3 after one at 0.6 is moved to 0.6.
    if (!gradient.stops.empty())
        offset = std::max(offset, double(gradient.stops.back().offset));
    // The colour's low byte is clear, so the opacity fits in by OR: red at 0.5 becomes 0xFF000080,
    // as 127.5 rounds to 128.
    gradient.stops.push_back({ colour | uint32_t(std::lround(opacity * 255)), float(offset) });
}

// Turns a shape element into paths and records it with its paints still unresolved. The builder
// applies the element's transform to the points, so none needs to be kept with the shape.
void Reader::addShape(std::string_view element, const Attributes& a, const char** attributes)
{
    if (mShapes.size() >= kMaxShapes) {
        fail("more than " + std::to_string(kMaxShapes) + " shapes");
        return;
    }
    PendingShape pending;
    Shape& shape = pending.shape;
    shape.id = a.id;
    shape.opacity = float(a.opacity);
    // Points are transformed by the builder but the line width is not, so it is scaled here: width
    // 2 under scale(3) becomes 6. An uneven scale is averaged.
    shape.strokeWidth = float(a.strokeWidth * a.transform.averageScale());
    shape.fillRule = a.fillRule;
    shape.visible = a.visible;
    pending.fill = a.fill;
    pending.stroke = a.stroke;
    pending.fillOpacity = a.fillOpacity;
    pending.strokeOpacity = a.strokeOpacity;
    pending.currentColour = a.currentColour;

    PathBuilder b(a.transform, shape.paths, mPointBudget);
    // An absent or unreadable attribute gives the fallback. The reference is the viewBox width for
    // horizontal lengths, its height for vertical ones.
    auto length = [&](const char* name, double reference, double fallback = 0) {
        double v = fallback;
        if (const char* text = attribute(attributes, name))
            parseLength(text, reference, v);
        return v;
    };
    const double vw = mViewBox[2], vh = mViewBox[3];
    const double diagonal = std::sqrt((vw * vw + vh * vh) / 2.0);
    constexpr double kappa = 0.5522847493; // the handle length of a quarter circle of radius 1

    // Four cubics, one for each quarter, starting and ending at the rightmost point. The handles
    // are kappa times the radius along the tangent.
    auto ellipse = [&](double cx, double cy, double rx, double ry) {
        b.moveTo(cx + rx, cy);
        b.cubicTo(cx + rx, cy + ry * kappa, cx + rx * kappa, cy + ry, cx, cy + ry);
        b.cubicTo(cx - rx * kappa, cy + ry, cx - rx, cy + ry * kappa, cx - rx, cy);
        b.cubicTo(cx - rx, cy - ry * kappa, cx - rx * kappa, cy - ry, cx, cy - ry);
        b.cubicTo(cx + rx * kappa, cy - ry, cx + rx, cy - ry * kappa, cx + rx, cy);
        b.close();
    };

    if (element == "path") {
        if (const char* d = attribute(attributes, "d"))
            parsePathData(d, std::strlen(d), b);
    } else if (element == "rect") {
        const double x = length("x", vw), y = length("y", vh);
        const double w = length("width", vw), h = length("height", vh);
        // -1 marks a radius that was not given; it then takes the other one's value, so rx="5"
        // alone rounds both ways by 5.
        double rx = length("rx", vw, -1), ry = length("ry", vh, -1);
        if (rx < 0 && ry >= 0)
            rx = ry;
        if (ry < 0 && rx >= 0)
            ry = rx;
        rx = std::clamp(rx, 0.0, w / 2);
        ry = std::clamp(ry, 0.0, h / 2);
        // A rect without a positive width and height adds no points and so leaves no record.
        if (w > 0 && h > 0) {
            if (rx == 0 || ry == 0) {
                b.moveTo(x, y);
                b.lineTo(x + w, y);
                b.lineTo(x + w, y + h);
                b.lineTo(x, y + h);
                b.close();
            } else {
                // Distance of the curve handles from the corner, not from the arc's end: a radius
                // of 10 puts them about 4.48 away from it.
                const double kx = rx * (1 - kappa), ky = ry * (1 - kappa);
                b.moveTo(x + rx, y);
                b.lineTo(x + w - rx, y);
                b.cubicTo(x + w - kx, y, x + w, y + ky, x + w, y + ry);
                b.lineTo(x + w, y + h - ry);
                b.cubicTo(x + w, y + h - ky, x + w - kx, y + h, x + w - rx, y + h);
                b.lineTo(x + rx, y + h);
                b.cubicTo(x + kx, y + h, x, y + h - ky, x, y + h - ry);
                b.lineTo(x, y + ry);
                b.cubicTo(x, y + ky, x + kx, y, x + rx, y);
                b.close();
            }
        }
    } else if (element == "circle") {
        const double r = length("r", diagonal);
        if (r > 0)
            ellipse(length("cx", vw), length("cy", vh), r, r);
    } else if (element == "ellipse") {
        const double rx = length("rx", vw), ry = length("ry", vh);
        if (rx > 0 && ry > 0)
            ellipse(length("cx", vw), length("cy", vh), rx, ry);
    } else if (element == "line") {
        b.moveTo(length("x1", vw), length("y1", vh));
        b.lineTo(length("x2", vw), length("y2", vh));
    } else { // polyline, polygon
        if (const char* points = attribute(attributes, "points")) {
            Text t(points);
            bool first = true;
            double x = 0, y = 0;
            t.skipSpace();
            while (!b.overflowed() && t.number(x)) {
                t.skipSeparator();
                // A last x without its y is dropped, and the points before it stay.
                if (!t.number(y))
                    break;
                t.skipSeparator();
                if (first)
                    b.moveTo(x, y);
                else
                    b.lineTo(x, y);
                first = false;
            }
            if (element == "polygon")
                b.close();
        }
    }
    // The last path may still be open, as with a line or polyline; without this call it would not
    // reach shape.paths.
    b.finish();
    // Running out of points fails the whole document instead of returning a shortened drawing.
    if (b.overflowed()) {
        fail("more than " + std::to_string(kMaxPoints) + " points");
        return;
    }
    if (shape.paths.empty())
        return; // nothing to draw: no record
    mShapes.push_back(std::move(pending));
}

const GradientDef* Reader::findGradient(const std::string& id) const
{
    // Follows href links to the first gradient with stops; a cycle or a chain too long gives none.
    const auto it = mGradientIds.find(id);
    if (it == mGradientIds.end())
        return nullptr;
    const GradientDef* g = &mGradients[it->second];
    const GradientDef* own = g;
    // Stops at the first gradient with stops of its own, at a link that leads nowhere, or after
    // kMaxHrefHops links.
    for (int hop = 0; hop < kMaxHrefHops && g->stops.empty() && !g->href.empty(); ++hop) {
        const auto next = mGradientIds.find(g->href);
        if (next == mGradientIds.end())
            break;
        g = &mGradients[next->second];
    }
    if (g->stops.empty())
        return own; // no stops anywhere: the caller treats it as none
    return g;
}

// Turns a paint specification into its final form. It needs the complete gradient list, so call it
// after parsing.
Paint Reader::resolvePaint(const PaintSpec& spec, double opacity, uint32_t currentColour)
{
    Paint paint;
    // Opacity as the low byte of an RGBA colour. It goes into plain and fallback colours; a
    // gradient's stops are copied with the opacity they already have.
    const uint32_t alpha = uint32_t(std::lround(std::clamp(opacity, 0.0, 1.0) * 255));
    switch (spec.kind) {
    case PaintKind::None:
        break;
    case PaintKind::Colour:
    case PaintKind::CurrentColour:
        paint.type = PaintType::Colour;
        paint.rgba = (spec.kind == PaintKind::Colour ? spec.rgb : currentColour) | alpha;
        break;
    case PaintKind::Url: {
        const GradientDef* g = findGradient(spec.url);
        if (g && !g->stops.empty()) {
            // The lookup with at cannot fail here, since findGradient has just found the same id.
            const auto& own = mGradients[mGradientIds.at(spec.url)];
            paint.type = own.type; // the referring gradient's kind, the inherited stops
            paint.stops = g->stops;
        } else if (spec.hasFallback) {
            paint.type = PaintType::Colour;
            paint.rgba = spec.fallback | alpha;
        }
        break;
    }
    }
    return paint;
}

// Maps the collected shapes from user space to the document's size and the output unit, resolves
// their paints and moves them into doc, so mShapes is used up.
void Reader::finishDocument(Document& doc, double outputUnit)
{
    // The viewBox places the user space into the document's size.
    double sx = 1, sy = 1, tx = 0, ty = 0;
    // A size that is not given comes from the viewBox, and is 0 when there is none either.
    double width = mHasWidth ? mWidth : mHasViewBox ? mViewBox[2] : 0;
    double height = mHasHeight ? mHeight : mHasViewBox ? mViewBox[3] : 0;
    if (mHasViewBox) {
        sx = width / mViewBox[2];
        sy = height / mViewBox[3];
        if (mAspect != 2) {
            // Meet takes the smaller scale so that everything fits, slice the larger so that the
            // area is filled. For a 200 by 100 document and viewBox "0 0 50 50" the scales are 4
            // and 2, so meet uses 2.
            const double s = mAspect == 0 ? std::min(sx, sy) : std::max(sx, sy);
            sx = sy = s;
        }
        // Shares out the space left over and moves the viewBox origin to the edge. In the example
        // above, centred, tx is (200 - 100) * 0.5 = 50 and ty is 0.
        tx = (width - mViewBox[2] * sx) * mAlignX - mViewBox[0] * sx;
        ty = (height - mViewBox[3] * sy) * mAlignY - mViewBox[1] * sy;
    }
    const double scale = 1.0 / outputUnit;
    // A line has one width, so unequal scales, possible when the aspect is "none", are averaged: 4
    // and 2 give 3.
    const double widthScale = (sx + sy) * 0.5 * scale;
    doc.width = float(width * scale);
    doc.height = float(height * scale);
    if (!std::isfinite(doc.width) || !std::isfinite(doc.height)) {
        doc.width = 0;
        doc.height = 0;
    }
    doc.shapes.reserve(mShapes.size());
    for (PendingShape& pending : mShapes) {
        Shape& shape = pending.shape;
        shape.fill = resolvePaint(pending.fill, pending.fillOpacity, pending.currentColour);
        shape.stroke = resolvePaint(pending.stroke, pending.strokeOpacity, pending.currentColour);
        shape.strokeWidth = float(shape.strokeWidth * widthScale);
        if (!std::isfinite(shape.strokeWidth))
            shape.strokeWidth = 0;
        // Points beyond float range or made of infinities leave their path out.
        for (Path& path : shape.paths)
            for (Point& p : path.points) {
                p.x = float((p.x * sx + tx) * scale);
                p.y = float((p.y * sy + ty) * scale);
            }
        std::erase_if(shape.paths, [](const Path& path) {
            return std::any_of(path.points.begin(), path.points.end(),
                [](const Point& p) { return !std::isfinite(p.x) || !std::isfinite(p.y); });
        });
        // A shape whose paths were all removed is left out, as addShape does with empty ones.
        if (!shape.paths.empty())
            doc.shapes.push_back(std::move(shape));
    }
}

// Checks the input, parses it in one piece and then builds the document. Either error or document
// is filled in.
ParseResult Reader::run(const char* bytes, size_t length, const char* units)
{
    ParseResult result;
    if (!bytes && length > 0) {
        result.error = "no data";
        return result;
    }
    // Checked before the length is narrowed to the int that XML_Parse takes.
    if (length > kMaxInputBytes) {
        result.error = "document larger than " + std::to_string(kMaxInputBytes >> 20) + " MiB";
        return result;
    }
    mParser = XML_ParserCreate(nullptr);
    if (!mParser) {
        result.error = "out of memory";
        return result;
    }
    // No external entity is ever loaded: no handler for them, no parameter entities.
    XML_SetParamEntityParsing(mParser, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetUserData(mParser, this);
    XML_SetElementHandler(mParser, &Reader::onStart, &Reader::onEnd);
    const XML_Status status = XML_Parse(mParser, bytes ? bytes : "", int(length), XML_TRUE);
    // When fail stopped the parser the status is an error too, so its own message is kept and not
    // replaced by expat's.
    if (mError.empty() && status != XML_STATUS_OK)
        mError = std::string("XML error: ") + XML_ErrorString(XML_GetErrorCode(mParser)) + " at line "
            + std::to_string(XML_GetCurrentLineNumber(mParser));
    if (mError.empty() && !mSeenRoot)
        mError = "not an SVG document (no root element) at line 1";
    // Both messages above ask the parser for its state, so it is freed after them. Nothing later
    // may call fail.
    XML_ParserFree(mParser);
    mParser = nullptr;
    if (!mError.empty()) {
        result.error = mError;
        return result;
    }
    Document doc;
    finishDocument(doc, unitInPixels(units, mDpi));
    result.document = std::move(doc);
    return result;
}

} // namespace

ParseResult parse(const char* bytes, size_t length, const char* units, float dpi)
{
    // A zero, negative, infinite or NaN resolution falls back to 96, so the unit factors stay
    // finite and above zero.
    Reader reader(dpi > 0 && std::isfinite(dpi) ? dpi : 96.0);
    return reader.run(bytes, length, units);
}

} // namespace KT_Svg
