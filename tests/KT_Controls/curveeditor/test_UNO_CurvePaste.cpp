/*
 * Sorts clipboard contents into kinds and pastes them into a curve, checking both the result and
 * the refusals. The helpers build clipboards from pairs of type number and text, and the tests
 * hand these to the classifier or to a paste function. They then look at the target's points, the
 * calls a handler received and the captured log. A refused paste must leave the target byte for
 * byte as it was, so several tests keep a copy from before the call. The last test also changes
 * the working folder of the whole process and has to put it back.
 */
#include "CommandFixture.h"
#include "LogCapture.h"
#include "UNO_CurvePaste.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

using namespace UnoSpline;

namespace {

// Adds one item per entry, in the given order. The type is a plain int so that a test can also
// pass a number the classifier does not serve, such as 30. In these tests 20 carries scripts, 21
// SVG images, 22 wav paths and 23 plain text.
KT_Clipboard::Clipboard clipboardOf(std::initializer_list<std::pair<int, std::string>> entries)
{
    KT_Clipboard::Clipboard c;
    for (const auto& [type, text] : entries) {
        KT_Clipboard::Item item;
        item.addString(text, static_cast<KT_Clipboard::Type>(type));
        c.addItem(item);
    }
    return c;
}

// Produces text the paste can read back, header lines included, so the tests need no hand-written
// copy of the format.
std::string curveTextOf(std::initializer_list<vec2> points)
{
    return makeCurve(points).curveToText(false, 1);
}

// Holds both markers the classifier looks for, "xml version" and "svg version". SVG y counts
// downwards, so the middle point at y 0 becomes the peak with curve y 1.
const char* const kSvg = "<?xml version=\"1.0\"?><svg version=\"1.1\" width=\"100\" height=\"100\">"
                         "<path d=\"M 0 100 L 50 0 L 100 100\"/></svg>";

/** Records what the handler was asked to import. */
struct RecordingHandler : UNO_Edit_QZM_Handler {
    // Answers true without touching the curve, so a test sees only that the call arrived and with
    // which text.
    bool importScript(const char* text, Array&) override
    {
        scripts.push_back(text);
        return true;
    }
    bool importWav(const char* path, Array&) override
    {
        wavs.push_back(path);
        return true;
    }
    std::vector<std::string> scripts;
    std::vector<std::string> wavs;
};

// Compares the whole record, so a changed flag or selection range counts as a difference as much
// as a moved point.
bool sameRecord(const Array& a, const Array& b)
{
    return std::memcmp(&a, &b, sizeof(Array)) == 0;
}

} // namespace

