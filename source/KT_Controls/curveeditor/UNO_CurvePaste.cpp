/*
 * Turns clipboard content into changes to a target curve: a number sets the height of the selected
 * points, anything else is taken as a whole curve. The entry type picks the reader, and plain text
 * is told apart by marker strings. classifyClipboard reports the kind of content without touching
 * a curve and asks for the types in the same order as the paste does, so the two need to be
 * changed together. Curves parsed here end in pasteWhole, which leaves the target alone when it
 * refuses a source.
 */
#include "UNO_CurvePaste.h"

#include "KT_Clipboard.h"
#include "KT_CurveFromQZM.h"
#include "KT_Log.h"
#include "KT_NumberText.h"
#include "KT_SvgCurves.h"
#include "KT_UnorderedSpline.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace UnoSpline;

namespace {

/** The text (or, for a file, the path) of the first item with an entry of that type; none without one. */
std::optional<std::string> findString(const KT_Clipboard::Clipboard& clipboard, int type)
{
    const auto t = static_cast<KT_Clipboard::Type>(type);
    const KT_Clipboard::Item* item = clipboard.findItem({ std::nullopt, { t }, std::nullopt });
    if (!item)
        return std::nullopt;
    // Text wins over a path; an entry that yields neither counts as not found.
    if (std::optional<std::string> text = item->getString(t, true))
        return text;
    if (std::optional<KT_Clipboard::Path> path = item->getPath(t))
        return path->string();
    return std::nullopt;
}

bool contains(const std::string& text, const char* marker)
{
    return text.find(marker) != std::string::npos;
}

bool looksLikeSvg(const std::string& text)
{
    return contains(text, "xml version") && contains(text, "svg version");
}

bool looksLikeCurveText(const std::string& text)
{
    return contains(text, "// y-zo Bezier Curve") && contains(text, "// Version 1.0");
}

bool looksLikeFittingScript(const std::string& text)
{
    return contains(text, "FitCurve ") && contains(text, "MaxPoints");
}

/** Pastes source over target on a copy; a source of fewer than two points would leave a broken curve, so it
    is refused and the target stays. */
bool pasteWhole(Array& target, const Array& source)
{
    if (source.numPoints < 2) {
        debugPrint("too few points");
        return false;
    }
    auto work = std::make_unique<Array>(target);
    work->pasteCurve(source, true);
    target = *work;
    return true;
}

// Has no check of its own on the parse: a result of fewer than two points is turned away by
// pasteWhole.
bool pasteSvg(Array& target, const std::string& text)
{
    const Array parsed = fromSvgText(text);
    return pasteWhole(target, parsed);
}

// A std::string can hold NULs within its size, and the count stops at the first: "50" followed by
// two NULs has size 4 but gives 2.
size_t lengthToNul(const std::string& text)
{
    return std::strlen(text.c_str());
}

} // namespace

bool readPasteNumber(const std::string& text, float& value)
{
    const size_t length = lengthToNul(text);
    // At most 19 characters leave the last of the 20 zeroed bytes as terminator, so the scans
    // below stop inside the buffer.
    if (length == 0 || length > 19)
        return false;
    char buffer[20] = {};
    std::memcpy(buffer, text.data(), length);
    const char* p = buffer;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
        ++p;
    // Only plain decimals count: strtof would also take "inf", "nan" and hexadecimal forms.
    const char* q = p;
    if (*q == '+' || *q == '-')
        ++q;
    bool digit = false;
    while (std::isdigit(static_cast<unsigned char>(*q))) {
        ++q;
        digit = true;
    }
    if (*q == '.') {
        ++q;
        while (std::isdigit(static_cast<unsigned char>(*q))) {
            ++q;
            digit = true;
        }
    }
    // At least one digit is needed on either side of the point: "5.", "-.5" and "+7" pass this
    // check, "." and "-" do not. The scan does not look at what follows the number.
    if (!digit)
        return false;
    float v = 0;
    if (KT_STD::readDecimal(p, v) == 0 || !std::isfinite(v))
        return false;
    // Written only after the reading succeeded and proved finite, so on false the caller's value
    // is unchanged.
    value = v;
    return true;
}