TEST(CurvePaste, ClassifiesTheClipboard)
{
    const std::string curveText = curveTextOf({ { 0, 0 }, { 1, 1 } });
    std::string withoutVersion = curveText;
    // "// Version 1.0" is 14 characters long, so just that text goes and the line break stays. The
    // text must contain it, since erase throws when given npos as its position.
    withoutVersion.erase(withoutVersion.find("// Version 1.0"), 14);
    struct Case {
        const char* name;
        KT_Clipboard::Clipboard clipboard;
        int expected;
    };
    // The expected codes are 0 for nothing usable, 1 for curve text or a script, 2 for a number, 3
    // for a wav path and 4 for SVG. A number wins over a script even when the script is the
    // earlier entry. "inf" is refused although C's float parsing accepts it, and a run of 20
    // digits no longer counts as a number.
    const Case cases[] = {
        { "number", clipboardOf({ { 23, "50" } }), 2 },
        { "percent", clipboardOf({ { 23, "50%" } }), 2 },
        { "blank first", clipboardOf({ { 23, " 0.5" } }), 2 },
        { "word", clipboardOf({ { 23, "hello" } }), 0 },
        { "no digit", clipboardOf({ { 23, "-." } }), 0 },
        { "inf", clipboardOf({ { 23, "inf" } }), 0 },
        { "20 characters", clipboardOf({ { 23, "12345678901234567890" } }), 0 },
        { "svg markers reversed", clipboardOf({ { 23, "svg version xml version" } }), 4 },
        { "svg image", clipboardOf({ { 21, kSvg } }), 4 },
        { "svg image without markers", clipboardOf({ { 21, "<svg/>" } }), 0 },
        { "curve text", clipboardOf({ { 23, curveText } }), 1 },
        { "curve text without version", clipboardOf({ { 23, withoutVersion } }), 0 },
        { "fitting script", clipboardOf({ { 23, "FitCurve ID=1 MaxPoints=8" } }), 1 },
        { "script", clipboardOf({ { 20, "Curve ID=1" } }), 1 },
        { "wav", clipboardOf({ { 22, "/tmp/x.wav" } }), 3 },
        { "number before script", clipboardOf({ { 20, "Curve ID=1" }, { 23, "50" } }), 2 },
        { "other type", clipboardOf({ { 30, "50" } }), 0 },
        { "empty", clipboardOf({}), 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(classifyClipboard(nullptr, c.clipboard), c.expected) << c.name;
}

TEST(CurvePaste, ANumberSetsTheSelectedPointsOfTheWorkingRange)
{
    struct Case {
        const char* text;
        float y;
    };
    // Numbers are read as percent and clamped to 0..1: 250 gives 1 and -3 gives 0. Reading stops
    // at the first character that does not belong to the number, so " 25.5abc" gives 0.255.
    for (const Case& c : { Case { "50", 0.5f }, Case { "250", 1 }, Case { "-3", 0 }, Case { " 25.5abc", 0.255f } }) {
        Array a = makeCurve({ { 0, 0.1f }, { 0.3f, 0.2f }, { 0.6f, 0.3f }, { 1, 0.4f } });
        // Point 3 is selected but lies beyond selectionLast, and point 0 is inside the range but
        // not selected. Only points 1 and 2 meet both conditions.
        selectPoints(a, { 1, 2, 3 });
        a.selectionFirst = 0;
        a.selectionLast = 2;
        EXPECT_TRUE(pasteClipboardIntoCurve(nullptr, clipboardOf({ { 23, c.text } }), a, nullptr)) << c.text;
        EXPECT_FLOAT_EQ(a.Points[0].y, 0.1f) << c.text; // unselected
        EXPECT_FLOAT_EQ(a.Points[1].y, c.y) << c.text;
        EXPECT_FLOAT_EQ(a.Points[2].y, c.y) << c.text;
        EXPECT_FLOAT_EQ(a.Points[3].y, 0.4f) << c.text; // outside the working range
    }
}

TEST(CurvePaste, CurveTextNeedsItsHeaderLines)
{
    Array a = makeCurve({ { 0, 0.5f }, { 1, 0.5f } });
    const std::string text = curveTextOf({ { 0, 0 }, { 0.5f, 1 }, { 1, 0 } });
    EXPECT_TRUE(pasteIntoCurve(clipboardOf({ { 23, text } }), a, nullptr));
    ASSERT_EQ(a.numPoints, 3);
    EXPECT_FLOAT_EQ(a.Points[1].y, 1);

    const Array before = a;
    // Cutting at the first "PX" drops the header and keeps intact point lines, which alone do not
    // identify the text as a curve.
    const std::string lines = text.substr(text.find("PX"));
    LogCapture log;
    EXPECT_FALSE(pasteIntoCurve(clipboardOf({ { 23, lines } }), a, nullptr));
    EXPECT_NE(log.take().find("Pasted Text looks like neither .svg nor .qzm"), std::string::npos);
    EXPECT_TRUE(sameRecord(a, before));
}

TEST(CurvePaste, OnePointCurveTextIsRefused)
{
    Array a = makeCurve({ { 0, 0.5f }, { 1, 0.5f } });
    const Array before = a;
    LogCapture log;
    // A single point cannot replace a curve: the refusal is logged and the target keeps its two
    // points.
    EXPECT_FALSE(pasteQZM(a, nullptr, curveTextOf({ { 0.5f, 0.5f } })));
    EXPECT_NE(log.take().find("too few points"), std::string::npos);
    EXPECT_TRUE(sameRecord(a, before));
}

TEST(CurvePaste, AWavPathNeedsAHandler)
{
    const std::string text = curveTextOf({ { 0, 0 }, { 0.5f, 1 }, { 1, 0 } });
    // The wav entry comes first, so the result depends on the handler alone: without one the text
    // entry is used, with one the wav path is passed on.
    const KT_Clipboard::Clipboard c = clipboardOf({ { 22, "/tmp/x.wav" }, { 23, text } });
    Array a = makeCurve({ { 0, 0.5f }, { 1, 0.5f } });
    EXPECT_TRUE(pasteIntoCurve(c, a, nullptr)); // falls through to the curve text
    EXPECT_EQ(a.numPoints, 3);
    RecordingHandler handler;
    EXPECT_TRUE(pasteIntoCurve(c, a, &handler));
    EXPECT_EQ(handler.wavs, (std::vector<std::string> { "/tmp/x.wav" }));
    EXPECT_TRUE(pasteClipboardIntoCurve(nullptr, clipboardOf({ { 20, "Curve ID=1" } }), a, &handler));
    EXPECT_EQ(handler.scripts, (std::vector<std::string> { "Curve ID=1" }));
}

TEST(CurvePaste, SvgImagesAndSvgText)
{
    Array a = makeCurve({ { 0, 0.5f }, { 1, 0.5f } });
    const Array before = a;
    // One character short of the marker "xml version".
    EXPECT_FALSE(pasteIntoCurve(clipboardOf({ { 21, "xml versio" } }), a, nullptr)); // 10 characters
    EXPECT_TRUE(sameRecord(a, before));
    EXPECT_TRUE(pasteIntoCurve(clipboardOf({ { 21, kSvg } }), a, nullptr));
    ASSERT_EQ(a.numPoints, 3);
    EXPECT_NEAR(a.Points[1].y, 1, 1e-5);
    // Starts from the two-point copy, not from a, so that three points afterwards prove that this
    // second paste worked.
    Array b = before;
    EXPECT_TRUE(pasteIntoCurve(clipboardOf({ { 23, kSvg } }), b, nullptr));
    EXPECT_EQ(b.numPoints, 3);
}

TEST(CurvePaste, ScriptsPasteTheirLastCurve)
{
    Array a = makeCurve({ { 0, 0.5f }, { 1, 0.5f } });
    // A script entry needs no header lines. The XY values are the hexadecimal bit patterns of
    // floats: 3f000000 is 0.5 and 3f800000 is 1.
    EXPECT_TRUE(pasteIntoCurve(
        clipboardOf({ { 20, "Curve ID=1\nPX XY='0/0'\nPX XY='3f000000/3f800000'\nPX XY='3f800000/0'" } }), a, nullptr));
    ASSERT_EQ(a.numPoints, 3);
    EXPECT_FLOAT_EQ(a.Points[1].y, 1);
}

// Damaged and hostile clipboard texts reach every paste: nothing is read past the text, no file is written and
// a failed paste leaves the target as it was.
TEST(CurvePasteFuzz, DamagedTextsLeaveTheTargetOrPasteWhole)
{
    TempHome home;
    // The working folder one level down in a folder of the test's own, so "../x.wav" stays inside it too.
    const kt_test::TempFolder scratch("kt_paste_fuzz");
    const std::filesystem::path inside = scratch / "cwd";
    std::filesystem::create_directories(inside);
    const std::filesystem::path cwd = std::filesystem::current_path();
    // The working folder belongs to the whole process. The checks below are EXPECT ones, which do
    // not leave the test early; an ASSERT that failed would skip the line that restores it.
    std::filesystem::current_path(inside);

    const std::string good = curveTextOf({ { 0, 0 }, { 0.25f, 0.7f }, { 0.5f, 0.2f }, { 1, 1 } });
    // Covers cut-off texts, malformed numbers, unclosed tags and scripts that name files to read
    // or write. The last entry passes its length of 10, because without it the string would end at
    // the embedded null and be a plain "50".
    std::vector<std::string> texts = {
        good.substr(0, good.size() / 2),
        good.substr(0, 40),
        "// y-zo Bezier Curve\n// Version 1.0\nCurve ID = 1\nPX XY='zz/qq' IV='1/'\n",
        std::string(kSvg).substr(0, 60),
        "<?xml version=\"1.0\"?><svg version=\"1.1\"><path d=\"M 1e39 -1e39 C nan\"/></svg>",
        "xml version svg version <svg><g><path d=\"C C C\"></g>",
        "Curve ID=1\nImport Value='../x.wav'\nFitCurve ID=1 MaxPoints=8",
        "Curve ID=1\nExport Value='../x.wav'\nFitCurve ID=1 MaxPoints=8",
        "Curve ID=1\nExport Value='" + (scratch / "absolute.wav").string() + "'\nFitCurve ID=1 MaxPoints=8",
        "Wave Value='sin(2*pi*phase)'\nExport Value='x.wav'\nFitCurve ID=1 MaxPoints=8",
        std::string("50\0garbage", 10),
    };
    std::string many = "// y-zo Bezier Curve\n// Version 1.0\nCurve ID = 1\n";
    // Many points at one and the same position; the resulting count is held against
    // Array::kCapacity below.
    for (int i = 0; i < 300; ++i)
        many += "PX XY='3c000000/3f000000'\n";
    texts.push_back(many);
    // The seed is fixed and the output of mt19937 is set by the standard, so a failing text comes
    // up again in the next run.
    std::mt19937 random(76);
    for (int n = 0; n < 60; ++n) {
        // Lengths run from 0 to 199, so an empty text is possible, and the bytes may include
        // nulls.
        std::string t(random() % 200, '\0');
        for (char& ch : t)
            ch = char(random() % 256);
        // A third of the texts get the curve header and a third the SVG markers, so that random
        // bytes also get past classification to the readers. The rest stay raw.
        if (n % 3 == 0)
            t = "// y-zo Bezier Curve\n// Version 1.0\n" + t;
        if (n % 3 == 1)
            t = "xml version svg version" + t;
        texts.push_back(t);
    }

    for (const std::string& text : texts) {
        for (int type : { 20, 21, 23 }) {
            Array target = makeCurve({ { 0, 0.5f }, { 0.5f, 0.1f }, { 1, 0.5f } });
            selectPoints(target, { 1 });
            const Array before = target;
            const KT_Clipboard::Clipboard c = clipboardOf({ { type, text } });
            bool pasted = false;
            {
                // Messages about damaged texts are expected here and thrown away; the block ends
                // the capture before the checks run.
                LogCapture log;
                classifyClipboard(nullptr, c);
                pasted = pasteClipboardIntoCurve(nullptr, c, target, nullptr);
                log.take();
            }
            if (!pasted) {
                EXPECT_TRUE(sameRecord(target, before)) << type << ": " << text.substr(0, 60);
            } else {
                // Some of these texts do paste, so success is allowed as long as the point count
                // stays within the array's bounds.
                EXPECT_GE(target.numPoints, 1);
                EXPECT_LE(target.numPoints, Array::kCapacity);
            }
        }
    }
    // These are the places the export paths lead to: the absolute path, the working folder and,
    // for "../x.wav", its parent.
    EXPECT_FALSE(std::filesystem::exists(scratch / "absolute.wav"));
    EXPECT_FALSE(std::filesystem::exists(inside / "x.wav"));
    EXPECT_FALSE(std::filesystem::exists(scratch / "x.wav"));
    std::filesystem::current_path(cwd);
}