namespace UnoSpline {

bool pasteQZM(Array& target, UNO_Edit_QZM_Handler* handler, const std::string& text)
{
    // A handler takes over completely: its result is returned as it is, and the point count check
    // below applies only to the built-in reader.
    if (handler)
        return handler->importScript(text.c_str(), target);
    std::string message;
    const auto read = std::make_unique<Array>(curveFromQZM(text.c_str(), message));
    // The reader reports success through the message text, so this comparison has to match it
    // exactly.
    if (message != "SUCCESS") {
        debugPrint(KT_LogLevel::warning, "pasteQZM not successful...");
        debugPrint(KT_LogLevel::warning, "%s", message.c_str());
        return false;
    }
    if (read->numPoints > 1) {
        debugPrint("pasteQZM SUCCESSFUL");
        return pasteWhole(target, *read);
    }
    debugPrint("too few points");
    return false;
}

bool pasteIntoCurve(const KT_Clipboard::Clipboard& clipboard, Array& target, UNO_Edit_QZM_Handler* handler)
{
    // Only a handler can import a wav file; without one such an entry is passed over and the other
    // types get their turn.
    if (handler) {
        if (const std::optional<std::string> path = findString(clipboard, CurvePasteType::kWav)) {
            debugPrint("Paste .wav into curve with %d points", target.numPoints);
            return handler->importWav(path->c_str(), target);
        }
    }
    // From here on the first type found settles the result: if its paste fails, the types after it
    // are not tried.
    if (const std::optional<std::string> script = findString(clipboard, CurvePasteType::kScript))
        return pasteQZM(target, handler, *script);
    if (const std::optional<std::string> svg = findString(clipboard, CurvePasteType::kSvg)) {
        if (svg->size() > 10 && looksLikeSvg(*svg))
            return pasteSvg(target, *svg);
        return false;
    }
    if (const std::optional<std::string> text = findString(clipboard, CurvePasteType::kText)) {
        // The length limits match the first marker of each test (11, 20 and 9 characters), so they
        // only spare a search that could not succeed.
        if (text->size() > 10 && looksLikeSvg(*text))
            return pasteSvg(target, *text);
        if (text->size() > 19 && looksLikeCurveText(*text))
            return pasteQZM(target, handler, *text);
        if (text->size() > 8 && looksLikeFittingScript(*text))
            return pasteQZM(target, handler, *text);
        debugPrint("Pasted Text looks like neither .svg nor .qzm");
        return false;
    }
    return false;
}

} // namespace UnoSpline

int countPasteItemsOnClipboard(const UNO_Curve_BaseController*, const KT_Clipboard::Clipboard& clipboard)
{
    debugPrint("countPasteItemsOnClipboard");
    int count = 0;
    // Counts entries, not items: one item offering both a script and a text adds two. The range
    // test takes in every type numbered from kScript to kText, so a new type number in between
    // would be counted as well.
    for (const KT_Clipboard::Item& item : clipboard.getItems())
        for (const KT_Clipboard::Item::Entry& entry : item.getEntries())
            if (entry.type >= CurvePasteType::kScript && entry.type <= CurvePasteType::kText)
                ++count;
    debugPrint("countPasteItemsOnClipboard %d", count);
    return count;
}

// Returns 2 for a number, 3 for a wav file, 1 for a script or curve text, 4 for SVG and 0 for none
// of these; the first match wins. For wav and script entries it is enough that one is found, while
// SVG and plain text must also show their markers.
int classifyClipboard(const UNO_Curve_BaseController*, const KT_Clipboard::Clipboard& clipboard)
{
    const std::optional<std::string> text = findString(clipboard, CurvePasteType::kText);
    float number = 0;
    if (text && readPasteNumber(*text, number))
        return 2;
    if (findString(clipboard, CurvePasteType::kWav))
        return 3;
    if (findString(clipboard, CurvePasteType::kScript))
        return 1;
    if (const std::optional<std::string> svg = findString(clipboard, CurvePasteType::kSvg); svg && looksLikeSvg(*svg))
        return 4;
    if (text) {
        if (looksLikeSvg(*text))
            return 4;
        if (text->size() >= 20 && looksLikeCurveText(*text))
            return 1;
        if (text->size() >= 9 && looksLikeFittingScript(*text))
            return 1;
    }
    return 0;
}

bool pasteClipboardIntoCurve(UNO_Curve_BaseController*, const KT_Clipboard::Clipboard& clipboard, Array& target,
                             UNO_Edit_QZM_Handler* handler)
{
    // The number test comes before every curve format, so text that reads as a number is never
    // tried as a curve.
    if (const std::optional<std::string> text = findString(clipboard, CurvePasteType::kText)) {
        float number = 0;
        if (readPasteNumber(*text, number)) {
            debugPrint("has a value of %f", double(number));
            // The number is a percentage: 50 gives 0.5, while 150 is held at 1 and -20 at 0.
            const float y = std::clamp(number * 0.01f, 0.0f, 1.0f);
            for (int i = target.rangeBegin(); i < target.rangeEnd(); ++i) {
                if (target.Points[i].has(PointFlag_Selected))
                    target.Points[i].y = y;
            }
            // The number counts as pasted even when no point in the range was selected and nothing
            // changed.
            return true;
        }
    }
    return pasteIntoCurve(clipboard, target, handler);
}
